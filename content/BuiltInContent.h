#pragma once

#include "QuizContent.h"

namespace kalvetra {

// The persons, key, biographies and exercise statement compiled into the program.
const QuizContent& builtInContent();

} // namespace kalvetra
