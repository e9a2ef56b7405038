// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kalvetra {

// Row index 0-8 is a person's position in the quiz; the user sees the row number, index + 1.
inline constexpr int kRowCount = 9;
// Column index 0-2 stands for the categories I, II and III.
inline constexpr int kColumnCount = 3;

// The numeric value of a text read as a decimal number, e.g. 1 for the key text "1". Every
// text the quiz reads this way is a single digit; a text that is no number reads as 0.
double numericValue(std::string_view text);

// One kind of activity: the heading above the grid and the caption of its column frame.
// A heading is the category's Roman numeral, " - " and the kinds of activity it stands for.
struct Category {
    std::string_view heading;
    std::string_view frameCaption;

    // The Roman numeral that begins the heading, e.g. "II".
    std::string_view numeral() const;
    // The kinds of activity the heading names, without trailing blanks, e.g.
    // "просветител, будител, писател, поет".
    std::string_view kinds() const;
};

// What separates a heading's numeral from its kinds of activity.
inline constexpr std::string_view kHeadingSeparator = " - ";

// One person as the window shows it; a view assembled from the content lists.
struct PersonRow {
    std::string_view caption;
    std::string_view biography;
    std::array<std::string_view, kColumnCount> key;

    // The person's name: the caption after its row number, full stop and blank, e.g.
    // "Гаврил Кръстевич".
    std::string_view name() const;
    // Whether the kind of activity of `column` applies to this person, as the key says.
    bool applies(int column) const;
};

// The four content lists: lists 0, 1, 2 hold the key texts ("0" or "1") of the categories
// I, II, III, list 3 the biographies; item n of every list belongs to row index n.
inline constexpr int kContentListCount = 4;
inline constexpr int kBiographyList = 3;
using ContentLists = std::array<std::array<std::string_view, kRowCount>, kContentListCount>;

// The fixed, read-only content of the quiz. All texts are UTF-8 and live as long as the
// program (they point into compiled-in literals).
class QuizContent {
public:
    constexpr QuizContent(std::string_view title, std::array<std::string_view, kRowCount> captions,
                          ContentLists lists, std::array<Category, kColumnCount> categories,
                          std::string_view exerciseStatement)
        : m_title(title), m_captions(captions), m_lists(lists), m_categories(categories),
          m_exerciseStatement(exerciseStatement)
    {
    }

    // Item `item` of content list `list`.
    std::string_view listItem(int list, int item) const;
    std::string_view keyText(int column, int row) const;
    // The three key texts of a row joined in the order I, II, III, e.g. "110".
    std::string rowKey(int row) const;
    std::string_view biography(int row) const;
    std::string_view caption(int row) const;
    PersonRow person(int row) const;
    const Category& category(int column) const;

    // The questions code outside the quiz asks of the content, so that nobody parses its texts:
    // a person's name without its row number, and whether category `column` applies to the
    // person of `row` (the key of that cell is "1").
    std::string_view name(int row) const { return person(row).name(); }
    bool applies(int row, int column) const { return person(row).applies(column); }

    // The program's title, shown above the headings and named by the exercise statement.
    std::string_view title() const { return m_title; }
    // What the text area shows at start: eleven lines, each ending in CR LF.
    std::string_view exerciseStatement() const { return m_exerciseStatement; }

private:
    std::string_view m_title;
    std::array<std::string_view, kRowCount> m_captions;
    ContentLists m_lists;
    std::array<Category, kColumnCount> m_categories;
    std::string_view m_exerciseStatement;
};

} // namespace kalvetra
