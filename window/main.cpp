// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/KalvetraApplication.h"
#include "window/KalvetraWindow.h"

int main(int argc, char** argv)
{
    kalvetra::KalvetraApplication application(argc, argv);
    kalvetra::KalvetraWindow window;
    window.show();
    return application.exec();
}
