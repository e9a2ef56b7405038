// SPDX-License-Identifier: GPL-3.0-or-later
// The floor Kalvetra is measured against: the least a Qt Widgets program can do to show what
// the program's window shows and to answer its clicks. One QWidget of the window's size, no
// child widgets, a plain QApplication, and a paint event that draws, with QPainter, every
// element of the layout table (title, headings, frames, the nine captions, the 27 row numbers,
// the two button captions and the text area's text) in the same font on roughly the same
// colours, in the state of its own answer grid.
//
// A click is answered as the window answers it: a release on an option button, tick box or
// push button calls the same grid operation the window calls, and every change the grid
// announces marks the changed element's rectangle dirty, as the window's widgets do; the
// clicked element is marked too (the window repaints a button when its press look ends), and
// so is the element that had the focus before the click (a click takes the focus). The next
// paint then draws exactly those rectangles. Texts, rectangles, title and font come from the
// same Qt-free functions of the layout library the window is built from.

#include "content/BuiltInContent.h"
#include "quiz/AnswerGrid.h"
#include "quiz/GridObserver.h"
#include "window/layout/ElementText.h"
#include "window/layout/LayoutTable.h"
#include "window/layout/QtConversions.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <array>
#include <string_view>
#include <vector>

namespace {

using namespace kalvetra;

// One element of the layout table, placed on the form.
struct Element {
    const ElementGroup* group;
    int index;
    QRect box;
    QString text;
};

class FloorWindow : public QWidget, private GridObserver {
public:
    FloorWindow() : m_grid(builtInContent())
    {
        setWindowTitle(toQString(kFormTitle));
        setFont(formFont());
        setFixedSize(twipsToPixels(kFormWidthTwips), twipsToPixels(kFormHeightTwips));
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (const ElementGroup& group : layoutTable()) {
            for (int index = group.firstIndex; index < group.firstIndex + group.count; ++index) {
                const int element = static_cast<int>(m_elements.size());
                if (group.kind == ElementKind::OptionButton)
                    m_options[index] = element;
                else if (group.kind == ElementKind::TickBox)
                    m_tickBoxes[group.column][index] = element;
                else if (group.kind == ElementKind::TextArea)
                    m_textArea = element;
                // The text area's text is the grid's, drawn from m_text.
                m_elements.push_back({&group, index, toQRect(formRect(group, index)),
                                      group.kind == ElementKind::TextArea
                                          ? QString()
                                          : toQString(elementText(group, index, content()))});
            }
        }
        m_text = toQString(textAreaText(m_grid.text()));
        m_focus = m_textArea;
        m_grid.setObserver(this);
    }
    ~FloorWindow() override { m_grid.setObserver(nullptr); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRegion dirty = event->region();
        painter.fillRect(event->rect(), toQColor(kFormBackground));
        for (const Element& element : m_elements)
            if (dirty.intersects(element.box))
                paint(painter, element);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        for (const Element& element : m_elements) {
            if (!element.box.contains(event->position().toPoint()))
                continue;
            switch (element.group->kind) {
            case ElementKind::OptionButton:
                m_grid.SelectPerson(element.index);
                break;
            case ElementKind::TickBox:
                m_grid.clickCell(element.index, element.group->column);
                break;
            case ElementKind::PushButton:
                if (element.index == elementIndex(Command::Check))
                    m_grid.CheckAnswers();
                else if (element.index == elementIndex(Command::Clear))
                    m_grid.ClearAnswers();
                break;
            default:
                continue;
            }
            // The clicked element takes the focus from the one that had it; both repaint.
            const int clicked = static_cast<int>(&element - m_elements.data());
            if (m_focus != clicked)
                markDirty(m_focus);
            m_focus = clicked;
            markDirty(clicked);
            return;
        }
    }

private:
    const QuizContent& content() const { return m_grid.content(); }

    void paint(QPainter& painter, const Element& element) const
    {
        const ElementGroup& group = *element.group;
        const QRect& box = element.box;
        painter.setPen(Qt::black);
        if (group.hasBackground)
            painter.fillRect(box, toQColor(group.background));
        switch (group.kind) {
        case ElementKind::Label:
            painter.drawText(box,
                             group.text == TextSource::Title ? Qt::AlignTop | Qt::AlignHCenter
                                                             : Qt::AlignTop | Qt::AlignLeft,
                             element.text);
            break;
        case ElementKind::GroupFrame:
            painter.setPen(Qt::gray);
            painter.drawRect(box.adjusted(0, 8, -1, -1));
            painter.setPen(Qt::black);
            painter.drawText(box.adjusted(8, 0, 0, 0), Qt::AlignTop | Qt::AlignLeft, element.text);
            break;
        case ElementKind::OptionButton: {
            const QRect dot(box.left() + 2, box.center().y() - 6, 12, 12);
            painter.setBrush(Qt::white);
            painter.drawEllipse(dot);
            if (m_grid.selectedPerson() == element.index) {
                painter.setBrush(Qt::black);
                painter.drawEllipse(dot.adjusted(3, 3, -3, -3));
            }
            painter.setBrush(Qt::NoBrush);
            painter.drawText(box.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             element.text);
            break;
        }
        case ElementKind::TickBox: {
            const int row = element.index, column = group.column;
            const CellState state = m_grid.cell(row, column);
            const bool enabled = m_grid.isEnabled(row, column);
            const QRect indicator(box.left() + 2, box.center().y() - 6, 12, 12);
            painter.fillRect(indicator, state == CellState::Greyed ? Qt::gray
                                        : enabled                  ? Qt::white
                                                                   : Qt::lightGray);
            painter.drawRect(indicator);
            if (state != CellState::Clear)
                painter.drawLine(indicator.topLeft(), indicator.bottomRight());
            painter.setPen(enabled ? Qt::black : Qt::gray);
            painter.drawText(box.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             element.text);
            break;
        }
        case ElementKind::PushButton:
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.drawText(box, Qt::AlignCenter, element.text);
            break;
        case ElementKind::TextArea:
            painter.fillRect(box, Qt::white);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.drawText(box.adjusted(4, 4, -20, -4),
                             Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, m_text);
            break;
        }
    }

    void markDirty(int element) { update(m_elements[element].box); }

    void cellChanged(int row, int column, CellState) override
    {
        markDirty(m_tickBoxes[column][row]);
    }
    void enabledChanged(int row, int column, bool) override { markDirty(m_tickBoxes[column][row]); }
    void selectionChanged(std::optional<int> row) override
    {
        // The option button that goes off and the one that comes on.
        if (m_selected)
            markDirty(m_options[*m_selected]);
        if (row)
            markDirty(m_options[*row]);
        m_selected = row;
    }
    void textChanged(std::string_view text) override
    {
        m_text = toQString(textAreaText(text));
        markDirty(m_textArea);
    }

    AnswerGrid m_grid;
    std::vector<Element> m_elements;
    std::array<int, kRowCount> m_options{};
    std::array<std::array<int, kRowCount>, kColumnCount> m_tickBoxes{};
    int m_textArea = 0;
    int m_focus = 0; // the element that has the keyboard focus, as in the window
    std::optional<int> m_selected;
    QString m_text;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    FloorWindow window;
    window.show();
    return application.exec();
}
