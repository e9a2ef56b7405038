// SPDX-License-Identifier: GPL-3.0-or-later
// One click's work in the widgets, end to end: the program's application object and its shown
// window (offscreen platform), a click on a button, the handler and the grid operation it
// calls, every widget the grid changes, and the repaint of exactly what changed.
//
// How a click is timed. In the running program a click arrives as a mouse press and a mouse
// release; the button repaints itself at once on the press (QAbstractButton does that for
// instant feedback), the release runs the handler, and every widget the handler changes only
// marks its area dirty: Qt posts one UpdateRequest to the window, which the event loop then
// delivers, repainting the dirty region into the backing store and flushing it. The timed
// region reproduces that path and nothing more:
//   - "mouse": QTest::mouseClick on the button (press and release delivered to the widget as
//     spontaneous events, as the platform would), or
//   - "click": QAbstractButton::click(), the handler path without the mouse events;
//   - then QCoreApplication::sendPostedEvents(), which delivers the posted UpdateRequest (and
//     anything else the click posted), i.e. the repaint of the dirty region only.
// Neither QWidget::repaint() of the whole window nor QWidget::render()/grab() is used: both
// paint every widget, not what changed, and would measure a full frame instead of a click.
// The flush of the offscreen platform is a bookkeeping step; the copy to an X server that the
// real program adds is not included here (the start-up figure, taken on an X server, sees it).
//
// The counter "paints" is the number of widget paint events inside the timed region, per
// click; "late_paints" counts paint events that still happened in a full processEvents()
// after the timed region (zero when the timed region caught the whole repaint).

#include "testsupport/WindowProbe.h"
#include "window/KalvetraApplication.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

namespace {

using namespace kalvetra;

// The shown window, its widgets found as the GUI tests find them.
const test::WindowProbe* s_probe = nullptr;
long s_paints = 0;

class PaintCounter : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++s_paints;
        return QObject::eventFilter(object, event);
    }
};

enum class Press { Mouse = 0, Click = 1 };

void press(QAbstractButton* button, Press how)
{
    if (how == Press::Click)
        button->click();
    else
        test::WindowProbe::click(button);
}

// Everything still pending, outside the timed region: posted events, timers, late repaints.
long drain()
{
    const long before = s_paints;
    QCoreApplication::processEvents();
    return s_paints - before;
}

// Clear, then tick exactly the cells whose key is 0: every answer is wrong.
void prepareAllWrong()
{
    s_probe->command(Command::Clear)->click();
    const QuizContent& content = s_probe->grid().content();
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            if (!content.applies(r, c))
                s_probe->tickBox(r, c)->click();
    drain();
}

// The timed region: one press and the repaint it caused, in seconds. Kept out of line so that
// a profiler can single it out, e.g. valgrind --tool=callgrind --toggle-collect='*timedClick*'.
[[gnu::noinline]] double timedClick(QAbstractButton* button, Press how)
{
    const auto start = std::chrono::steady_clock::now();
    press(button, how);
    QCoreApplication::sendPostedEvents();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

// Runs the clicks of one benchmark: `prepare(i)` (not timed), then a timed click on `target(i)`.
template <typename Prepare, typename Target>
void runClicks(benchmark::State& state, Press how, Prepare prepare, Target target)
{
    long paints = 0, latePaints = 0;
    int i = 0;
    for (auto _ : state) {
        prepare(i);
        QAbstractButton* button = target(i);
        const long before = s_paints;
        state.SetIterationTime(timedClick(button, how));
        paints += s_paints - before;
        latePaints += drain();
        ++i;
    }
    const auto perClick = [&](long n) {
        return benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
    };
    state.counters["paints"] = perClick(paints);
    state.counters["late_paints"] = perClick(latePaints);
}

void clickSelectPerson(benchmark::State& state, Press how)
{
    s_probe->command(Command::Clear)->click();
    drain();
    // Another person each time, through all nine biographies.
    const auto nothing = [](int) {};
    const auto person = [](int i) { return s_probe->option(i % kRowCount); };
    runClicks(state, how, nothing, person);
    const std::optional<int> selected = s_probe->grid().selectedPerson();
    if (!selected || !s_probe->option(*selected)->isChecked() ||
        !s_probe->grid().isEnabled(*selected, 0))
        state.SkipWithError("the person was not selected");
}

void clickCheckAnswers(benchmark::State& state, Press how)
{
    const auto allWrong = [](int) { prepareAllWrong(); };
    const auto check = [](int) { return s_probe->command(Command::Check); };
    runClicks(state, how, allWrong, check);
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            if (s_probe->grid().cell(r, c) != CellState::Greyed ||
                s_probe->tickBox(r, c)->checkState() != Qt::PartiallyChecked)
                state.SkipWithError("a wrong answer was not greyed");
}

void clickClearAnswers(benchmark::State& state, Press how)
{
    // Before each clear: a chosen person, the other rows locked, the wrong boxes greyed and
    // the report shown, the most a clear has to undo.
    const auto prepare = [](int i) {
        s_probe->option(i % kRowCount)->click();
        s_probe->command(Command::Check)->click();
        drain();
    };
    runClicks(state, how, prepare, [](int) { return s_probe->command(Command::Clear); });
    if (s_probe->grid().selectedPerson() || !s_probe->grid().isEnabled(0, 0) ||
        s_probe->grid().cell(0, 2) != CellState::Clear)
        state.SkipWithError("the grid was not cleared");
}

void registerBenchmarks()
{
    using Function = void (*)(benchmark::State&, Press);
    const std::pair<const char*, Function> operations[] = {
        {"Click_SelectPerson", clickSelectPerson},
        {"Click_CheckAnswers", clickCheckAnswers},
        {"Click_ClearAnswers", clickClearAnswers},
    };
    for (const auto& [name, function] : operations)
        for (const auto& [suffix, how] :
             {std::pair{"/mouse", Press::Mouse}, std::pair{"/click", Press::Click}})
            benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), function, how)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "1");
    benchmark::Initialize(&argc, argv);
    KalvetraApplication application(argc, argv);
    PaintCounter counter;
    application.installEventFilter(&counter);

    const test::WindowProbe probe;
    s_probe = &probe;
    if (!probe.complete()) {
        std::fprintf(stderr, "ClickBench: %s\n", probe.problem());
        return 1;
    }
    if (!QTest::qWaitForWindowExposed(probe.window.get())) {
        std::fprintf(stderr, "ClickBench: the window was not exposed\n");
        return 1;
    }
    drain();

    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
