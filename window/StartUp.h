// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kalvetra {

// The program's start: answers --help and --version without a display, otherwise opens the
// window and runs it until it is closed. Every other argument is ignored, Qt's own options
// too, so that the window is the same however the program is started. Where the graphical
// platform cannot start (no display, no Wayland compositor, no such platform) it says so in one
// line and returns 1 instead of letting Qt abort; where --help or --version cannot be written
// it says so and returns 1.
int startKalvetra(int argc, char** argv);

} // namespace kalvetra
