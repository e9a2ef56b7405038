// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/AnswerGrid.h"
#include "quiz/CellState.h"
#include "quiz/QuizContent.h"

#include <algorithm>
#include <array>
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
// order, each wrong row's person with the kinds of activity it has wrong, as ordinals in words,
// and the report key; when all are right, what is left to do. It is the same before and after
// checking the grid (checking greys exactly the cells it finds wrong), so that it can be said
// before the boxes change. No colon and no quotation marks: Orca would read them out.
std::string spokenCheckResult(const AnswerGrid& grid);

// Which tick boxes' names say their state: every box's, for a screen reader that hears the state
// from the name first (Orca), or a greyed box's alone, for one that says the box's own toggle
// state after its name (a UI Automation reader), which cannot say that a box is wrong.
enum class CellStateInName { Always, OnlyGreyed };

// What a screen reader calls a tick box: its state, its column as a short word and its person,
// e.g. "с отметка, първи, Ангел Кънчев", so that the state and the column are heard at once,
// before the person and the screen reader's own words for the role and state. A greyed box says
// that it is wrong and what the answer in it was. With CellStateInName::OnlyGreyed a box that is
// not greyed says no state: "първи, Ангел Кънчев".
std::string spokenCell(const QuizContent& content, int row, int column, CellState state,
                       CellStateInName inName = CellStateInName::Always);

// Said after a click on a greyed box, which the grid has just set to `state`: what the box is now
// and that its row is yet to be checked, since the box no longer shows whether it is right.
std::string spokenChangedGreyedCell(const QuizContent& content, int row, int column,
                                    CellState state);

// The key that puts the report of the last check back into the text area and goes to it, as
// Qt's key sequences and the spoken sentences write it.
inline constexpr std::string_view kReportKey = "F6";

// What the text area shows, as its name: the statement, a biography or the report.
inline constexpr std::string_view kSpokenStatementTitle = "Условие на упражнението";
std::string spokenBiographyTitle(const QuizContent& content, int row);
inline constexpr std::string_view kSpokenReportTitle = "Отчет от проверката";
// The one of them that names what the grid's text is now.
std::string spokenTextTitle(const AnswerGrid& grid);

namespace detail {
// The characters of texts joined, for a sentence made of sentences that are also said alone.
template <const std::string_view&... parts> constexpr auto joinedText()
{
    std::array<char, (parts.size() + ...)> joined{};
    auto next = joined.begin();
    ((next = std::copy(parts.begin(), parts.end(), next)), ...);
    return joined;
}
template <const std::string_view&... parts> inline constexpr auto kJoined = joinedText<parts...>();
inline constexpr std::string_view kStartReading =
    "Условието се прочита с командата Прочитане на всичко. С клавиша Tab преминавате към "
    "личностите, а с интервал или Enter избирате една от тях. ";
} // namespace detail

// The keys of the grid, said when the focus first comes to a tick box by the keyboard.
inline constexpr std::string_view kSpokenGridKeys =
    "В полетата за отметка интервалът слага или маха отметка, стрелките наляво и надясно "
    "сменят вида дейност, а нагоре и надолу сменят личността.";

// What to do first, heard with the text area at start: how to hear the statement, how to
// choose a person and the keys of the grid.
inline constexpr std::string_view kSpokenStartHint{
    detail::kJoined<detail::kStartReading, kSpokenGridKeys>.data(),
    detail::kJoined<detail::kStartReading, kSpokenGridKeys>.size()};

// What the text area's description says of what it shows: for the statement, the start hint;
// for a biography, whose it is and how to hear it, and the report key once there is a report;
// for the report, how its lines read.
std::string spokenTextHint(const AnswerGrid& grid);

// A line of the kept report in words, e.g. "Ред 4, Гаврил Кръстевич, грешен. Липсва отметка
// във втория вид.": the person, whether the row was right and, for each kind of activity the
// check found wrong, whether a tick was missing or one too many. It tells the report as the
// check wrote it, whatever has changed since; only while the grid has a report.
std::string spokenReportLine(const AnswerGrid& grid, int row);

// Said when the report key is pressed before any check.
inline constexpr std::string_view kSpokenNoReport =
    "Още няма отчет. Отговорите се проверяват с бутона Провери.";

// Said once the answers are cleared.
inline constexpr std::string_view kSpokenCleared = "Отговорите са изчистени.";

// Added to the name of a tick box that cannot be changed now.
inline constexpr std::string_view kSpokenLocked = "заключено";

// Said after a click on a locked tick box: its category, its person, that it is locked and
// that the person is to be chosen first.
std::string spokenLockedCell(const QuizContent& content, int row, int column);

} // namespace kalvetra
