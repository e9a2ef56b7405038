// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kalvetra {

// Makes Qt describe the window's tick boxes and option buttons to screen readers through
// ChoiceAccessible (see ChoiceAccessible.cpp). Call once, after the application object exists.
void installChoiceAccessible();

} // namespace kalvetra
