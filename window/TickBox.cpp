// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TickBox.h"

namespace kalvetra {

TickBox::TickBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setTristate(true);
}

void TickBox::nextCheckState()
{
    if (m_clickHandler)
        m_clickHandler();
}

} // namespace kalvetra
