// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/layout/ElementName.h"

#include <cstdio>
#include <cstdlib>

namespace kalvetra {

namespace {

// The element of `kind` (and, for tick boxes, of `column`) with element index `index`.
ElementRef find(ElementKind kind, int index, int column = 0)
{
    for (const ElementGroup& group : layoutTable())
        if (group.kind == kind && group.column == column && index >= group.firstIndex &&
            index < group.firstIndex + group.count)
            return {&group, index};
    // The table's rules (layoutProblem) make this unreachable for every index in range.
    std::fprintf(stderr, "Kalvetra: the layout has no element of kind %d, index %d, column %d\n",
                 static_cast<int>(kind), index, column);
    std::abort();
}

} // namespace

std::string elementName(const ElementGroup& group, int index)
{
    if (group.kind == ElementKind::GroupFrame)
        return std::string(group.family);
    return std::string(group.family) + '_' + std::to_string(index);
}

std::string elementName(ElementRef element)
{
    return elementName(*element.group, element.index);
}

PixelRect formRect(ElementRef element)
{
    return formRect(*element.group, element.index);
}

ElementRef optionElement(int row)
{
    return find(ElementKind::OptionButton, row);
}

ElementRef tickBoxElement(int row, int column)
{
    return find(ElementKind::TickBox, row, column);
}

ElementRef commandElement(Command command)
{
    return find(ElementKind::PushButton, elementIndex(command));
}

ElementRef textAreaElement()
{
    return find(ElementKind::TextArea, 0);
}

} // namespace kalvetra
