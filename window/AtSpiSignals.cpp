// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/AtSpiSignals.h"

#include <QAccessible>

#ifdef KALVETRA_ATSPI
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#endif

// Qt 6.4's AT-SPI adaptor forwards a change of the checked, active and disabled states only,
// one state per event, and never one of "indeterminate": a screen reader keeps the state it
// read first, so that a box that was grey, then ticked, then cleared would still be spoken as
// partially checked. And a name or description change goes out without its text, which Orca
// needs to speak it. The program sends these events itself, as the adaptor would: on the
// adaptor's own connection to the accessibility bus (Qt names it "a11y"), so that they come
// from the program's bus name, and for the object path the adaptor gives the element.

namespace kalvetra {

namespace {

#ifdef KALVETRA_ATSPI
bool sendObjectEvent(QObject* object, const QString& member, const QString& detail, int detail1,
                     const QVariant& data)
{
    QDBusConnection bus(QStringLiteral("a11y"));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(object);
    if (!bus.isConnected() || !element)
        return false;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/a11y/atspi/accessible/") +
                                       QString::number(QAccessible::uniqueId(element)),
                                   QStringLiteral("org.a11y.atspi.Event.Object"), member);
    signal << detail << detail1 << 0 << QVariant::fromValue(QDBusVariant(data)) << QVariantMap();
    return bus.send(signal);
}
#endif

} // namespace

bool sendMixedStateChanged(QObject* object, bool mixed)
{
#ifdef KALVETRA_ATSPI
    return sendObjectEvent(object, QStringLiteral("StateChanged"), QStringLiteral("indeterminate"),
                           int(mixed), 0);
#else
    Q_UNUSED(object);
    Q_UNUSED(mixed);
    return false;
#endif
}

bool sendDescriptionChanged(QObject* object, const QString& description)
{
#ifdef KALVETRA_ATSPI
    return sendObjectEvent(object, QStringLiteral("PropertyChange"),
                           QStringLiteral("accessible-description"), 0, description);
#else
    Q_UNUSED(object);
    Q_UNUSED(description);
    return false;
#endif
}

} // namespace kalvetra
