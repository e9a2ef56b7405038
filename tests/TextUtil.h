// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Helpers for tests that look at the quiz's UTF-8 texts character by character.
namespace kalvetra::test {

// The Unicode code points of a UTF-8 text (the texts are valid UTF-8 by construction).
std::u32string codePoints(std::string_view utf8);

// The text split after every CR LF; a rest without CR LF is the last item.
std::vector<std::string> splitLines(std::string_view text);

// Whether a code point has a place in Windows code page 1251.
bool inWindows1251(char32_t c);

} // namespace kalvetra::test
