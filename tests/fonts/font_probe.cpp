// SPDX-License-Identifier: GPL-3.0-or-later
// font_probe: makes the program's start-up choice of fonts, builds an application object on
// the offscreen platform and prints, one key=value per line, what came of it:
//   kept=0|1         whether fontconfig was left holding the form's face alone
//   face=FILE:INDEX  every face in fontconfig's current configuration
//   qt=FAMILY/STYLE  every face in Qt's font database
//   form=FAMILY      the family Qt draws the form's font with
//   antialias=0|1    fontconfig's antialiasing setting for the form's font

#include "window/FormFace.h"
#include "window/layout/LayoutTable.h"
#include "window/layout/QtConversions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const bool kept = kalvetra::keepOnlyFormFace();
    QGuiApplication application(argc, argv);
    std::printf("kept=%d\n", kept ? 1 : 0);

    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* faces = FcFontList(nullptr, all, objects);
    for (int i = 0; faces != nullptr && i < faces->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        FcPatternGetString(faces->fonts[i], FC_FILE, 0, &file);
        FcPatternGetInteger(faces->fonts[i], FC_INDEX, 0, &index);
        std::printf("face=%s:%d\n", reinterpret_cast<const char*>(file), index);
    }
    if (faces != nullptr)
        FcFontSetDestroy(faces);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);

    for (const QString& family : QFontDatabase::families())
        for (const QString& style : QFontDatabase::styles(family))
            std::printf("qt=%s/%s\n", qPrintable(family), qPrintable(style));
    const QFont form = kalvetra::formFont();
    std::printf("form=%s\n", qPrintable(QFontInfo(form).family()));

    FcPattern* wanted = FcPatternCreate();
    const std::string family(kalvetra::kFontFamily);
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* face = FcFontMatch(nullptr, wanted, &result);
    FcBool antialias = FcFalse;
    if (face != nullptr)
        FcPatternGetBool(face, FC_ANTIALIAS, 0, &antialias);
    std::printf("antialias=%d\n", antialias ? 1 : 0);
    if (face != nullptr)
        FcPatternDestroy(face);
    FcPatternDestroy(wanted);
    return 0;
}
