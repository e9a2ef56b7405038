// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/AnswerGrid.h"
#include "quiz/GridObserver.h"

#include <array>
#include <string>
#include <vector>

namespace kalvetra::test {

// Rebuilds a grid's state from its notifications alone and logs them, so that a test can hold
// the grid to its contract: after each operation the observer mirrors the grid, each value was
// announced at most once, and none that the grid already held before the operation.
class RecordingObserver : public GridObserver {
public:
    explicit RecordingObserver(const AnswerGrid& grid) : m_grid(grid)
    {
        for (int r = 0; r < kRowCount; ++r)
            for (int c = 0; c < kColumnCount; ++c) {
                cells[r][c] = grid.cell(r, c);
                enabled[r][c] = grid.isEnabled(r, c);
            }
        selection = grid.selectedPerson();
        text = grid.text();
        startOperation();
    }

    void cellChanged(int row, int column, CellState state) override
    {
        cells[row][column] = state;
        record("cell " + std::to_string(row) + std::to_string(column),
               std::to_string(static_cast<int>(state)));
    }
    void enabledChanged(int row, int column, bool on) override
    {
        enabled[row][column] = on;
        record("enabled " + std::to_string(row) + std::to_string(column), std::to_string(on));
    }
    void selectionChanged(std::optional<int> row) override
    {
        selection = row;
        record("selection", row ? std::to_string(*row) : std::string("none"));
    }
    void textChanged(std::string_view newText) override
    {
        text = newText;
        record("text", {});
    }

    bool mirrors(const AnswerGrid& grid) const
    {
        for (int r = 0; r < kRowCount; ++r)
            for (int c = 0; c < kColumnCount; ++c)
                if (cells[r][c] != grid.cell(r, c) || enabled[r][c] != grid.isEnabled(r, c))
                    return false;
        return text == grid.text() && selection == grid.selectedPerson();
    }

    // What was announced since startOperation(), e.g. "cell 02=2", "selection 3", "text".
    const std::vector<std::string>& log() const { return m_log; }

    // The next operation starts here: its announcements are checked against this state.
    void startOperation()
    {
        m_log.clear();
        m_keys.clear();
        m_cellsBefore = cells;
        m_enabledBefore = enabled;
        m_selectionBefore = selection;
        m_textBefore = text;
    }

    // Empty when the announcements since startOperation() keep the contract; else what broke it.
    std::string breach() const
    {
        if (!mirrors(m_grid))
            return "the observer does not mirror the grid";
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (m_keys[i] == m_keys[j])
                    return m_keys[i] + " was announced twice";
        for (int r = 0; r < kRowCount; ++r)
            for (int c = 0; c < kColumnCount; ++c) {
                const std::string cell = std::to_string(r) + std::to_string(c);
                if (cells[r][c] == m_cellsBefore[r][c] && announced("cell " + cell))
                    return "cell " + cell + " was announced with the state it had";
                if (enabled[r][c] == m_enabledBefore[r][c] && announced("enabled " + cell))
                    return "enabled " + cell + " was announced with the flag it had";
            }
        if (selection == m_selectionBefore && announced("selection"))
            return "the selection was announced as it was";
        if (text == m_textBefore && announced("text"))
            return "the text was announced as it was";
        return {};
    }

    std::array<std::array<CellState, kColumnCount>, kRowCount> cells{};
    std::array<std::array<bool, kColumnCount>, kRowCount> enabled{};
    std::optional<int> selection;
    std::string text;

private:
    void record(const std::string& key, const std::string& value)
    {
        m_keys.push_back(key);
        m_log.push_back(value.empty() ? key : key + (key == "selection" ? " " : "=") + value);
    }
    bool announced(const std::string& key) const
    {
        for (const std::string& k : m_keys)
            if (k == key)
                return true;
        return false;
    }

    const AnswerGrid& m_grid;
    std::vector<std::string> m_log;
    std::vector<std::string> m_keys;
    std::array<std::array<CellState, kColumnCount>, kRowCount> m_cellsBefore{};
    std::array<std::array<bool, kColumnCount>, kRowCount> m_enabledBefore{};
    std::optional<int> m_selectionBefore;
    std::string m_textBefore;
};

} // namespace kalvetra::test
