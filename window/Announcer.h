// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/SentenceForm.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kalvetra {

// Hands words to a screen reader, to be spoken once, whole, without moving the focus and
// without anything appearing on the screen. Which form they take, and whether they wait until
// the current key is done, is sentenceWay's decision (SentenceForm.h), for the platform and the
// reader at hand; this class only carries it out. Each sentence goes out as one event: none
// relies on a reader keeping two quick events.
class Announcer : public QObject {
    Q_OBJECT
public:
    // `window` is the window whose element speaks the words.
    explicit Announcer(QWidget* window);

    // Speaks `words` once the current key or click is done, so that the screen reader has
    // first heard where the focus went.
    void say(const QString& words, Urgency urgency);
    // Speaks `words` for a key or click on `focused`, which has the focus: `moment` says what
    // the key goes on to change. A screen reader works through its events in order and would
    // otherwise say the words only after every change of the tick boxes; and when many arrive
    // at once (a flood, to Orca 43), it passes over the notifications of elements without the
    // focus but not a change of the focused element, and Orca 48 passes over none of its
    // announcements.
    void sayNow(const QString& words, Urgency urgency, QWidget* focused, Moment moment);
    // What was said last (empty at start).
    const QString& lastWords() const { return m_words; }

signals:
    // A sentence has gone out to the screen readers, in the form and with the urgency given.
    void spoken(const QString& words, kalvetra::Urgency urgency, kalvetra::Form form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void speak(const QString& words, Urgency urgency, QWidget* focused, Moment moment);
    void announce(const QString& words, Urgency urgency);
    // Shows the notification with `words` as its name.
    void notify(const QString& words);
    // Gives `focused` the description `words` until it loses the focus, so that the words are
    // not heard again with it later; then it has its own description back.
    void describe(QWidget* focused, const QString& words);
    void endDescription();

    QWidget* m_window;
    QString m_words;
    QPointer<QWidget> m_described;
    QString m_ownDescription;
};

} // namespace kalvetra
