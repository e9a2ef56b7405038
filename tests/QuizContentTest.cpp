// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled-in content: the persons and key it ships, the content rules it keeps, and each
// rule failing on a text that breaks it.

#include "content/BuiltInContent.h"
#include "content/ContentRules.h"
#include "testsupport/TestContent.h"
#include "testsupport/TextUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kalvetra {
namespace {

std::string messagesOf(const std::vector<ContentProblem>& problems)
{
    std::string out;
    for (const auto& problem : problems)
        out += problem.message + "\n";
    return out;
}

TEST(BuiltInContent, KeepsEveryContentRule)
{
    const auto problems = checkContent(builtInContent());
    EXPECT_TRUE(problems.empty()) << messagesOf(problems);
}

// The persons in their order and the key of each row, as shipped: the one test tied to the
// shipped persons. Replacing a person changes this table and the content file, nothing else.
TEST(BuiltInContent, ShipsTheNinePersonsWithTheirKeys)
{
    struct Shipped {
        std::string_view caption;
        std::string_view rowKey;
    };
    constexpr Shipped kShipped[kRowCount] = {
        {"1. Ангел Кънчев", "001"},     {"2. Бачо Киро", "011"},
        {"3. Васил Друмев", "111"},     {"4. Гаврил Кръстевич", "110"},
        {"5. Данаил Николаев", "101"},  {"6. Любен Каравелов", "011"},
        {"7. Никола Обретенов", "111"}, {"8. Стефан Стамболов", "111"},
        {"9. Христо Ботев", "011"},
    };
    const QuizContent& content = builtInContent();
    for (int row = 0; row < kRowCount; ++row) {
        SCOPED_TRACE(kShipped[row].caption);
        EXPECT_EQ(content.caption(row), kShipped[row].caption);
        EXPECT_EQ(content.rowKey(row), kShipped[row].rowKey);
    }
}

// What code outside the quiz asks of the content instead of reading its texts: on the tests'
// own content, whose key differs from the shipped one.
TEST(ContentQuestions, NameAndKeyOfEveryRow)
{
    const QuizContent& content = test::testContent();
    EXPECT_EQ(content.name(0), "Първо лице");
    EXPECT_EQ(content.name(8), "Девето лице");
    for (int row = 0; row < kRowCount; ++row) {
        SCOPED_TRACE(content.caption(row));
        const std::string key = content.rowKey(row);
        for (int column = 0; column < kColumnCount; ++column)
            EXPECT_EQ(content.applies(row, column), key[column] == '1') << "column " << column;
    }
    EXPECT_EQ(content.person(0).biography, "Първа биография.");
    EXPECT_EQ(content.person(8).biography, "Девета биография.");
    // "110" in row 4: the first two kinds apply, the third does not.
    EXPECT_TRUE(content.applies(3, 0));
    EXPECT_TRUE(content.applies(3, 1));
    EXPECT_FALSE(content.applies(3, 2));
}

TEST(ContentQuestions, ACategorysNumeralAndKindsComeFromItsHeading)
{
    const QuizContent& content = builtInContent();
    const std::string_view numerals[] = {"I", "II", "III"};
    const std::string_view kinds[] = {"министър, държавник, политически деец",
                                      "просветител, будител, писател, поет",
                                      "хайдутин, поборник, революционер"};
    for (int column = 0; column < kColumnCount; ++column) {
        EXPECT_EQ(content.category(column).numeral(), numerals[column]);
        // The blank that ends heading I is not part of its kinds.
        EXPECT_EQ(content.category(column).kinds(), kinds[column]);
    }
}

TEST(BuiltInContent, CategoryTextsKeepTheirBlanks)
{
    const QuizContent& content = builtInContent();
    EXPECT_EQ(content.category(0).heading, "I - министър, държавник, политически деец ");
    EXPECT_EQ(content.category(1).heading, "II - просветител, будител, писател, поет");
    EXPECT_EQ(content.category(2).heading, "III - хайдутин, поборник, революционер");
    EXPECT_EQ(content.category(0).frameCaption, "   I");
    EXPECT_EQ(content.category(1).frameCaption, "   II");
    EXPECT_EQ(content.category(2).frameCaption, "  III");
}

TEST(BuiltInContent, ExerciseStatementNamesTheTitleAndTheCategories)
{
    const auto lines = test::splitLines(builtInContent().exerciseStatement());
    ASSERT_EQ(lines.size(), kExerciseStatementLineCount);
    EXPECT_NE(lines[2].find(builtInContent().title()), std::string::npos)
        << "the topic is the title";
    EXPECT_EQ(lines[5], " - министър, държавник, политически деец;");
    EXPECT_EQ(lines[6], " - просветител, будител, писател, поет;");
    EXPECT_EQ(lines[7], " - хайдутин, поборник, революционер.");
}

// A copy of the content whose texts a test may break; view() is a QuizContent over them.
struct EditableContent {
    std::string title;
    std::array<std::string, kRowCount> captions;
    std::array<std::array<std::string, kRowCount>, kContentListCount> lists;
    std::array<std::string, kColumnCount> headings;
    std::array<std::string, kColumnCount> frameCaptions;
    std::string statement;
    // Backs view(); the views point into the strings above.
    mutable std::array<std::string_view, kRowCount> captionViews;
    mutable ContentLists listViews;
    mutable std::array<Category, kColumnCount> categoryViews;

    explicit EditableContent(const QuizContent& content)
        : title(content.title()), statement(content.exerciseStatement())
    {
        for (int row = 0; row < kRowCount; ++row) {
            captions[row] = content.caption(row);
            for (int list = 0; list < kContentListCount; ++list)
                lists[list][row] = content.listItem(list, row);
        }
        for (int column = 0; column < kColumnCount; ++column) {
            headings[column] = content.category(column).heading;
            frameCaptions[column] = content.category(column).frameCaption;
        }
    }

    QuizContent view() const
    {
        for (int row = 0; row < kRowCount; ++row) {
            captionViews[row] = captions[row];
            for (int list = 0; list < kContentListCount; ++list)
                listViews[list][row] = lists[list][row];
        }
        for (int column = 0; column < kColumnCount; ++column)
            categoryViews[column] = {headings[column], frameCaptions[column]};
        return QuizContent(title, captionViews, listViews, categoryViews, statement);
    }

    std::string& biography(int row) { return lists[kBiographyList][row]; }
};

// Replaces the first `from` in `text`; the shipped texts all hold a blank and a CR LF.
void replaceFirst(std::string& text, std::string_view from, std::string_view to)
{
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "no '" << from << "' in " << text;
    text.replace(at, from.size(), to);
}

struct BrokenText {
    const char* name;
    std::function<void(EditableContent&)> breakIt;
    std::set<ContentRule> failing;
    // How every message begins: the place the problem is in.
    std::string_view where;
};

// Each edit of the shipped content, and the rules it breaks (none for an edit that only looks
// suspicious).
const BrokenText kBrokenTexts[] = {
    {"LatinSmallLetter",
     [](auto& c) { replaceFirst(c.biography(0), " ", "a"); },
     {ContentRule::BiographyCharacters},
     "row 1, biography, character "},
    {"LatinCapitalOutsideRomanNumerals",
     [](auto& c) { replaceFirst(c.biography(4), " ", "T"); },
     {ContentRule::BiographyCharacters},
     "row 5, biography, character "},
    {"RomanNumeralCapitalsAllowed",
     [](auto& c) { replaceFirst(c.biography(0), " ", "X"); },
     {},
     ""},
    {"CyrillicLetterCountsAsOneCharacter",
     [](auto& c) { replaceFirst(c.biography(0), " ", "ж"); },
     {},
     ""},
    {"CyrillicLetterOutsideTheAlphabetBlock",
     [](auto& c) { replaceFirst(c.biography(0), " ", "ё"); },
     {ContentRule::BiographyCharacters},
     "row 1, biography, character "},
    {"CodePage1251SignNotAllowedInABiography",
     [](auto& c) { replaceFirst(c.biography(0), " ", "€"); },
     {ContentRule::BiographyCharacters},
     "row 1, biography, character "},
    {"CharacterOutsideCodePage1251",
     [](auto& c) { replaceFirst(c.biography(8), " ", "✓"); },
     {ContentRule::Windows1251, ContentRule::BiographyCharacters},
     "row 9, biography"},
    {"OneCharacterTooMany",
     [](auto& c) { c.biography(8) += "."; },
     {ContentRule::BiographyLength},
     "row 9, biography: "},
    {"OneCharacterTooFew",
     [](auto& c) { c.biography(0).pop_back(); },
     {ContentRule::BiographyLength},
     "row 1, biography: "},
    {"LineFeed",
     [](auto& c) { replaceFirst(c.biography(1), " ", "\n"); },
     {ContentRule::OneParagraph},
     "row 2, biography, character "},
    {"CarriageReturn",
     [](auto& c) { replaceFirst(c.biography(1), " ", "\r"); },
     {ContentRule::OneParagraph},
     "row 2, biography, character "},
    {"TabCharacter",
     [](auto& c) { replaceFirst(c.biography(2), " ", "\t"); },
     {ContentRule::BiographyCharacters},
     "row 3, biography, character "},
    {"QuotesAndDashesAllowed",
     [](auto& c) { replaceFirst(c.biography(3), " е р", "„–—“"); },
     {},
     ""},
    {"TruncatedUtf8",
     [](auto& c) { replaceFirst(c.biography(0), " ", "\xD0"); },
     {ContentRule::Windows1251},
     "row 1, biography: "},
    {"OverlongUtf8",
     [](auto& c) { replaceFirst(c.biography(0), " ", "\xC0\xA0"); },
     {ContentRule::Windows1251},
     "row 1, biography: "},
    {"OverlongThreeByteUtf8",
     [](auto& c) { replaceFirst(c.biography(0), " ", "\xE0\x80\xA0"); },
     {ContentRule::Windows1251},
     "row 1, biography: "},
    {"Utf8SurrogateHalf",
     [](auto& c) { replaceFirst(c.biography(0), " ", "\xED\xA0\x80"); },
     {ContentRule::Windows1251},
     "row 1, biography: "},
    {"Utf8BeyondUnicode",
     [](auto& c) { replaceFirst(c.biography(0), " ", "\xF4\x90\x80\x80"); },
     {ContentRule::Windows1251},
     "row 1, biography: "},
    {"Utf8CutAtTheEnd",
     [](auto& c) { c.biography(0).back() = '\xD0'; },
     {ContentRule::Windows1251},
     "row 1, biography: "},
    {"KeyTextTwo",
     [](auto& c) { c.lists[0][3] = "2"; },
     {ContentRule::KeyText},
     "row 4, key of category I: "},
    {"KeyTextEmpty",
     [](auto& c) { c.lists[1][3] = ""; },
     {ContentRule::KeyText},
     "row 4, key of category II: "},
    {"KeyTextWithBlank",
     [](auto& c) { c.lists[2][2] = "1 "; },
     {ContentRule::KeyText},
     "row 3, key of category III: "},
    {"RowKeyAllZero",
     [](auto& c) { c.lists[2][0] = "0"; },
     {ContentRule::KeyNotAllZero},
     "row 1: "},
    {"CaptionWithoutBlank",
     [](auto& c) { replaceFirst(c.captions[0], ". ", "."); },
     {ContentRule::Caption},
     "row 1, caption "},
    {"CaptionWithAnotherRowNumber",
     [](auto& c) { replaceFirst(c.captions[1], "2", "3"); },
     {ContentRule::Caption},
     "row 2, caption "},
    {"CaptionWithOneName",
     [](auto& c) { c.captions[0] = "1. Ангел"; },
     {ContentRule::Caption},
     "row 1, caption "},
    {"CaptionWithThreeNames",
     [](auto& c) { c.captions[0] = "1. Ангел Кънчев Кънчев"; },
     {ContentRule::Caption},
     "row 1, caption "},
    {"CaptionWithSmallReversedE",
     [](auto& c) { c.captions[0] = "1. Ангел Кэнчев"; },
     {ContentRule::Caption},
     "row 1, caption "},
    {"CaptionWithSmallYeru",
     [](auto& c) { c.captions[0] = "1. Ангел Кынчев"; },
     {ContentRule::Caption},
     "row 1, caption "},
    {"CaptionWithCapitalReversedE",
     [](auto& c) { c.captions[0] = "1. Ангел Эрнев"; },
     {ContentRule::Caption},
     "row 1, caption "},
    {"CaptionWithLatinLetter",
     [](auto& c) { c.captions[0] = "1. Ангел Kънчев"; },
     {ContentRule::Caption},
     "row 1, caption "},
    {"CaptionWithTwoBlanksBeforeOneName",
     [](auto& c) { c.captions[0] = "1.  Кънчев"; },
     {ContentRule::Caption},
     "row 1, caption "},
    {"CaptionEndingInABlank",
     [](auto& c) { c.captions[0] = "1. Ангел "; },
     {ContentRule::Caption},
     "row 1, caption "},
    {"CaptionOutsideCodePage1251",
     [](auto& c) { c.captions[2] += "✓"; },
     {ContentRule::Windows1251, ContentRule::Caption},
     "row 3, caption "},
    {"RowsOutOfOrder",
     [](auto& c) {
         c.captions[0] = "1. Бачо Киро";
         c.captions[1] = "2. Ангел Кънчев";
     },
     {ContentRule::AlphabeticalOrder},
     "row 2, caption "},
    {"SameNameTwice",
     [](auto& c) { c.captions[1] = "2. ангел кънчев"; },
     {ContentRule::AlphabeticalOrder},
     "row 2, caption "},
    {"StatementWithoutFinalLineBreak",
     [](auto& c) { c.statement.resize(c.statement.size() - 2); },
     {ContentRule::ExerciseStatement},
     "exercise statement: "},
    {"StatementLineFeedWithoutCarriageReturn",
     [](auto& c) { replaceFirst(c.statement, "\r\n", " \n"); },
     {ContentRule::ExerciseStatement},
     "exercise statement: "},
    // Each of the statement's sub-rules alone, the others kept: its length, its number of
    // lines, no lone CR or LF, a CR LF at the end.
    {"StatementOneCharacterLonger",
     [](auto& c) { replaceFirst(c.statement, ", ", ",  "); },
     {ContentRule::ExerciseStatement},
     "exercise statement: 1006 characters"},
    {"StatementWithALineTooMany",
     [](auto& c) { replaceFirst(c.statement, ", ", "\r\n"); },
     {ContentRule::ExerciseStatement},
     "exercise statement: 12 lines"},
    {"StatementWithALineTooFew",
     [](auto& c) { replaceFirst(c.statement, "\r\n", ". "); },
     {ContentRule::ExerciseStatement},
     "exercise statement: 10 lines"},
    {"StatementWithALoneLineFeed",
     [](auto& c) { replaceFirst(c.statement, " ", "\n"); },
     {ContentRule::ExerciseStatement},
     "exercise statement: 11 lines ending in CR LF, a lone CR or LF;"},
    {"StatementWithALoneCarriageReturn",
     [](auto& c) { replaceFirst(c.statement, " ", "\r"); },
     {ContentRule::ExerciseStatement},
     "exercise statement: 11 lines ending in CR LF, a lone CR or LF;"},
    {"StatementNotEndingInALineBreak",
     [](auto& c) {
         c.statement.replace(c.statement.size() - 2, 2, "..");
         replaceFirst(c.statement, ", ", "\r\n");
     },
     {ContentRule::ExerciseStatement},
     "exercise statement: 11 lines ending in CR LF, no CR LF at the end;"},
    {"StatementNotUtf8",
     [](auto& c) { replaceFirst(c.statement, " ", "\xD0"); },
     {ContentRule::Windows1251},
     "exercise statement: not valid UTF-8"},
    {"TitleOutsideCodePage1251",
     [](auto& c) { c.title += "✓"; },
     {ContentRule::Windows1251},
     "title: "},
    {"HeadingOutsideCodePage1251",
     [](auto& c) { replaceFirst(c.headings[1], "поет", "поет✓"); },
     {ContentRule::Windows1251},
     "heading 2: "},
    {"HeadingWithoutSeparator",
     [](auto& c) { replaceFirst(c.headings[0], " - ", " "); },
     {ContentRule::Heading},
     "heading 1 "},
    {"HeadingWithAnotherColumnsNumeral",
     [](auto& c) { replaceFirst(c.headings[1], "II", "III"); },
     {ContentRule::Heading},
     "heading 2 "},
    {"FrameCaptionOutsideCodePage1251",
     [](auto& c) { c.frameCaptions[0] += "✓"; },
     {ContentRule::Windows1251, ContentRule::Heading},
     ""},
    {"FrameCaptionWithAnotherNumeral",
     [](auto& c) { c.frameCaptions[1] = "   IV"; },
     {ContentRule::Heading},
     "heading 2 "},
    {"HeadingWithoutKinds",
     [](auto& c) { c.headings[2] = "III -  "; },
     {ContentRule::Heading},
     "heading 3 "},
};

void PrintTo(const BrokenText& text, std::ostream* out)
{
    *out << text.name;
}

class ContentRuleFails : public testing::TestWithParam<BrokenText> {};

TEST_P(ContentRuleFails, OnTheTextThatBreaksIt)
{
    EditableContent content(builtInContent());
    GetParam().breakIt(content);
    const auto problems = checkContent(content.view());
    std::set<ContentRule> failing;
    for (const auto& problem : problems) {
        failing.insert(problem.rule);
        EXPECT_TRUE(problem.message.starts_with(GetParam().where)) << problem.message;
    }
    EXPECT_EQ(failing, GetParam().failing) << messagesOf(problems);
}

INSTANTIATE_TEST_SUITE_P(BrokenTexts, ContentRuleFails, testing::ValuesIn(kBrokenTexts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kalvetra
