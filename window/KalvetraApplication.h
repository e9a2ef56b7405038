// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace kalvetra {

// The application object: Qt's standard command-line options only, the program's style,
// icon and desktop identity. It reads and keeps no settings.
class KalvetraApplication : public QApplication {
    Q_OBJECT
public:
    // The reverse-DNS id of the program; its desktop entry and icon carry this name.
    static constexpr const char* kDesktopId = "org.kalvetra.Kalvetra";

    KalvetraApplication(int& argc, char** argv);
};

} // namespace kalvetra
