// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Helpers for tests that look at the quiz's texts line by line.
namespace kalvetra::test {

// The text split after every CR LF; a rest without CR LF is the last item.
std::vector<std::string> splitLines(std::string_view text);

} // namespace kalvetra::test
