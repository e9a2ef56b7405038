// SPDX-License-Identifier: GPL-3.0-or-later
// Checking the answers: which cells turn grey and what the nine-line report says.

#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "tests/RecordingObserver.h"
#include "tests/TextUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kalvetra {
namespace {

using test::splitLines;

// A grid written as nine rows of three digits (0 clear, 1 ticked, 2 greyed).
using GridPicture = std::array<const char*, kRowCount>;

void fill(AnswerGrid& grid, const GridPicture& picture)
{
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            grid.setCell(r, c, static_cast<CellState>(picture[r][c] - '0'));
}

GridPicture keyPicture()
{
    return {"001", "011", "111", "110", "101", "011", "111", "111", "011"};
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
    AnswerGrid grid(builtInContent());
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
        EXPECT_EQ(answer, std::string(GetParam().after[r]));
        EXPECT_EQ(lines[r].find(" >< ") != std::string::npos,
                  answer.find('2') != std::string::npos);
    }
}

const CheckCase kCheckCases[] = {
    {"NothingTicked",
     {"000", "000", "000", "000", "000", "000", "000", "000", "000"},
     {{0, "1) 002 >< 001"},
      {1, "2) 022 >< 011"},
      {2, "3) 222 >< 111"},
      {3, "4) 220 >< 110"},
      {4, "5) 202 >< 101"},
      {5, "6) 022 >< 011"},
      {6, "7) 222 >< 111"},
      {7, "8) 222 >< 111"},
      {8, "9) 022 >< 011"}},
     {"002", "022", "222", "220", "202", "022", "222", "222", "022"}},
    {"RowOneOnlyCategoryIII",
     {"001", "000", "000", "000", "000", "000", "000", "000", "000"},
     {{0, "1) 001 =  001"}},
     {"001", "022", "222", "220", "202", "022", "222", "222", "022"}},
    {"RowFourOnlyCategoryI",
     {"000", "000", "000", "100", "000", "000", "000", "000", "000"},
     {{3, "4) 120 >< 110"}},
     {"002", "022", "222", "120", "202", "022", "222", "222", "022"}},
    {"RowFiveAllThree",
     {"000", "000", "000", "000", "111", "000", "000", "000", "000"},
     {{4, "5) 121 >< 101"}},
     {"002", "022", "222", "220", "121", "022", "222", "222", "022"}},
    {"EveryCellRight",
     keyPicture(),
     {{0, "1) 001 =  001"},
      {1, "2) 011 =  011"},
      {2, "3) 111 =  111"},
      {3, "4) 110 =  110"},
      {4, "5) 101 =  101"},
      {5, "6) 011 =  011"},
      {6, "7) 111 =  111"},
      {7, "8) 111 =  111"},
      {8, "9) 011 =  011"}},
     keyPicture()},
    {"EveryCellWrong",
     {"110", "100", "000", "001", "010", "100", "000", "000", "100"},
     {{0, "1) 222 >< 001"}, {3, "4) 222 >< 110"}, {8, "9) 222 >< 011"}},
     {"222", "222", "222", "222", "222", "222", "222", "222", "222"}},
    {"GreyedFromAnEarlierCheckStaysWrong",
     {"002", "011", "111", "110", "101", "011", "111", "111", "012"},
     {{0, "1) 002 >< 001"}, {1, "2) 011 =  011"}, {8, "9) 012 >< 011"}},
     {"002", "011", "111", "110", "101", "011", "111", "111", "012"}},
};

// In the last case, cells greyed by an earlier check hold 2, which equals no key digit: they
// stay greyed and keep their rows wrong until the user changes them.
INSTANTIATE_TEST_SUITE_P(Grids, Check, testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckTwice, GivesTheSameReportAndGreysNothingNew)
{
    AnswerGrid grid(builtInContent());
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
    AnswerGrid grid(builtInContent());
    grid.SelectPerson(3);
    ASSERT_EQ(grid.text(), builtInContent().biography(3));
    grid.CheckAnswers();
    EXPECT_TRUE(grid.text().starts_with("1) ")) << grid.text();
    EXPECT_EQ(splitLines(grid.text()).size(), 9u);
    grid.CheckAnswers();
    EXPECT_EQ(splitLines(grid.text()).size(), 9u) << "an older report is replaced, not extended";
}

TEST(CheckLockedRows, AreGradedButStayLockedAndChosen)
{
    AnswerGrid grid(builtInContent());
    grid.clickCell(0, 2);
    grid.SelectPerson(5);
    grid.CheckAnswers();
    EXPECT_EQ(splitLines(grid.text())[0], "1) 001 =  001");
    EXPECT_EQ(splitLines(grid.text())[1], "2) 022 >< 011");
    EXPECT_EQ(grid.selectedPerson(), 5);
    for (int r = 0; r < kRowCount; ++r)
        EXPECT_EQ(grid.isEnabled(r, 0), r == 5);
}

TEST(CheckAnnouncements, TheReportOnceAndEachGreyedCellOnce)
{
    AnswerGrid grid(builtInContent());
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
