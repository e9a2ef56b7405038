// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Announcer.h"

#include "window/AtSpiSignals.h"
#ifdef Q_OS_WIN
#include "window/UiaNotification.h"
#endif

#include <QAccessibleObject>
#include <QEvent>
#include <QWidget>

namespace kalvetra {

namespace {

class AnnouncerAccessible : public QAccessibleObject {
public:
    explicit AnnouncerAccessible(Announcer* announcer) : QAccessibleObject(announcer) {}

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<Announcer*>(object())->lastWords() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
};

// The description of `widget` is now `words`, and screen readers hear of it with its text.
void setSpokenDescription(QWidget* widget, const QString& words)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    widget->setAccessibleDescription(words);
#else
    // Qt 6.4 would send the change without its text.
    sendDescriptionChanged(widget, words);
#endif
}

} // namespace

Announcer::Announcer(QWidget* window) : QObject(window), m_window(window) {}

void Announcer::say(const QString& words)
{
    QMetaObject::invokeMethod(
        this, [this, words] { speak(words, nullptr, false); }, Qt::QueuedConnection);
}

void Announcer::sayNow(const QString& words, QWidget* focused)
{
    speak(words, focused, true);
}

void Announcer::speak(const QString& words, QWidget* focused, bool atOnce)
{
    m_words = words;
    // Qt passes on no event while no assistive technology is active (QAccessible::isActive()),
    // and readerTakesAnnouncements() asks nobody then.
#ifdef KALVETRA_ATSPI
    const std::optional<bool> announcements = readerTakesAnnouncements();
    if (announcements.value_or(false)) {
        announce(words, atOnce);
        return;
    }
    // A description needs the screen readers' bus on Qt 6.4; without it, the notification is
    // what Qt's accessibility layer has of the words.
    if (focused && announcements) {
        describe(focused, words);
        return;
    }
    notify(words);
#else
    Q_UNUSED(focused);
    announce(words, atOnce);
#endif
}

void Announcer::announce(const QString& words, bool atOnce)
{
#ifdef Q_OS_WIN
    // Raised by the program, whatever Qt's version: Qt 6.4 raises every notification as one that
    // cuts the focus speech, and Qt 6.8 one that is important as one that does not. Words said
    // at once are important (the result of a command), the others wait their turn.
    raiseUiaNotification(m_window, words, atOnce);
#elif QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(m_window, words);
    event.setPoliteness(atOnce ? QAccessible::AnnouncementPoliteness::Assertive
                               : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#elif defined(KALVETRA_ATSPI)
    // Qt 6.4 only: no announcements in its AT-SPI adaptor.
    sendAnnouncement(m_window, words, atOnce);
#else
    Q_UNUSED(words);
    Q_UNUSED(atOnce);
#endif
}

void Announcer::notify(const QString& words)
{
    if (!QAccessible::queryAccessibleInterface(this)) {
        QAccessible::registerAccessibleInterface(new AnnouncerAccessible(this));
    }
    // Its new name first, so that a reader that keeps names does not say the old one.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    Q_UNUSED(words); // Qt reads the name, lastWords()
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
#else
    sendNameChanged(this, words);
#endif
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void Announcer::describe(QWidget* focused, const QString& words)
{
    if (m_described == focused) {
        // The same element again (a second press): none first, so that the words are a change
        // whatever they were; a reader that keeps only the last event keeps the words.
        setSpokenDescription(focused, QString());
    } else {
        endDescription();
        m_described = focused;
        focused->installEventFilter(this);
    }
    setSpokenDescription(focused, words);
}

void Announcer::endDescription()
{
    if (!m_described)
        return;
    m_described->removeEventFilter(this);
    setSpokenDescription(m_described, QString());
    m_described = nullptr;
}

bool Announcer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_described && event->type() == QEvent::FocusOut)
        endDescription();
    return false;
}

} // namespace kalvetra
