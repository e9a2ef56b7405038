// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

namespace kalvetra {

// Windows only. Raises a UI Automation notification with `words` from `window`'s element (its
// native window's), with the processing that tells a screen reader how to fit it in with what it
// is saying:
// - important (the result of a command): NotificationProcessing_ImportantMostRecent, which NVDA
//   speaks at once, cutting what it was saying;
// - not important (a biography, a hint): NotificationProcessing_All, which NVDA speaks after
//   what it is saying, so that the focus is heard first.
// Nothing is raised while no UI Automation client listens, for a window without a native window
// (the offscreen platform) or on a Windows without notifications (before Windows 10 1709).
void raiseUiaNotification(QWidget* window, const QString& words, bool important);

} // namespace kalvetra
