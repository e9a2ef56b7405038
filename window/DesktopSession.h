// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

struct xcb_connection_t;

namespace kalvetra {

struct DisplayCloser {
    void operator()(xcb_connection_t* connection) const;
};
// The program's own connection to the X display, where it opened one, to be closed once the
// application object has its own: an X server with no other client (a bare X session, whose
// server resets or ends when its last client leaves) would otherwise reset between the two,
// and a connection opened during the reset fails.
using HeldDisplay = std::unique_ptr<xcb_connection_t, DisplayCloser>;

// Sets up, in this process's environment only, what Qt reads of the desktop session while
// the application object is built: X11 where an X display is there and the user chose no
// platform, no session bus started where the session has none, and the accessibility bus of
// the X display for the screen reader. Call it before the application object exists, and
// keep what it returns until that object has been built.
[[nodiscard]] HeldDisplay prepareDesktopSession();

} // namespace kalvetra
