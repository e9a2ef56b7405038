// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/KalvetraApplication.h"

#include "window/BuildInfo.h"
#include "window/ChoiceAccessible.h"
#include "window/IconPixels.h"
#include "window/KalvetraStyle.h"
#include "window/layout/QtConversions.h"

#include <QIcon>
#include <QImage>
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
    // The window icon at 1, 1.5 and 2 times 32 pixels, from the pixels compiled in: no PNG to
    // decode and no image-format plugins to look for.
    QIcon programIcon;
    for (const icon::Image& image : icon::kImages)
        programIcon.addPixmap(
            QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(image.argb), image.width,
                                      image.height, image.width * 4, QImage::Format_ARGB32)));
    setWindowIcon(programIcon);
}

} // namespace kalvetra
