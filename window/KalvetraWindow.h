// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "quiz/GridObserver.h"
#include "window/SentenceForm.h"

#include <QWidget>

#include <array>

class QRadioButton;
class QTextEdit;

namespace kalvetra {

class Announcer;
struct ElementGroup;
class TickBox;

// The program's one window. It owns the answer grid and shows it: every change the grid
// announces is written to the widgets at once, and every click is turned into one call of the
// grid.
class KalvetraWindow : public QWidget, private GridObserver {
    Q_OBJECT
public:
    // `content` must outlive the window.
    explicit KalvetraWindow(const QuizContent& content = builtInContent(),
                            QWidget* parent = nullptr);
    ~KalvetraWindow() override;

    const AnswerGrid& grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildElements();
    QWidget* createElement(const ElementGroup& group, int index, QWidget* container);
    // The handlers: each is one call of the grid, whose observer then updates the widgets.
    void onOptionClicked(int row);
    void onCellClicked(int row, int column);
    // Up or Down on an option button: the previous or next person is chosen, and has the focus,
    // whether or not the focused one was chosen. Nothing happens at the ends.
    void onOptionStep(int row, int step);
    // An arrow key on a tick box. Up or Down chooses the previous or next person, and the focus
    // goes to that person's box of the same column; Left or Right goes to the box of the
    // previous or next column in the same row. At the grid's edge the focus stays, and the edge
    // is said.
    void onCellArrow(int row, int column, int rowStep, int columnStep);
    // After a choice: the biography, to the screen reader.
    void showChoice();
    // The report key: the last report back in the text area, and the focus there.
    void onReportKey();
    // The caret reached another line: a line of the report the pupil's key or click reached is
    // said in words, or named (reportLineWay).
    void onCaretMoved();
    // The focus came to the text area (`arriving`), or the report replaced the text under it;
    // or the focus came to a tick box for `reason`.
    void onTextFocused(bool arriving);
    void onBoxFocused(Qt::FocusReason reason);
    // The help key: where the focus is and the keys that work there.
    void onHelpKey();
    // `button` is the push button, which has the focus once pressed.
    void onCommandClicked(int index, QWidget* button);
    void showText(std::string_view text);
    // The text area's name and description, from what the grid says it shows.
    void describeText();
    // Hands words to the screen reader, to be spoken right after the current key or click.
    void announce(std::string_view words, Urgency urgency);

    void cellChanged(int row, int column, CellState state) override;
    void enabledChanged(int row, int column, bool enabled) override;
    void selectionChanged(std::optional<int> row) override;
    void textChanged(std::string_view text) override;

    AnswerGrid m_grid;
    std::array<QRadioButton*, kRowCount> m_options{};
    std::array<std::array<TickBox*, kRowCount>, kColumnCount> m_tickBoxes{};
    // A QTextEdit, not a QPlainTextEdit: Qt 6.4 tells screen readers the wrong position of
    // every line of a QPlainTextEdit, so that reading the current line reads several.
    QTextEdit* m_text = nullptr;
    // What a screen reader says after a choice, a check or a clearing.
    Announcer* m_announcer = nullptr;
    // The text area's line the caret was on when last looked at.
    int m_caretLine = 0;
    // Whether the keys of the grid have been said, which happens once, when the keyboard first
    // brings the focus to a tick box.
    bool m_gridKeysSaid = false;
    // Whether a key or a mouse button is down in the text area, so that a move of the caret is
    // the pupil's.
    bool m_caretByPupil = false;
    // Whether the report's legend is still to be said for the last check's report.
    bool m_legendDue = false;
};

} // namespace kalvetra
