// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/AnswerGrid.h"

#include "quiz/GridObserver.h"

#include <cassert>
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

// The decimal texts of a row's three cells, e.g. "120".
std::string answerOf(const std::array<CellState, kColumnCount>& cells)
{
    std::string answer;
    for (const CellState cell : cells)
        answer += decimalText(cell);
    return answer;
}

// Both separators are four characters wide, so the keys line up in the report.
constexpr std::string_view kWrongSeparator = " >< ";
constexpr std::string_view kRightSeparator = " =  ";
constexpr std::string_view kLineEnd = "\r\n";

} // namespace

AnswerGrid::AnswerGrid(const QuizContent& content) : m_content(content)
{
    for (auto& row : m_state.enabled)
        row.fill(true);
    m_state.text = content.exerciseStatement();
}

CellState AnswerGrid::cell(int row, int column) const
{
    assert(isCell(row, column));
    return m_state.cells[row][column];
}

void AnswerGrid::setCell(int row, int column, CellState state)
{
    assert(isCell(row, column));
    if (m_state.cells[row][column] == state)
        return;
    m_state.cells[row][column] = state;
    if (m_observer)
        m_observer->cellChanged(row, column, state);
}

bool AnswerGrid::isEnabled(int row, int column) const
{
    assert(isCell(row, column));
    return m_state.enabled[row][column];
}

void AnswerGrid::announceChangesSince(const State& before) const
{
    if (!m_observer)
        return;
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c) {
            if (m_state.cells[r][c] != before.cells[r][c])
                m_observer->cellChanged(r, c, m_state.cells[r][c]);
            if (m_state.enabled[r][c] != before.enabled[r][c])
                m_observer->enabledChanged(r, c, m_state.enabled[r][c]);
        }
    if (m_state.selectedPerson != before.selectedPerson)
        m_observer->selectionChanged(m_state.selectedPerson);
    if (m_state.text != before.text)
        m_observer->textChanged(m_state.text);
}

// Each operation below first changes the state alone, cell by cell and row by row, and the
// observer hears of the outcome afterwards, so that no listener sees a step that the next one
// undoes (a row disabled and enabled again, a text written ten times).

void AnswerGrid::SelectPerson(int row)
{
    assert(row >= 0 && row < kRowCount);
    const State before = m_state;
    for (auto& cells : m_state.enabled)
        cells.fill(false);
    m_state.enabled[row].fill(true);
    m_state.selectedPerson = row;
    m_state.text = m_content.biography(row);
    m_state.textKind = TextKind::Biography;
    m_state.textPerson = row;
    announceChangesSince(before);
}

void AnswerGrid::ClearAnswers()
{
    const State before = m_state;
    for (int r = 0; r < kRowCount; ++r) {
        m_state.enabled[r].fill(true);
        m_state.cells[r].fill(CellState::Clear);
    }
    m_state.selectedPerson.reset();
    m_reportCleared = hasReport();
    announceChangesSince(before);
}

void AnswerGrid::CheckAnswers()
{
    const State before = m_state;
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c) {
            CellState& cell = m_state.cells[r][c];
            if (numericValue(m_content.keyText(c, r)) != numericValue(decimalText(cell)))
                cell = CellState::Greyed;
        }
    m_report = m_state.cells;
    m_reportCleared = false;
    m_state.text = reportText();
    m_state.textKind = TextKind::Report;
    announceChangesSince(before);
}

CellState AnswerGrid::reportedCell(int row, int column) const
{
    assert(isCell(row, column) && m_report);
    return (*m_report)[row][column];
}

void AnswerGrid::showReport()
{
    if (!m_report || m_reportCleared)
        return;
    const State before = m_state;
    m_state.text = reportText();
    m_state.textKind = TextKind::Report;
    announceChangesSince(before);
}

std::string AnswerGrid::reportText() const
{
    std::string text;
    for (int r = 0; r < kRowCount; ++r) {
        const std::string answer = answerOf((*m_report)[r]);
        const std::string key = m_content.rowKey(r);
        text += std::to_string(r + 1);
        text += ") ";
        text += answer;
        text += answer == key ? kRightSeparator : kWrongSeparator;
        text += key;
        text += kLineEnd;
    }
    return text;
}

std::string AnswerGrid::answerText(int row) const
{
    assert(row >= 0 && row < kRowCount);
    return answerOf(m_state.cells[row]);
}

bool AnswerGrid::isRowRight(int row) const
{
    return answerText(row) == m_content.rowKey(row);
}

void AnswerGrid::clickCell(int row, int column)
{
    if (!isEnabled(row, column))
        return;
    setCell(row, column, clickedState(row, column));
}

CellState AnswerGrid::clickedState(int row, int column) const
{
    return cell(row, column) == CellState::Ticked ? CellState::Clear : CellState::Ticked;
}

} // namespace kalvetra
