// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"

#include <QApplication>

#include <functional>
#include <vector>

namespace kalvetra::test {

// States of the window that the drawing tests look at, each reached by the real clicks and
// keys of a pupil, on the tests' own content.

// A state: false if it was not reached.
using Steps = std::function<bool(WindowProbe&)>;
// The element of the window a case looks at.
using Element = std::function<QWidget*(const WindowProbe&)>;

// A row whose cell in `column` the key says does (or does not) apply, other than `except`.
inline int rowWhere(bool applies, int column, int except = -1)
{
    for (int r = 0; r < kRowCount; ++r)
        if (r != except && testContent().applies(r, column) == applies)
            return r;
    qFatal("WindowStates: no such row in the tests' content");
}

// The person the states choose, and one they do not.
inline constexpr int kChosen = 3;
inline constexpr int kOther = kChosen == 0 ? 1 : 0;

inline bool choose(WindowProbe& probe)
{
    WindowProbe::click(probe.option(kChosen));
    return probe.option(kChosen)->isChecked() && !probe.tickBox(0, 0)->isEnabled();
}

// The chosen person's cell in `column` answered wrongly, then „Провери“: it turns grey, and so
// do the locked rows' cells whose key says yes.
inline bool chooseAnswerWronglyAndCheck(WindowProbe& probe, int column)
{
    if (!choose(probe))
        return false;
    if (!testContent().applies(kChosen, column))
        WindowProbe::click(probe.tickBox(kChosen, column));
    WindowProbe::click(probe.command(Command::Check));
    return probe.tickBox(kChosen, column)->checkState() == Qt::PartiallyChecked;
}

// The keyboard focus on `widget`, given by the keyboard (Tab away and back), so that its focus
// line shows.
inline bool focusByKeyboard(QWidget* widget)
{
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// A button held down by the mouse (released by the window's end).
inline bool hold(QAbstractButton* button)
{
    QTest::mousePress(button, Qt::LeftButton, {}, WindowProbe::clickPoint(button));
    return button->isDown();
}

// The steps of the looks of a tick box and of an option button that the window has, by name;
// each with the element it shows.
struct LookCase {
    const char* name;
    Steps steps;
    Element element;
};

inline std::vector<LookCase> tickBoxAndOptionLooks()
{
    const auto fresh = [](WindowProbe&) { return true; };
    const auto chosen = [](WindowProbe& probe) { return choose(probe); };
    const auto option = [](int row) {
        return [row](const WindowProbe& probe) -> QWidget* { return probe.option(row); };
    };
    const auto tickBox = [](int row, int column) {
        return [row, column](const WindowProbe& probe) -> QWidget* {
            return probe.tickBox(row, column);
        };
    };
    const int lockedGreyed = rowWhere(true, 0, kChosen);
    return {
        {"option, not chosen", fresh, option(kChosen)},
        {"option, chosen", chosen, option(kChosen)},
        {"option, another chosen", chosen, option(kOther)},
        {"option, chosen, keyboard focus",
         [](WindowProbe& probe) { return choose(probe) && focusByKeyboard(probe.option(kChosen)); },
         option(kChosen)},
        {"option, held down", [](WindowProbe& probe) { return hold(probe.option(kChosen)); },
         option(kChosen)},
        {"tick box, free and clear", fresh, tickBox(kChosen, 0)},
        {"tick box, ticked",
         [](WindowProbe& probe) {
             WindowProbe::click(probe.tickBox(0, 1));
             return probe.tickBox(0, 1)->checkState() == Qt::Checked;
         },
         tickBox(0, 1)},
        {"tick box, locked", chosen, tickBox(kOther, 0)},
        {"tick box, locked and ticked",
         [](WindowProbe& probe) {
             WindowProbe::click(probe.tickBox(kOther, 2));
             return choose(probe) && probe.tickBox(kOther, 2)->isChecked();
         },
         tickBox(kOther, 2)},
        {"tick box, greyed",
         [](WindowProbe& probe) { return chooseAnswerWronglyAndCheck(probe, 2); },
         tickBox(kChosen, 2)},
        {"tick box, locked and greyed",
         [lockedGreyed](WindowProbe& probe) {
             return chooseAnswerWronglyAndCheck(probe, 2) &&
                    probe.tickBox(lockedGreyed, 0)->checkState() == Qt::PartiallyChecked &&
                    !probe.tickBox(lockedGreyed, 0)->isEnabled();
         },
         tickBox(lockedGreyed, 0)},
        {"tick box, keyboard focus",
         [](WindowProbe& probe) { return focusByKeyboard(probe.tickBox(4, 1)); }, tickBox(4, 1)},
        {"tick box, held down", [](WindowProbe& probe) { return hold(probe.tickBox(4, 1)); },
         tickBox(4, 1)},
    };
}

} // namespace kalvetra::test
