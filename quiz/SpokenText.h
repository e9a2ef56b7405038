// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/AnswerGrid.h"
#include "quiz/CellState.h"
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

// The outcome of checking, read from the grid: how many of the nine rows are right and, in row
// order, each wrong row's person with the kinds of activity it has wrong, as ordinals in words;
// when all are right, what is left to do. It is the same before and after checking the grid
// (checking greys exactly the cells it finds wrong), so that it can be said before the boxes
// change. No colon and no quotation marks: Orca would read them out.
std::string spokenCheckResult(const AnswerGrid& grid);

// What a screen reader calls a tick box: its state, then its person, e.g. "с отметка, Ангел
// Кънчев", so that both are heard at once, before the screen reader's own words for the role
// and state. A greyed box says that it is wrong and what the answer in it was.
std::string spokenCell(const QuizContent& content, int row, int column, CellState state);

// What the text area shows, as its name: the statement, a biography or the report.
inline constexpr std::string_view kSpokenStatementTitle = "Условие на упражнението";
std::string spokenBiographyTitle(const QuizContent& content, int row);
inline constexpr std::string_view kSpokenReportTitle = "Отчет от проверката";

// What to do first, heard with the text area at start.
inline constexpr std::string_view kSpokenStartHint =
    "Условието се прочита с командата за четене на всичко. С табулация отивате при личностите, "
    "а с интервал или Enter избирате една от тях.";

// Said once the answers are cleared.
inline constexpr std::string_view kSpokenCleared = "Отговорите са изчистени.";

// Added to the name of a tick box that cannot be changed now.
inline constexpr std::string_view kSpokenLocked = "заключено";

// Said after a click on a locked tick box: its category, its person, that it is locked and
// that the person is to be chosen first.
std::string spokenLockedCell(const QuizContent& content, int row, int column);

} // namespace kalvetra
