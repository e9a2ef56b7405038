// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/CellState.h"

#include <optional>
#include <string_view>

namespace kalvetra {

// Told of every change of an AnswerGrid, right after it happens, so that a view can mirror
// the grid without polling. Each call carries the new value.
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
