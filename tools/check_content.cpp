// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the compiled-in texts against the content rules and says what breaks them: the same
// check the unit tests run, as a quick aid for whoever edits content/BuiltInContent.cpp.
// Exits with 0 when every rule holds, 1 otherwise.

#include "content/BuiltInContent.h"
#include "content/ContentRules.h"

#include <cstdio>

int main()
{
    const auto problems = kalvetra::checkContent(kalvetra::builtInContent());
    for (const auto& problem : problems)
        std::printf("%s\n", problem.message.c_str());
    if (problems.empty()) {
        std::printf("content ok: %d biographies at their lengths, key, captions and exercise "
                    "statement keep the rules\n",
                    kalvetra::kRowCount);
        return 0;
    }
    std::printf("content WRONG: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
}
