#include "KalvetraApplication.h"

#include "KalvetraStyle.h"

#include <QIcon>

namespace kalvetra {

KalvetraApplication::KalvetraApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("kalvetra"));
    setApplicationVersion(QStringLiteral(KALVETRA_VERSION));
    setDesktopFileName(QString::fromLatin1(kDesktopId));
    setStyle(new KalvetraStyle);
    // A steady caret: the text area keeps the focus at start, and a blinking caret would wake
    // the program twice a second while nobody touches it.
    setCursorFlashTime(0);
    QIcon icon;
    for (const char* size : {"32", "48", "256"})
        icon.addFile(QStringLiteral(":/icons/kalvetra-%1.png").arg(QLatin1String(size)));
    setWindowIcon(icon);
}

} // namespace kalvetra
