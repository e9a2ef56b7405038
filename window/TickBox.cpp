// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TickBox.h"

#include "window/AtSpiSignals.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kalvetra {

namespace {

// Whether a change of state is told in one event of the box's own alone. UI Automation raises a
// toggle-state change for each of Qt's events of a change (checked, then partially checked, when
// a box is greyed or clears): those are held back (ChoiceAccessible), so that a reader hears of
// each change once.
#ifdef Q_OS_WIN
constexpr bool kOneStateEvent = true;
#else
constexpr bool kOneStateEvent = false;
#endif

} // namespace

TickBox::TickBox(const QString& text, QWidget* parent) : QueuedPress<QCheckBox>(text, parent)
{
    setTristate(true);
}

void TickBox::showState(Qt::CheckState state)
{
    const Qt::CheckState before = checkState();
    if (state == before)
        return;
    const bool mixedChanges = before == Qt::PartiallyChecked || state == Qt::PartiallyChecked;
    // The partial state first, which Qt does not tell screen readers of, so that one that
    // hears of the checked state next reads the whole state right.
    if (mixedChanges)
        sendMixedStateChanged(this, state == Qt::PartiallyChecked);
    m_changingState = kOneStateEvent;
    setCheckState(state);
    m_changingState = false;
    if (mixedChanges || kOneStateEvent) {
        QAccessible::State changed;
        changed.checked = true;
        changed.checkStateMixed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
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
