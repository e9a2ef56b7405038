// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/CellStatePrinter.h"

#include <ostream>

namespace kalvetra {

void PrintTo(CellState state, std::ostream* out)
{
    switch (state) {
    case CellState::Clear:
        *out << "Clear";
        return;
    case CellState::Ticked:
        *out << "Ticked";
        return;
    case CellState::Greyed:
        *out << "Greyed";
        return;
    }
    *out << "CellState(" << static_cast<int>(state) << ")";
}

} // namespace kalvetra
