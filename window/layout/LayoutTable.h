// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/QuizContent.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace kalvetra {

// The window's elements, by family and element index:
//   Label1 0         the program's title
//   Label2 0-2       the headings of the categories I, II, III
//   Frame1           the frame of the persons' option buttons
//   Option1 0-8      the option button of row 0-8, captioned with the person
//   Frame2           column I: the frame of Check1
//   Check1 0-8       the category I tick box of row 0-8
//   Frame3           column II: the frame of Check2
//   Check2 0-8       the category II tick box of row 0-8
//   Frame4           column III: the frame of Check3
//   Check3 0-8       the category III tick box of row 0-8
//   Command1 0, 1    the push buttons „Провери“ and „Чисти“ (see Command)
//   Text1 0          the text area: exercise statement, biography or report

// The kinds of element the window is built from.
enum class ElementKind { Label, GroupFrame, OptionButton, TickBox, PushButton, TextArea };

// The push buttons, by their element index in the family Command1.
enum class Command {
    Check = 0, // „Провери“: CheckAnswers
    Clear = 1, // „Чисти“: ClearAnswers
};
constexpr int elementIndex(Command command)
{
    return static_cast<int>(command);
}

// Where an element's text comes from.
enum class TextSource {
    Fixed,         // ElementGroup::fixedText
    Title,         // the program's title
    Heading,       // category heading; element index = column
    FrameCaption,  // caption of the column frame of ElementGroup::column
    PersonCaption, // option-button caption; element index = row
    RowNumber,     // decimal text of the element index + 1
    GridText,      // the answer grid's text
};

struct Rgb {
    int red, green, blue;
};

// A run of elements of one family that differ only by index: element `firstIndex + k` sits
// `k * step` twips below the first. A single element is a run of one.
// Positions and sizes are in twips (15 to a pixel at 96 dpi), relative to the container.
struct ElementGroup {
    std::string_view family; // element name: family + "_" + index, e.g. "Check2_4"; frames: family
    int firstIndex;
    int count;
    ElementKind kind;
    std::string_view container; // empty: the form; else the family of an earlier frame
    int left, top, width, height;
    int step;
    bool hasBackground; // false: the platform's default colours
    Rgb background;
    // Position in the tab order of the first element; +1 per element. Labels and frames take
    // no focus; their positions are kept as the form numbers its elements, so that every
    // position is a different one.
    int firstTab;
    TextSource text;
    std::string_view fixedText = {};
    int column = 0; // the category of a column frame or tick box
};

// The whole window, in creation (and stacking) order: a container comes before its contents.
std::span<const ElementGroup> layoutTable();

// Empty when `table` describes a window that can be built; otherwise the first rule it breaks:
// every container names an earlier frame, each element index of a family appears once and the
// indexes of a family run from 0 without a gap, a family keeps one kind and column, option
// buttons and each column of tick boxes have one element per row, headings one per category,
// there is one text area, the push buttons are one family holding the element indexes of
// Command, and no two elements share a tab position. The window's table is checked when it
// compiles.
constexpr std::string_view layoutProblem(std::span<const ElementGroup> table)
{
    const auto overlap = [](int first, int count, int otherFirst, int otherCount) {
        return first < otherFirst + otherCount && otherFirst < first + count;
    };
    int textAreas = 0;
    std::string_view pushButtons; // the family of the push buttons
    int tickBoxColumns[kColumnCount] = {};
    for (std::size_t g = 0; g < table.size(); ++g) {
        const ElementGroup& group = table[g];
        if (group.count < 1 || group.firstIndex < 0)
            return "a group without elements or with a negative index";
        if (group.column < 0 || group.column >= kColumnCount)
            return "a column outside I, II, III";
        if (group.kind == ElementKind::GroupFrame && (group.firstIndex != 0 || group.count != 1))
            return "a frame that is not a single element";
        if (!group.container.empty()) {
            bool earlierFrame = false;
            for (std::size_t f = 0; f < g; ++f)
                earlierFrame |=
                    table[f].kind == ElementKind::GroupFrame && table[f].family == group.container;
            if (!earlierFrame)
                return "a container that names no earlier frame";
        }
        // The family as a whole: its groups, their indexes and its size.
        int elements = 0, end = 0;
        for (std::size_t o = 0; o < table.size(); ++o) {
            const ElementGroup& other = table[o];
            if (o < g && overlap(group.firstTab, group.count, other.firstTab, other.count))
                return "a tab position that two elements share";
            if (other.family != group.family)
                continue;
            if (other.kind != group.kind || other.column != group.column)
                return "a family of more than one kind or column";
            if (o < g && overlap(group.firstIndex, group.count, other.firstIndex, other.count))
                return "an element index that appears twice in its family";
            elements += other.count;
            end = end > other.firstIndex + other.count ? end : other.firstIndex + other.count;
        }
        if (elements < end)
            return "a family whose indexes do not run from 0 without a gap";
        const bool perRow = group.kind == ElementKind::OptionButton ||
                            group.kind == ElementKind::TickBox ||
                            group.text == TextSource::PersonCaption;
        if (perRow && elements != kRowCount)
            return "option buttons or tick boxes that are not one per row";
        if (group.text == TextSource::Heading && elements != kColumnCount)
            return "headings that are not one per category";
        if (group.kind == ElementKind::TickBox && group.firstIndex == 0)
            ++tickBoxColumns[group.column];
        if (group.kind == ElementKind::TextArea)
            textAreas += group.count;
        if (group.kind == ElementKind::PushButton) {
            if (!pushButtons.empty() && group.family != pushButtons)
                return "push buttons of more than one family";
            pushButtons = group.family;
            if (elements != 2 || elementIndex(Command::Check) >= elements ||
                elementIndex(Command::Clear) >= elements)
                return "push buttons other than one for „Провери“ and one for „Чисти“";
        }
    }
    for (const int families : tickBoxColumns)
        if (families != 1)
            return "a column without exactly one family of tick boxes";
    if (textAreas != 1)
        return "not exactly one text area";
    return {};
}

// The form's client area and background.
inline constexpr int kFormWidthTwips = 6915;
inline constexpr int kFormHeightTwips = 6480;
inline constexpr Rgb kFormBackground{192, 192, 255};
// The window title: a site address, one blank, the window's name.
inline constexpr std::string_view kFormTitle = "kalvetra.example Dornavel";
// The one font of the form and of every element on it.
inline constexpr std::string_view kFontFamily = "Times New Roman";
inline constexpr int kFontPointSize = 12;

// Twips to device-independent pixels, rounded to the nearest pixel.
constexpr int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

} // namespace kalvetra
