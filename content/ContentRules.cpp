// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/ContentRules.h"

#include <algorithm>
#include <optional>

namespace kalvetra {

namespace {

// The code points of a UTF-8 text, or nothing if it is not valid UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF).
std::optional<std::u32string> decodeUtf8(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80   ? 1
                           : lead < 0xC2 ? 0
                           : lead < 0xE0 ? 2
                           : lead < 0xF0 ? 3
                           : lead < 0xF5 ? 4
                                         : 0;
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        out += c;
        i += length;
    }
    return out;
}

bool inWindows1251(char32_t c)
{
    // What the bytes 0x80-0xBF of code page 1251 stand for (0x98 stands for nothing); the bytes
    // 0xC0-0xFF are the Cyrillic alphabet U+0410-U+044F.
    static constexpr char32_t kUpperHalf[] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E,
        0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC,
        0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
        0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    return c < 0x80 || (c >= 0x0410 && c <= 0x044F) ||
           std::find(std::begin(kUpperHalf), std::end(kUpperHalf), c) != std::end(kUpperHalf);
}

bool isCyrillicLetter(char32_t c)
{
    return c >= U'\u0410' && c <= U'\u044F';
}

// The 30 letters of the Bulgarian alphabet, capital or small: the Cyrillic block without Ы and
// Э. In this set the order of the code points is the order of the alphabet.
bool isBulgarianLetter(char32_t c)
{
    const char32_t capital = c >= U'\u0430' && c <= U'\u044F' ? c - 0x20 : c;
    return isCyrillicLetter(c) && capital != U'Ы' && capital != U'Э';
}

bool isAllowedInBiography(char32_t c)
{
    if (isCyrillicLetter(c))
        return true;
    if (c >= 'a' && c <= 'z')
        return false;
    if (c >= 'A' && c <= 'Z')
        return std::u32string_view(U"IVXLCDM").find(c) != std::u32string_view::npos;
    return (c >= 0x20 && c < 0x7F) ||
           std::u32string_view(U"„“–—").find(c) != std::u32string_view::npos;
}

// How a character is named in a message: itself where it can be seen, and its code point.
std::string describe(char32_t c)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string code = "U+";
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
        code += kHex[(c >> shift) & 0xF];
    if (c < 0x20 || c == 0x7F)
        return code;
    std::string glyph;
    if (c < 0x80) {
        glyph += static_cast<char>(c);
    } else if (c < 0x800) {
        glyph += static_cast<char>(0xC0 | (c >> 6));
        glyph += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        glyph += static_cast<char>(0xE0 | (c >> 12));
        glyph += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        glyph += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        glyph += static_cast<char>(0xF0 | (c >> 18));
        glyph += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        glyph += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        glyph += static_cast<char>(0x80 | (c & 0x3F));
    }
    return "'" + glyph + "' " + code;
}

std::string rowName(int row)
{
    return "row " + std::to_string(row + 1);
}

class Checker {
public:
    std::vector<ContentProblem> problems;

    void add(ContentRule rule, std::string message)
    {
        problems.push_back({rule, std::move(message)});
    }

    // The text's code points once it is known to be UTF-8 of code page 1251 characters; a text
    // that is not UTF-8 yields nothing and is checked no further.
    std::optional<std::u32string> characters(const std::string& where, std::string_view text)
    {
        auto decoded = decodeUtf8(text);
        if (!decoded) {
            add(ContentRule::Windows1251, where + ": not valid UTF-8");
            return std::nullopt;
        }
        for (const char32_t c : *decoded)
            if (!inWindows1251(c))
                add(ContentRule::Windows1251,
                    where + ": " + describe(c) + " is not in Windows code page 1251");
        return decoded;
    }

    void checkBiography(int row, std::string_view biography)
    {
        const std::string where = rowName(row) + ", biography";
        const auto text = characters(where, biography);
        if (!text)
            return;
        const std::size_t want = kBiographyLengths[row];
        if (text->size() != want) {
            const bool over = text->size() > want;
            add(ContentRule::BiographyLength,
                where + ": " + std::to_string(text->size()) + " characters, needs " +
                    std::to_string(want) + " (" +
                    std::to_string(over ? text->size() - want : want - text->size()) +
                    (over ? " fewer)" : " more)"));
        }
        for (std::size_t i = 0; i < text->size(); ++i) {
            const char32_t c = (*text)[i];
            const std::string at = where + ", character " + std::to_string(i + 1) + ": ";
            if (c == U'\n' || c == U'\r')
                add(ContentRule::OneParagraph, at + "a line break; a biography is one paragraph");
            else if (!isAllowedInBiography(c))
                add(ContentRule::BiographyCharacters, at + describe(c) + " is not allowed");
        }
    }

    void checkKey(const QuizContent& content, int row)
    {
        bool anyOne = false;
        for (int column = 0; column < kColumnCount; ++column) {
            const std::string_view text = content.keyText(column, row);
            if (text != "0" && text != "1")
                add(ContentRule::KeyText, rowName(row) + ", key of category " +
                                              std::string(column == 0   ? "I"
                                                          : column == 1 ? "II"
                                                                        : "III") +
                                              ": \"" + std::string(text) +
                                              "\", must be \"0\" or \"1\"");
            anyOne = anyOne || text == "1";
        }
        if (!anyOne)
            add(ContentRule::KeyNotAllZero,
                rowName(row) + ": no kind of activity is \"1\" in the key");
    }

    // The name of a well-formed caption, capitals folded to small letters; nothing otherwise.
    std::optional<std::u32string> checkCaption(int row, std::string_view caption)
    {
        const std::string where = rowName(row) + ", caption \"" + std::string(caption) + "\"";
        const auto text = characters(where, caption);
        if (!text)
            return std::nullopt;
        std::u32string prefix;
        for (const char c : std::to_string(row + 1) + ". ")
            prefix += static_cast<char32_t>(c);
        if (!text->starts_with(prefix)) {
            add(ContentRule::Caption, where + ": must begin with \"" + std::to_string(row + 1) +
                                          ". \" (row number, full stop, one blank)");
            return std::nullopt;
        }
        std::u32string name = text->substr(prefix.size());
        const auto blank = name.find(U' ');
        const bool twoWords = blank != 0 && blank != std::u32string::npos &&
                              blank + 1 < name.size() &&
                              name.find(U' ', blank + 1) == std::u32string::npos;
        const bool letters = std::all_of(
            name.begin(), name.end(), [](char32_t c) { return c == U' ' || isBulgarianLetter(c); });
        if (!twoWords || !letters) {
            add(ContentRule::Caption,
                where + ": after the number comes a first and a family name, in Bulgarian letters");
            return std::nullopt;
        }
        for (char32_t& c : name)
            if (c >= U'\u0410' && c <= U'\u042F')
                c += 0x20;
        return name;
    }

    void checkHeading(int column, const Category& category)
    {
        std::string_view numeral = category.frameCaption;
        while (!numeral.empty() && numeral.front() == ' ')
            numeral.remove_prefix(1);
        const bool separated = category.heading.find(kHeadingSeparator) != std::string_view::npos;
        if (!separated || category.numeral() != numeral || category.kinds().empty())
            add(ContentRule::Heading, "heading " + std::to_string(column + 1) + " \"" +
                                          std::string(category.heading) + "\": must be \"" +
                                          std::string(numeral) + std::string(kHeadingSeparator) +
                                          "\" and the kinds of activity");
    }

    void checkStatement(std::string_view statement)
    {
        const std::string where = "exercise statement";
        const auto text = characters(where, statement);
        if (!text)
            return;
        if (text->size() != kExerciseStatementLength)
            add(ContentRule::ExerciseStatement, where + ": " + std::to_string(text->size()) +
                                                    " characters, needs " +
                                                    std::to_string(kExerciseStatementLength));
        std::size_t lines = 0;
        bool stray = false;
        for (std::size_t i = 0; i < text->size(); ++i) {
            if ((*text)[i] == U'\r' && i + 1 < text->size() && (*text)[i + 1] == U'\n') {
                ++lines;
                ++i;
            } else if ((*text)[i] == U'\r' || (*text)[i] == U'\n') {
                stray = true;
            }
        }
        const bool endsInLineBreak = text->ends_with(U"\r\n");
        if (lines != kExerciseStatementLineCount || stray || !endsInLineBreak)
            add(ContentRule::ExerciseStatement,
                where + ": " + std::to_string(lines) + " lines ending in CR LF" +
                    (stray ? ", a lone CR or LF" : "") +
                    (endsInLineBreak ? "" : ", no CR LF at the end") + "; needs " +
                    std::to_string(kExerciseStatementLineCount) + " lines, each ending in CR LF");
    }
};

} // namespace

std::vector<ContentProblem> checkContent(const QuizContent& content)
{
    Checker check;
    check.characters("title", content.title());
    for (int column = 0; column < kColumnCount; ++column) {
        check.characters("heading " + std::to_string(column + 1), content.category(column).heading);
        check.characters("frame caption " + std::to_string(column + 1),
                         content.category(column).frameCaption);
        check.checkHeading(column, content.category(column));
    }
    check.checkStatement(content.exerciseStatement());

    std::optional<std::u32string> previousName;
    for (int row = 0; row < kRowCount; ++row) {
        check.checkBiography(row, content.biography(row));
        check.checkKey(content, row);
        const auto name = check.checkCaption(row, content.caption(row));
        if (name && previousName && !(*previousName < *name))
            check.add(ContentRule::AlphabeticalOrder,
                      rowName(row) + ", caption \"" + std::string(content.caption(row)) +
                          "\": its name must come after the one of " + rowName(row - 1) +
                          " in Bulgarian alphabetical order");
        previousName = name;
    }
    return check.problems;
}

} // namespace kalvetra
