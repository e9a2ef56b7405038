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
    return spoken;
}

std::string spokenCheckResult(const AnswerGrid& grid)
{
    std::vector<std::string_view> wrong;
    for (int r = 0; r < kRowCount; ++r)
        if (!grid.isRowRight(r))
            wrong.push_back(grid.content().name(r));
    const std::size_t right = kRowCount - wrong.size();
    if (wrong.empty())
        return "Всички девет реда са верни.";
    std::string spoken = right == 0 ? "Нито един от деветте реда не е верен. "
                         : right == 1
                             ? "Верен е един от деветте реда. "
                             : "Верни са " + std::string(kRowCounts[right]) + " от деветте реда. ";
    spoken += wrong.size() == 1 ? "Грешен отговор за " : "Грешни отговори за ";
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        if (i > 0)
            spoken += i + 1 == wrong.size() ? " и " : ", ";
        spoken += wrong[i];
    }
    spoken += ".";
    return spoken;
}

} // namespace kalvetra
