// SPDX-License-Identifier: GPL-3.0-or-later
// The answer grid: its starting state, choosing a person, clearing, a user's click on a cell,
// and the notifications that let a view mirror it.

#include "quiz/AnswerGrid.h"
#include "testsupport/CellStatePrinter.h"
#include "testsupport/RecordingObserver.h"
#include "testsupport/TestContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kalvetra {
namespace {

constexpr int kColumnI = 0, kColumnII = 1, kColumnIII = 2;

class AnswerGridTest : public testing::Test {
protected:
    AnswerGridTest() { grid.setObserver(&observer); }

    // The rows whose three cells are enabled; the other rows must be wholly disabled.
    std::vector<int> unlockedRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < kRowCount; ++r) {
            const bool on = grid.isEnabled(r, 0);
            for (int c = 1; c < kColumnCount; ++c)
                EXPECT_EQ(grid.isEnabled(r, c), on) << "row " << r << " is split";
            if (on)
                rows.push_back(r);
        }
        return rows;
    }

    const std::vector<int> allRows{0, 1, 2, 3, 4, 5, 6, 7, 8};
    AnswerGrid grid{test::testContent()};
    test::RecordingObserver observer{grid};
};

TEST_F(AnswerGridTest, StartsFreeAndClearWithTheExerciseStatement)
{
    EXPECT_EQ(unlockedRows(), allRows);
    EXPECT_FALSE(grid.selectedPerson());
    EXPECT_EQ(grid.text(), test::testContent().exerciseStatement());
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(grid.cell(r, c), CellState::Clear);
}

TEST(CellStatePrinting, AFailureNamesTheStates)
{
    EXPECT_EQ(testing::PrintToString(CellState::Clear), "Clear");
    EXPECT_EQ(testing::PrintToString(CellState::Ticked), "Ticked");
    EXPECT_EQ(testing::PrintToString(CellState::Greyed), "Greyed");
}

TEST_F(AnswerGridTest, ChoosingAnotherPersonLocksTheEarlierRowWithItsTicks)
{
    grid.SelectPerson(2);
    grid.clickCell(2, kColumnI);
    grid.SelectPerson(4);

    EXPECT_EQ(grid.cell(2, kColumnI), CellState::Ticked);
    EXPECT_EQ(unlockedRows(), std::vector<int>{4});
    EXPECT_EQ(grid.selectedPerson(), 4);
    EXPECT_EQ(grid.text(), test::testContent().biography(4));

    grid.clickCell(2, kColumnI);
    EXPECT_EQ(grid.cell(2, kColumnI), CellState::Ticked) << "a locked cell ignores clicks";
    EXPECT_TRUE(observer.mirrors(grid));
}

TEST_F(AnswerGridTest, ChoosingTheSamePersonAgainBringsBackTheBiography)
{
    grid.SelectPerson(6);
    grid.clickCell(6, kColumnII);
    grid.CheckAnswers();
    grid.SelectPerson(6);

    EXPECT_EQ(grid.text(), test::testContent().biography(6));
    EXPECT_EQ(unlockedRows(), std::vector<int>{6});
    EXPECT_EQ(grid.cell(6, kColumnII), CellState::Ticked);
    EXPECT_EQ(grid.cell(6, kColumnI), CellState::Greyed);
    EXPECT_EQ(grid.cell(6, kColumnIII), CellState::Greyed);
}

TEST_F(AnswerGridTest, ChoosingWhileFreeAnnouncesTheOtherRowsLockedAndNothingOfTheChosenRow)
{
    grid.SelectPerson(3);
    std::vector<std::string> expected;
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount && r != 3; ++c)
            expected.push_back("enabled " + std::to_string(r) + std::to_string(c) + "=0");
    expected.insert(expected.end(), {"selection 3", "text"});
    std::vector<std::string> log = observer.log();
    std::sort(log.begin(), log.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(log, expected);
}

// A session through every situation; after each operation the observer mirrors the grid, and
// it heard of each changed value once and of no value the grid already held.
TEST_F(AnswerGridTest, EachOperationAnnouncesItsNetChangesOnce)
{
    const std::pair<const char*, std::function<void()>> session[] = {
        {"choose row 4 while free", [&] { grid.SelectPerson(3); }},
        {"tick row 4, I", [&] { grid.clickCell(3, kColumnI); }},
        {"click a locked cell", [&] { grid.clickCell(0, kColumnI); }},
        {"check", [&] { grid.CheckAnswers(); }},
        {"check again", [&] { grid.CheckAnswers(); }},
        {"choose row 4 again", [&] { grid.SelectPerson(3); }},
        {"choose row 4 once more", [&] { grid.SelectPerson(3); }},
        {"choose row 8", [&] { grid.SelectPerson(7); }},
        {"clear", [&] { grid.ClearAnswers(); }},
        {"clear again", [&] { grid.ClearAnswers(); }},
        {"tick row 1, III while free", [&] { grid.clickCell(0, kColumnIII); }},
        {"check while free", [&] { grid.CheckAnswers(); }},
        {"choose row 1", [&] { grid.SelectPerson(0); }},
    };
    for (const auto& [name, operation] : session) {
        observer.startOperation();
        operation();
        EXPECT_EQ(observer.breach(), "") << name;
    }
}

TEST_F(AnswerGridTest, AnOperationThatChangesNothingAnnouncesNothing)
{
    const std::pair<const char*, std::function<void()>> repeated[] = {
        {"SelectPerson", [&] { grid.SelectPerson(6); }},
        {"CheckAnswers", [&] { grid.CheckAnswers(); }},
        {"ClearAnswers", [&] { grid.ClearAnswers(); }},
    };
    for (const auto& [name, operation] : repeated) {
        operation();
        observer.startOperation();
        operation();
        EXPECT_EQ(observer.log(), std::vector<std::string>{}) << name << " twice";
    }
}

TEST_F(AnswerGridTest, ClearingResetsCellsAndSelectionButKeepsTheText)
{
    grid.SelectPerson(0);
    grid.clickCell(0, kColumnIII);
    grid.CheckAnswers();
    const std::string report = grid.text();
    ASSERT_EQ(grid.cell(1, kColumnII), CellState::Greyed);

    grid.ClearAnswers();

    EXPECT_EQ(unlockedRows(), allRows);
    EXPECT_FALSE(grid.selectedPerson());
    EXPECT_EQ(grid.text(), report);
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(grid.cell(r, c), CellState::Clear) << r << c;
    EXPECT_TRUE(observer.mirrors(grid));
}

TEST_F(AnswerGridTest, AfterClearingAnyRowCanBeTickedWithoutChoosingAPerson)
{
    grid.SelectPerson(1);
    grid.ClearAnswers();
    grid.clickCell(8, kColumnIII);
    grid.clickCell(0, kColumnI);
    EXPECT_EQ(grid.cell(8, kColumnIII), CellState::Ticked);
    EXPECT_EQ(grid.cell(0, kColumnI), CellState::Ticked);
}

struct ClickCase {
    const char* name;
    CellState before;
    bool enabled;
    CellState after;
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class CellClick : public testing::TestWithParam<ClickCase> {};

TEST_P(CellClick, FollowsTheTickBoxRule)
{
    AnswerGrid grid(test::testContent());
    grid.setCell(5, kColumnII, GetParam().before);
    if (!GetParam().enabled)
        grid.SelectPerson(0); // locks row 6
    grid.clickCell(5, kColumnII);
    EXPECT_EQ(grid.cell(5, kColumnII), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    States, CellClick,
    testing::Values(ClickCase{"ClearBecomesTicked", CellState::Clear, true, CellState::Ticked},
                    ClickCase{"TickedBecomesClear", CellState::Ticked, true, CellState::Clear},
                    ClickCase{"GreyedBecomesTicked", CellState::Greyed, true, CellState::Ticked},
                    ClickCase{"DisabledClearStays", CellState::Clear, false, CellState::Clear},
                    ClickCase{"DisabledTickedStays", CellState::Ticked, false, CellState::Ticked},
                    ClickCase{"DisabledGreyedStays", CellState::Greyed, false, CellState::Greyed}),
    [](const auto& info) { return std::string(info.param.name); });

// The setter the tests draw answers with: a value the cell holds already is no change; a new one
// is announced, once, and the observer mirrors it.
TEST_F(AnswerGridTest, SettingACellAnnouncesANewValueOnceAndTheValueItHoldsNot)
{
    grid.SelectPerson(7);
    grid.clickCell(7, kColumnII);
    grid.CheckAnswers();
    ASSERT_EQ(grid.cell(7, kColumnII), CellState::Ticked);
    ASSERT_EQ(grid.cell(0, kColumnI), CellState::Clear);

    observer.startOperation();
    grid.setCell(7, kColumnII, CellState::Ticked);
    grid.setCell(0, kColumnI, CellState::Clear);
    EXPECT_EQ(observer.log(), std::vector<std::string>{})
        << "setting a value it already has is no change";

    observer.startOperation();
    grid.setCell(7, kColumnII, CellState::Greyed);
    grid.setCell(0, kColumnI, CellState::Ticked); // a locked cell too
    EXPECT_EQ(observer.breach(), "");
    EXPECT_EQ(observer.log().size(), 2u);
    EXPECT_TRUE(observer.mirrors(grid));
}

} // namespace
} // namespace kalvetra
