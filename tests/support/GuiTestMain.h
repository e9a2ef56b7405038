// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/KalvetraApplication.h"

#include <QTest>

// Runs a Qt Test class inside the program's own application object, so that the tests see
// the same style, font handling and icon as the program.
#define KALVETRA_GUI_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        kalvetra::KalvetraApplication application(argc, argv);                                     \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
