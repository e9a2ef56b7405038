// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/QuizContent.h"

#include <string>
#include <string_view>

namespace kalvetra {

// Every character the window can show, sorted, each once: the captions, the statement, every
// biography and the report, and the letters of Qt's own Bulgarian texts (the text area's
// context menu). The program's texts are fixed, so this is the whole of what it draws.
std::u32string shownCharacters(const QuizContent& content);

// Qt lists every font face installed on the system before the first frame, and a computer
// with many fonts pays for each at every start. The window draws in one family only, so this
// makes fontconfig, in this process's memory, hold just the face fontconfig itself matches for
// `family`, provided that face has every character of `shown`; otherwise it changes nothing.
// It loads the configuration fontconfig would load for any program, the user's and the
// system's settings (substitutions, hinting, antialiasing) with it, adds a rule that keeps
// that face's file and index only and lists the fonts again. Like any program that starts
// fontconfig, this scans a font folder whose cache is missing or older than the folder and
// writes the folder's cache into the first cache folder it may write to; no file of the
// program's own is read or written.
// Call it before the application object exists. Returns whether fontconfig now holds that
// face alone.
bool keepOnlyFace(std::string_view family, std::u32string_view shown);

// keepOnlyFace for the form's font and every character of the built-in content.
bool keepOnlyFormFace();

} // namespace kalvetra
