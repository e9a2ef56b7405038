// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/FormFace.h"

#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "window/layout/ElementText.h"
#include "window/layout/LayoutTable.h"

#include <QByteArray>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <string>

namespace kalvetra {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// A selection rule that lists one face only: every face is rejected (an empty pattern matches
// them all; a glob would reject the font folders too), and the one file and index accepted,
// which takes precedence. Accepting the family instead would keep every copy of it, for
// example from two packages. Empty where the file name is not UTF-8, which a rule cannot spell.
QByteArray keepOnlyRule(const FcChar8* file, int index)
{
    const QByteArray path(reinterpret_cast<const char*>(file));
    const QString name = QString::fromUtf8(path);
    if (name.toUtf8() != path)
        return {};
    return "<?xml version=\"1.0\"?><fontconfig><selectfont><acceptfont><pattern>"
           "<patelt name=\"file\"><string>" +
           name.toHtmlEscaped().toUtf8() + "</string></patelt><patelt name=\"index\"><int>" +
           QByteArray::number(index) +
           "</int></patelt></pattern></acceptfont><rejectfont><pattern/></rejectfont>"
           "</selectfont></fontconfig>";
}

} // namespace

std::u32string shownCharacters(const QuizContent& content)
{
    QString texts;
    for (const ElementGroup& group : layoutTable())
        for (int k = 0; k < group.count; ++k)
            texts += QString::fromUtf8(elementText(group, group.firstIndex + k, content));
    AnswerGrid grid(content);
    for (int row = 0; row < kRowCount; ++row) {
        grid.SelectPerson(row);
        texts += QString::fromUtf8(grid.text());
    }
    grid.CheckAnswers();
    texts += QString::fromUtf8(grid.text());
    std::u32string shown = texts.toStdU32String();
    // Qt's translated texts are Bulgarian words, shortcuts and punctuation.
    for (char32_t c = U' '; c <= U'~'; ++c)
        shown += c;
    for (char32_t c = U'\u0410'; c <= U'\u044F'; ++c)
        shown += c;
    // Line ends are not drawn.
    std::erase_if(shown, [](char32_t c) { return c < U' '; });
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    return shown;
}

bool keepOnlyFace(std::string_view family, std::u32string_view shown)
{
    // The face fontconfig gives for the family, as any program asking for it would get it.
    Pattern wanted(FcPatternCreate());
    const std::string familyName(family);
    FcPatternAddString(wanted.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(familyName.c_str()));
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    const Pattern face(FcFontMatch(nullptr, wanted.get(), &result));
    FcChar8* file = nullptr;
    int index = 0;
    FcCharSet* characters = nullptr;
    if (!face || FcPatternGetString(face.get(), FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetInteger(face.get(), FC_INDEX, 0, &index) != FcResultMatch ||
        FcPatternGetCharSet(face.get(), FC_CHARSET, 0, &characters) != FcResultMatch)
        return false;
    if (!std::all_of(shown.begin(), shown.end(),
                     [characters](char32_t c) { return FcCharSetHasChar(characters, c); }))
        return false;

    // The rule goes into the configuration fontconfig has just loaded, whose fonts are then
    // listed again; loading the configuration files a second time would cost more than the
    // fonts left out save on a computer with few.
    const QByteArray rule = keepOnlyRule(file, index);
    FcConfig* current = FcConfigGetCurrent();
    // Qt's own FcInit() then finds this configuration current and lists this face alone.
    return !rule.isEmpty() &&
           FcConfigParseAndLoadFromMemory(
               current, reinterpret_cast<const FcChar8*>(rule.constData()), FcTrue) == FcTrue &&
           FcConfigBuildFonts(current) == FcTrue;
}

bool keepOnlyFormFace()
{
    return keepOnlyFace(kFontFamily, shownCharacters(builtInContent()));
}

} // namespace kalvetra
