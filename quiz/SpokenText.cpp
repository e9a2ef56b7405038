// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/SpokenText.h"

#include <array>
#include <vector>

namespace kalvetra {

namespace {

// Masculine counting words for "ред" (row), by count: from нула (zero) to девет (nine).
constexpr std::array<std::string_view, kRowCount + 1> kRowCounts = {
    "нула", "един", "два", "три", "четири", "пет", "шест", "седем", "осем", "девет"};
constexpr std::array<std::string_view, kColumnCount> kOrdinals = {"Първи", "Втори", "Трети"};
// The same, as the subject of a sentence: "Грешен е третият вид".
constexpr std::array<std::string_view, kColumnCount> kSubjectOrdinals = {"първият", "вторият",
                                                                         "третият"};

// Whether a cell disagrees with the key: a greyed cell always does, since checking greys
// exactly the cells that do.
bool isCellWrong(const AnswerGrid& grid, int row, int column)
{
    const CellState cell = grid.cell(row, column);
    return cell == CellState::Greyed ||
           (cell == CellState::Ticked) != grid.content().applies(row, column);
}

// The wrong kinds of a row as the subject of a sentence, e.g. "първият и третият".
std::string wrongKinds(const AnswerGrid& grid, int row, int* count)
{
    std::vector<std::string_view> kinds;
    for (int c = 0; c < kColumnCount; ++c)
        if (isCellWrong(grid, row, c))
            kinds.push_back(kSubjectOrdinals[c]);
    *count = int(kinds.size());
    std::string spoken;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0)
            spoken += i + 1 == kinds.size() ? " и " : ", ";
        spoken += kinds[i];
    }
    return spoken;
}

bool isLetter(char c)
{
    // ASCII letters and any byte of a multi-byte UTF-8 character (the Cyrillic letters).
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (static_cast<unsigned char>(c) >= 0x80);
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
        if (alone)
            spoken += kOrdinals[0];
        else
            spoken += text[i];
    }
    return spoken;
}

std::string spokenLockedCell(const QuizContent& content, int row, int column)
{
    std::string spoken = spokenCategory(content, column);
    spoken += ", ";
    spoken += content.caption(row);
    spoken += ", ";
    spoken += kSpokenLocked;
    spoken += ". Първо изберете ";
    spoken += content.name(row);
    spoken += ".";
    return spoken;
}

std::string spokenCell(const QuizContent& content, int row, int column, CellState state)
{
    std::string spoken;
    switch (state) {
    case CellState::Clear:
        spoken = "без отметка";
        break;
    case CellState::Ticked:
        spoken = "с отметка";
        break;
    case CellState::Greyed:
        // Checking greys a box whose answer disagrees with the key: a missing tick where the
        // kind of activity applies, a tick where it does not.
        spoken = content.applies(row, column) ? "липсва отметка" : "грешна отметка";
        break;
    }
    spoken += ", ";
    spoken += content.name(row);
    return spoken;
}

std::string spokenBiographyTitle(const QuizContent& content, int row)
{
    return "Биография на " + std::string(content.name(row));
}

std::string spokenCheckResult(const AnswerGrid& grid)
{
    std::vector<int> wrong;
    for (int r = 0; r < kRowCount; ++r)
        if (!grid.isRowRight(r))
            wrong.push_back(r);
    const std::size_t right = kRowCount - wrong.size();
    if (wrong.empty())
        return "Всички девет реда са верни. Упражнението е изпълнено. С бутона Чисти можете да "
               "започнете отначало.";
    std::string spoken = right == 0 ? "Нито един от деветте реда не е верен. "
                         : right == 1
                             ? "Верен е един от деветте реда. "
                             : "Верни са " + std::string(kRowCounts[right]) + " от деветте реда. ";
    // "Грешен е третият вид при А." or "Грешни са третият вид при А, първият и вторият при Б
    // и вторият при В.": the verb agrees with all the wrong kinds together.
    std::vector<std::string> kinds(wrong.size());
    int allKinds = 0;
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        int count = 0;
        kinds[i] = wrongKinds(grid, wrong[i], &count);
        allKinds += count;
    }
    spoken += allKinds == 1 ? "Грешен е " : "Грешни са ";
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        if (i > 0)
            spoken += i + 1 == wrong.size() ? " и " : ", ";
        spoken += kinds[i];
        if (i == 0)
            spoken += " вид";
        spoken += " при ";
        spoken += grid.content().name(wrong[i]);
    }
    spoken += ".";
    return spoken;
}

} // namespace kalvetra
