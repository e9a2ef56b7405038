// SPDX-License-Identifier: GPL-3.0-or-later
// click_probe: the time from a mouse click to the last change of the window's pixels, seen from
// outside with Xlib, XTest and DAMAGE only. It starts two programs on the X display of
// $DISPLAY (a bare X server without a window manager, such as Xvfb), waits for their first
// frames, moves the second window beside the first, and then clicks through the same cycle in
// both, element by element, alternating which program goes first from one cycle to the next:
//
//   „Чисти“ (timed: "clear") → every tick box whose key is 0 (the first timed: "tick"), so that
//   every cell is wrong → „Провери“ (timed: "check") → the option button of row 1 → the option
//   button of row 2 (timed: "option": the longest biography).
//
// Before each click the pointer is moved onto the element and the window is given the keyboard
// focus, as on a desktop, and whatever that repaints (hover, activation) is left to settle. The
// click is then an XTest press and release sent at once; its time runs from just before the
// press to the last DAMAGE report of the clicked window before it stays unchanged for the
// settle time. The element points come from the window's layout table and its rectangles.
//
// usage: click_probe [--cycles N] [--warmup N] [--settle MS]
//                    -- PROGRAM_A [ARGS...] --- PROGRAM_B [ARGS...]
// Prints one line per timed pair ("pair figure=... a_ms=... b_ms=... ratio=... a_px=...
// b_px=... a_cpu_ms=... b_cpu_ms=...", px: the pixels the click changed, to compare what the
// two repaint; cpu: the CPU time each program spent on the click, steadier than the clock on a
// busy machine) and one summary line per figure with the medians; exit status 0 when every
// click was seen.

#include "content/BuiltInContent.h"
#include "window/layout/ElementName.h"
#include "window/layout/LayoutTable.h"

#include "XProbe.h"

#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kalvetra;
using namespace kalvetra::bench;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: click_probe [--cycles N] [--warmup N] [--settle MS] -- "
                         "PROGRAM_A [ARGS...] --- PROGRAM_B [ARGS...]\n");
    std::exit(2);
}

struct Options {
    int cycles = 15;
    int warmup = 2;
    int settleMs = 50;
    std::vector<char*> programs[2];
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    int i = parseNumberOptions(argc, argv,
                               {{"--cycles", &options.cycles},
                                {"--warmup", &options.warmup},
                                {"--settle", &options.settleMs}},
                               usage);
    int program = 0;
    for (; i < argc; ++i) {
        if (std::string_view(argv[i]) == "---") {
            if (++program > 1)
                usage();
            continue;
        }
        options.programs[program].push_back(argv[i]);
    }
    if (program != 1 || options.programs[0].empty() || options.programs[1].empty())
        usage();
    for (auto& args : options.programs)
        args.push_back(nullptr);
    return options;
}

// A point to click, in window coordinates: push buttons in the middle, option buttons and
// tick boxes on their indicator.
struct Point {
    int x, y;
};

Point elementPoint(ElementRef element)
{
    const PixelRect box = formRect(element);
    if (element.group->kind == ElementKind::PushButton)
        return {box.left + box.width / 2, box.top + box.height / 2};
    return {box.left + std::min(8, box.width / 2), box.top + box.height / 2};
}

// One click of the cycle; `figure` is empty for a click that only prepares the next.
struct Step {
    const char* figure;
    Point point;
};

std::vector<Step> cycle()
{
    std::vector<Step> steps;
    steps.push_back({"clear", elementPoint(commandElement(Command::Clear))});
    const QuizContent& content = builtInContent();
    bool firstTick = true;
    for (int row = 0; row < kRowCount; ++row)
        for (int column = 0; column < kColumnCount; ++column)
            if (!content.applies(row, column)) {
                steps.push_back(
                    {firstTick ? "tick" : "", elementPoint(tickBoxElement(row, column))});
                firstTick = false;
            }
    steps.push_back({"check", elementPoint(commandElement(Command::Check))});
    steps.push_back({"", elementPoint(optionElement(0))});
    steps.push_back({"option", elementPoint(optionElement(1))});
    return steps;
}

class Probe {
public:
    explicit Probe(const Options& options) : m_options(options) {}

    int run()
    {
        XWatch watch;
        if (!openXWatch("click_probe", watch))
            return 1;
        m_display = watch.display;
        m_root = watch.root;
        m_damageEventBase = watch.damageEventBase;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
            std::fprintf(stderr, "click_probe: the X server lacks XTEST\n");
            return 1;
        }
        m_parts = XFixesCreateRegion(m_display, nullptr, 0);
        for (Program& program : m_programs)
            program.damaged = XFixesCreateRegion(m_display, nullptr, 0);
        XSync(m_display, False);

        for (int p = 0; p < 2; ++p)
            if (!start(p)) {
                stopAll();
                return 1;
            }

        const std::vector<Step> steps = cycle();
        std::map<std::string, std::vector<double>> times[2], ratios, cpuRatios;
        std::vector<std::string> figures;
        bool ok = true;
        for (int c = 0; ok && c < m_options.warmup + m_options.cycles; ++c) {
            const bool counted = c >= m_options.warmup;
            const int first = c % 2;
            for (const Step& step : steps) {
                if (!ok)
                    break;
                double ms[2] = {0, 0};
                long pixels[2] = {0, 0};
                double cpu[2] = {0, 0};
                for (int turn = 0; turn < 2; ++turn) {
                    const int p = turn == 0 ? first : 1 - first;
                    ms[p] = click(p, step.point);
                    pixels[p] = m_programs[p].lastArea;
                    cpu[p] = m_programs[p].lastCpuMs;
                    if (std::getenv("CLICK_PROBE_DEBUG"))
                        std::fprintf(stderr, "%c (%d,%d) %.3f\n", 'A' + p, step.point.x,
                                     step.point.y, ms[p]);
                    if (ms[p] < 0) {
                        std::fprintf(stderr, "click_probe: no repaint of program %c at (%d,%d)\n",
                                     'A' + p, step.point.x, step.point.y);
                        ok = false;
                        break;
                    }
                }
                if (!ok || !counted || !*step.figure)
                    continue;
                const std::string figure = step.figure;
                if (!ratios.count(figure))
                    figures.push_back(figure);
                times[0][figure].push_back(ms[0]);
                times[1][figure].push_back(ms[1]);
                ratios[figure].push_back(ms[0] / ms[1]);
                cpuRatios[figure].push_back(cpu[0] / cpu[1]);
                std::printf("pair figure=%s cycle=%d first=%c a_ms=%.3f b_ms=%.3f ratio=%.3f "
                            "a_px=%ld b_px=%ld a_cpu_ms=%.3f b_cpu_ms=%.3f\n",
                            step.figure, c - m_options.warmup + 1, 'A' + first, ms[0], ms[1],
                            ms[0] / ms[1], pixels[0], pixels[1], cpu[0], cpu[1]);
                std::fflush(stdout);
            }
        }
        for (const std::string& figure : figures)
            std::printf("median figure=%s pairs=%zu a_ms=%.3f b_ms=%.3f ratio=%.3f "
                        "cpu_ratio=%.3f\n",
                        figure.c_str(), ratios[figure].size(), median(times[0][figure]),
                        median(times[1][figure]), median(ratios[figure]),
                        median(cpuRatios[figure]));
        stopAll();
        XCloseDisplay(m_display);
        return ok ? 0 : 1;
    }

private:
    struct Program {
        pid_t pid = -1;
        Window window = None;
        int x = 0, y = 0;
        double lastDamage = 0;
        XserverRegion damaged = None; // what changed since the last press
        long lastArea = 0;            // its size in pixels after the last click
        double lastCpuMs = 0;         // the program's CPU time (all threads) for the last click
    };

    // The number of pixels in a region.
    long area(XserverRegion region)
    {
        int count = 0;
        XRectangle* rects = XFixesFetchRegion(m_display, region, &count);
        long pixels = 0;
        for (int i = 0; i < count; ++i)
            pixels += static_cast<long>(rects[i].width) * rects[i].height;
        if (rects)
            XFree(rects);
        return pixels;
    }

    bool start(int p)
    {
        Program& program = m_programs[p];
        program.pid = fork();
        if (program.pid < 0) {
            std::perror("click_probe: fork");
            return false;
        }
        if (program.pid == 0) {
            char* const* args = m_options.programs[p].data();
            execvp(args[0], args);
            std::perror("click_probe: exec");
            _exit(127);
        }
        m_starting = p;
        const double deadline = nowMs() + 20000;
        while (program.window == None || program.lastDamage <= 0) {
            if (nowMs() > deadline) {
                std::fprintf(stderr, "click_probe: program %c showed no window\n", 'A' + p);
                return false;
            }
            pump(50);
        }
        m_starting = -1;
        settle();
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, program.window, &attributes);
        if (p > 0) {
            // Beside the one before, so that a click lands in the right window.
            const Program& before = m_programs[p - 1];
            XGetWindowAttributes(m_display, before.window, &attributes);
            XMoveWindow(m_display, program.window, before.x + attributes.width + 40, before.y);
            XSync(m_display, False);
            settle();
            XGetWindowAttributes(m_display, program.window, &attributes);
        }
        program.x = attributes.x;
        program.y = attributes.y;
        return true;
    }

    // Moves the pointer onto the point, focuses the window, lets that settle, then clicks.
    // The time from the press to the window's last damage, or -1 when nothing changed.
    double click(int p, Point point)
    {
        Program& program = m_programs[p];
        XSetInputFocus(m_display, program.window, RevertToParent, CurrentTime);
        XTestFakeMotionEvent(m_display, -1, program.x + point.x, program.y + point.y, CurrentTime);
        XFlush(m_display);
        settle();
        program.lastDamage = 0;
        XFixesSetRegion(m_display, program.damaged, nullptr, 0);
        const double cpuBefore = cpuMs(program.pid);
        const double pressed = nowMs();
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
        const double deadline = pressed + 2000;
        while (program.lastDamage <= 0 && nowMs() < deadline)
            pump(deadline - nowMs());
        if (program.lastDamage <= 0)
            return -1;
        settle();
        program.lastArea = area(program.damaged);
        program.lastCpuMs = cpuMs(program.pid) - cpuBefore;
        return program.lastDamage - pressed;
    }

    // Until no window has changed for the settle time.
    void settle()
    {
        double last = 0;
        do {
            last = m_lastAnyDamage;
            const double until = nowMs() + m_options.settleMs;
            while (nowMs() < until && m_lastAnyDamage == last)
                pump(until - nowMs());
        } while (m_lastAnyDamage != last);
    }

    void pump(double waitMs)
    {
        drain();
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        poll(&fd, 1, std::max(0, static_cast<int>(waitMs) + 1));
        drain();
    }

    void drain()
    {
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
            m_damages[event.xcreatewindow.window] =
                XDamageCreate(m_display, event.xcreatewindow.window, XDamageReportNonEmpty);
            XFlush(m_display);
        } else if (event.type == MapNotify && event.xmap.event == m_root) {
            if (m_starting >= 0 && m_programs[m_starting].window == None &&
                m_damages.count(event.xmap.window) && !event.xmap.override_redirect)
                m_programs[m_starting].window = event.xmap.window;
        } else if (event.type == m_damageEventBase + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            XDamageSubtract(m_display, damage.damage, None, m_parts);
            for (Program& program : m_programs)
                if (damage.drawable == program.window && program.window != None) {
                    program.lastDamage = now;
                    m_lastAnyDamage = now;
                    XFixesUnionRegion(m_display, program.damaged, program.damaged, m_parts);
                }
            XFlush(m_display);
        }
    }

    void stopAll()
    {
        for (Program& program : m_programs)
            if (program.pid > 0) {
                kill(program.pid, SIGTERM);
                int status = 0;
                waitpid(program.pid, &status, 0);
                program.pid = -1;
            }
    }

    const Options& m_options;
    Display* m_display = nullptr;
    Window m_root = None;
    int m_damageEventBase = 0;
    XserverRegion m_parts = None;
    std::map<Window, Damage> m_damages;
    Program m_programs[2];
    int m_starting = -1;
    double m_lastAnyDamage = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    Probe probe(options);
    return probe.run();
}
