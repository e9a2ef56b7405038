// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/UiaNotification.h"

#include <QAccessible>
#include <QWidget>

namespace kalvetra {

// Through Qt's UI Automation bridge, which raises a notification from the window, most recent
// first, whatever `important` says: Qt 6.8 for an announcement, Qt 6.4 for a value change that
// carries a string (the window has no value that a reader would read).
void raiseUiaNotification(QWidget* window, const QString& words, bool important)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(window, words);
    event.setPoliteness(important ? QAccessible::AnnouncementPoliteness::Assertive
                                  : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    Q_UNUSED(important);
    QAccessibleValueChangeEvent event(window, words);
    QAccessible::updateAccessibility(&event);
#endif
}

} // namespace kalvetra
