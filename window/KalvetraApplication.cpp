// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/KalvetraApplication.h"

#include "window/BuildInfo.h"
#include "window/ChoiceAccessible.h"
#include "window/KalvetraStyle.h"
#include "window/QtConversions.h"

#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QTranslator>

namespace kalvetra {

KalvetraApplication::KalvetraApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("kalvetra"));
    setApplicationVersion(toQString(kVersion));
    setDesktopFileName(toQString(kDesktopId));
    setStyle(new KalvetraStyle);
    installChoiceAccessible();
    // The program is Bulgarian whatever the locale, and so are Qt's own texts, such as the
    // text area's context menu (Debian: qt6-translations-l10n).
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QStringLiteral("qtbase_bg"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    // A steady caret: the text area keeps the focus at start, and a blinking caret would wake
    // the program twice a second while nobody touches it.
    setCursorFlashTime(0);
    // The form's font for everything, so that no second font family is ever loaded.
    setFont(formFont());
    // The window icon at 1, 1.5 and 2 times 32 pixels; read as PNG outright, which spares
    // the look-up of every image-format plugin.
    QIcon icon;
    for (const int size : {32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/icons/kalvetra-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    setWindowIcon(icon);
}

} // namespace kalvetra
