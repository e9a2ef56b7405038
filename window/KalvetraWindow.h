// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "quiz/GridObserver.h"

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

private:
    void buildElements();
    QWidget* createElement(const ElementGroup& group, int index, QWidget* container);
    // The handlers: each is one call of the grid, whose observer then updates the widgets.
    void onOptionClicked(int row);
    void onCellClicked(int row, int column);
    // Up or Down on a tick box: chooses the previous or next person, and the focus goes to
    // that person's box of the same column.
    void onCellStep(int row, int column, int step);
    // After a choice: the text area's name and the biography, to the screen reader.
    void showChoice(int row);
    // `button` is the push button, which has the focus once pressed.
    void onCommandClicked(int index, QWidget* button);
    void showText(std::string_view text);
    // Hands words to the screen reader, to be spoken right after the current key or click.
    void announce(std::string_view words);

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
};

} // namespace kalvetra
