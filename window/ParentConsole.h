// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kalvetra {

// Lets what the program prints reach the console it was started from, in any code page. A
// Windows GUI program has no console of its own, and its output goes nowhere unless it was
// redirected; elsewhere the program always writes to its terminal, in UTF-8.
#ifdef _WIN32
void useParentConsole();
// Writes UTF-8 text to standard output: to a console as UTF-16 (WriteConsoleW), whatever its
// code page; to a file or a pipe as the UTF-8 bytes, each line ending in CR LF. Returns whether
// all of it was written.
bool writeStandardOutput(std::string_view text);
// The teachers' guide installed beside the program (teachers.html), in UTF-8: Windows has no
// manual pages.
std::string installedGuide();
#else
inline void useParentConsole() {}
inline bool writeStandardOutput(std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}
#endif

} // namespace kalvetra
