// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is given to say: the outcome of checking, the categories and the
// biographies in words that the speech synthesiser reads right.

#include "quiz/SpokenText.h"
#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "testsupport/TestContent.h"

#include <gtest/gtest.h>

namespace kalvetra {
namespace {

// A grid written as nine rows of three digits (0 clear, 1 ticked).
using GridPicture = std::array<const char*, kRowCount>;

struct ResultCase {
    const char* name;
    GridPicture answers;
    std::string spoken;
};

void PrintTo(const ResultCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckResult : public testing::TestWithParam<ResultCase> {};

// On the tests' own content, whose key by row is 001 010 111 110 101 100 111 111 110.
TEST_P(CheckResult, CountsTheRightRowsAndNamesTheWrongKindsOfEachWrongRow)
{
    AnswerGrid grid(test::testContent());
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            grid.setCell(r, c, static_cast<CellState>(GetParam().answers[r][c] - '0'));
    // The window says it as the check begins, before the boxes turn grey.
    EXPECT_EQ(spokenCheckResult(grid), GetParam().spoken);
    grid.CheckAnswers();
    EXPECT_EQ(spokenCheckResult(grid), GetParam().spoken);
    // Saying it changes nothing, and checking again says the same.
    grid.CheckAnswers();
    EXPECT_EQ(spokenCheckResult(grid), GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, CheckResult,
    testing::Values(
        ResultCase{"AllRight",
                   {"001", "010", "111", "110", "101", "100", "111", "111", "110"},
                   "Всички девет реда са верни. Упражнението е изпълнено. С бутона Чисти "
                   "можете да започнете отначало."},
        ResultCase{"NothingTicked",
                   {"000", "000", "000", "000", "000", "000", "000", "000", "000"},
                   "Нито един от деветте реда не е верен. Грешни са третият вид при Първо лице, "
                   "вторият при Второ лице, първият, вторият и третият при Трето лице, първият и "
                   "вторият при Четвърто лице, първият и третият при Пето лице, първият при "
                   "Шесто лице, първият, вторият и третият при Седмо лице, първият, вторият и "
                   "третият при Осмо лице и първият и вторият при Девето лице."},
        ResultCase{"OnlyRowFourRight",
                   {"000", "000", "000", "110", "000", "000", "000", "000", "000"},
                   "Верен е един от деветте реда. Грешни са третият вид при Първо лице, вторият "
                   "при Второ лице, първият, вторият и третият при Трето лице, първият и третият "
                   "при Пето лице, първият при Шесто лице, първият, вторият и третият при Седмо "
                   "лице, първият, вторият и третият при Осмо лице и първият и вторият при "
                   "Девето лице."},
        // One cell too many is as wrong as one too few.
        ResultCase{"FirstAndLastWrong",
                   {"101", "010", "111", "110", "101", "100", "111", "111", "010"},
                   "Верни са седем от деветте реда. Грешни са първият вид при Първо лице и "
                   "първият при Девето лице."},
        ResultCase{"OnlyRowFiveWrong",
                   {"001", "010", "111", "110", "111", "100", "111", "111", "110"},
                   "Верни са осем от деветте реда. Грешен е вторият вид при Пето лице."},
        ResultCase{"TwoKindsWrongInTheFirstRow",
                   {"111", "010", "111", "110", "101", "100", "111", "111", "110"},
                   "Верни са осем от деветте реда. Грешни са първият и вторият вид при Първо "
                   "лице."},
        // A greyed cell is wrong whatever the key says of it.
        ResultCase{"AGreyedCellWhereTheKindApplies",
                   {"001", "010", "111", "110", "101", "100", "111", "111", "210"},
                   "Верни са осем от деветте реда. Грешен е първият вид при Девето лице."}),
    [](const testing::TestParamInfo<ResultCase>& info) { return info.param.name; });

TEST(SpokenCategory, SaysTheOrdinalInWordsAndTheKindsOfActivity)
{
    const QuizContent& content = builtInContent();
    EXPECT_EQ(spokenCategory(content, 0),
              "Първи вид дейност, министър, държавник, политически деец");
    EXPECT_EQ(spokenCategory(content, 1), "Втори вид дейност, просветител, будител, писател, поет");
    EXPECT_EQ(spokenCategory(content, 2), "Трети вид дейност, хайдутин, поборник, революционер");
}

TEST(SpokenCategory, ALockedCellSaysItsCategoryPersonThatItIsLockedAndWhatToDo)
{
    EXPECT_EQ(spokenLockedCell(test::testContent(), 0, 2),
              "Трети вид дейност, трета категория, 1. Първо лице, заключено. Първо изберете "
              "Първо лице.");
}

struct CellCase {
    const char* name;
    int row;
    int column;
    CellState state;
    std::string spoken;
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpokenCell : public testing::TestWithParam<CellCase> {};

// The state comes first, then the person; a greyed box says what the answer in it was, which
// the key tells: row 1's key is 001, row 6's is 100.
TEST_P(SpokenCell, SaysTheStateAndThePerson)
{
    EXPECT_EQ(spokenCell(test::testContent(), GetParam().row, GetParam().column, GetParam().state),
              GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(
    States, SpokenCell,
    testing::Values(
        CellCase{"Clear", 0, 0, CellState::Clear, "без отметка, Първо лице"},
        CellCase{"Ticked", 8, 1, CellState::Ticked, "с отметка, Девето лице"},
        CellCase{"GreyedWhereTheKindApplies", 0, 2, CellState::Greyed,
                 "липсва отметка, Първо лице"},
        CellCase{"GreyedWhereItDoesNot", 0, 0, CellState::Greyed, "грешна отметка, Първо лице"},
        CellCase{"GreyedInAnotherColumn", 5, 0, CellState::Greyed, "липсва отметка, Шесто лице"}),
    [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

TEST(SpokenText, ABiographyIsTitledByItsPerson)
{
    EXPECT_EQ(spokenBiographyTitle(test::testContent(), 4), "Биография на Пето лице");
}

TEST(SpokenText, WritesTheNumeralOneAsAWordAndLeavesEverythingElse)
{
    EXPECT_EQ(spokenText("цар Асен I."), "цар Асен Първи.");
    EXPECT_EQ(spokenText("I, II, III и XIX век"), "Първи, II, III и XIX век");
    EXPECT_EQ(spokenText("княз Александър I е регент"), "княз Александър Първи е регент");
    EXPECT_EQ(spokenText("(I)"), "(Първи)");
    // Part of a word, Latin or Cyrillic, is not a numeral.
    EXPECT_EQ(spokenText("IX Ivan ДI Iж"), "IX Ivan ДI Iж");
}

TEST(SpokenText, NoBiographyIsSpokenWithTheLoneNumeralOne)
{
    for (int r = 0; r < kRowCount; ++r) {
        const std::string spoken = spokenText(builtInContent().biography(r));
        EXPECT_EQ(spoken.find(" I "), std::string::npos) << "row " << r + 1;
        EXPECT_EQ(spoken.find(" I."), std::string::npos) << "row " << r + 1;
    }
}

} // namespace
} // namespace kalvetra
