// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kalvetra {

// Lets what the program prints reach the console it was started from. A Windows GUI program
// has no console of its own, and its output goes nowhere unless it was redirected; elsewhere
// the program always writes to its terminal, and this does nothing.
#ifdef _WIN32
void useParentConsole();
#else
inline void useParentConsole() {}
#endif

} // namespace kalvetra
