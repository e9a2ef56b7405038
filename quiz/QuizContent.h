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

// One kind of activity: the heading above the grid and the caption of its column frame.
struct Category {
    std::string_view heading;
    std::string_view frameCaption;
};

// One person as the window shows it; a view assembled from the content lists.
struct PersonRow {
    std::string_view caption;
    std::string_view biography;
    std::array<std::string_view, kColumnCount> key;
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
