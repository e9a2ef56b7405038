// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/StartUp.h"

int main(int argc, char** argv)
{
    return kalvetra::startKalvetra(argc, argv);
}
