// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMouseEvent>

namespace kalvetra {

// A standard button whose press look is painted with the window's next repaint instead of at
// once. QAbstractButton repaints and flushes a button the moment the mouse goes down, and the
// release then repaints it again with whatever the click changed: two trips to the screen for
// one click. Here the press only marks the button dirty. While the button is held the event
// loop paints the press look at its next turn, as soon as no other input is waiting; a quick
// click whose release is already queued shows the press and the click's result in one frame.
// Everything else (the press state, signals, focus, keyboard presses) is the button's own.
template <typename Button> class QueuedPress : public Button {
public:
    using Button::Button;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Repaints are held off while the button handles the press; letting them through
        // again schedules one update of the whole button, which paints the press look.
        this->setUpdatesEnabled(false);
        Button::mousePressEvent(event);
        this->setUpdatesEnabled(true);
    }
};

} // namespace kalvetra
