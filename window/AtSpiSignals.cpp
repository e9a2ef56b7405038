// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/AtSpiSignals.h"

#include <QAccessible>

#ifdef KALVETRA_ATSPI
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <set>
#include <utility>
#endif

#include <optional>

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

#ifdef KALVETRA_ATSPI
namespace {

const QString kRegistryService = QStringLiteral("org.a11y.atspi.Registry");
const QString kRegistryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString kRegistryInterface = QStringLiteral("org.a11y.atspi.Registry");

// The listeners for announcements the registry knows of, by bus name and event as it names
// them, kept current from its signals once it has answered.
class RegistryWatch : public QObject {
    Q_OBJECT
public:
    Reader reader() const
    {
        if (!m_answered)
            return Reader::Unknown;
        return m_listeners.empty() ? Reader::WithoutAnnouncements : Reader::WithAnnouncements;
    }

    // Asks the registry once, on `bus`, and follows it from then on.
    void start(QDBusConnection bus)
    {
        if (m_started)
            return;
        m_started = true;
        bus.connect(kRegistryService, kRegistryPath, kRegistryInterface,
                    QStringLiteral("EventListenerRegistered"), this,
                    SLOT(registered(QString, QString)));
        bus.connect(kRegistryService, kRegistryPath, kRegistryInterface,
                    QStringLiteral("EventListenerDeregistered"), this,
                    SLOT(deregistered(QString, QString)));
        auto* call =
            new QDBusPendingCallWatcher(bus.asyncCall(QDBusMessage::createMethodCall(
                                            kRegistryService, kRegistryPath, kRegistryInterface,
                                            QStringLiteral("GetRegisteredEvents"))),
                                        this);
        connect(call, &QDBusPendingCallWatcher::finished, this, &RegistryWatch::answered);
    }

private slots:
    void registered(const QString& sender, const QString& event)
    {
        if (hearsAnnouncements(event))
            m_listeners.insert({sender, event});
    }
    void deregistered(const QString& sender, const QString& event)
    {
        const auto found = m_listeners.find({sender, event});
        if (found != m_listeners.end())
            m_listeners.erase(found);
    }

private:
    void answered(QDBusPendingCallWatcher* call)
    {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // A registry that does not answer has no listener the program could serve better.
        m_answered = true;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // The answer is the whole list; what the signals brought meanwhile is in it.
        m_listeners.clear();
        const QDBusArgument listeners = reply.arguments().constFirst().value<QDBusArgument>();
        listeners.beginArray();
        while (!listeners.atEnd()) {
            QString sender, event;
            listeners.beginStructure();
            listeners >> sender >> event;
            listeners.endStructure();
            registered(sender, event);
        }
        listeners.endArray();
    }

    bool m_started = false;
    bool m_answered = false;
    std::multiset<std::pair<QString, QString>> m_listeners;
};

RegistryWatch& registryWatch()
{
    static RegistryWatch s_watch;
    return s_watch;
}

} // namespace
#endif

Reader currentReader()
{
#ifdef KALVETRA_ATSPI
    const std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return Reader::Unknown;
    registryWatch().start(*bus);
    return registryWatch().reader();
#else
    return Reader::Unknown;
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

#ifdef KALVETRA_ATSPI
#include "AtSpiSignals.moc"
#endif
