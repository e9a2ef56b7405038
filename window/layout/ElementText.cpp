// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/layout/ElementText.h"

namespace kalvetra {

std::string elementText(const ElementGroup& group, int index, const QuizContent& content)
{
    switch (group.text) {
    case TextSource::Fixed:
        return std::string(group.fixedText);
    case TextSource::Title:
        return std::string(content.title());
    case TextSource::Heading:
        return std::string(content.category(index).heading);
    case TextSource::FrameCaption:
        return std::string(content.category(group.column).frameCaption);
    case TextSource::PersonCaption:
        return std::string(content.caption(index));
    case TextSource::RowNumber:
        return std::to_string(index + 1);
    case TextSource::GridText:
        return textAreaText(content.exerciseStatement());
    }
    return {};
}

std::string textAreaText(std::string_view gridText)
{
    std::string shown;
    shown.reserve(gridText.size());
    for (std::size_t i = 0; i < gridText.size(); ++i)
        if (!(gridText[i] == '\r' && i + 1 < gridText.size() && gridText[i + 1] == '\n'))
            shown += gridText[i];
    return shown;
}

PixelRect elementRect(const ElementGroup& group, int index)
{
    const int top = group.top + (index - group.firstIndex) * group.step;
    return {twipsToPixels(group.left), twipsToPixels(top), twipsToPixels(group.width),
            twipsToPixels(group.height)};
}

PixelRect formRect(const ElementGroup& group, int index)
{
    PixelRect rect = elementRect(group, index);
    if (group.container.empty())
        return rect;
    for (const ElementGroup& frame : layoutTable())
        if (frame.family == group.container) {
            const PixelRect origin = formRect(frame, frame.firstIndex);
            rect.left += origin.left;
            rect.top += origin.top;
            break;
        }
    return rect;
}

} // namespace kalvetra
