// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/QuizContent.h"

namespace kalvetra::test {

// A small content of the tests' own, so that the tests of the grid, of checking and of the
// window in use hold whatever persons and key the program ships. Its key agrees with the
// shipped one in rows 1, 3, 4 and 5 and differs in rows 2, 6 and 9; by row:
//   1 "001", 2 "010", 3 "111", 4 "110", 5 "101", 6 "100", 7 "111", 8 "111", 9 "110".
// Row 8's biography names a ruler with the numeral I, which a screen reader is given as a word.
inline const QuizContent& testContent()
{
    static constexpr QuizContent kContent{
        "Проба",
        {"1. Първо лице", "2. Второ лице", "3. Трето лице", "4. Четвърто лице", "5. Пето лице",
         "6. Шесто лице", "7. Седмо лице", "8. Осмо лице", "9. Девето лице"},
        {{
            {"0", "0", "1", "1", "1", "1", "1", "1", "1"},
            {"0", "1", "1", "1", "0", "0", "1", "1", "1"},
            {"1", "0", "1", "0", "1", "0", "1", "1", "0"},
            {"Първа биография.", "Втора биография.", "Трета биография.", "Четвърта биография.",
             "Пета биография.", "Шеста биография.", "Седма биография.",
             "Осма биография, за цар Асен I.", "Девета биография."},
        }},
        {{{"I - първа категория ", "   I"},
          {"II - втора категория", "   II"},
          {"III - трета категория", "  III"}}},
        "Условие на пробата.\r\nВтори ред.\r\n",
    };
    return kContent;
}

} // namespace kalvetra::test
