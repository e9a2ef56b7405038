// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace kalvetra {

namespace {

// A scroll area round the form that brings each element the keyboard moves to wholly into
// view where it fits, else its top left-hand corner, where its text begins. Qt's own scroll area
// shows a text area's caret only, which leaves most of the text area out of view.
class FormScrollArea : public QScrollArea {
protected:
    bool focusNextPrevChild(bool next) override
    {
        const bool moved = QScrollArea::focusNextPrevChild(next);
        QWidget* focus = QApplication::focusWidget();
        if (moved && focus != nullptr && widget() != nullptr && widget()->isAncestorOf(focus)) {
            // The far corner first, then the near one, which stays in view if both cannot.
            const QRect shown(focus->mapTo(widget(), QPoint()), focus->size());
            ensureVisible(shown.right(), shown.bottom(), 1, 1);
            ensureVisible(shown.left(), shown.top(), 1, 1);
        }
        return moved;
    }
};

} // namespace

bool fitsOn(QSize size, const QRect& available)
{
    return size.width() <= available.width() && size.height() <= available.height();
}

std::unique_ptr<QWidget> fittedToScreen(std::unique_ptr<QWidget> window)
{
    const QRect available = window->screen()->availableGeometry();
    if (fitsOn(window->size(), available))
        return window;

    auto area = std::make_unique<FormScrollArea>();
    area->setWindowTitle(window->windowTitle());
    area->setFocusPolicy(Qt::NoFocus); // the keyboard goes from element to element only
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    // As large as the window and the scroll bars it needs, frame included, within the available
    // area. A desktop whose title bar is only known once the window is on screen may shrink
    // it further, which the scroll area allows.
    area->winId();
    const QMargins frame = area->windowHandle()->frameMargins();
    const QSize room = available.size().shrunkBy(frame);
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area.get());
    const QSize size = window->size();
    const bool wide = size.width() > room.width();
    const bool tooHigh =
        size.height() > room.height() || (wide && size.height() + bar > room.height());
    const bool tooWide = wide || (tooHigh && size.width() + bar > room.width());
    area->resize((size + QSize(tooHigh ? bar : 0, tooWide ? bar : 0)).boundedTo(room));
    area->move(available.topLeft());
    area->setWidget(window.release());
    return area;
}

} // namespace kalvetra
