// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/DesktopSession.h"

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace kalvetra {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A session bus is there when its address is given, or at the place libdbus looks without one.
bool hasSessionBus()
{
    if (isSet("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    if (!isSet("XDG_RUNTIME_DIR"))
        return false;
    struct stat bus = {};
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    return stat(path.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

// The address the accessibility bus publishes on the X root window, or "" where it has none.
std::string accessibilityBusOfDisplay(xcb_connection_t* connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return {};
    constexpr std::string_view kName = "AT_SPI_BUS";
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 1, kName.size(), kName.data()), nullptr),
        std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screens.data->root, atom->atom,
                                                XCB_ATOM_STRING, 0, 1024),
                               nullptr),
        std::free);
    if (!property || property->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(property.get())),
                       xcb_get_property_value_length(property.get()));
}

} // namespace

HeldDisplay prepareDesktopSession()
{
    // X11 unless the user chose a platform. On a Wayland desktop Qt's own Wayland plugin, where
    // it is installed, draws its own title bar, with a maximise button for this fixed-size
    // window, and tells the screen reader every position as if the window stood in the
    // screen's corner, which breaks reading by mouse; through XWayland the desktop draws the
    // title bar and the positions are the real ones.
    if (!isSet("QT_QPA_PLATFORM") && isSet("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);

    if (hasSessionBus())
        return {};
    // Without a session bus libdbus would start one of its own (dbus-launch), which writes
    // into the home folder and outlives the program. An address that no bus can answer keeps
    // Qt's requests to the session bus failing at once instead.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);
    // Qt finds the screen reader's bus through the session bus, and looks at the X display
    // only after that; without one it looks nowhere, so the display's address is given to it.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (isSet("AT_SPI_BUS_ADDRESS") || std::strncmp(platform ? platform : "", "xcb", 3) != 0)
        return {};
    int screenNumber = 0;
    HeldDisplay display(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(display.get()))
        return {};
    if (const std::string address = accessibilityBusOfDisplay(display.get(), screenNumber);
        !address.empty())
        setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
    return display;
}

void DisplayCloser::operator()(xcb_connection_t* connection) const
{
    xcb_disconnect(connection);
}

} // namespace kalvetra
