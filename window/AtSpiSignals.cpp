// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/AtSpiSignals.h"

#include <QAccessible>

#ifdef KALVETRA_ATSPI
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#endif

// Qt's AT-SPI adaptor forwards a change of the checked, active, disabled and (6.8) focused
// states only, one state per event, and never one of "indeterminate": a screen reader keeps the
// state it read first, so that a box that was grey, then ticked, then cleared would still be
// spoken as partially checked. Qt 6.4's adaptor also sends a name or description change without
// its text, which Orca needs to speak it, and has no announcements. The program sends these
// events itself, as the adaptor would: on the adaptor's own connection to the accessibility bus
// (Qt names it "a11y"), so that they come from the program's bus name, and for the object path
// the adaptor gives the element.

namespace kalvetra {

namespace {

#ifdef KALVETRA_ATSPI
// The adaptor's connection, while an assistive technology is active and Qt has connected it.
// Looking a connection up by name starts Qt's D-Bus thread, which a program without a screen
// reader never needs.
std::optional<QDBusConnection> accessibilityBus()
{
    if (!QAccessible::isActive())
        return std::nullopt;
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return std::nullopt;
    return bus;
}

bool sendObjectEvent(QObject* object, const QString& member, const QString& detail, int detail1,
                     const QVariant& data)
{
    const std::optional<QDBusConnection> bus = accessibilityBus();
    QAccessibleInterface* element = bus ? QAccessible::queryAccessibleInterface(object) : nullptr;
    if (!element)
        return false;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/a11y/atspi/accessible/") +
                                       QString::number(QAccessible::uniqueId(element)),
                                   QStringLiteral("org.a11y.atspi.Event.Object"), member);
    signal << detail << detail1 << 0 << QVariant::fromValue(QDBusVariant(data)) << QVariantMap();
    return bus->send(signal);
}

// Whether a listener registered as `event` (as the registry keeps it: "Object:Announcement",
// or "Object:" for every object event) hears announcements.
bool hearsAnnouncements(const QString& event)
{
    const QString type = event.toLower();
    return type == QLatin1String("object:") || type == QLatin1String("object::") ||
           type.startsWith(QLatin1String("object:announcement"));
}
#endif

} // namespace

std::optional<bool> readerTakesAnnouncements()
{
#ifdef KALVETRA_ATSPI
    const std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return std::nullopt;
    // Asked at each sentence: a screen reader may start, stop or be replaced at any time.
    const QDBusMessage reply =
        bus->call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                 QStringLiteral("/org/a11y/atspi/registry"),
                                                 QStringLiteral("org.a11y.atspi.Registry"),
                                                 QStringLiteral("GetRegisteredEvents")),
                  QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QDBusArgument listeners = reply.arguments().constFirst().value<QDBusArgument>();
    bool found = false;
    listeners.beginArray();
    while (!listeners.atEnd()) {
        QString sender, event;
        listeners.beginStructure();
        listeners >> sender >> event;
        listeners.endStructure();
        found = found || hearsAnnouncements(event);
    }
    listeners.endArray();
    return found;
#else
    return std::nullopt;
#endif
}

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

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
bool sendAnnouncement(QObject* object, const QString& words, bool assertive)
{
#ifdef KALVETRA_ATSPI
    // AT-SPI's live-region politeness: 1 polite, 2 assertive.
    return sendObjectEvent(object, QStringLiteral("Announcement"), QString(), assertive ? 2 : 1,
                           words);
#else
    Q_UNUSED(object);
    Q_UNUSED(words);
    Q_UNUSED(assertive);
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

bool sendNameChanged(QObject* object, const QString& name)
{
#ifdef KALVETRA_ATSPI
    return sendObjectEvent(object, QStringLiteral("PropertyChange"),
                           QStringLiteral("accessible-name"), 0, name);
#else
    Q_UNUSED(object);
    Q_UNUSED(name);
    return false;
#endif
}
#endif

} // namespace kalvetra
