// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/AnswerGrid.h"
#include "quiz/GridObserver.h"

#include <QWidget>

#include <array>

class QPlainTextEdit;
class QRadioButton;

namespace kalvetra {

struct ElementGroup;
class TickBox;

// The program's one window. It owns the answer grid and shows it: every change the grid
// announces is written to the widgets at once, and every click is turned into one call of the
// grid. No rule of the quiz lives here.
class KalvetraWindow : public QWidget, private GridObserver {
    Q_OBJECT
public:
    explicit KalvetraWindow(QWidget* parent = nullptr);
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
    void onCommandClicked(int index);
    // Shows the grid's text in the text area if it changed since it was last shown.
    void showText();

    void cellChanged(int row, int column, CellState state) override;
    void enabledChanged(int row, int column, bool enabled) override;
    void selectionChanged(std::optional<int> row) override;
    void textChanged(std::string_view text) override;

    AnswerGrid m_grid;
    std::array<QRadioButton*, kRowCount> m_options{};
    std::array<std::array<TickBox*, kRowCount>, kColumnCount> m_tickBoxes{};
    QPlainTextEdit* m_text = nullptr;
    // The grid's text changed and the text area does not show it yet. The text area is filled
    // when the window is first shown and then once at the end of each handler, not at every
    // step of an operation (checking writes the text ten times): what the user sees at the
    // next paint is the same.
    bool m_textStale = true;
};

} // namespace kalvetra
