// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the two outside probes (startup_probe, click_probe) share: a monotonic clock, a
// process's CPU time, their command-line options, and the X connection through which they
// watch the windows of the programs they start. Xlib, DAMAGE and XFIXES only, no Qt.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <fcntl.h>
#include <sys/types.h>
#include <time.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace kalvetra::bench {

inline double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The CPU time a process has used so far, all its threads; 0 when it cannot be read.
inline double cpuMs(pid_t pid)
{
    clockid_t clock{};
    timespec ts{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return 0;
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Reads "--NAME VALUE" pairs of whole numbers up to "--" and returns the index of the first
// argument after it. Anything else (an unknown name, a value that is not a whole number from
// 0 to INT_MAX, e.g. "x" or "5ms"), or nothing after "--", calls `usage`, which must not return.
inline int parseNumberOptions(int argc, char** argv,
                              std::initializer_list<std::pair<std::string_view, int*>> options,
                              void (*usage)())
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            return i + 1 < argc ? i + 1 : (usage(), argc);
        if (i + 1 >= argc)
            usage();
        const char* const text = argv[++i];
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (end == text || *end != '\0' || errno == ERANGE || value < 0 || value > INT_MAX)
            usage();
        bool known = false;
        for (const auto& [name, target] : options)
            if (arg == name) {
                *target = static_cast<int>(value);
                known = true;
            }
        if (!known)
            usage();
    }
    usage();
    return argc;
}

// Windows may vanish between their CreateNotify and our requests about them; such errors are
// expected and only counted.
inline int& xErrorCount()
{
    static int s_count = 0;
    return s_count;
}

// The probe's connection to the X server of $DISPLAY, with DAMAGE and XFIXES, watching the
// windows created on the root window (on a bare server without a window manager, a program's
// top-level windows are its children).
struct XWatch {
    Display* display = nullptr;
    Window root = None;
    int damageEventBase = 0;
    int fixesEventBase = 0;
};

// False, with a message that names `probe`, when the display or an extension is missing.
inline bool openXWatch(const char* probe, XWatch& watch)
{
    watch.display = XOpenDisplay(nullptr);
    if (!watch.display) {
        std::fprintf(stderr, "%s: cannot open display\n", probe);
        return false;
    }
    int errorBase = 0;
    if (!XDamageQueryExtension(watch.display, &watch.damageEventBase, &errorBase) ||
        !XFixesQueryExtension(watch.display, &watch.fixesEventBase, &errorBase)) {
        std::fprintf(stderr, "%s: the X server lacks DAMAGE or XFIXES\n", probe);
        return false;
    }
    int major = 1, minor = 1;
    XDamageQueryVersion(watch.display, &major, &minor);
    major = 2, minor = 0;
    XFixesQueryVersion(watch.display, &major, &minor);
    XSetErrorHandler([](Display*, XErrorEvent*) {
        ++xErrorCount();
        return 0;
    });
    watch.root = DefaultRootWindow(watch.display);
    XSelectInput(watch.display, watch.root, SubstructureNotifyMask);
    XSync(watch.display, False);
    // The programs the probe starts must not inherit its connection.
    fcntl(ConnectionNumber(watch.display), F_SETFD, FD_CLOEXEC);
    return true;
}

} // namespace kalvetra::bench
