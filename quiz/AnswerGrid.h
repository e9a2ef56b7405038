// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/CellState.h"
#include "quiz/QuizContent.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kalvetra {

class GridObserver;

// The user's answers: 9 rows (persons) by 3 columns (categories), which cells may be changed,
// which person is chosen, and the text of the text area. It is the single source of truth of
// the quiz; the quiz operations (selecting, clearing, checking, a click on a cell) work on it.
// Its observer hears of net changes only: when an operation or setCell ends, of each cell's
// state and enabled flag, the selection and the text that differ from before, once each.
//
// Row and column indexes outside 0-8 and 0-2 are a programming error (asserted).
class AnswerGrid {
public:
    // `content` must outlive the grid. The grid starts free: every cell clear and enabled,
    // nobody chosen, the exercise statement in the text.
    explicit AnswerGrid(const QuizContent& content);
    AnswerGrid(const AnswerGrid&) = delete;
    AnswerGrid& operator=(const AnswerGrid&) = delete;

    const QuizContent& content() const { return m_content; }

    // At most one observer; nullptr detaches it.
    void setObserver(GridObserver* observer) { m_observer = observer; }

    CellState cell(int row, int column) const;
    // Sets one cell, whether enabled or not: clickCell's step, and how a test draws a picture
    // of answers. The enabled flags, the selection and the text change by the operations only.
    void setCell(int row, int column, CellState state);
    bool isEnabled(int row, int column) const;
    std::optional<int> selectedPerson() const { return m_state.selectedPerson; }
    // The text area's content, with CR LF line ends.
    const std::string& text() const { return m_state.text; }

    // The user switched on the option button of `row`: lock every other row, unlock this one
    // and show its biography. No cell value changes.
    void SelectPerson(int row);
    // "Чисти": every cell clear and enabled, nobody chosen; the text stays.
    void ClearAnswers();
    // "Провери": grey every cell that disagrees with the key and replace the text with a
    // nine-line report.
    void CheckAnswers();
    // The decimal texts of a row's three cells, e.g. "120", as the report shows them.
    std::string answerText(int row) const;
    // Whether a row's cells agree with its key (after checking: whether its report line
    // says " =  ").
    bool isRowRight(int row) const;

    // The user clicked a tick box: clear and greyed become ticked, ticked becomes clear;
    // nothing happens on a disabled cell.
    void clickCell(int row, int column);

private:
    struct State {
        std::array<std::array<CellState, kColumnCount>, kRowCount> cells{};
        std::array<std::array<bool, kColumnCount>, kRowCount> enabled{};
        std::optional<int> selectedPerson;
        std::string text;
    };
    // Tells the observer of every value that differs from `before`, once.
    void announceChangesSince(const State& before) const;

    const QuizContent& m_content;
    GridObserver* m_observer = nullptr;
    State m_state;
};

} // namespace kalvetra
