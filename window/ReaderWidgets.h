// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/QueuedPress.h"

#include <QAccessible>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>

#include <functional>

namespace kalvetra {

// The frame of a column of tick boxes. Screen readers are not told its title, a numeral alone:
// every Tab onto a box enters another column, and a screen reader would name the column each
// time before the box. Each box carries its category as its description instead (see
// ChoiceAccessible.cpp).
// No Q_OBJECT: to Qt it is the group box it looks like.
class ColumnFrame : public QGroupBox {
public:
    ColumnFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent)
    {
        // Qt describes a widget for screen readers as soon as it tells of a change, even while
        // the widget is being built (the group box's title): that description, a plain group
        // box's, is dropped, and the next one is made for a column frame.
        if (QAccessibleInterface* described = QAccessible::queryAccessibleInterface(this))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
    }
};

// An option button that Enter chooses, as Space does. Up and Down, without modifiers, are the
// window's: they call the step handler with -1 or 1.
class OptionButton : public QueuedPress<QRadioButton> {
public:
    using QueuedPress<QRadioButton>::QueuedPress;
    void setStepHandler(std::function<void(int)> handler) { m_stepHandler = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !(event->modifiers() & ~Qt::KeypadModifier)) {
            click();
            return;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && event->modifiers() == Qt::NoModifier &&
            m_stepHandler) {
            m_stepHandler(key == Qt::Key_Up ? -1 : 1);
            return;
        }
        QRadioButton::keyPressEvent(event);
    }

private:
    std::function<void(int)> m_stepHandler;
};

} // namespace kalvetra
