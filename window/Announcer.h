// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace kalvetra {

// Hands words to a screen reader, to be spoken once, without moving the focus and without
// anything appearing on the screen. It is an invisible accessible object in the role of a
// notification that announces itself as shown each time it has something to say: Orca 43
// speaks a notification whatever has the focus, while it speaks a changed name or description
// only of the focused element, and Qt 6.4 sends those changes without their text.
class Announcer : public QObject {
    Q_OBJECT
public:
    explicit Announcer(QObject* parent);

    // Speaks `words` once the current key or click is done, so that the screen reader has
    // first heard where the focus went.
    void say(const QString& words);
    // Speaks `words` at once, ahead of whatever the current key or click goes on to change,
    // as a new description of `focused`, the element that has the focus. A screen reader works
    // through its events in order and would otherwise say the words only after every change of
    // the tick boxes; and when many arrive at once (a flood, to Orca 43), it passes over the
    // notifications of elements without the focus but not a change of the focused element.
    // The description is set back to none at once: it is not heard again with the element.
    // Without a screen readers' bus the words are a notification, as say() hands them over.
    void sayNow(const QString& words, QObject* focused);
    // What was said last (empty at start).
    const QString& lastWords() const { return m_words; }

private:
    // Shows the notification with `words` as its name.
    void notify(const QString& words);

    QString m_words;
};

} // namespace kalvetra
