// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/QuizContent.h"
#include "window/layout/LayoutTable.h"

#include <string>
#include <string_view>

namespace kalvetra {

// What an element of the layout table shows and where, without Qt: the window builds its
// widgets from these, and the start-up floor benchmark draws the same texts in the same places.

// The text of element `index` of `group` as the window starts, in UTF-8: a caption, heading or
// row number; for the text area the exercise statement, as the text area shows it.
std::string elementText(const ElementGroup& group, int index, const QuizContent& content);

// A text of the answer grid as the text area shows it: each CR LF becomes one line feed.
std::string textAreaText(std::string_view gridText);

struct PixelRect {
    int left, top, width, height;
};

// Element `index` of `group` in pixels at 96 dpi, relative to its container.
PixelRect elementRect(const ElementGroup& group, int index);
// The same, relative to the form's client area.
PixelRect formRect(const ElementGroup& group, int index);

// The text area's edge and its scroll bar's width, in pixels at 96 dpi, as the program's style
// gives them (Fusion's figures; a window test holds the two together). The scroll bar is
// the one element whose look the style leaves to the Fusion of the day.
inline constexpr int kTextAreaEdgePixels = 1;
inline constexpr int kScrollBarPixels = 14;
// The vertical scroll bar of a text area at `area`, in the same pixels.
constexpr PixelRect scrollBarRect(PixelRect area)
{
    return {area.left + area.width - kTextAreaEdgePixels - kScrollBarPixels,
            area.top + kTextAreaEdgePixels, kScrollBarPixels,
            area.height - 2 * kTextAreaEdgePixels};
}

} // namespace kalvetra
