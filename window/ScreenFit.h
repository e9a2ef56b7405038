// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

#include <memory>

class QWidget;

namespace kalvetra {

// Whether a window of `size` fits into the screen's `available` area (the screen without its
// panels), in the same logical pixels.
bool fitsOn(QSize size, const QRect& available);

// The top-level widget that shows `window` on its screen: the window itself where it fits the
// screen's available area, as it is; otherwise a scroll area round it, no larger than that
// area, so that every element can still be reached at the size the user chose (a large scale
// factor on a small screen). Not shown yet.
std::unique_ptr<QWidget> fittedToScreen(std::unique_ptr<QWidget> window);

} // namespace kalvetra
