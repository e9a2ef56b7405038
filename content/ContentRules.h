// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/QuizContent.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The rules every text of the quiz obeys, in one place: the unit tests and the content checker
// in tools/ both run checkContent() on the compiled-in content, so a rule changed here changes
// for both.
namespace kalvetra {

// The length of each biography in characters (Unicode code points), by row index: a biography
// of the quiz always has its row's length (the window itself would show any length: its text
// area scrolls).
inline constexpr std::array<std::size_t, kRowCount> kBiographyLengths = {183, 981, 703, 361, 368,
                                                                         670, 564, 735, 816};

// The exercise statement shown at start: its length in characters, CR and LF counted, and its
// number of lines, each ending in CR LF.
inline constexpr std::size_t kExerciseStatementLength = 1005;
inline constexpr std::size_t kExerciseStatementLineCount = 11;

enum class ContentRule {
    // Every text is valid UTF-8 and holds only characters of Windows code page 1251.
    Windows1251,
    // A biography has the length of its row.
    BiographyLength,
    // A biography holds Cyrillic letters, blanks, ASCII digits and punctuation, the Latin
    // capitals of Roman numerals (I V X L C D M) and „ “ – —, nothing else.
    BiographyCharacters,
    // A biography is one paragraph: no line break.
    OneParagraph,
    // Every key text is "0" or "1".
    KeyText,
    // No row has the key "000": every person has at least one kind of activity.
    KeyNotAllZero,
    // A caption is the row number, a full stop, one blank, a first and a family name in
    // letters of the Bulgarian alphabet.
    Caption,
    // The rows follow the names in Bulgarian alphabetical order.
    AlphabeticalOrder,
    // The exercise statement has its length and its lines, each ending in CR LF.
    ExerciseStatement,
    // A category heading is its column's Roman numeral (the frame caption without its leading
    // blanks), " - " and the kinds of activity, which a screen reader is told in words.
    Heading,
};

struct ContentProblem {
    ContentRule rule;
    // Says where and what, for whoever edits the texts, e.g.
    // "row 1, biography: 182 characters, needs 183 (1 more)".
    std::string message;
};

// Every way in which `content` breaks a rule above; empty when it keeps them all.
std::vector<ContentProblem> checkContent(const QuizContent& content);

} // namespace kalvetra
