// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/SentenceForm.h"

#include <QString>

class QObject;

namespace kalvetra {

// What the program tells AT-SPI screen readers itself, where Qt's AT-SPI adaptor does not tell
// them as they need it (see AtSpiSignals.cpp). Nothing here makes or looks up a connection
// while no assistive technology is active (QAccessible::isActive()): a screen reader that
// starts later reads every name and state when it needs it. Each send returns whether it was
// sent: false without a screen readers' bus (another platform, or no screen reader), or for
// an object Qt has not described.

// Whether a screen reader on the accessibility bus listens for announcements
// (Object:Announcement, which Orca 48 speaks and Orca 43 does not know). The first call while
// there is a bus asks the accessibility registry without waiting for its answer, and from then
// on the program follows the registry's news of listeners coming and going; Unknown until the
// registry has answered, and without a bus.
Reader currentReader();

// How the report's lines' words reach the reader at hand (reportLineWay); asks as
// currentReader() does.
inline ReportLineWay currentReportLineWay()
{
    return reportLineWay(kPlatform, currentReader());
}

// `object` is, or is no longer, partially checked ("indeterminate"). Qt 6.4 and 6.8 alike tell
// screen readers of this state only in the state set.
bool sendMixedStateChanged(QObject* object, bool mixed);

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt 6.4 only (Debian 12): Qt 6.8 sends these itself, for QAccessibleAnnouncementEvent and
// for name and description changes, with their text. They go when Qt 6.4 does.

// `words` to be spoken once, from `object`, as Qt 6.8 sends a QAccessibleAnnouncementEvent;
// `assertive`: ahead of what the reader has still to say.
bool sendAnnouncement(QObject* object, const QString& words, bool assertive);

// `object`'s description is now `description`: a screen reader speaks the new description of
// the element that has the focus.
bool sendDescriptionChanged(QObject* object, const QString& description);

// `object`'s name is now `name`.
bool sendNameChanged(QObject* object, const QString& name);
#endif

} // namespace kalvetra
