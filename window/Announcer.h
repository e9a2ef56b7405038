// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kalvetra {

// Hands words to a screen reader, to be spoken once, whole, without moving the focus and
// without anything appearing on the screen, in the form that the platform's bridge and the
// reader at hand take:
// - on Windows, from the window (the root of what UI Automation sees of the program, there from
//   the start, and always in the foreground while the pupil works), as a UIA notification the
//   program raises itself (UiaNotification.h): sayNow's as important, say's as one that waits
//   until the focus has been spoken;
// - on Linux, to a reader that listens for announcements (Orca 48), as an announcement from
//   the window: Qt 6.8 sends a QAccessibleAnnouncementEvent, the program sends it on Qt 6.4;
// - on Linux, to a reader that does not (Orca 43): as a new description of the focused element
//   (sayNow), or as an invisible notification object that announces itself as shown, with the
//   words as its name (say). Orca 43 speaks a notification whatever has the focus, and a
//   changed description only of the focused element.
// Each sentence goes out as one event: none relies on a reader keeping two quick events.
class Announcer : public QObject {
    Q_OBJECT
public:
    // `window` is the window whose element speaks the words.
    explicit Announcer(QWidget* window);

    // Speaks `words` once the current key or click is done, so that the screen reader has
    // first heard where the focus went.
    void say(const QString& words);
    // Speaks `words` at once, ahead of whatever the current key or click goes on to change
    // (`focused` has the focus). A screen reader works through its events in order and would
    // otherwise say the words only after every change of the tick boxes; and when many arrive
    // at once (a flood, to Orca 43), it passes over the notifications of elements without the
    // focus but not a change of the focused element, and Orca 48 passes over none of its
    // announcements.
    void sayNow(const QString& words, QWidget* focused);
    // What was said last (empty at start).
    const QString& lastWords() const { return m_words; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void speak(const QString& words, QWidget* focused, bool atOnce);
    // The announcement from the window: on Windows, and on Linux to a reader that takes it.
    void announce(const QString& words, bool atOnce);
    // Shows the notification with `words` as its name.
    void notify(const QString& words);
    // Gives `focused` the description `words` until it loses the focus, so that the words are
    // not heard again with it later.
    void describe(QWidget* focused, const QString& words);
    void endDescription();

    QWidget* m_window;
    QString m_words;
    QPointer<QWidget> m_described;
};

} // namespace kalvetra
