// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

namespace kalvetra {

// The kinds of element the window is built from.
enum class ElementKind { Label, GroupFrame, OptionButton, TickBox, PushButton, TextArea };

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
    std::string_view container; // empty: the form; else the family of a single frame
    int left, top, width, height;
    int step;
    bool hasBackground; // false: the platform's default colours
    Rgb background;
    int firstTab; // position in the tab order of the first element; +1 per element
    TextSource text;
    std::string_view fixedText = {};
    int column = 0; // the category of a column frame or tick box
};

// The whole window, in creation (and stacking) order: a container comes before its contents.
std::span<const ElementGroup> layoutTable();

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
