// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>

#include <functional>

namespace kalvetra {

// A three-state tick box whose next state is decided elsewhere: a click (mouse or Space)
// calls the handler, which sets the new state; the box never cycles on its own.
class TickBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TickBox(const QString& text, QWidget* parent = nullptr);
    void setClickHandler(std::function<void()> handler) { m_clickHandler = std::move(handler); }

protected:
    void nextCheckState() override;

private:
    std::function<void()> m_clickHandler;
};

} // namespace kalvetra
