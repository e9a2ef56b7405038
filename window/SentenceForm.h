// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/SpokenText.h"

namespace kalvetra {

// How a sentence fits in with what the screen reader is saying. A polite one (a biography, the
// grid's keys, the note on a box, a line of the report) waits until the reader has said where
// the focus went; an important one (the result of a command) is spoken at once.
enum class Urgency { Polite, Important };

// When a sentence is handed over, against the changes of the key or click that brings it.
enum class Moment {
    // Once the key is done: after the focus speech of wherever it went.
    AfterKey,
    // Ahead of the changes the key goes on to make to other elements (a command that changes
    // the boxes); the focused element itself does not change.
    BeforeChanges,
    // With a change of the focused element itself (Space on a box).
    WithFocusedChange,
};

// What the program knows of the screen readers on the accessibility bus (Linux).
enum class Reader {
    // No answer from the accessibility registry yet, or no bus.
    Unknown,
    // None listens for announcements (Orca 43).
    WithoutAnnouncements,
    // One does (Orca 48).
    WithAnnouncements,
};

enum class Platform { Windows, Linux };

// The forms a sentence takes.
enum class Form {
    // A UI Automation notification from the window (raiseUiaNotification).
    UiaNotification,
    // An announcement from the window (AT-SPI's Object:Announcement).
    Announcement,
    // A new description of the focused element, which Orca 43 speaks as it comes and without
    // a word of its own before it; it needs the accessibility bus on Qt 6.4.
    FocusedDescription,
    // An invisible notification that shows itself with the words as its name: every AT-SPI
    // reader speaks it, after the word for a notification; it needs nothing of the registry.
    Notification,
};

struct SentenceWay {
    Form form;
    // Whether the words wait until the key is done, even when asked for at once.
    bool afterKey;
};

// The one decision of how a sentence goes out. Neither Orca cuts its speech for a sentence of
// any form: each is queued behind what is being said, so that the order of the events is the
// order heard, and only a key stops speech. Orca 48 re-presents a focused element that changes
// (a box after Space), cutting what it was saying: a sentence with such a change waits there
// until the change is out. Orca 43 speaks a new description of the focused element without its
// word for a notification, in the order it comes.
constexpr SentenceWay sentenceWay(Platform platform, Reader reader, Moment moment)
{
    const bool afterKey = moment == Moment::AfterKey;
    if (platform == Platform::Windows)
        return {Form::UiaNotification, afterKey || moment == Moment::WithFocusedChange};
    switch (reader) {
    case Reader::WithAnnouncements:
        return {Form::Announcement, afterKey || moment == Moment::WithFocusedChange};
    case Reader::WithoutAnnouncements:
        return {afterKey ? Form::Notification : Form::FocusedDescription, afterKey};
    case Reader::Unknown:
        break;
    }
    return {Form::Notification, afterKey || moment == Moment::WithFocusedChange};
}

constexpr Platform kPlatform =
#ifdef _WIN32
    Platform::Windows;
#else
    Platform::Linux;
#endif

// Which tick boxes' names say their state. On Windows UI Automation's toggle state says it, and a
// reader says it after the name: the name says only that a greyed box is wrong. Orca hears the
// state from the name first.
constexpr CellStateInName kCellStateInName =
    kPlatform == Platform::Windows ? CellStateInName::OnlyGreyed : CellStateInName::Always;

// How the words of the report's line at the caret reach the reader, besides the line's digits,
// which it reads itself.
struct ReportLineWay {
    // Whether the text area is named by the line while it shows the report (ReportLineInName):
    // a reader says the name first when the focus comes to the text area, so the words come
    // before the digits.
    ReportLineInName inName;
    // Whether the reader says a new name of the focused text area itself: then a line the pupil
    // moves to renames the text area, ahead of Qt's news of the caret, and no sentence says the
    // words. Otherwise they are a sentence, said ahead of that news.
    bool renameSpoken;
};

// The one decision of how a report line's words go out. Orca 43 says a new name of the focused
// element as it comes, as a message, so the words come before the digits. Orca 48 says the
// whole element again, name, role and line, cutting what it was saying, and keeps the caret's
// place as it does: the caret's news that follows is then no news, and the line is said once.
// Qt's bridge to UI Automation tells of no change of a text area's name (nor does the program's
// patched Qt for Windows, which adds check boxes alone): there the words are a sentence too. A
// reader not known yet hears the report's title as the name and the words as sentences.
constexpr ReportLineWay reportLineWay(Platform platform, Reader reader)
{
    if (platform == Platform::Windows)
        return {ReportLineInName::Yes, false};
    if (reader == Reader::Unknown)
        return {ReportLineInName::No, false};
    return {ReportLineInName::Yes, true};
}

} // namespace kalvetra
