// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/layout/LayoutTable.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kalvetra {

namespace {

using enum ElementKind;
using enum TextSource;

constexpr Rgb kTitleColour{255, 192, 128};
constexpr Rgb kPersonFrame{192, 192, 255}, kPersonButton{192, 192, 0};
constexpr Rgb kFrameI{192, 255, 192}, kTickI{128, 255, 128};
constexpr Rgb kFrameII{192, 255, 255}, kTickII{128, 255, 255};
constexpr Rgb kFrameIII{255, 192, 255}, kTickIII{255, 128, 255};
constexpr Rgb kCheckButton{128, 255, 128}, kClearButton{255, 0, 0};
constexpr int kCheck = elementIndex(Command::Check), kClear = elementIndex(Command::Clear);

// clang-format off
constexpr std::array kLayout = {
//  family      first count kind          in        left   top width height step  bg    colour        tab  text
    ElementGroup{"Label1",   0, 1, Label,        {},       960,    0, 4695,  375,   0, true, kTitleColour,  2, Title},
    ElementGroup{"Label2",   0, 3, Label,        {},       960,  300, 4695,  300, 300, true, kTitleColour, 43, Heading},
    ElementGroup{"Frame1",   0, 1, GroupFrame,   {},       120, 1320, 2895, 3135,   0, true, kPersonFrame,  3, Fixed, "Историческа личност"},
    ElementGroup{"Option1",  0, 9, OptionButton, "Frame1", 120,  300, 2655,  300, 300, true, kPersonButton, 4, PersonCaption},
    ElementGroup{"Frame2",   0, 1, GroupFrame,   {},      3240, 1320,  700, 3135,   0, true, kFrameI,      13, FrameCaption, {}, 0},
    ElementGroup{"Check1",   0, 9, TickBox,      "Frame2", 120,  300,  500,  300, 300, true, kTickI,       14, RowNumber, {}, 0},
    ElementGroup{"Frame3",   0, 1, GroupFrame,   {},      4080, 1320,  700, 3135,   0, true, kFrameII,     23, FrameCaption, {}, 1},
    ElementGroup{"Check2",   0, 9, TickBox,      "Frame3", 120,  300,  500,  285, 300, true, kTickII,      24, RowNumber, {}, 1},
    ElementGroup{"Frame4",   0, 1, GroupFrame,   {},      4920, 1320,  700, 3135,   0, true, kFrameIII,    33, FrameCaption, {}, 2},
    ElementGroup{"Check3",   0, 7, TickBox,      "Frame4", 120,  300,  500,  300, 300, true, kTickIII,     34, RowNumber, {}, 2},
    ElementGroup{"Check3",   7, 2, TickBox,      "Frame4", 120, 2400,  495,  300, 300, true, kTickIII,     41, RowNumber, {}, 2},
    ElementGroup{"Command1", kCheck, 1, PushButton, {},    5760, 1080,  975,  375,   0, true, kCheckButton, 49, Fixed, "Провери"},
    ElementGroup{"Command1", kClear, 1, PushButton, {},    5760, 4080,  975,  375,   0, true, kClearButton, 50, Fixed, "Чисти"},
    ElementGroup{"Text1",    0, 1, TextArea,     {},       120, 4560, 6735, 1815,   0, false, {},           0, GridText},
};
// clang-format on

// The table is checked as it compiles. A broken rule is passed as a template argument, so that
// the compiler's message names it: "In instantiation of LayoutKeepsEveryRule<Rule<..>{"..."}>".
template <std::size_t N> struct Rule {
    char text[N]{};
    constexpr Rule(std::string_view rule) { std::copy(rule.begin(), rule.end(), text); }
};
template <Rule broken> struct LayoutKeepsEveryRule {
    static_assert(broken.text[0] == '\0', "the layout table breaks the rule named above");
};
constexpr std::string_view kProblem = layoutProblem(kLayout);
template struct LayoutKeepsEveryRule<Rule<kProblem.size() + 1>(kProblem)>;

} // namespace

std::span<const ElementGroup> layoutTable()
{
    return kLayout;
}

} // namespace kalvetra
