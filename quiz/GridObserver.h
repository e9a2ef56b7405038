// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/CellState.h"

#include <optional>
#include <string_view>

namespace kalvetra {

// Told of the changes of an AnswerGrid, so that a view can mirror the grid without polling.
// When an operation ends, each value that differs from before is announced once, with its new
// value; a value the grid already held is never announced.
class GridObserver {
public:
    virtual ~GridObserver() = default;
    virtual void cellChanged(int row, int column, CellState state) = 0;
    virtual void enabledChanged(int row, int column, bool enabled) = 0;
    virtual void selectionChanged(std::optional<int> row) = 0;
    // `text` uses CR LF line ends.
    virtual void textChanged(std::string_view text) = 0;
};

} // namespace kalvetra
