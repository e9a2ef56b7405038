// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Announcer.h"

#include "window/AtSpiSignals.h"

#include <QAccessibleObject>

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

} // namespace

Announcer::Announcer(QObject* parent) : QObject(parent) {}

void Announcer::say(const QString& words)
{
    const auto deliver = [this, words] { notify(words); };
    QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
}

void Announcer::sayNow(const QString& words, QObject* focused)
{
    if (focused && sendDescriptionChanged(focused, words)) {
        m_words = words;
        sendDescriptionChanged(focused, QString());
        return;
    }
    notify(words);
}

void Announcer::notify(const QString& words)
{
    m_words = words;
    if (!QAccessible::queryAccessibleInterface(this))
        QAccessible::registerAccessibleInterface(new AnnouncerAccessible(this));
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace kalvetra
