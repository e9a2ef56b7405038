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

// What the text area shows: the exercise statement, a person's biography or the report of the
// last check.
enum class TextKind { Statement, Biography, Report };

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
    TextKind textKind() const { return m_state.textKind; }
    // The row whose biography the text is, while textKind() is Biography; it stays so when the
    // answers are cleared, since the text stays.
    int textPerson() const { return m_state.textPerson; }

    // The user switched on the option button of `row`: lock every other row, unlock this one
    // and show its biography. No cell value changes.
    void SelectPerson(int row);
    // "Чисти": every cell clear and enabled, nobody chosen; the text stays.
    void ClearAnswers();
    // "Провери": grey every cell that disagrees with the key and replace the text with a
    // nine-line report, which the grid keeps until the next check.
    void CheckAnswers();
    // Whether there has been a check, so that there is a report to show again.
    bool hasReport() const { return m_report.has_value(); }
    // Whether the answers have been cleared since the last check: its report then tells of
    // answers that are gone, and is not shown again until the next check.
    bool reportCleared() const { return m_reportCleared; }
    // A cell as the last check left it (greyed where it was wrong), whatever has changed since;
    // only while hasReport().
    CellState reportedCell(int row, int column) const;
    // Puts the last report back into the text, as the check wrote it; no cell, enabled flag or
    // selection changes. Nothing happens before the first check, nor once the answers have been
    // cleared since the last one.
    void showReport();
    // The decimal texts of a row's three cells, e.g. "120", as the report shows them.
    std::string answerText(int row) const;
    // Whether a row's cells agree with its key (after checking: whether its report line
    // says " =  ").
    bool isRowRight(int row) const;

    // The user clicked a tick box: clear and greyed become ticked, ticked becomes clear;
    // nothing happens on a disabled cell.
    void clickCell(int row, int column);
    // What a click on an enabled cell makes it.
    CellState clickedState(int row, int column) const;

private:
    using Cells = std::array<std::array<CellState, kColumnCount>, kRowCount>;
    struct State {
        Cells cells{};
        std::array<std::array<bool, kColumnCount>, kRowCount> enabled{};
        std::optional<int> selectedPerson;
        std::string text;
        TextKind textKind = TextKind::Statement;
        int textPerson = -1;
    };
    // Tells the observer of every value that differs from `before`, once.
    void announceChangesSince(const State& before) const;
    // The nine report lines of the kept report.
    std::string reportText() const;

    const QuizContent& m_content;
    GridObserver* m_observer = nullptr;
    State m_state;
    // The cells as the last check left them, from which its report is written.
    std::optional<Cells> m_report;
    bool m_reportCleared = false;
};

} // namespace kalvetra
