// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/QuizContent.h"

#include <cassert>
#include <charconv>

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
// A caption is the row number, a full stop and one blank, then the name.
constexpr std::string_view kCaptionSeparator = ". ";

} // namespace

double numericValue(std::string_view text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string_view Category::numeral() const
{
    return heading.substr(0, heading.find(kHeadingSeparator));
}

std::string_view Category::kinds() const
{
    const std::size_t separator = heading.find(kHeadingSeparator);
    if (separator == std::string_view::npos)
        return {};
    std::string_view kinds = heading.substr(separator + kHeadingSeparator.size());
    while (!kinds.empty() && kinds.back() == ' ')
        kinds.remove_suffix(1);
    return kinds;
}

std::string_view PersonRow::name() const
{
    const std::size_t separator = caption.find(kCaptionSeparator);
    return separator == std::string_view::npos
               ? caption
               : caption.substr(separator + kCaptionSeparator.size());
}

bool PersonRow::applies(int column) const
{
    assert(isColumn(column));
    return numericValue(key[column]) != 0;
}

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
