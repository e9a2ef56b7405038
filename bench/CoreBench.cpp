// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz operations alone, on an AnswerGrid without an observer: what a click costs before
// any widget hears of it. Compare with ClickBench for the widgets' share.
//
// Operations that need a prepared grid (CheckAnswers on wrong answers, ClearAnswers after a
// check) run on a batch of grids prepared with the timer paused, so that the pause itself
// (tens of nanoseconds) is spread over the batch; the time reported per operation is the
// counter "per_op".

#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kalvetra;

constexpr int kBatch = 64;

std::vector<std::unique_ptr<AnswerGrid>> makeGrids()
{
    std::vector<std::unique_ptr<AnswerGrid>> grids;
    for (int i = 0; i < kBatch; ++i)
        grids.push_back(std::make_unique<AnswerGrid>(builtInContent()));
    return grids;
}

// Every answer wrong: from the free state, tick exactly the cells whose key is 0.
void makeAllWrong(AnswerGrid& grid)
{
    grid.ClearAnswers();
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            if (!grid.content().applies(r, c))
                grid.clickCell(r, c);
}

void setPerOp(benchmark::State& state, int opsPerIteration)
{
    state.counters["per_op"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * opsPerIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Core_SelectPerson(benchmark::State& state)
{
    AnswerGrid grid(builtInContent());
    int row = 0;
    for (auto _ : state) {
        grid.SelectPerson(row);
        row = row == kRowCount - 1 ? 0 : row + 1;
        benchmark::DoNotOptimize(grid.text().data());
    }
    setPerOp(state, 1);
}
BENCHMARK(BM_Core_SelectPerson);

void BM_Core_CheckAnswers(benchmark::State& state)
{
    auto grids = makeGrids();
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& grid : grids)
            makeAllWrong(*grid);
        state.ResumeTiming();
        for (auto& grid : grids)
            grid->CheckAnswers();
    }
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            if (grids.front()->cell(r, c) != CellState::Greyed)
                state.SkipWithError("a wrong answer was not greyed");
    setPerOp(state, kBatch);
}
BENCHMARK(BM_Core_CheckAnswers);

void BM_Core_ClearAnswers(benchmark::State& state)
{
    auto grids = makeGrids();
    int row = 0;
    for (auto _ : state) {
        // A chosen person, the other rows locked, the wrong boxes greyed, the report shown.
        state.PauseTiming();
        for (auto& grid : grids) {
            grid->SelectPerson(row);
            grid->CheckAnswers();
        }
        row = row == kRowCount - 1 ? 0 : row + 1;
        state.ResumeTiming();
        for (auto& grid : grids)
            grid->ClearAnswers();
    }
    if (grids.front()->selectedPerson() || !grids.front()->isEnabled(0, 0))
        state.SkipWithError("the grid was not cleared");
    setPerOp(state, kBatch);
}
BENCHMARK(BM_Core_ClearAnswers);

} // namespace

BENCHMARK_MAIN();
