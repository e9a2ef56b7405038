// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of Kalvetra's start-up: the least a Qt Widgets program can do to show what the
// program's window shows. One QWidget of the window's size, no child widgets, and a paint
// event that draws every text of the window (title, headings, the nine captions, the 27 row
// numbers, the frame captions, the two button captions, the text area's first lines) in the
// same font on roughly the same colours, with a plain QApplication. The texts come from the
// same compiled-in content and the positions from the same layout table as the window's.

#include "content/BuiltInContent.h"
#include "window/LayoutTable.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <string_view>

namespace {

using namespace kalvetra;

QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QColor toQColor(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QString elementText(const ElementGroup& group, int index, const QuizContent& content)
{
    switch (group.text) {
    case TextSource::Fixed:
        return toQString(group.fixedText);
    case TextSource::Title:
        return toQString(content.title());
    case TextSource::Heading:
        return toQString(content.category(index).heading);
    case TextSource::FrameCaption:
        return toQString(content.category(group.column).frameCaption);
    case TextSource::PersonCaption:
        return toQString(content.caption(index));
    case TextSource::RowNumber:
        return QString::number(index + 1);
    case TextSource::GridText:
        return toQString(content.exerciseStatement())
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    return {};
}

class FloorWindow : public QWidget {
public:
    FloorWindow()
    {
        // The same title as the program's window.
        setWindowTitle(QStringLiteral("kalvetra.example Dornavel"));
        setFont(QFont(QStringLiteral("Times New Roman"), 12));
        setFixedSize(twipsToPixels(kFormWidthTwips), twipsToPixels(kFormHeightTwips));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuizContent& content = builtInContent();
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(kFormBackground));
        // Frames are single elements and come before their contents.
        QPoint frameOrigin[8];
        std::string_view frameFamily[8];
        int frames = 0;
        for (const ElementGroup& group : layoutTable()) {
            QPoint origin;
            for (int f = 0; f < frames; ++f)
                if (frameFamily[f] == group.container)
                    origin = frameOrigin[f];
            for (int k = 0; k < group.count; ++k) {
                const QRect box(origin.x() + twipsToPixels(group.left),
                                origin.y() + twipsToPixels(group.top + k * group.step),
                                twipsToPixels(group.width), twipsToPixels(group.height));
                const QString text = elementText(group, group.firstIndex + k, content);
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
                    if (frames < 8) {
                        frameOrigin[frames] = box.topLeft();
                        frameFamily[frames++] = group.family;
                    }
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
