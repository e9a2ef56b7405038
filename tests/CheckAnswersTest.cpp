// SPDX-License-Identifier: GPL-3.0-or-later
// Checking the answers: which cells turn grey and what the nine-line report says, on the
// tests' own content (tests/TestContent.h).

#include "quiz/AnswerGrid.h"
#include "testsupport/CellStatePrinter.h"
#include "testsupport/RecordingObserver.h"
#include "testsupport/TestContent.h"
#include "testsupport/TextUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kalvetra {
namespace {

using test::splitLines;
using test::testContent;

// A grid written as nine rows of three digits (0 clear, 1 ticked, 2 greyed).
using GridPicture = std::array<std::string, kRowCount>;

void fill(AnswerGrid& grid, const GridPicture& picture)
{
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            grid.setCell(r, c, static_cast<CellState>(picture[r][c] - '0'));
}

// The key of the content as a grid in which every cell is right.
GridPicture keyPicture()
{
    GridPicture picture;
    for (int r = 0; r < kRowCount; ++r)
        picture[r] = testContent().rowKey(r);
    return picture;
}

struct CheckCase {
    const char* name;
    GridPicture before;
    // Report lines expected at the given row indexes; other lines are not looked at.
    std::vector<std::pair<int, std::string>> lines;
    // The grid after checking.
    GridPicture after;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, GreysWrongCellsAndReportsEveryRow)
{
    AnswerGrid grid(testContent());
    fill(grid, GetParam().before);
    grid.CheckAnswers();

    const auto lines = splitLines(grid.text());
    ASSERT_EQ(lines.size(), 9u) << grid.text();
    EXPECT_TRUE(grid.text().ends_with("\r\n"));
    for (const auto& [row, line] : GetParam().lines)
        EXPECT_EQ(lines[row], line);
    for (int r = 0; r < kRowCount; ++r) {
        for (int c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(static_cast<int>(grid.cell(r, c)), GetParam().after[r][c] - '0')
                << "row " << r + 1 << " column " << c;
        // The line shows the cells after greying and is wrong exactly when one is greyed.
        const std::string answer = lines[r].substr(lines[r].find(") ") + 2, 3);
        EXPECT_EQ(answer, GetParam().after[r]);
        EXPECT_EQ(lines[r].find(" >< ") != std::string::npos,
                  answer.find('2') != std::string::npos);
    }
}

const CheckCase kCheckCases[] = {
    {"NothingTicked",
     {"000", "000", "000", "000", "000", "000", "000", "000", "000"},
     {{0, "1) 002 >< 001"},
      {1, "2) 020 >< 010"},
      {2, "3) 222 >< 111"},
      {3, "4) 220 >< 110"},
      {4, "5) 202 >< 101"},
      {5, "6) 200 >< 100"},
      {6, "7) 222 >< 111"},
      {7, "8) 222 >< 111"},
      {8, "9) 220 >< 110"}},
     {"002", "020", "222", "220", "202", "200", "222", "222", "220"}},
    {"RowOneOnlyCategoryIII",
     {"001", "000", "000", "000", "000", "000", "000", "000", "000"},
     {{0, "1) 001 =  001"}},
     {"001", "020", "222", "220", "202", "200", "222", "222", "220"}},
    {"RowFourOnlyCategoryI",
     {"000", "000", "000", "100", "000", "000", "000", "000", "000"},
     {{3, "4) 120 >< 110"}},
     {"002", "020", "222", "120", "202", "200", "222", "222", "220"}},
    {"RowFiveAllThree",
     {"000", "000", "000", "000", "111", "000", "000", "000", "000"},
     {{4, "5) 121 >< 101"}},
     {"002", "020", "222", "220", "121", "200", "222", "222", "220"}},
    {"EveryCellRight",
     keyPicture(),
     {{0, "1) 001 =  001"},
      {1, "2) 010 =  010"},
      {2, "3) 111 =  111"},
      {3, "4) 110 =  110"},
      {4, "5) 101 =  101"},
      {5, "6) 100 =  100"},
      {6, "7) 111 =  111"},
      {7, "8) 111 =  111"},
      {8, "9) 110 =  110"}},
     keyPicture()},
    {"EveryCellWrong",
     {"110", "101", "000", "001", "010", "011", "000", "000", "001"},
     {{0, "1) 222 >< 001"}, {3, "4) 222 >< 110"}, {8, "9) 222 >< 110"}},
     {"222", "222", "222", "222", "222", "222", "222", "222", "222"}},
    {"GreyedFromAnEarlierCheckStaysWrong",
     {"002", "010", "111", "110", "101", "100", "111", "111", "112"},
     {{0, "1) 002 >< 001"}, {1, "2) 010 =  010"}, {8, "9) 112 >< 110"}},
     {"002", "010", "111", "110", "101", "100", "111", "111", "112"}},
};

// In the last case, cells greyed by an earlier check hold 2, which equals no key digit: they
// stay greyed and keep their rows wrong until the user changes them.
INSTANTIATE_TEST_SUITE_P(Grids, Check, testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckTwice, GivesTheSameReportAndGreysNothingNew)
{
    AnswerGrid grid(testContent());
    fill(grid, {"001", "010", "101", "110", "111", "000", "011", "111", "011"});
    grid.CheckAnswers();
    const std::string first = grid.text();

    test::RecordingObserver observer(grid);
    grid.setObserver(&observer);
    grid.CheckAnswers();
    EXPECT_EQ(grid.text(), first);
    EXPECT_EQ(observer.log(), std::vector<std::string>{}) << "neither a cell nor the text changed";
}

TEST(CheckReplacesText, WhateverWasThere)
{
    AnswerGrid grid(testContent());
    grid.SelectPerson(3);
    ASSERT_EQ(grid.text(), testContent().biography(3));
    grid.CheckAnswers();
    EXPECT_TRUE(grid.text().starts_with("1) ")) << grid.text();
    EXPECT_EQ(splitLines(grid.text()).size(), 9u);
    grid.CheckAnswers();
    EXPECT_EQ(splitLines(grid.text()).size(), 9u) << "an older report is replaced, not extended";
}

TEST(CheckLockedRows, AreGradedButStayLockedAndChosen)
{
    AnswerGrid grid(testContent());
    grid.clickCell(0, 2);
    grid.SelectPerson(5);
    grid.CheckAnswers();
    const std::vector<std::string> lines = splitLines(grid.text());
    ASSERT_EQ(lines.size(), std::size_t(kRowCount)) << grid.text();
    EXPECT_EQ(lines[0], "1) 001 =  001");
    EXPECT_EQ(lines[1], "2) 020 >< 010");
    EXPECT_EQ(grid.selectedPerson(), 5);
    for (int r = 0; r < kRowCount; ++r)
        EXPECT_EQ(grid.isEnabled(r, 0), r == 5);
}

// The report key: before a check there is nothing to show; after one, the report comes back as
// the check wrote it, whatever was changed or chosen since, and only the text changes.
TEST(ShowReport, PutsBackTheLastReportAsCheckedAndChangesNothingElse)
{
    AnswerGrid grid(testContent());
    grid.showReport();
    EXPECT_EQ(grid.text(), testContent().exerciseStatement());
    EXPECT_FALSE(grid.hasReport());

    fill(grid, {"001", "110", "000", "000", "000", "000", "000", "000", "000"});
    grid.CheckAnswers();
    const std::string report = grid.text();
    grid.SelectPerson(1);
    grid.clickCell(1, 0);
    ASSERT_EQ(grid.text(), testContent().biography(1));

    test::RecordingObserver observer(grid);
    grid.setObserver(&observer);
    grid.showReport();
    EXPECT_EQ(grid.text(), report);
    EXPECT_EQ(splitLines(grid.text())[1], "2) 210 >< 010");
    EXPECT_EQ(observer.log(), std::vector<std::string>{"text"});
    EXPECT_EQ(grid.cell(1, 0), CellState::Ticked); // the greyed box clicked since
    EXPECT_EQ(grid.selectedPerson(), 1);
}

TEST(CheckAnnouncements, TheReportOnceAndEachGreyedCellOnce)
{
    AnswerGrid grid(testContent());
    test::RecordingObserver observer(grid);
    grid.setObserver(&observer);
    grid.CheckAnswers();
    EXPECT_EQ(observer.breach(), "");
    EXPECT_EQ(std::count(observer.log().begin(), observer.log().end(), "text"), 1);
    int greyed = 0;
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            greyed += grid.cell(r, c) == CellState::Greyed;
    EXPECT_EQ(observer.log().size(), greyed + 1u);
}

} // namespace
} // namespace kalvetra
