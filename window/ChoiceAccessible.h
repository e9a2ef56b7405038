// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/SpokenText.h"

namespace kalvetra {

// Which tick boxes' names say their state. On Windows UI Automation's toggle state says it, and a
// reader says it after the name: the name says only that a greyed box is wrong. Orca hears the
// state from the name first.
#ifdef Q_OS_WIN
inline constexpr CellStateInName kCellStateInName = CellStateInName::OnlyGreyed;
#else
inline constexpr CellStateInName kCellStateInName = CellStateInName::Always;
#endif

// Makes Qt describe the window's tick boxes and option buttons to screen readers through
// ChoiceAccessible (see ChoiceAccessible.cpp). Call once, after the application object exists.
void installChoiceAccessible();

} // namespace kalvetra
