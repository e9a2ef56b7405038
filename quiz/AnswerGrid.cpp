// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/AnswerGrid.h"

#include "quiz/GridObserver.h"

#include <cassert>
#include <charconv>
#include <string>

namespace kalvetra {

namespace {

[[maybe_unused]] bool isCell(int row, int column)
{
    return row >= 0 && row < kRowCount && column >= 0 && column < kColumnCount;
}

// The decimal text of a cell's state: "0", "1" or "2".
std::string decimalText(CellState state)
{
    return std::to_string(static_cast<int>(state));
}

// A text read as a decimal number. Every text read here is a single digit.
double numericValue(std::string_view text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Both separators are four characters wide, so the keys line up in the report.
constexpr std::string_view kWrongSeparator = " >< ";
constexpr std::string_view kRightSeparator = " =  ";
constexpr std::string_view kLineEnd = "\r\n";

} // namespace

AnswerGrid::AnswerGrid(const QuizContent& content)
    : m_content(content), m_text(content.exerciseStatement())
{
    for (auto& row : m_enabled)
        row.fill(true);
}

CellState AnswerGrid::cell(int row, int column) const
{
    assert(isCell(row, column));
    return m_cells[row][column];
}

void AnswerGrid::setCell(int row, int column, CellState state)
{
    assert(isCell(row, column));
    if (m_cells[row][column] == state)
        return;
    m_cells[row][column] = state;
    if (m_observer)
        m_observer->cellChanged(row, column, state);
}

bool AnswerGrid::isEnabled(int row, int column) const
{
    assert(isCell(row, column));
    return m_enabled[row][column];
}

void AnswerGrid::setEnabled(int row, int column, bool enabled)
{
    assert(isCell(row, column));
    if (m_enabled[row][column] == enabled)
        return;
    m_enabled[row][column] = enabled;
    if (m_observer)
        m_observer->enabledChanged(row, column, enabled);
}

void AnswerGrid::setText(std::string_view text)
{
    if (m_text == text)
        return;
    m_text = text;
    if (m_observer)
        m_observer->textChanged(m_text);
}

void AnswerGrid::setSelectedPerson(std::optional<int> row)
{
    assert(!row || (*row >= 0 && *row < kRowCount));
    if (m_selectedPerson == row)
        return;
    m_selectedPerson = row;
    if (m_observer)
        m_observer->selectionChanged(row);
}

void AnswerGrid::SelectPerson(int row)
{
    assert(row >= 0 && row < kRowCount);
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            setEnabled(r, c, false);
    for (int c = 0; c < kColumnCount; ++c)
        setEnabled(row, c, true);
    setSelectedPerson(row);
    setText(m_content.biography(row));
}

void AnswerGrid::ClearAnswers()
{
    for (int r = 0; r < kRowCount; ++r) {
        for (int c = 0; c < kColumnCount; ++c) {
            setEnabled(r, c, true);
            setCell(r, c, CellState::Clear);
        }
        if (m_selectedPerson == r)
            setSelectedPerson(std::nullopt);
    }
}

void AnswerGrid::CheckAnswers()
{
    setText({});
    for (int r = 0; r < kRowCount; ++r) {
        std::string answer;
        for (int c = 0; c < kColumnCount; ++c) {
            if (numericValue(m_content.keyText(c, r)) != numericValue(decimalText(cell(r, c))))
                setCell(r, c, CellState::Greyed);
            answer += decimalText(cell(r, c));
        }
        const std::string key = m_content.rowKey(r);
        std::string line = std::to_string(r + 1);
        line += ") ";
        line += answer;
        line += answer == key ? kRightSeparator : kWrongSeparator;
        line += key;
        line += kLineEnd;
        setText(m_text + line);
    }
}

void AnswerGrid::clickCell(int row, int column)
{
    if (!isEnabled(row, column))
        return;
    setCell(row, column,
            cell(row, column) == CellState::Ticked ? CellState::Clear : CellState::Ticked);
}

} // namespace kalvetra
