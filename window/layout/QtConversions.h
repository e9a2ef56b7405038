// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/layout/ElementText.h"
#include "window/layout/LayoutTable.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <string_view>

namespace kalvetra {

// The layout table's and the content's plain values as Qt takes them. Header-only, so that a
// program can draw the window's elements without linking the window library.

inline QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QColor toQColor(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

inline QRect toQRect(PixelRect rect)
{
    return QRect(rect.left, rect.top, rect.width, rect.height);
}

// The font of the form and of every element: Times New Roman, 12 points, normal.
inline QFont formFont()
{
    return QFont(toQString(kFontFamily), kFontPointSize);
}

} // namespace kalvetra
