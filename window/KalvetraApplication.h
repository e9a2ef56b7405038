// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace kalvetra {

// The application object: Qt's standard command-line options only, the program's style,
// icon and desktop identity. It reads and keeps no settings.
class KalvetraApplication : public QApplication {
    Q_OBJECT
public:
    KalvetraApplication(int& argc, char** argv);
};

} // namespace kalvetra
