// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Announcer.h"

#include "window/AtSpiSignals.h"
#include "window/UiaNotification.h"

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

void Announcer::say(const QString& words, Urgency urgency)
{
    QMetaObject::invokeMethod(
        this, [this, words, urgency] { speak(words, urgency, nullptr, Moment::AfterKey); },
        Qt::QueuedConnection);
}

void Announcer::sayNow(const QString& words, Urgency urgency, QWidget* focused, Moment moment)
{
    // Qt passes on no event while no assistive technology is active (QAccessible::isActive()),
    // and currentReader() asks nobody then.
    if (sentenceWay(kPlatform, currentReader(), moment).afterKey)
        say(words, urgency);
    else
        speak(words, urgency, focused, moment);
}

void Announcer::speak(const QString& words, Urgency urgency, QWidget* focused, Moment moment)
{
    m_words = words;
    const Form form = sentenceWay(kPlatform, currentReader(), moment).form;
    switch (form) {
    case Form::UiaNotification:
#ifdef Q_OS_WIN
        raiseUiaNotification(m_window, words, urgency == Urgency::Important);
#endif
        break;
    case Form::Announcement:
        announce(words, urgency);
        break;
    case Form::FocusedDescription:
        describe(focused, words);
        break;
    case Form::Notification:
        notify(words);
        break;
    }
    emit spoken(words, urgency, form);
}

void Announcer::announce(const QString& words, Urgency urgency)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(m_window, words);
    event.setPoliteness(urgency == Urgency::Important
                            ? QAccessible::AnnouncementPoliteness::Assertive
                            : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    // Qt 6.4 has no announcements in its AT-SPI adaptor.
    sendAnnouncement(m_window, words, urgency == Urgency::Important);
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
        m_ownDescription = focused->accessibleDescription();
        focused->installEventFilter(this);
    }
    setSpokenDescription(focused, words);
}

void Announcer::endDescription()
{
    if (!m_described)
        return;
    m_described->removeEventFilter(this);
    // Its own description back once the focus has gone on and screen readers have heard of
    // it: Orca 43 speaks a new description of the element it takes to have the focus, and
    // would say the element's own (a box's category) before the next element.
    QMetaObject::invokeMethod(
        this,
        [this, described = m_described, own = m_ownDescription] {
            if (described && described != m_described)
                setSpokenDescription(described, own);
        },
        Qt::QueuedConnection);
    m_described = nullptr;
}

bool Announcer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_described && event->type() == QEvent::FocusOut)
        endDescription();
    return false;
}

} // namespace kalvetra
