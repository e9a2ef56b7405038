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

// A text with every Roman numeral one ("I", as in a ruler's name) written as the word "Първи",
// and every dash between two numbers, as in "(1850–1872)" or "1907–1911 г.", as the word "до".
std::string spokenText(std::string_view text);

// The outcome of checking, read from the grid: how many of the nine rows are right and, in row
// order, the first wrong rows' persons (kNamedWrongRows at most) with the kinds of activity each
// has wrong, as ordinals in words, then how many more rows are wrong, and the report key; when
// all are right, what is left to do. Its length is bounded so: however many rows are wrong. It is
// the same before and after checking the grid (checking greys exactly the cells it finds wrong), so
// that it can be said before the boxes change. No colon and no quotation marks: Orca would read
// them out.
std::string spokenCheckResult(const AnswerGrid& grid);
inline constexpr int kNamedWrongRows = 3;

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
// The key that says where the focus is and which keys work there (spokenHelp); no screen
// reader takes it by default.
inline constexpr std::string_view kHelpKey = "F1";

// What the text area shows, as its name: the statement, a biography or the report.
inline constexpr std::string_view kSpokenStatementTitle = "Условие на упражнението";
std::string spokenBiographyTitle(const QuizContent& content, int row);
inline constexpr std::string_view kSpokenReportTitle = "Отчет от проверката";
// The one of them that names what the grid's text is now.
std::string spokenTextTitle(const AnswerGrid& grid);

// Whether the text area, while it shows the report, is named by the report's line at the caret
// in words: a screen reader says the name first when the focus comes to the text area, before
// the line's digits, so named the line's words come first. Where it is so is the window's
// decision, by the reader at hand.
enum class ReportLineInName { No, Yes };

// What a screen reader calls the text area with the caret on line `caretLine`: the title
// (spokenTextTitle), or with ReportLineInName::Yes, in the report, that line in words
// (spokenReportLine); past the report's last line, the last line's.
std::string spokenTextName(const AnswerGrid& grid, int caretLine, ReportLineInName inName);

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

// The keys of the grid.
inline constexpr std::string_view kSpokenGridKeys =
    "В полетата за отметка интервалът слага или маха отметка, стрелките наляво и надясно "
    "сменят вида дейност, а нагоре и надолу сменят личността.";

namespace detail {
inline constexpr std::string_view kWithKey = " С клавиша ";
inline constexpr std::string_view kHelpKeyTells = " чувате къде сте и кои са клавишите.";
} // namespace detail

// Said when the focus first comes to a tick box by the keyboard: the keys of the grid and the
// key that says them again.
inline constexpr std::string_view kSpokenGridEntry{
    detail::kJoined<kSpokenGridKeys, detail::kWithKey, kHelpKey, detail::kHelpKeyTells>.data(),
    detail::kJoined<kSpokenGridKeys, detail::kWithKey, kHelpKey, detail::kHelpKeyTells>.size()};

// What to do first, heard with the text area at start: how to hear the statement, how to
// choose a person and the keys of the grid.
inline constexpr std::string_view kSpokenStartHint{
    detail::kJoined<detail::kStartReading, kSpokenGridKeys>.data(),
    detail::kJoined<detail::kStartReading, kSpokenGridKeys>.size()};

// What the text area's description says of what it shows: for the statement, the start hint;
// for a biography, whose it is and how to hear it, and the report key once there is a report;
// for the report nothing, since a description is heard with every move to the text area, after
// its line and ahead of the line's words (spokenReportArrival).
std::string spokenTextHint(const AnswerGrid& grid);

namespace detail {
inline constexpr std::string_view kLegendBody =
    "На всеки ред са номерът, вашият отговор и верният отговор, с по една цифра за всеки вид "
    "дейност. Нула означава без отметка, едно означава отметка, две означава грешка. Със "
    "стрелките нагоре и надолу чувате всеки ред, казан с думи.";
inline constexpr std::string_view kLegendAgain = " Това обяснение чувате отново с клавиша ";
inline constexpr std::string_view kFullStop = ".";
} // namespace detail

// How the report's lines read: what each line holds, what its digits mean, that the arrows say
// each line in words and which key says all this again. Said once a report, the first time the
// focus comes to it, and on the help key there.
inline constexpr std::string_view kSpokenReportLegend{
    detail::kJoined<detail::kLegendBody, detail::kLegendAgain, kHelpKey, detail::kFullStop>.data(),
    detail::kJoined<detail::kLegendBody, detail::kLegendAgain, kHelpKey, detail::kFullStop>.size()};

// A line of the kept report in words, e.g. "Ред 4, Гаврил Кръстевич, грешен. Липсва отметка
// във втория вид.": the person, whether the row was right and, for each kind of activity the
// check found wrong, whether a tick was missing or one too many. It tells the report as the
// check wrote it, whatever has changed since; only while the grid has a report.
std::string spokenReportLine(const AnswerGrid& grid, int row);
// Said when the focus comes to the report, on line `row`: that line in words, unless the text
// area's name says it already (ReportLineInName::Yes), and the legend when `withLegend`. Empty
// when there is nothing to add to the name.
std::string spokenReportArrival(const AnswerGrid& grid, int row, bool withLegend,
                                ReportLineInName lineInName = ReportLineInName::No);

// Said when the report key is pressed before any check.
inline constexpr std::string_view kSpokenNoReport =
    "Още няма отчет. Отговорите се проверяват с бутона Провери.";

// Said when the report key is pressed after the answers were cleared: the last report tells of
// answers that are gone, and the text area stays as it is.
inline constexpr std::string_view kSpokenNotChecked =
    "Отговорите още не са проверени. Проверете ги с бутона Провери.";

// Said once the answers are cleared.
inline constexpr std::string_view kSpokenCleared = "Отговорите са изчистени.";

// Added to the name of a tick box that cannot be changed now.
inline constexpr std::string_view kSpokenLocked = "заключено";

// Said after a click on a locked tick box: its category, its person, that the box is locked and
// that the person is to be chosen first.
std::string spokenLockedCell(const QuizContent& content, int row, int column);

// Said when an arrow on a tick box meets the grid's edge, `rowStep` or `columnStep` being the
// arrow's step (-1 or 1) that finds no box: which edge it is.
std::string_view spokenGridEdge(int rowStep, int columnStep);

// What the help key says on a tick box: its person, its kind of activity, its state (and that it
// is locked, if it is), then the keys of the grid.
std::string spokenCellHelp(const AnswerGrid& grid, int row, int column);
// What the help key says anywhere else: in the report how it reads; elsewhere what the text
// area's description says of what it shows, followed by the keys of the grid.
std::string spokenHelp(const AnswerGrid& grid);

} // namespace kalvetra
