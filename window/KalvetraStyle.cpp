#include "KalvetraStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace kalvetra {

namespace {

// The greyed tick box: a mid-grey box holding a dark grey tick.
const QColor kGreyedFill(160, 160, 160);
const QColor kGreyedMark(64, 64, 64);
const QColor kGreyedBorder(96, 96, 96);

void drawGreyedIndicator(const QStyleOption& option, QPainter& painter)
{
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kGreyedBorder, 1));
    painter.setBrush(kGreyedFill);
    painter.drawRect(box);
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.74);
    tick.lineTo(box.left() + box.width() * 0.80, box.top() + box.height() * 0.26);
    painter.setPen(QPen(kGreyedMark, qMax(1.5, box.width() / 6.0), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.restore();
}

} // namespace

KalvetraStyle::KalvetraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void KalvetraStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const
{
    if (element == CE_PushButtonBevel) {
        const bool pressed = option->state & (State_Sunken | State_On);
        const QBrush face = option->palette.button();
        qDrawWinButton(painter, option->rect, option->palette, pressed, &face);
        // The focus, once the keyboard is in use: a dotted line inside the edge.
        if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
            painter->save();
            painter->setPen(QPen(option->palette.buttonText().color(), 1, Qt::DotLine));
            painter->drawRect(option->rect.adjusted(3, 3, -4, -4));
            painter->restore();
        }
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void KalvetraStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameGroupBox) {
        // An etched line only: the frame's inside keeps its own background colour.
        qDrawShadeRect(painter, option->rect.adjusted(0, 0, -1, -1), option->palette, true, 1, 0);
        return;
    }
    if (element == PE_IndicatorCheckBox && (option->state & State_NoChange)) {
        drawGreyedIndicator(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace kalvetra
