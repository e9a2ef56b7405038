// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/CellState.h"

#include <iosfwd>

namespace kalvetra {

// How GoogleTest prints a cell state in a failure: by its name (found by argument-dependent
// lookup, so every test that compares cell states includes this header).
void PrintTo(CellState state, std::ostream* out);

} // namespace kalvetra
