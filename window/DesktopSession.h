// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kalvetra {

// Sets up, in this process's environment only, what Qt reads of the desktop session while
// the application object is built: X11 where an X display is there and the user chose no
// platform, no session bus started where the session has none, and the accessibility bus of
// the X display for the screen reader. Call it before the application object exists.
void prepareDesktopSession();

} // namespace kalvetra
