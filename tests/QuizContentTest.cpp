// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled-in content: its shape, its key, and the limits on its texts.

#include "content/BuiltInContent.h"
#include "tests/TextUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace kalvetra {
namespace {

using test::codePoints;
using test::splitLines;

const QuizContent& content()
{
    return builtInContent();
}

// Row key and biography length per row, as the exercise defines them.
struct RowFacts {
    const char* rowKey;
    std::size_t biographyLength;
};
constexpr RowFacts kRowFacts[kRowCount] = {
    {"001", 183}, {"011", 981}, {"111", 703}, {"110", 361}, {"101", 368},
    {"011", 670}, {"111", 564}, {"111", 735}, {"011", 816},
};

class ContentRow : public testing::TestWithParam<int> {};

TEST_P(ContentRow, KeyIsThreeDigitsJoinedFromTheCategoryLists)
{
    const int row = GetParam();
    std::string joined;
    for (int column = 0; column < kColumnCount; ++column) {
        const std::string_view text = content().keyText(column, row);
        EXPECT_TRUE(text == "0" || text == "1") << "column " << column << ": '" << text << "'";
        EXPECT_EQ(text, content().listItem(column, row));
        joined += text;
    }
    EXPECT_EQ(content().rowKey(row), kRowFacts[row].rowKey);
    EXPECT_EQ(joined, kRowFacts[row].rowKey);
    EXPECT_NE(content().rowKey(row), "000");
}

TEST_P(ContentRow, BiographyIsOneParagraphOfItsLengthInAllowedCharacters)
{
    const int row = GetParam();
    const std::u32string text = codePoints(content().biography(row));
    EXPECT_EQ(content().biography(row), content().listItem(kBiographyList, row));
    EXPECT_EQ(text.size(), kRowFacts[row].biographyLength);
    for (const char32_t c : text) {
        const bool cyrillic = c >= U'\u0410' && c <= U'\u044F';
        const bool ascii = c >= 0x20 && c < 0x7F && !(c >= 'a' && c <= 'z') &&
                           !(c >= 'A' && c <= 'Z' &&
                             std::u32string_view(U"IVXLCDM").find(c) == std::u32string_view::npos);
        const bool typographic = std::u32string_view(U"„“–—").find(c) != std::u32string_view::npos;
        EXPECT_TRUE(cyrillic || ascii || typographic)
            << "row " << row + 1 << ": character U+" << std::hex << static_cast<unsigned>(c);
    }
}

TEST_P(ContentRow, CaptionIsRowNumberFullStopBlankAndName)
{
    const int row = GetParam();
    const std::string_view caption = content().caption(row);
    const std::string prefix = std::to_string(row + 1) + ". ";
    ASSERT_TRUE(caption.starts_with(prefix)) << caption;
    const std::u32string name = codePoints(caption.substr(prefix.size()));
    const auto blank = name.find(U' ');
    ASSERT_NE(blank, std::u32string::npos) << caption;
    EXPECT_EQ(name.find(U' ', blank + 1), std::u32string::npos) << "first and family name only";
    for (const char32_t c : name)
        EXPECT_TRUE(c == U' ' || (c >= U'\u0410' && c <= U'\u044F')) << caption;
    EXPECT_EQ(content().person(row).caption, caption);
}

INSTANTIATE_TEST_SUITE_P(AllRows, ContentRow, testing::Range(0, kRowCount),
                         [](const auto& info) { return "Row" + std::to_string(info.param + 1); });

// Bulgarian alphabetical order is the order of the Cyrillic block once case is folded: the
// letters Bulgarian does not use (Ы, Э) are the only ones that break the match.
std::u32string foldedName(int row)
{
    std::u32string name = codePoints(content().caption(row).substr(3));
    for (char32_t& c : name)
        if (c >= U'\u0430' && c <= U'\u044F')
            c -= 0x20;
    return name;
}

TEST(Content, RowsAreInBulgarianAlphabeticalOrder)
{
    for (int row = 1; row < kRowCount; ++row)
        EXPECT_LT(foldedName(row - 1), foldedName(row)) << content().caption(row);
}

TEST(Content, CategoryTextsKeepTheirBlanks)
{
    EXPECT_EQ(content().category(0).heading, "I - министър, държавник, политически деец ");
    EXPECT_EQ(content().category(1).heading, "II - просветител, будител, писател, поет");
    EXPECT_EQ(content().category(2).heading, "III - хайдутин, поборник, революционер");
    EXPECT_EQ(content().category(0).frameCaption, "   I");
    EXPECT_EQ(content().category(1).frameCaption, "   II");
    EXPECT_EQ(content().category(2).frameCaption, "  III");
}

TEST(Content, ExerciseStatementHasElevenLinesAndTheCategoryLines)
{
    const std::string_view statement = content().exerciseStatement();
    EXPECT_EQ(codePoints(statement).size(), 1005u);
    ASSERT_TRUE(statement.ends_with("\r\n"));
    const auto lines = splitLines(statement);
    ASSERT_EQ(lines.size(), 11u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find('\r'), std::string::npos);
    }
    EXPECT_NE(lines[2].find(content().title()), std::string::npos) << "the topic is the title";
    EXPECT_EQ(lines[5], " - министър, държавник, политически деец;");
    EXPECT_EQ(lines[6], " - просветител, будител, писател, поет;");
    EXPECT_EQ(lines[7], " - хайдутин, поборник, революционер.");
}

TEST(Content, EveryTextFitsWindows1251)
{
    std::string all(content().title());
    all += content().exerciseStatement();
    for (int row = 0; row < kRowCount; ++row) {
        all += content().caption(row);
        all += content().biography(row);
    }
    for (int column = 0; column < kColumnCount; ++column) {
        all += content().category(column).heading;
        all += content().category(column).frameCaption;
    }
    for (const char32_t c : codePoints(all))
        EXPECT_TRUE(test::inWindows1251(c)) << "U+" << std::hex << static_cast<unsigned>(c);
}

} // namespace
} // namespace kalvetra
