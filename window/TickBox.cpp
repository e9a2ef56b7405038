// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TickBox.h"

#include "window/AtSpiSignals.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kalvetra {

TickBox::TickBox(const QString& text, QWidget* parent) : QueuedPress<QCheckBox>(text, parent)
{
    setTristate(true);
}

void TickBox::showState(Qt::CheckState state)
{
    const Qt::CheckState before = checkState();
    if (state == before)
        return;
    const bool partialChanges = before == Qt::PartiallyChecked || state == Qt::PartiallyChecked;
    // The partial state first, which Qt does not tell AT-SPI screen readers of, so that one that
    // hears of the checked state next reads the whole state right.
    if (partialChanges)
        sendMixedStateChanged(this, state == Qt::PartiallyChecked);
    // Qt tells of the change, once or twice: of its "checked" flag when that changes, and of the
    // partial state (UI Automation's toggle state) when that does.
    setCheckState(state);
#ifndef Q_OS_WIN
    // To an AT-SPI reader a partially checked box is not checked (ChoiceAccessible); Qt keeps
    // its flag set from partially checked to checked and back, and tells such a reader nothing:
    // the one change of the checked state is told here.
    if (partialChanges && (before == Qt::Unchecked) == (state == Qt::Unchecked)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
#endif
}

bool TickBox::event(QEvent* event)
{
    // A disabled widget ignores the mouse before any of its handlers sees it.
    if (!isEnabled() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && rect().contains(mouse->position().toPoint()) &&
            m_clickHandler)
            m_clickHandler();
    }
    return QCheckBox::event(event);
}

void TickBox::changeEvent(QEvent* event)
{
    // A locked box's accessible name says that it is locked.
    if (event->type() == QEvent::EnabledChange) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
    QCheckBox::changeEvent(event);
}

void TickBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const int rowStep = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
    const int columnStep = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    if ((rowStep != 0 || columnStep != 0) && event->modifiers() == Qt::NoModifier &&
        m_arrowHandler) {
        m_arrowHandler(rowStep, columnStep);
        return;
    }
    QueuedPress<QCheckBox>::keyPressEvent(event);
}

void TickBox::nextCheckState()
{
    if (m_clickHandler)
        m_clickHandler();
}

} // namespace kalvetra
