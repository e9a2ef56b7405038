// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

namespace kalvetra {

// Windows only: `words` raised from `window` as a UI Automation notification. An important one
// (the result of a command) is to be spoken at once; one that is not (a biography, a hint) after
// what the screen reader is saying, so that the focus is heard first.
void raiseUiaNotification(QWidget* window, const QString& words, bool important);

} // namespace kalvetra
