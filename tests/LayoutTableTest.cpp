// SPDX-License-Identifier: GPL-3.0-or-later
// The rules a layout table must keep to build the window (the window's own table is checked
// when it compiles): a table that breaks one is told apart by the rule. And how the elements
// are named and found.

#include "window/layout/LayoutTable.h"
#include "window/layout/ElementName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalvetra {
namespace {

using Table = std::vector<ElementGroup>;

ElementGroup& groupOf(Table& table, std::string_view family, int firstIndex = 0)
{
    const auto it = std::find_if(table.begin(), table.end(), [&](const ElementGroup& group) {
        return group.family == family && group.firstIndex == firstIndex;
    });
    if (it == table.end())
        throw std::logic_error("no group " + std::string(family));
    return *it;
}

void removeGroup(Table& table, std::string_view family, int firstIndex = 0)
{
    const ElementGroup& group = groupOf(table, family, firstIndex);
    table.erase(table.begin() + (&group - table.data()));
}

struct BrokenTable {
    const char* name;
    std::function<void(Table&)> breakIt;
    const char* problem; // a part of what layoutProblem() says
};

void PrintTo(const BrokenTable& c, std::ostream* os)
{
    *os << c.name;
}

// Every element has a name of its own, and the quiz's elements are found by what they do: the
// option button and the three tick boxes of a row, side by side on one line of the form, the
// two push buttons with their captions, the one text area.
TEST(LayoutTable, NamesEachElementOnceAndFindsTheQuizElementsByWhatTheyDo)
{
    std::set<std::string> names;
    int elements = 0;
    for (const ElementGroup& group : layoutTable())
        for (int index = group.firstIndex; index < group.firstIndex + group.count;
             ++index, ++elements)
            names.insert(elementName(group, index));
    EXPECT_EQ(names.size(), std::size_t(elements));

    const auto middle = [](PixelRect box) { return 2 * box.top + box.height; }; // twice, in px
    for (int row = 0; row < kRowCount; ++row) {
        const ElementRef option = optionElement(row);
        ASSERT_EQ(option.group->kind, ElementKind::OptionButton);
        EXPECT_EQ(option.index, row);
        EXPECT_TRUE(names.count(elementName(option)));
        int previousLeft = formRect(option).left;
        for (int column = 0; column < kColumnCount; ++column) {
            const ElementRef box = tickBoxElement(row, column);
            ASSERT_EQ(box.group->kind, ElementKind::TickBox);
            EXPECT_EQ(box.group->column, column);
            EXPECT_EQ(box.index, row);
            EXPECT_LE(std::abs(middle(formRect(box)) - middle(formRect(option))), 2)
                << elementName(box) << " is not on the line of " << elementName(option);
            EXPECT_GT(formRect(box).left, previousLeft) << elementName(box);
            previousLeft = formRect(box).left;
        }
    }
    EXPECT_EQ(commandElement(Command::Check).group->fixedText, "Провери");
    EXPECT_EQ(commandElement(Command::Clear).group->fixedText, "Чисти");
    EXPECT_EQ(textAreaElement().group->kind, ElementKind::TextArea);
}

class BrokenLayout : public testing::TestWithParam<BrokenTable> {};

TEST_P(BrokenLayout, IsToldApartByTheRuleItBreaks)
{
    Table table(layoutTable().begin(), layoutTable().end());
    GetParam().breakIt(table);
    EXPECT_NE(std::string(layoutProblem(table)).find(GetParam().problem), std::string::npos)
        << "layoutProblem() says: \"" << layoutProblem(table) << '"';
}

const BrokenTable kBrokenTables[] = {
    {"MisspeltContainer", [](Table& t) { groupOf(t, "Option1").container = "Frame 1"; },
     "names no earlier frame"},
    {"ContainerThatIsNoFrame", [](Table& t) { groupOf(t, "Check1").container = "Label1"; },
     "names no earlier frame"},
    {"FrameAfterItsContents",
     [](Table& t) {
         const ElementGroup frame = groupOf(t, "Frame2");
         removeGroup(t, "Frame2");
         t.push_back(frame);
     },
     "names no earlier frame"},
    {"DuplicatedIndex", [](Table& t) { groupOf(t, "Check3", 7).firstIndex = 6; }, "appears twice"},
    {"GapInTheIndexes", [](Table& t) { groupOf(t, "Check3", 7).firstIndex = 8; }, "gap"},
    {"TenthPerson", [](Table& t) { groupOf(t, "Option1").count = 10; }, "one per row"},
    {"FourthHeading", [](Table& t) { groupOf(t, "Label2").count = 4; }, "one per category"},
    {"TickBoxesInAnotherColumn", [](Table& t) { groupOf(t, "Check3", 7).column = 1; },
     "more than one kind or column"},
    {"TwoFamiliesInOneColumn",
     [](Table& t) {
         groupOf(t, "Check3").column = 1;
         groupOf(t, "Check3", 7).column = 1;
     },
     "exactly one family of tick boxes"},
    {"ColumnOutOfRange", [](Table& t) { groupOf(t, "Frame4").column = 3; }, "outside I, II, III"},
    {"SecondTextArea",
     [](Table& t) {
         ElementGroup second = groupOf(t, "Text1");
         second.family = "Text2";
         second.firstTab = 60;
         t.push_back(second);
     },
     "one text area"},
    {"NoTextArea", [](Table& t) { removeGroup(t, "Text1"); }, "one text area"},
    {"NoClearButton", [](Table& t) { removeGroup(t, "Command1", elementIndex(Command::Clear)); },
     "one for „Провери“ and one for „Чисти“"},
    {"ThirdButton",
     [](Table& t) {
         ElementGroup third = groupOf(t, "Command1", elementIndex(Command::Clear));
         third.firstIndex = 2;
         third.firstTab = 60;
         t.push_back(third);
     },
     "one for „Провери“ and one for „Чисти“"},
    {"PushButtonsOfTwoFamilies",
     [](Table& t) {
         ElementGroup other = groupOf(t, "Command1", elementIndex(Command::Clear));
         other.family = "Command2";
         other.firstIndex = 0;
         other.firstTab = 60;
         t.push_back(other);
     },
     "more than one family"},
    {"SharedTabPosition", [](Table& t) { groupOf(t, "Check2").firstTab = 20; }, "tab position"},
    {"FrameOfTwo", [](Table& t) { groupOf(t, "Frame1").count = 2; }, "single element"},
};

INSTANTIATE_TEST_SUITE_P(Rules, BrokenLayout, testing::ValuesIn(kBrokenTables),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kalvetra
