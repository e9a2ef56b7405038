// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/QuizContent.h"

namespace kalvetra {

// The persons, key, biographies and exercise statement compiled into the program.
const QuizContent& builtInContent();

} // namespace kalvetra
