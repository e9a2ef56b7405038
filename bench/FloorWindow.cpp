// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of Kalvetra's start-up: the least a Qt Widgets program can do to show what the
// program's window shows. One QWidget of the window's size, no child widgets, and a paint
// event that draws every text of the window (title, headings, the nine captions, the 27 row
// numbers, the frame captions, the two button captions, the text area's first lines) in the
// same font on roughly the same colours, with a plain QApplication. Texts, rectangles, title
// and font come from the same Qt-free functions of the layout library the window is built from.

#include "content/BuiltInContent.h"
#include "window/ElementText.h"
#include "window/LayoutTable.h"
#include "window/QtConversions.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

using namespace kalvetra;

class FloorWindow : public QWidget {
public:
    FloorWindow()
    {
        setWindowTitle(toQString(kFormTitle));
        setFont(formFont());
        setFixedSize(twipsToPixels(kFormWidthTwips), twipsToPixels(kFormHeightTwips));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuizContent& content = builtInContent();
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(kFormBackground));
        for (const ElementGroup& group : layoutTable()) {
            for (int index = group.firstIndex; index < group.firstIndex + group.count; ++index) {
                const QRect box = toQRect(formRect(group, index));
                const QString text = toQString(elementText(group, index, content));
                painter.setPen(Qt::black);
                if (group.hasBackground)
                    painter.fillRect(box, toQColor(group.background));
                switch (group.kind) {
                case ElementKind::Label:
                    painter.drawText(box,
                                     group.text == TextSource::Title
                                         ? Qt::AlignTop | Qt::AlignHCenter
                                         : Qt::AlignTop | Qt::AlignLeft,
                                     text);
                    break;
                case ElementKind::GroupFrame:
                    painter.setPen(Qt::gray);
                    painter.drawRect(box.adjusted(0, 8, -1, -1));
                    painter.setPen(Qt::black);
                    painter.drawText(box.adjusted(8, 0, 0, 0), Qt::AlignTop | Qt::AlignLeft, text);
                    break;
                case ElementKind::OptionButton:
                    painter.setBrush(Qt::white);
                    painter.drawEllipse(QRect(box.left() + 2, box.center().y() - 6, 12, 12));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawText(box.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                     text);
                    break;
                case ElementKind::TickBox:
                    painter.fillRect(QRect(box.left() + 2, box.center().y() - 6, 12, 12),
                                     Qt::white);
                    painter.drawRect(QRect(box.left() + 2, box.center().y() - 6, 12, 12));
                    painter.drawText(box.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                     text);
                    break;
                case ElementKind::PushButton:
                    painter.drawRect(box.adjusted(0, 0, -1, -1));
                    painter.drawText(box, Qt::AlignCenter, text);
                    break;
                case ElementKind::TextArea:
                    painter.fillRect(box, Qt::white);
                    painter.drawRect(box.adjusted(0, 0, -1, -1));
                    painter.drawText(box.adjusted(4, 4, -20, -4),
                                     Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, text);
                    break;
                }
            }
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    FloorWindow window;
    window.show();
    return application.exec();
}
