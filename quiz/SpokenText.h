// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/AnswerGrid.h"
#include "quiz/QuizContent.h"

#include <string>
#include <string_view>

namespace kalvetra {

// What a screen reader says where the screen alone would be read badly: the eye takes in the
// grid and the report at a glance, the ear gets these few sentences instead. All of them are
// plain Bulgarian words, with no Roman numeral and no row of digits, since the speech
// synthesiser reads "I" as an English word and "120 >< 110" as numbers.

// A category as it is spoken: its ordinal in words and the kinds of activity of its heading,
// e.g. "Първи вид дейност, министър, държавник, политически деец".
std::string spokenCategory(const QuizContent& content, int column);

// A text with every Roman numeral one ("I", as in a ruler's name) written as the word "Първи".
std::string spokenText(std::string_view text);

// The outcome of checking, read from the grid: how many of the nine rows are right and the
// names of the persons whose rows are wrong. No colon: Orca would say "двоеточие".
std::string spokenCheckResult(const AnswerGrid& grid);

// Said once the answers are cleared.
inline constexpr std::string_view kSpokenCleared = "Отговорите са изчистени.";

// Added to the name of a tick box that cannot be changed now.
inline constexpr std::string_view kSpokenLocked = "заключено";

// Said after a click on a locked tick box: its category, its person and that it is locked.
std::string spokenLockedCell(const QuizContent& content, int row, int column);

} // namespace kalvetra
