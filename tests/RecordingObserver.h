// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/AnswerGrid.h"
#include "quiz/GridObserver.h"

#include <array>
#include <string>
#include <vector>

namespace kalvetra::test {

// Rebuilds a grid's state from its notifications alone, and logs them in order, so a test
// can tell whether every change was announced, and when.
class RecordingObserver : public GridObserver {
public:
    explicit RecordingObserver(const AnswerGrid& grid)
        : text(grid.text()), selection(grid.selectedPerson())
    {
        for (int r = 0; r < kRowCount; ++r)
            for (int c = 0; c < kColumnCount; ++c) {
                cells[r][c] = grid.cell(r, c);
                enabled[r][c] = grid.isEnabled(r, c);
            }
    }

    void cellChanged(int row, int column, CellState state) override
    {
        cells[row][column] = state;
        log.push_back("cell " + std::to_string(row) + std::to_string(column) + "=" +
                      std::to_string(static_cast<int>(state)));
    }
    void enabledChanged(int row, int column, bool on) override
    {
        enabled[row][column] = on;
        log.push_back("enabled " + std::to_string(row) + std::to_string(column) + "=" +
                      std::to_string(on));
    }
    void selectionChanged(std::optional<int> row) override
    {
        selection = row;
        log.push_back("selection " + (row ? std::to_string(*row) : std::string("none")));
    }
    void textChanged(std::string_view newText) override
    {
        text = newText;
        log.emplace_back("text");
    }

    bool mirrors(const AnswerGrid& grid) const
    {
        for (int r = 0; r < kRowCount; ++r)
            for (int c = 0; c < kColumnCount; ++c)
                if (cells[r][c] != grid.cell(r, c) || enabled[r][c] != grid.isEnabled(r, c))
                    return false;
        return text == grid.text() && selection == grid.selectedPerson();
    }

    std::array<std::array<CellState, kColumnCount>, kRowCount> cells{};
    std::array<std::array<bool, kColumnCount>, kRowCount> enabled{};
    std::string text;
    std::optional<int> selection;
    std::vector<std::string> log;
};

} // namespace kalvetra::test
