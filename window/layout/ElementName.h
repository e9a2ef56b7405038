// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/layout/ElementText.h"
#include "window/layout/LayoutTable.h"

#include <string>

namespace kalvetra {

// One element of the layout table: its run of elements and its element index.
struct ElementRef {
    const ElementGroup* group;
    int index;
};

// The element's name, the object name of its widget: family and index, e.g. "Check2_4"; a
// frame, a single element, is named by its family alone, e.g. "Frame3".
std::string elementName(const ElementGroup& group, int index);
std::string elementName(ElementRef element);
// Where the element sits in the form's client area, in pixels at 96 dpi.
PixelRect formRect(ElementRef element);

// The elements the quiz is used through, found in the layout table by what they do, so that
// code outside the table never spells a family: the option button of a row, the tick box of a
// cell, a push button, the text area. The table's rules guarantee that each exists.
ElementRef optionElement(int row);
ElementRef tickBoxElement(int row, int column);
ElementRef commandElement(Command command);
ElementRef textAreaElement();

} // namespace kalvetra
