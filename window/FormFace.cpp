// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/FormFace.h"

#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "window/layout/ElementText.h"
#include "window/layout/LayoutTable.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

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

// Owners of fontconfig's objects, each freed with its own call.
template <auto release> struct FreedWith {
    template <typename T> void operator()(T* object) const { release(object); }
};
using Pattern = std::unique_ptr<FcPattern, FreedWith<FcPatternDestroy>>;
using Config = std::unique_ptr<FcConfig, FreedWith<FcConfigDestroy>>;
using FontSet = std::unique_ptr<FcFontSet, FreedWith<FcFontSetDestroy>>;
using Cache = std::unique_ptr<FcCache, FreedWith<FcDirCacheUnload>>;

const char* text(const FcChar8* utf8)
{
    return reinterpret_cast<const char*>(utf8);
}

// fontconfig holds two family names the same when they differ only in case and blanks:
// equal keys for the names it holds the same.
std::string familyKey(const FcChar8* name)
{
    std::string key;
    FcChar8* folded = FcStrDowncase(name);
    for (const FcChar8* c = folded; c != nullptr && *c != 0; ++c) {
        if (*c != ' ')
            key += static_cast<char>(*c);
    }
    FcStrFree(folded);
    return key;
}

// The pattern fontconfig matches when any program asks it for `family`.
Pattern requestFor(FcConfig* config, std::string_view family)
{
    Pattern request(FcPatternCreate());
    const std::string familyName(family);
    FcPatternAddString(request.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(familyName.c_str()));
    FcConfigSubstitute(config, request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());
    return request;
}

// The keys of the families the request binds firmly: the one asked for and those the
// configuration gives as its equals (Liberation Serif for Times New Roman). fontconfig weighs
// the family before all but a few of a request's properties (see isBestOfAll), so that a face
// of one of them beats every face of none.
std::vector<std::string> firmFamilies(const FcPattern* request)
{
    std::vector<std::string> keys;
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    for (int i = 0;
         FcPatternGetWithBinding(request, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (value.type == FcTypeString && binding != FcValueBindingWeak)
            keys.push_back(familyKey(value.u.s));
    }
    return keys;
}

// Whether fontconfig holds the family name the same as the one `key` was made of. Called for
// every name of every face installed, so ASCII names (fontconfig folds only A to Z in them)
// are compared without building a key.
bool sameFamily(const FcChar8* name, std::string_view key)
{
    std::size_t k = 0;
    for (const FcChar8* c = name; *c != 0; ++c) {
        if (*c >= 0x80)
            return familyKey(name) == key;
        if (*c == ' ')
            continue;
        const char folded = static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
        if (k == key.size() || key[k] != folded)
            return false;
        ++k;
    }
    return k == key.size();
}

// Whether one of the face's family names is among `keys`; -1 when the face has no family name
// at all (fontconfig then does not weigh the family for it).
int familyAmong(const FcPattern* face, const std::vector<std::string>& keys)
{
    FcPatternIter names;
    if (!FcPatternFindIter(face, &names, FC_FAMILY))
        return -1;
    const int count = FcPatternIterValueCount(face, &names);
    FcValue name;
    for (int i = 0; i < count; ++i) {
        if (FcPatternIterGetValue(face, &names, i, &name, nullptr) == FcResultMatch &&
            name.type == FcTypeString &&
            std::any_of(keys.begin(), keys.end(),
                        [&name](const std::string& key) { return sameFamily(name.u.s, key); }))
            return 1;
    }
    return count == 0 ? -1 : 0;
}

// A folder fontconfig reads its faces from, as it walks them when it lists its fonts: the
// configured folders first, then each one's subfolders in the order their caches name them.
struct FontFolder {
    std::string path;
    std::ptrdiff_t parent = -1; // -1: a configured folder, read whatever a rule says
    bool holdsFirmFace = false; // it or a folder below it has a face of a firm family
};

// A folder whose name a rule can give exactly: fontconfig's globs know no escapes for
// their two wildcards, and XML has no way to write control characters.
bool plainPath(std::string_view path)
{
    return std::none_of(path.begin(), path.end(), [](char c) {
        return c == '*' || c == '?' || static_cast<unsigned char>(c) < 0x20;
    });
}

// The folders to leave out of the font list: those in which no face has a firm family, each
// as high up as it can be left out. The configured folders themselves are always read, so
// only subfolders are left out. Reads every folder's cache (as listing the fonts does; the
// caches stay loaded in `held` for the listing that follows) and nothing else. Empty where no
// face of a firm family exists at all: then the family decides nothing and every face counts.
std::vector<std::string> foldersWithoutFirmFaces(FcConfig* config,
                                                 const std::vector<std::string>& firm,
                                                 std::vector<Cache>& held)
{
    std::vector<FontFolder> folders;
    std::unordered_set<std::string> seen;
    if (FcStrList* configured = FcConfigGetFontDirs(config)) {
        while (FcChar8* path = FcStrListNext(configured)) {
            if (seen.insert(text(path)).second)
                folders.push_back({text(path)});
        }
        FcStrListDone(configured);
    }

    bool anyFirmFace = false;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        Cache cache(FcDirCacheRead(reinterpret_cast<const FcChar8*>(folders[i].path.c_str()),
                                   FcFalse, config));
        if (!cache)
            continue;
        const FontSet faces(FcCacheCopySet(cache.get()));
        const bool holds = faces && std::any_of(faces->fonts, faces->fonts + faces->nfont,
                                                [&firm](const FcPattern* face) {
                                                    return familyAmong(face, firm) != 0;
                                                });
        if (holds) {
            anyFirmFace = true;
            for (auto k = static_cast<std::ptrdiff_t>(i); k >= 0 && !folders[k].holdsFirmFace;
                 k = folders[k].parent)
                folders[k].holdsFirmFace = true;
        }
        // A cache read for another folder than it was made for (a moved font tree) names its
        // subfolders where they were; fontconfig takes them as below the folder it reads.
        const std::string& path = folders[i].path;
        const bool moved = path != text(FcCacheDir(cache.get()));
        for (int s = 0; s < FcCacheNumSubdir(cache.get()); ++s) {
            std::string subfolder = text(FcCacheSubdir(cache.get(), s));
            if (moved)
                subfolder = path + '/' + subfolder.substr(subfolder.rfind('/') + 1);
            if (seen.insert(subfolder).second)
                folders.push_back({std::move(subfolder), static_cast<std::ptrdiff_t>(i)});
        }
        held.push_back(std::move(cache));
    }

    std::vector<std::string> leftOut;
    if (!anyFirmFace)
        return leftOut;
    for (const FontFolder& folder : folders) {
        if (folder.parent >= 0 && !folder.holdsFirmFace && plainPath(folder.path) &&
            (folders[folder.parent].holdsFirmFace || folders[folder.parent].parent < 0))
            leftOut.push_back(folder.path);
    }
    return leftOut;
}

// Whether `face`, the best match for `request` among the faces of the folders that hold a
// face of a firm family, is also the best among all faces, as fontconfig would match them
// with every folder read. fontconfig weighs a request's file, font format, variable,
// scalable, colour, foundry and character set before the family; with none of these in the
// request and the face's variable as asked, a face of a firm family beats every face of no
// firm family, and the order of the faces left is the order they have among all.
bool isBestOfAll(FcConfig* config, const FcPattern* request, const FcPattern* face,
                 const std::vector<std::string>& firm)
{
    FcValue value;
    for (const char* before :
         {FC_FILE, FC_FONTFORMAT, FC_SCALABLE, FC_COLOR, FC_FOUNDRY, FC_CHARSET}) {
        if (FcPatternGet(request, before, 0, &value) == FcResultMatch)
            return false;
    }
    // The face as listed, before the configuration's rules for drawing it changed anything.
    FcChar8* file = nullptr;
    int index = 0;
    FcFontSet* listed = FcConfigGetFonts(config, FcSetSystem);
    if (listed == nullptr || FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetInteger(face, FC_INDEX, 0, &index) != FcResultMatch)
        return false;
    FcPattern** const end = listed->fonts + listed->nfont;
    FcPattern** const found =
        std::find_if(listed->fonts, end, [file, index](const FcPattern* font) {
            FcChar8* fontFile = nullptr;
            int fontIndex = 0;
            return FcPatternGetString(font, FC_FILE, 0, &fontFile) == FcResultMatch &&
                   FcStrCmp(fontFile, file) == 0 &&
                   FcPatternGetInteger(font, FC_INDEX, 0, &fontIndex) == FcResultMatch &&
                   fontIndex == index;
        });
    if (found == end)
        return false;
    // A variable face where the request asks for a fixed one (or the other way) scores
    // worse than any face of another family that is as asked. fontconfig holds "don't care"
    // as asked either way.
    FcValue wanted;
    if (FcPatternGet(request, FC_VARIABLE, 0, &wanted) == FcResultMatch) {
        if (wanted.type != FcTypeBool)
            return false;
        bool listsVariable = false;
        bool asWanted = false;
        for (int k = 0; FcPatternGet(*found, FC_VARIABLE, k, &value) == FcResultMatch; ++k) {
            listsVariable = true;
            asWanted = asWanted || (value.type == FcTypeBool && (value.u.b ^ wanted.u.b) != 1);
        }
        if (listsVariable && !asWanted)
            return false;
    }
    return familyAmong(*found, firm) == 1;
}

// A configuration text of font selection rules.
std::string selectRule(std::string_view rules)
{
    return "<?xml version=\"1.0\"?><fontconfig><selectfont>" + std::string(rules) +
           "</selectfont></fontconfig>";
}

bool load(FcConfig* config, const std::string& rule)
{
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rule.c_str()),
                                          FcTrue) == FcTrue;
}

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
    // First with the folders that hold no face of the firm families left out of the list,
    // which spares fontconfig most of the faces of a computer with many; where the face
    // matched there may not be the one all faces give, once more with every folder.
    for (const bool leaveOutFolders : {true, false}) {
        Config config(FcInitLoadConfig());
        if (!config)
            return false;
        const Pattern request = requestFor(config.get(), family);
        const std::vector<std::string> firm = firmFamilies(request.get());
        std::vector<Cache> held;
        std::string leaveOut;
        if (leaveOutFolders) {
            for (const std::string& folder : foldersWithoutFirmFaces(config.get(), firm, held))
                leaveOut += "<glob>" + xmlEscaped(folder) + "</glob>";
        }
        const bool cut = !leaveOut.empty();
        if (cut && !load(config.get(), selectRule("<rejectfont>" + leaveOut + "</rejectfont>")))
            continue;
        if (!FcConfigBuildFonts(config.get()))
            return false;

        // The face fontconfig gives for the family, as any program asking for it would get it.
        FcResult result = FcResultNoMatch;
        const Pattern face(FcFontMatch(config.get(), request.get(), &result));
        if (!face || (cut && !isBestOfAll(config.get(), request.get(), face.get(), firm))) {
            if (cut)
                continue;
            return false;
        }
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* characters = nullptr;
        if (FcPatternGetString(face.get(), FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetInteger(face.get(), FC_INDEX, 0, &index) != FcResultMatch ||
            FcPatternGetCharSet(face.get(), FC_CHARSET, 0, &characters) != FcResultMatch)
            return false;
        if (!std::all_of(shown.begin(), shown.end(),
                         [characters](char32_t c) { return FcCharSetHasChar(characters, c); }))
            return false;

        // A rule that lists that face only: every face is rejected (an empty pattern matches
        // them all; a glob would leave out the font folders too), and the one file and index
        // accepted, which takes precedence. Accepting the family instead would keep every
        // copy of it, for example from two packages.
        const std::string keep =
            "<acceptfont><pattern><patelt name=\"file\"><string>" + xmlEscaped(text(file)) +
            "</string></patelt><patelt name=\"index\"><int>" + std::to_string(index) +
            "</int></patelt></pattern></acceptfont><rejectfont><pattern/></rejectfont>";
        if (!load(config.get(), selectRule(keep)) || !FcConfigBuildFonts(config.get()))
            return false;
        // Qt's own FcInit() then finds this configuration current and lists this face alone.
        return FcConfigSetCurrent(config.get()) == FcTrue;
    }
    return false;
}

bool keepOnlyFormFace()
{
    return keepOnlyFace(kFontFamily, shownCharacters(builtInContent()));
}

} // namespace kalvetra
