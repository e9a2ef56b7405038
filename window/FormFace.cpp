// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/FormFace.h"

#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "window/layout/ElementText.h"
#include "window/layout/LayoutTable.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace kalvetra {

namespace {

// Appends the code points of a UTF-8 text; line ends are not drawn and are left out.
void addCodePoints(std::string_view utf8, std::u32string& out)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < utf8.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (point >= U' ')
            out += point;
        i += length;
    }
}

// A text as XML character data.
std::string xmlEscaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

} // namespace

std::u32string shownCharacters(const QuizContent& content)
{
    std::u32string shown;
    for (const ElementGroup& group : layoutTable())
        for (int k = 0; k < group.count; ++k)
            addCodePoints(elementText(group, group.firstIndex + k, content), shown);
    AnswerGrid grid(content);
    for (int row = 0; row < kRowCount; ++row) {
        grid.SelectPerson(row);
        addCodePoints(grid.text(), shown);
    }
    grid.CheckAnswers();
    addCodePoints(grid.text(), shown);
    // Qt's translated texts are Bulgarian words, shortcuts and punctuation.
    for (char32_t c = U' '; c <= U'~'; ++c)
        shown += c;
    for (char32_t c = U'\u0410'; c <= U'\u044F'; ++c)
        shown += c;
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

    // A rule that lists that face only, added to the configuration just loaded, whose fonts
    // are then listed again: every face is rejected (an empty pattern matches them all; a glob
    // would reject the font folders too), and the one file and index accepted, which takes
    // precedence. Accepting the family instead would keep every copy of it, for example from
    // two packages. Loading the configuration files a second time would cost more than the
    // fonts left out save on a computer with few.
    const std::string rule =
        "<?xml version=\"1.0\"?><fontconfig><selectfont><acceptfont><pattern>"
        "<patelt name=\"file\"><string>" +
        xmlEscaped(reinterpret_cast<const char*>(file)) +
        "</string></patelt><patelt name=\"index\"><int>" + std::to_string(index) +
        "</int></patelt></pattern></acceptfont><rejectfont><pattern/></rejectfont>"
        "</selectfont></fontconfig>";
    // Qt's own FcInit() then finds this configuration current and lists this face alone.
    FcConfig* current = FcConfigGetCurrent();
    return FcConfigParseAndLoadFromMemory(current, reinterpret_cast<const FcChar8*>(rule.c_str()),
                                          FcTrue) &&
           FcConfigBuildFonts(current);
}

bool keepOnlyFormFace()
{
    return keepOnlyFace(kFontFamily, shownCharacters(builtInContent()));
}

} // namespace kalvetra
