// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/SpokenText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kalvetra {

namespace {

// Masculine counting words for "ред" (row), by count: from нула (zero) to девет (nine).
constexpr std::array<std::string_view, kRowCount + 1> kRowCounts = {
    "нула", "един", "два", "три", "четири", "пет", "шест", "седем", "осем", "девет"};
constexpr std::array<std::string_view, kColumnCount> kOrdinals = {"Първи", "Втори", "Трети"};
// Said of a box that cannot be changed now, after a click on it and on the help key.
constexpr std::string_view kBoxLocked = "Полето е заключено.";
// The same, as a box's column in a word: "с отметка, първи, …".
constexpr std::array<std::string_view, kColumnCount> kColumnWords = {"първи", "втори", "трети"};
// The same, after a preposition, with the preposition each takes: "във втория вид".
constexpr std::array<std::string_view, kColumnCount> kObjectOrdinals = {"първия", "втория",
                                                                        "третия"};
constexpr std::array<std::string_view, kColumnCount> kPrepositions = {"в", "във", "в"};

// Kinds of activity after "в", e.g. "в първия и третия" or "във втория": the preposition is the
// one the first ordinal takes.
std::string inKinds(const std::vector<int>& columns)
{
    std::string spoken;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i == 0) {
            spoken += kPrepositions[columns[i]];
            spoken += " ";
        } else {
            spoken += i + 1 == columns.size() ? " и " : ", ";
        }
        spoken += kObjectOrdinals[columns[i]];
    }
    return spoken;
}

// A row's three cells: as the grid holds them now, or as the last check left them.
using RowCells = std::array<CellState, kColumnCount>;
RowCells cellsOf(const AnswerGrid& grid, int row, bool reported)
{
    RowCells cells{};
    for (int c = 0; c < kColumnCount; ++c)
        cells[c] = reported ? grid.reportedCell(row, c) : grid.cell(row, c);
    return cells;
}

// The columns of a row's cells that disagree with the key: a greyed cell always does, since
// checking greys exactly the cells that do.
std::vector<int> wrongColumns(const QuizContent& content, int row, const RowCells& cells)
{
    std::vector<int> columns;
    for (int c = 0; c < kColumnCount; ++c)
        if (cells[c] == CellState::Greyed ||
            (cells[c] == CellState::Ticked) != content.applies(row, c))
            columns.push_back(c);
    return columns;
}

// A box's state in words. Checking greys a box whose answer disagrees with the key: a missing
// tick where the kind of activity applies, a tick where it does not.
std::string_view stateWords(const QuizContent& content, int row, int column, CellState state)
{
    switch (state) {
    case CellState::Clear:
        return "без отметка";
    case CellState::Ticked:
        return "с отметка";
    case CellState::Greyed:
        break;
    }
    return content.applies(row, column) ? "липсва отметка" : "грешна отметка";
}

// Said with the report key once there is a report.
std::string reportKeyHint()
{
    return "С клавиша " + std::string(kReportKey) + " преминавате към отчета от проверката.";
}

bool isLetter(char c)
{
    // ASCII letters and any byte of a multi-byte UTF-8 character (the Cyrillic letters).
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (static_cast<unsigned char>(c) >= 0x80);
}

// A dash between two numbers, "1850–1872" or "1907 г. – 1911 г.": the size of the dash with the
// blanks after it, when one starts at `at`, or 0.
std::size_t rangeDashSize(std::string_view text, std::size_t at)
{
    std::size_t size = 0;
    for (const std::string_view dash : {"–", "—"})
        if (text.substr(at, dash.size()) == dash)
            size = dash.size();
    if (size == 0)
        return 0;
    const auto blank = [&](std::size_t i) { return text[i] == ' '; };
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    std::size_t before = at;
    while (before > 0 && blank(before - 1))
        --before;
    if (text.substr(0, before).ends_with("г."))
        before -= std::string_view("г.").size();
    while (before > 0 && blank(before - 1))
        --before;
    std::size_t after = at + size;
    while (after < text.size() && blank(after))
        ++after;
    return before > 0 && digit(before - 1) && after < text.size() && digit(after) ? after - at : 0;
}

} // namespace

std::string spokenCategory(const QuizContent& content, int column)
{
    std::string spoken(kOrdinals[column]);
    spoken += " вид дейност, ";
    spoken += content.category(column).kinds();
    return spoken;
}

std::string spokenText(std::string_view text)
{
    std::string spoken;
    spoken.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool alone = text[i] == 'I' && (i == 0 || !isLetter(text[i - 1])) &&
                           (i + 1 == text.size() || !isLetter(text[i + 1]));
        if (alone) {
            spoken += kOrdinals[0];
        } else if (const std::size_t dash = rangeDashSize(text, i)) {
            while (spoken.ends_with(' '))
                spoken.pop_back();
            spoken += " до ";
            i += dash - 1;
        } else {
            spoken += text[i];
        }
    }
    return spoken;
}

std::string spokenLockedCell(const QuizContent& content, int row, int column)
{
    std::string spoken = spokenCategory(content, column);
    spoken += ", ";
    spoken += content.name(row);
    spoken += ". ";
    spoken += kBoxLocked;
    spoken += " Първо изберете ";
    spoken += content.name(row);
    spoken += ".";
    return spoken;
}

std::string_view spokenGridEdge(int rowStep, int columnStep)
{
    if (rowStep != 0)
        return rowStep < 0 ? "Първа личност." : "Последна личност.";
    return columnStep < 0 ? "Начало на реда." : "Край на реда.";
}

std::string spokenCellHelp(const AnswerGrid& grid, int row, int column)
{
    const QuizContent& content = grid.content();
    std::string spoken(content.name(row));
    spoken += ", ";
    spoken += kColumnWords[column];
    spoken += " вид дейност, ";
    spoken += stateWords(content, row, column, grid.cell(row, column));
    spoken += ". ";
    if (!grid.isEnabled(row, column)) {
        spoken += kBoxLocked;
        spoken += " ";
    }
    spoken += kSpokenGridKeys;
    return spoken;
}

std::string spokenHelp(const AnswerGrid& grid)
{
    switch (grid.textKind()) {
    case TextKind::Report:
        return std::string(kSpokenReportLegend);
    case TextKind::Statement:
        // The start hint ends with the grid's keys already.
        return spokenTextHint(grid);
    case TextKind::Biography:
        break;
    }
    return spokenTextHint(grid) + " " + std::string(kSpokenGridKeys);
}

std::string spokenCell(const QuizContent& content, int row, int column, CellState state,
                       CellStateInName inName)
{
    std::string spoken;
    if (state == CellState::Greyed || inName == CellStateInName::Always) {
        spoken = stateWords(content, row, column, state);
        spoken += ", ";
    }
    spoken += kColumnWords[column];
    spoken += ", ";
    spoken += content.name(row);
    return spoken;
}

std::string spokenChangedGreyedCell(const QuizContent& content, int row, int column,
                                    CellState state)
{
    std::string spoken = "Вече е ";
    spoken += stateWords(content, row, column, state);
    spoken += ". Проверете реда отново.";
    return spoken;
}

std::string spokenBiographyTitle(const QuizContent& content, int row)
{
    return "Биография на " + std::string(content.name(row));
}

std::string spokenTextTitle(const AnswerGrid& grid)
{
    switch (grid.textKind()) {
    case TextKind::Statement:
        return std::string(kSpokenStatementTitle);
    case TextKind::Biography:
        return spokenBiographyTitle(grid.content(), grid.textPerson());
    case TextKind::Report:
        break;
    }
    return std::string(kSpokenReportTitle);
}

std::string spokenTextName(const AnswerGrid& grid, int caretLine, ReportLineInName inName)
{
    if (inName == ReportLineInName::Yes && grid.textKind() == TextKind::Report && caretLine >= 0)
        return spokenReportLine(grid, std::min(caretLine, kRowCount - 1));
    return spokenTextTitle(grid);
}

std::string spokenTextHint(const AnswerGrid& grid)
{
    switch (grid.textKind()) {
    case TextKind::Statement:
        return std::string(kSpokenStartHint);
    case TextKind::Biography: {
        std::string spoken = "Биографията на ";
        spoken += grid.content().name(grid.textPerson());
        spoken += " се прочита с командата Прочитане на всичко.";
        if (grid.hasReport() && !grid.reportCleared())
            spoken.append(" ").append(reportKeyHint());
        return spoken;
    }
    case TextKind::Report:
        break;
    }
    return {};
}

std::string spokenReportLine(const AnswerGrid& grid, int row)
{
    const QuizContent& content = grid.content();
    std::string spoken = "Ред " + std::to_string(row + 1) + ", ";
    spoken += content.name(row);
    const std::vector<int> wrong = wrongColumns(content, row, cellsOf(grid, row, true));
    if (wrong.empty())
        return spoken + ", верен.";
    spoken += ", грешен.";
    std::vector<int> missing, extra;
    for (const int c : wrong)
        (content.applies(row, c) ? missing : extra).push_back(c);
    if (!missing.empty())
        spoken += " Липсва отметка " + inKinds(missing) + " вид.";
    if (!extra.empty())
        spoken += " Има грешна отметка " + inKinds(extra) + " вид.";
    return spoken;
}

std::string spokenReportArrival(const AnswerGrid& grid, int row, bool withLegend,
                                ReportLineInName lineInName)
{
    std::string spoken;
    if (lineInName == ReportLineInName::No)
        spoken = spokenReportLine(grid, row);
    if (withLegend) {
        if (!spoken.empty())
            spoken += " ";
        spoken += kSpokenReportLegend;
    }
    return spoken;
}

std::string spokenCheckResult(const AnswerGrid& grid)
{
    std::vector<int> wrong;
    for (int r = 0; r < kRowCount; ++r)
        if (!grid.isRowRight(r))
            wrong.push_back(r);
    const std::size_t right = kRowCount - wrong.size();
    if (wrong.empty())
        return "И деветте реда са верни. Упражнението е изпълнено. С бутона Чисти можете да "
               "започнете отначало.";
    std::string spoken = right == 0 ? "Нито един от деветте реда не е верен. "
                         : right == 1
                             ? "Верен е един от деветте реда. "
                             : "Верни са " + std::string(kRowCounts[right]) + " от деветте реда. ";
    // "Грешката е в третия вид при А." or "Грешките са в третия вид при А, в първия и втория
    // при Б и във втория при В.": the errors are in the answers, not in the kinds of activity.
    // Only the first rows are named; the rest are counted.
    const std::size_t named = std::min(wrong.size(), std::size_t(kNamedWrongRows));
    std::vector<std::string> kinds(named);
    std::size_t allKinds = 0;
    for (std::size_t i = 0; i < named; ++i) {
        const std::vector<int> columns =
            wrongColumns(grid.content(), wrong[i], cellsOf(grid, wrong[i], false));
        kinds[i] = inKinds(columns);
        allKinds += columns.size();
    }
    spoken += allKinds == 1 ? "Грешката е " : "Грешките са ";
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0)
            spoken += i + 1 == named ? " и " : ", ";
        spoken += kinds[i];
        if (i == 0)
            spoken += " вид";
        spoken += " при ";
        spoken += grid.content().name(wrong[i]);
    }
    if (const std::size_t rest = wrong.size() - named; rest == 1)
        spoken += ". Още един ред е грешен";
    else if (rest > 1)
        spoken += ". Още " + std::string(kRowCounts[rest]) + " реда са грешни";
    spoken += ". " + reportKeyHint();
    return spoken;
}

} // namespace kalvetra
