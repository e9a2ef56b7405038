// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kalvetra {

// The state of one tick box. Greyed is produced only by checking, on a cell that disagrees
// with the key; the numeric values are what the report prints.
enum class CellState : int { Clear = 0, Ticked = 1, Greyed = 2 };

} // namespace kalvetra
