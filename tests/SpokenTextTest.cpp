// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is given to say: the outcome of checking, the report's lines, the tick
// boxes, the text area's name and description, the categories and the biographies, in words that
// the speech synthesiser reads right.

#include "quiz/SpokenText.h"
#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "testsupport/CellStatePrinter.h"
#include "testsupport/TestContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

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
                   "И деветте реда са верни. Упражнението е изпълнено. С бутона Чисти "
                   "можете да започнете отначало."},
        ResultCase{"NothingTicked",
                   {"000", "000", "000", "000", "000", "000", "000", "000", "000"},
                   "Нито един от деветте реда не е верен. Грешките са в третия вид при Първо "
                   "лице, във втория при Второ лице и в първия, втория и третия при Трето лице. "
                   "Още шест реда са грешни. С клавиша F6 преминавате към отчета от проверката."},
        ResultCase{"OnlyRowFourRight",
                   {"000", "000", "000", "110", "000", "000", "000", "000", "000"},
                   "Верен е един от деветте реда. Грешките са в третия вид при Първо лице, във "
                   "втория при Второ лице и в първия, втория и третия при Трето лице. Още пет "
                   "реда са грешни. С клавиша F6 преминавате към отчета от проверката."},
        // Three rows named, the fourth counted.
        ResultCase{"FourWrong",
                   {"001", "011", "111", "100", "101", "000", "111", "111", "100"},
                   "Верни са пет от деветте реда. Грешките са в третия вид при Второ лице, във "
                   "втория при Четвърто лице и в първия при Шесто лице. Още един ред е грешен. С "
                   "клавиша F6 преминавате към отчета от проверката."},
        ResultCase{"ThreeWrong",
                   {"001", "011", "111", "100", "101", "000", "111", "111", "110"},
                   "Верни са шест от деветте реда. Грешките са в третия вид при Второ лице, във "
                   "втория при Четвърто лице и в първия при Шесто лице. С клавиша F6 преминавате "
                   "към отчета от проверката."},
        // One cell too many is as wrong as one too few.
        ResultCase{"FirstAndLastWrong",
                   {"101", "010", "111", "110", "101", "100", "111", "111", "010"},
                   "Верни са седем от деветте реда. Грешките са в първия вид при Първо лице и в "
                   "първия при Девето лице. С клавиша F6 преминавате към отчета от проверката."},
        ResultCase{"OnlyRowFiveWrong",
                   {"001", "010", "111", "110", "111", "100", "111", "111", "110"},
                   "Верни са осем от деветте реда. Грешката е във втория вид при Пето лице. С "
                   "клавиша F6 преминавате към отчета от проверката."},
        ResultCase{"TwoKindsWrongInTheFirstRow",
                   {"111", "010", "111", "110", "101", "100", "111", "111", "110"},
                   "Верни са осем от деветте реда. Грешките са в първия и втория вид при Първо "
                   "лице. С клавиша F6 преминавате към отчета от проверката."},
        // A greyed cell is wrong whatever the key says of it.
        ResultCase{"AGreyedCellWhereTheKindApplies",
                   {"001", "010", "111", "110", "101", "100", "111", "111", "210"},
                   "Верни са осем от деветте реда. Грешката е в първия вид при Девето лице. С "
                   "клавиша F6 преминавате към отчета от проверката."}),
    [](const testing::TestParamInfo<ResultCase>& info) { return info.param.name; });

// However many rows are wrong, at most three are named, each with what is wrong in it, and the
// rest are counted: the sentence stops growing. Row r wrong in all three kinds for r < wrong.
TEST(CheckResult, NamesAtMostThreeRowsHoweverManyAreWrong)
{
    const auto resultWith = [](int wrong) {
        AnswerGrid grid(builtInContent());
        for (int r = 0; r < kRowCount; ++r)
            for (int c = 0; c < kColumnCount; ++c)
                grid.setCell(r, c,
                             builtInContent().applies(r, c) == (r < wrong) ? CellState::Clear
                                                                           : CellState::Ticked);
        return spokenCheckResult(grid);
    };
    const std::string allWrong = resultWith(kRowCount);
    for (int wrong = 0; wrong <= kRowCount; ++wrong) {
        const std::string spoken = resultWith(wrong);
        std::size_t named = 0;
        for (std::size_t at = spoken.find(" при "); at != std::string::npos;
             at = spoken.find(" при ", at + 1))
            ++named;
        EXPECT_EQ(named, std::size_t(std::min(wrong, kNamedWrongRows))) << spoken;
        EXPECT_LE(spoken.size(), allWrong.size()) << spoken;
    }
}

struct ReportCase {
    const char* name;
    GridPicture answers;
    int row;
    std::string spoken;
};

void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReportLine : public testing::TestWithParam<ReportCase> {};

// On the tests' own content, as above. After the check the answers change (all ticked, a person
// chosen): the line still tells the report that is shown, as the check wrote it.
TEST_P(ReportLine, SaysThePersonWhetherRightAndWhatIsMissingOrExtra)
{
    AnswerGrid grid(test::testContent());
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            grid.setCell(r, c, static_cast<CellState>(GetParam().answers[r][c] - '0'));
    grid.CheckAnswers();
    EXPECT_EQ(spokenReportLine(grid, GetParam().row), GetParam().spoken);
    for (int c = 0; c < kColumnCount; ++c)
        grid.setCell(GetParam().row, c, CellState::Ticked);
    grid.SelectPerson(GetParam().row);
    grid.showReport();
    EXPECT_EQ(spokenReportLine(grid, GetParam().row), GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReportLine,
    testing::Values(
        ReportCase{"Right",
                   {"001", "000", "000", "000", "000", "000", "000", "000", "000"},
                   0,
                   "Ред 1, Първо лице, верен."},
        ReportCase{"ATickMissing",
                   {"000", "000", "000", "100", "000", "000", "000", "000", "000"},
                   3,
                   "Ред 4, Четвърто лице, грешен. Липсва отметка във втория вид."},
        ReportCase{"ATickTooMany",
                   {"101", "000", "000", "000", "000", "000", "000", "000", "000"},
                   0,
                   "Ред 1, Първо лице, грешен. Има грешна отметка в първия вид."},
        ReportCase{"BothMissingAndTooMany",
                   {"000", "101", "000", "000", "000", "000", "000", "000", "000"},
                   1,
                   "Ред 2, Второ лице, грешен. Липсва отметка във втория вид. Има грешна отметка "
                   "в първия и третия вид."},
        ReportCase{"AllThreeMissing",
                   {"000", "000", "000", "000", "000", "000", "000", "000", "000"},
                   2,
                   "Ред 3, Трето лице, грешен. Липсва отметка в първия, втория и третия вид."},
        // Greyed by an earlier check and left so: still the missing tick it was.
        ReportCase{"GreyedBefore",
                   {"000", "000", "000", "000", "000", "000", "000", "000", "210"},
                   8,
                   "Ред 9, Девето лице, грешен. Липсва отметка в първия вид."}),
    [](const testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

struct TextCase {
    const char* name;
    std::function<void(AnswerGrid&)> steps;
    std::string title;
    std::string hint;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextArea : public testing::TestWithParam<TextCase> {};

// The text area's name and description tell what it shows, whatever came before.
TEST_P(TextArea, IsNamedAndDescribedByWhatItShows)
{
    AnswerGrid grid(test::testContent());
    GetParam().steps(grid);
    EXPECT_EQ(spokenTextTitle(grid), GetParam().title);
    EXPECT_EQ(spokenTextHint(grid), GetParam().hint);
    // Named by the line at the caret only where the names say report lines, and only while the
    // report is shown; past its last line, by the last line.
    const bool report = GetParam().title == "Отчет от проверката";
    EXPECT_EQ(spokenTextName(grid, 2, ReportLineInName::No), GetParam().title);
    EXPECT_EQ(spokenTextName(grid, 2, ReportLineInName::Yes),
              report ? spokenReportLine(grid, 2) : GetParam().title);
    EXPECT_EQ(spokenTextName(grid, kRowCount, ReportLineInName::Yes),
              report ? spokenReportLine(grid, kRowCount - 1) : GetParam().title);
}

// None, as it would be heard ahead of each line's words; the legend is said apart.
const std::string kReportHint;

INSTANTIATE_TEST_SUITE_P(
    Shown, TextArea,
    testing::Values(
        TextCase{"AtStart", [](AnswerGrid&) {}, "Условие на упражнението",
                 "Условието се прочита с командата Прочитане на всичко. С клавиша Tab "
                 "преминавате към личностите, а с интервал или Enter избирате една от тях. В "
                 "полетата за отметка интервалът слага или маха отметка, стрелките наляво и "
                 "надясно сменят вида дейност, а нагоре и надолу сменят личността."},
        TextCase{"TheReportKeyBeforeAnyCheck", [](AnswerGrid& grid) { grid.showReport(); },
                 "Условие на упражнението", std::string(kSpokenStartHint)},
        TextCase{"ABiographyBeforeAnyCheck", [](AnswerGrid& grid) { grid.SelectPerson(4); },
                 "Биография на Пето лице",
                 "Биографията на Пето лице се прочита с командата Прочитане на всичко."},
        TextCase{"TheReport",
                 [](AnswerGrid& grid) {
                     grid.SelectPerson(4);
                     grid.CheckAnswers();
                 },
                 "Отчет от проверката", kReportHint},
        TextCase{"ABiographyAfterACheck",
                 [](AnswerGrid& grid) {
                     grid.CheckAnswers();
                     grid.SelectPerson(2);
                 },
                 "Биография на Трето лице",
                 "Биографията на Трето лице се прочита с командата Прочитане на всичко. С "
                 "клавиша F6 преминавате към отчета от проверката."},
        // Clearing keeps the text, and with it whose biography it is.
        TextCase{"ABiographyAfterClearing",
                 [](AnswerGrid& grid) {
                     grid.SelectPerson(6);
                     grid.ClearAnswers();
                 },
                 "Биография на Седмо лице",
                 "Биографията на Седмо лице се прочита с командата Прочитане на всичко."},
        // Clearing leaves the report of answers that are gone: the key no longer brings it.
        TextCase{"TheReportKeyAfterClearing",
                 [](AnswerGrid& grid) {
                     grid.CheckAnswers();
                     grid.SelectPerson(5);
                     grid.ClearAnswers();
                     grid.showReport();
                 },
                 "Биография на Шесто лице",
                 "Биографията на Шесто лице се прочита с командата Прочитане на всичко."},
        TextCase{"TheReportShownAgain",
                 [](AnswerGrid& grid) {
                     grid.CheckAnswers();
                     grid.SelectPerson(2);
                     grid.showReport();
                 },
                 "Отчет от проверката", kReportHint}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(ChangedGreyedCell, SaysWhatTheBoxIsNowAndThatTheRowWaitsForACheck)
{
    EXPECT_EQ(spokenChangedGreyedCell(test::testContent(), 0, 0, CellState::Ticked),
              "Вече е с отметка. Проверете реда отново.");
}

TEST(GridEdge, SaysWhichEdgeTheArrowMet)
{
    EXPECT_EQ(spokenGridEdge(-1, 0), "Първа личност.");
    EXPECT_EQ(spokenGridEdge(1, 0), "Последна личност.");
    EXPECT_EQ(spokenGridEdge(0, -1), "Начало на реда.");
    EXPECT_EQ(spokenGridEdge(0, 1), "Край на реда.");
}

// The help key on a box: where the pupil is, then the keys; in the report, how it reads.
TEST(Help, SaysWhereThePupilIsAndTheKeysThere)
{
    AnswerGrid grid(test::testContent());
    // The statement's hint ends with the keys: they are said once.
    EXPECT_EQ(spokenHelp(grid), kSpokenStartHint);
    grid.SelectPerson(1);
    grid.clickCell(1, 0);
    const std::string keys(kSpokenGridKeys);
    EXPECT_EQ(spokenCellHelp(grid, 1, 0), "Второ лице, първи вид дейност, с отметка. " + keys);
    EXPECT_EQ(spokenCellHelp(grid, 0, 2),
              "Първо лице, трети вид дейност, без отметка. Полето е заключено. " + keys);
    EXPECT_EQ(spokenHelp(grid),
              "Биографията на Второ лице се прочита с командата Прочитане на всичко. " + keys);
    grid.CheckAnswers();
    EXPECT_EQ(spokenCellHelp(grid, 1, 0), "Второ лице, първи вид дейност, грешна отметка. " + keys);
    EXPECT_EQ(spokenHelp(grid), kSpokenReportLegend);
    EXPECT_EQ(spokenReportArrival(grid, 1, true),
              spokenReportLine(grid, 1) + " " + std::string(kSpokenReportLegend));
    EXPECT_EQ(spokenReportArrival(grid, 1, false), spokenReportLine(grid, 1));
    // With the line in the text area's name, the legend alone, or nothing.
    EXPECT_EQ(spokenReportArrival(grid, 1, true, ReportLineInName::Yes), kSpokenReportLegend);
    EXPECT_EQ(spokenReportArrival(grid, 1, false, ReportLineInName::Yes), "");
}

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
              "Трети вид дейност, трета категория, Първо лице. Полето е заключено. Първо "
              "изберете Първо лице.");
}

struct CellCase {
    const char* name;
    int row;
    int column;
    CellState state;
    std::string spoken;         // every name says the state (Linux)
    std::string spokenIfGreyed; // only a greyed box's does (Windows)
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpokenCell : public testing::TestWithParam<CellCase> {};

// The state comes first, then the column in a word and the person; a greyed box says what the
// answer in it was, which the key tells: row 1's key is 001, row 6's is 100. Where the reader
// says the toggle state itself, only a greyed box's name says a state.
TEST_P(SpokenCell, SaysTheStateTheColumnAndThePerson)
{
    const CellCase& c = GetParam();
    EXPECT_EQ(spokenCell(test::testContent(), c.row, c.column, c.state), c.spoken);
    EXPECT_EQ(spokenCell(test::testContent(), c.row, c.column, c.state, CellStateInName::Always),
              c.spoken);
    EXPECT_EQ(
        spokenCell(test::testContent(), c.row, c.column, c.state, CellStateInName::OnlyGreyed),
        c.spokenIfGreyed);
}

INSTANTIATE_TEST_SUITE_P(
    States, SpokenCell,
    testing::Values(
        CellCase{"Clear", 0, 0, CellState::Clear, "без отметка, първи, Първо лице",
                 "първи, Първо лице"},
        CellCase{"Ticked", 8, 1, CellState::Ticked, "с отметка, втори, Девето лице",
                 "втори, Девето лице"},
        CellCase{"GreyedWhereTheKindApplies", 0, 2, CellState::Greyed,
                 "липсва отметка, трети, Първо лице", "липсва отметка, трети, Първо лице"},
        CellCase{"GreyedWhereItDoesNot", 0, 0, CellState::Greyed,
                 "грешна отметка, първи, Първо лице", "грешна отметка, първи, Първо лице"},
        CellCase{"GreyedInAnotherColumn", 5, 0, CellState::Greyed,
                 "липсва отметка, първи, Шесто лице", "липсва отметка, първи, Шесто лице"}),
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

struct RangeCase {
    const char* name;
    std::string shown;
    std::string spoken;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpokenRange : public testing::TestWithParam<RangeCase> {};

// Two years with a dash between them are heard as one number after the other: the dash is said
// as "до". Every other dash is left to the screen reader.
TEST_P(SpokenRange, SaysADashBetweenTwoNumbersAsDo)
{
    EXPECT_EQ(spokenText(GetParam().shown), GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(
    Dashes, SpokenRange,
    testing::Values(RangeCase{"YearsInBrackets", "Ангел Кънчев (1850–1872) е от Трявна.",
                              "Ангел Кънчев (1850 до 1872) е от Трявна."},
                    RangeCase{"YearsBeforeTheWordYear", "през 1886–1887 и 1907–1911 г.",
                              "през 1886 до 1887 и 1907 до 1911 г."},
                    RangeCase{"EachYearWithTheWordYearAndBlanks", "от 1907 г. – 1911 г.",
                              "от 1907 г. до 1911 г."},
                    RangeCase{"EmDash", "1850—1872", "1850 до 1872"},
                    RangeCase{"WithTheNumeralOne", "Александър I (1857–1893)",
                              "Александър Първи (1857 до 1893)"},
                    RangeCase{"BetweenWords", "опълченец – командир на рота",
                              "опълченец – командир на рота"},
                    RangeCase{"AfterAYearBeforeAWord", "през 1876 г. – доброволец",
                              "през 1876 г. – доброволец"},
                    RangeCase{"AfterAWordBeforeAYear", "рота – 1877 г.", "рота – 1877 г."},
                    RangeCase{"AtTheEnds", "–1872 и 1850–", "–1872 и 1850–"},
                    RangeCase{"HyphenInAWord", "Сръбско-турската война", "Сръбско-турската война"}),
    [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST(SpokenText, NoBiographyIsSpokenWithTheLoneNumeralOne)
{
    for (int r = 0; r < kRowCount; ++r) {
        const std::string spoken = spokenText(builtInContent().biography(r));
        EXPECT_EQ(spoken.find(" I "), std::string::npos) << "row " << r + 1;
        EXPECT_EQ(spoken.find(" I."), std::string::npos) << "row " << r + 1;
    }
}

TEST(SpokenText, NoBiographyIsSpokenWithADashBetweenYears)
{
    const std::regex range("[0-9] *(г\\. *)?[–—-] *[0-9]");
    for (int r = 0; r < kRowCount; ++r)
        EXPECT_FALSE(std::regex_search(spokenText(builtInContent().biography(r)), range))
            << "row " << r + 1;
}

} // namespace
} // namespace kalvetra
