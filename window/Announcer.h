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
    // What was said last (empty at start).
    const QString& lastWords() const { return m_words; }

private:
    QString m_words;
};

} // namespace kalvetra
