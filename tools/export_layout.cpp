// SPDX-License-Identifier: GPL-3.0-or-later
// Writes what the tests and probes that drive the real program from outside need to know of
// it, as JSON: the form, every element's name, place and colour from the layout table, and
// the persons and categories of the compiled-in content. The build runs it; the format is
// described in CONTRIBUTING.md.
//
// usage: kalvetra_export_layout FILE

#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "window/layout/ElementName.h"
#include "window/layout/ElementText.h"
#include "window/layout/LayoutTable.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace kalvetra;

// A JSON string; the texts are UTF-8 and pass through as they are.
std::string quoted(std::string_view text)
{
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            json += escape;
        } else {
            json += c;
        }
    }
    return json + '"';
}

std::string colour(Rgb rgb)
{
    std::string json = "[";
    json.append(std::to_string(rgb.red)).append(", ").append(std::to_string(rgb.green));
    return json.append(", ").append(std::to_string(rgb.blue)).append("]");
}

std::string rect(PixelRect box)
{
    std::string json = "[";
    json.append(std::to_string(box.left)).append(", ").append(std::to_string(box.top));
    json.append(", ").append(std::to_string(box.width)).append(", ");
    return json.append(std::to_string(box.height)).append("]");
}

const char* kindName(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Label:
        return "Label";
    case ElementKind::GroupFrame:
        return "GroupFrame";
    case ElementKind::OptionButton:
        return "OptionButton";
    case ElementKind::TickBox:
        return "TickBox";
    case ElementKind::PushButton:
        return "PushButton";
    case ElementKind::TextArea:
        return "TextArea";
    }
    return "";
}

// What „Провери“ makes of a row whose tick boxes are ticked where `ticked` has a bit (bit c
// for column c) and clear elsewhere: the row's answer and its line of the report, as the
// program's own grid writes them.
std::pair<std::string, std::string> checked(const QuizContent& content, int row, int ticked)
{
    AnswerGrid grid(content);
    for (int column = 0; column < kColumnCount; ++column)
        if (ticked & (1 << column))
            grid.clickCell(row, column);
    grid.CheckAnswers();
    std::string_view report = grid.text();
    for (int r = 0; r < row; ++r)
        report.remove_prefix(report.find('\n') + 1);
    return {grid.answerText(row), std::string(report.substr(0, report.find_first_of("\r\n")))};
}

std::string exportText(const QuizContent& content)
{
    std::string json = "{\n  \"form\": {\"title\": " + quoted(kFormTitle) +
                       ", \"width\": " + std::to_string(twipsToPixels(kFormWidthTwips)) +
                       ", \"height\": " + std::to_string(twipsToPixels(kFormHeightTwips)) +
                       ", \"background\": " + colour(kFormBackground) + "},\n";
    json += "  \"elements\": [";
    const char* separator = "\n";
    for (const ElementGroup& group : layoutTable())
        for (int index = group.firstIndex; index < group.firstIndex + group.count; ++index) {
            json += separator;
            separator = ",\n";
            json += "    {\"name\": " + quoted(elementName(group, index)) + ", \"kind\": \"" +
                    kindName(group.kind) + "\", \"index\": " + std::to_string(index) +
                    ", \"column\": " + std::to_string(group.column) +
                    ", \"rect\": " + rect(formRect(group, index)) + ", \"background\": " +
                    (group.hasBackground ? colour(group.background) : "null") +
                    ", \"text\": " + quoted(elementText(group, index, content));
            if (group.kind == ElementKind::TextArea)
                json += ", \"scrollBar\": " + rect(scrollBarRect(formRect(group, index)));
            if (group.kind == ElementKind::PushButton)
                json += std::string(", \"command\": \"") +
                        (index == elementIndex(Command::Check) ? "check" : "clear") + '"';
            json += "}";
        }
    json += "\n  ],\n  \"persons\": [";
    separator = "\n";
    for (int row = 0; row < kRowCount; ++row) {
        json += separator;
        separator = ",\n";
        json += "    {\"row\": " + std::to_string(row) +
                ", \"caption\": " + quoted(content.caption(row)) +
                ", \"name\": " + quoted(content.name(row)) + ", \"applies\": [";
        for (int column = 0; column < kColumnCount; ++column)
            json +=
                std::string(column ? ", " : "") + (content.applies(row, column) ? "true" : "false");
        json += "], \"key\": " + quoted(content.rowKey(row)) + ", \"report\": [";
        for (int ticked = 0; ticked < 1 << kColumnCount; ++ticked) {
            const auto [answer, line] = checked(content, row, ticked);
            json += std::string(ticked ? ", " : "") + "{\"answer\": " + quoted(answer) +
                    ", \"line\": " + quoted(line) + "}";
        }
        json += "]}";
    }
    json += "\n  ],\n  \"categories\": [";
    separator = "\n";
    for (int column = 0; column < kColumnCount; ++column) {
        const Category& category = content.category(column);
        json += separator;
        separator = ",\n";
        json += "    {\"column\": " + std::to_string(column) +
                ", \"numeral\": " + quoted(category.numeral()) +
                ", \"kinds\": " + quoted(category.kinds()) + "}";
    }
    json += "\n  ]\n}\n";
    return json;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kalvetra_export_layout FILE\n");
        return 2;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << exportText(builtInContent());
    file.close();
    if (!file) {
        std::fprintf(stderr, "kalvetra_export_layout: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
