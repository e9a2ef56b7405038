// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/QuizContent.h"

#include <cassert>

namespace kalvetra {

namespace {
[[maybe_unused]] bool isRow(int row)
{
    return row >= 0 && row < kRowCount;
}
[[maybe_unused]] bool isColumn(int column)
{
    return column >= 0 && column < kColumnCount;
}
} // namespace

std::string_view QuizContent::listItem(int list, int item) const
{
    assert(list >= 0 && list < kContentListCount && isRow(item));
    return m_lists[list][item];
}

std::string_view QuizContent::keyText(int column, int row) const
{
    assert(isColumn(column));
    return listItem(column, row);
}

std::string QuizContent::rowKey(int row) const
{
    std::string key;
    for (int column = 0; column < kColumnCount; ++column)
        key += keyText(column, row);
    return key;
}

std::string_view QuizContent::biography(int row) const
{
    return listItem(kBiographyList, row);
}

std::string_view QuizContent::caption(int row) const
{
    assert(isRow(row));
    return m_captions[row];
}

PersonRow QuizContent::person(int row) const
{
    return {caption(row), biography(row), {keyText(0, row), keyText(1, row), keyText(2, row)}};
}

const Category& QuizContent::category(int column) const
{
    assert(isColumn(column));
    return m_categories[column];
}

} // namespace kalvetra
