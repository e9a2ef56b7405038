// SPDX-License-Identifier: GPL-3.0-or-later
// startup_probe: starts a program on the X display of $DISPLAY and watches it from outside,
// with nothing but Xlib, DAMAGE and XFIXES. It reports
//   - the time from the fork of the program to the last change of its window's pixels before
//     they stay unchanged for the settle time: the first complete frame on screen;
//   - how much of the window that first frame covered;
//   - the program's CPU time (all threads) when the frame has settled;
//   - the program's peak resident memory (VmHWM) just before it is stopped;
//   - optionally, over an idle interval after the first frame: the program's CPU time, its
//     context switches (every thread's, voluntary and not) and any further damage.
// It is meant for a bare X server without a window manager (Xvfb), where the program's
// top-level window is a direct child of the root window.
//
// usage: startup_probe [--settle MS] [--idle MS] [--timeout MS] -- PROGRAM [ARGS...]
// Prints one line of key=value pairs; exit status 0 when a frame was seen, 1 otherwise.

#include "XProbe.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace kalvetra::bench;

struct Options {
    int settleMs = 300;
    int idleMs = 0;
    int timeoutMs = 20000;
    char** program = nullptr;
};

[[noreturn]] void usage()
{
    std::fprintf(
        stderr,
        "usage: startup_probe [--settle MS] [--idle MS] [--timeout MS] -- PROGRAM [ARGS...]\n");
    std::exit(2);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    const int first = parseNumberOptions(argc, argv,
                                         {{"--settle", &options.settleMs},
                                          {"--idle", &options.idleMs},
                                          {"--timeout", &options.timeoutMs}},
                                         usage);
    options.program = argv + first;
    return options;
}

// One "Name:   value kB" field of /proc/PID/status; -1 when missing.
long statusField(const std::string& path, const char* name)
{
    std::ifstream in(path);
    std::string line;
    const std::size_t length = std::strlen(name);
    while (std::getline(in, line))
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

// What the program has used so far: CPU time of all its threads and their context switches.
struct Usage {
    double cpuMs = 0;
    long voluntary = 0;
    long involuntary = 0;
    int threads = 0;
};

Usage readUsage(pid_t pid)
{
    Usage usage;
    usage.cpuMs = cpuMs(pid);
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(taskDir.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string status = taskDir + "/" + entry->d_name + "/status";
            usage.voluntary += std::max(0L, statusField(status, "voluntary_ctxt_switches"));
            usage.involuntary += std::max(0L, statusField(status, "nonvoluntary_ctxt_switches"));
            ++usage.threads;
        }
        closedir(dir);
    }
    return usage;
}

class Probe {
public:
    explicit Probe(const Options& options) : m_options(options) {}

    int run()
    {
        XWatch watch;
        if (!openXWatch("startup_probe", watch))
            return 1;
        m_display = watch.display;
        m_root = watch.root;
        m_damageEventBase = watch.damageEventBase;
        m_fixesEventBase = watch.fixesEventBase;
        m_frameArea = XFixesCreateRegion(m_display, nullptr, 0);
        m_parts = XFixesCreateRegion(m_display, nullptr, 0);

        m_start = nowMs();
        m_pid = fork();
        if (m_pid < 0) {
            std::perror("startup_probe: fork");
            return 1;
        }
        if (m_pid == 0) {
            execvp(m_options.program[0], m_options.program);
            std::perror("startup_probe: exec");
            _exit(127);
        }

        const bool framed = waitForFrame();
        const double frameEnd = m_lastDamage;
        const int frameEvents = m_damageEvents;
        double coverage = 0;
        Usage atFrame;
        if (framed) {
            coverage = coveredFraction();
            atFrame = readUsage(m_pid);
        }

        Usage before, after;
        int idleDamage = 0;
        if (framed && m_options.idleMs > 0) {
            before = readUsage(m_pid);
            const double idleEnd = nowMs() + m_options.idleMs;
            while (!m_exited && nowMs() < idleEnd)
                pump(idleEnd - nowMs());
            after = readUsage(m_pid);
            idleDamage = m_damageEvents - frameEvents;
        }
        const long hwmKb =
            m_exited ? -1 : statusField("/proc/" + std::to_string(m_pid) + "/status", "VmHWM");
        const long maxRssKb = stopProgram();

        std::printf(
            "ok=%d startup_ms=%.1f first_damage_ms=%.1f map_ms=%.1f damage_events=%d "
            "coverage=%.3f width=%d height=%d cpu_ms=%.1f hwm_kb=%ld maxrss_kb=%ld x_errors=%d",
            framed ? 1 : 0, framed ? frameEnd - m_start : -1.0,
            m_firstDamage > 0 ? m_firstDamage - m_start : -1.0,
            m_mapped > 0 ? m_mapped - m_start : -1.0, frameEvents, coverage, m_width, m_height,
            atFrame.cpuMs, hwmKb, maxRssKb, xErrorCount());
        if (framed && m_options.idleMs > 0)
            std::printf(" idle_ms=%d idle_cpu_ms=%.3f idle_voluntary=%ld idle_involuntary=%ld "
                        "idle_damage=%d threads=%d",
                        m_options.idleMs, after.cpuMs - before.cpuMs,
                        after.voluntary - before.voluntary, after.involuntary - before.involuntary,
                        idleDamage, after.threads);
        std::printf("\n");
        XCloseDisplay(m_display);
        return framed ? 0 : 1;
    }

private:
    // Until the window's pixels have been left alone for the settle time after the first
    // damage. False on time-out or when the program ends first.
    bool waitForFrame()
    {
        const double deadline = m_start + m_options.timeoutMs;
        for (;;) {
            if (m_exited)
                return false;
            const double now = nowMs();
            if (m_firstDamage > 0 && now >= m_lastDamage + m_options.settleMs)
                return true;
            if (now >= deadline)
                return false;
            const double until = m_firstDamage > 0 ? m_lastDamage + m_options.settleMs : deadline;
            pump(until - now);
        }
    }

    // Handles every queued event, then waits at most `waitMs` for more.
    void pump(double waitMs)
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
        }
        checkExited();
        if (m_exited)
            return;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        const int timeout = waitMs <= 0 ? 0 : static_cast<int>(waitMs) + 1;
        // A short upper bound, so that the end of the program is noticed without SIGCHLD.
        poll(&fd, 1, std::min(timeout, 50));
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
        }
    }

    void handle(const XEvent& event)
    {
        const double now = nowMs();
        if (event.type == CreateNotify && event.xcreatewindow.parent == m_root) {
            // Watch every new top-level window from its creation on, so that no drawing can
            // come before the watch; only the one that gets mapped counts.
            const Window window = event.xcreatewindow.window;
            m_damages[window] = XDamageCreate(m_display, window, XDamageReportNonEmpty);
            XFlush(m_display);
        } else if (event.type == MapNotify && event.xmap.event == m_root) {
            if (m_window == None && m_damages.count(event.xmap.window) &&
                !event.xmap.override_redirect) {
                m_window = event.xmap.window;
                m_mapped = now;
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(m_display, m_window, &attributes)) {
                    m_width = attributes.width;
                    m_height = attributes.height;
                }
            }
        } else if (event.type == DestroyNotify && event.xdestroywindow.event == m_root) {
            m_damages.erase(event.xdestroywindow.window);
        } else if (event.type == m_damageEventBase + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            // Empty the damage so that the next drawing reports again; keep what was drawn.
            XDamageSubtract(m_display, damage.damage, None, m_parts);
            if (damage.drawable == m_window && m_window != None) {
                XFixesUnionRegion(m_display, m_frameArea, m_frameArea, m_parts);
                if (m_firstDamage <= 0)
                    m_firstDamage = now;
                m_lastDamage = now;
                ++m_damageEvents;
            }
            XFlush(m_display);
        }
    }

    // The share of the window's area that was drawn up to the first frame.
    double coveredFraction()
    {
        if (m_width <= 0 || m_height <= 0)
            return 0;
        int count = 0;
        XRectangle bounds{};
        XRectangle* rects = XFixesFetchRegionAndBounds(m_display, m_frameArea, &count, &bounds);
        long area = 0;
        for (int i = 0; i < count; ++i) {
            const long x0 = std::max<long>(rects[i].x, 0), y0 = std::max<long>(rects[i].y, 0);
            const long x1 = std::min<long>(rects[i].x + rects[i].width, m_width);
            const long y1 = std::min<long>(rects[i].y + rects[i].height, m_height);
            if (x1 > x0 && y1 > y0)
                area += (x1 - x0) * (y1 - y0);
        }
        if (rects)
            XFree(rects);
        return static_cast<double>(area) / (static_cast<double>(m_width) * m_height);
    }

    void checkExited()
    {
        if (m_exited)
            return;
        int status = 0;
        rusage usage{};
        if (wait4(m_pid, &status, WNOHANG, &usage) == m_pid) {
            m_exited = true;
            m_maxRssKb = usage.ru_maxrss;
            std::fprintf(stderr, "startup_probe: the program ended early (status %d)\n", status);
        }
    }

    // SIGTERM, then SIGKILL after two seconds; the child's ru_maxrss in KiB.
    long stopProgram()
    {
        if (m_exited)
            return m_maxRssKb;
        kill(m_pid, SIGTERM);
        const double deadline = nowMs() + 2000;
        int status = 0;
        rusage usage{};
        for (;;) {
            const pid_t done = wait4(m_pid, &status, WNOHANG, &usage);
            if (done == m_pid)
                break;
            if (done < 0 && errno != EINTR)
                return -1;
            if (nowMs() > deadline) {
                kill(m_pid, SIGKILL);
                wait4(m_pid, &status, 0, &usage);
                break;
            }
            usleep(2000);
        }
        m_exited = true;
        return usage.ru_maxrss;
    }

    const Options& m_options;
    Display* m_display = nullptr;
    Window m_root = None;
    int m_damageEventBase = 0;
    int m_fixesEventBase = 0;
    XserverRegion m_frameArea = None;
    XserverRegion m_parts = None;
    std::map<Window, Damage> m_damages;
    Window m_window = None;
    int m_width = 0, m_height = 0;
    pid_t m_pid = -1;
    bool m_exited = false;
    long m_maxRssKb = -1;
    double m_start = 0;
    double m_mapped = 0;
    double m_firstDamage = 0;
    double m_lastDamage = 0;
    int m_damageEvents = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    Probe probe(options);
    return probe.run();
}
