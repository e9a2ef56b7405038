// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kalvetra {

// The program's start: answers --help and --version without a display, otherwise opens the
// window and runs it until it is closed. Every other argument is ignored, Qt's own options
// too, so that the window is the same however the program is started. Where no display can
// be opened it says so in one line and returns 1 instead of letting Qt abort.
int startKalvetra(int argc, char** argv);

} // namespace kalvetra
