// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/QueuedPress.h"

#include <QCheckBox>

#include <functional>

namespace kalvetra {

// A three-state tick box whose next state is decided elsewhere: a click (mouse or Space)
// calls the handler, which sets the new state; the box never cycles on its own. A mouse
// click on the box while it is disabled (a locked row) calls the handler too, so that the
// window can say why nothing changes. The arrow keys are the window's to handle: they move
// through the grid. Its press look is painted with the click's repaint (QueuedPress).
class TickBox : public QueuedPress<QCheckBox> {
    Q_OBJECT
public:
    explicit TickBox(const QString& text, QWidget* parent = nullptr);
    void setClickHandler(std::function<void()> handler) { m_clickHandler = std::move(handler); }
    // An arrow key without modifiers calls it with the step in rows and in columns: Up (-1, 0),
    // Down (1, 0), Left (0, -1), Right (0, 1).
    void setArrowHandler(std::function<void(int, int)> handler)
    {
        m_arrowHandler = std::move(handler);
    }

    // Shows a state and tells screen readers of the change, once for each state a reader
    // reads: the checked state and the partial one.
    void showState(Qt::CheckState state);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override;

private:
    std::function<void()> m_clickHandler;
    std::function<void(int, int)> m_arrowHandler;
};

} // namespace kalvetra
