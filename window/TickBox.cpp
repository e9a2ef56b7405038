// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TickBox.h"

#include <QAccessible>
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
    setCheckState(state);
    if (before == Qt::PartiallyChecked || state == Qt::PartiallyChecked) {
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

void TickBox::nextCheckState()
{
    if (m_clickHandler)
        m_clickHandler();
}

} // namespace kalvetra
