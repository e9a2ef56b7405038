// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/KalvetraStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextLine>
#include <QWidget>
#include <qdrawutil.h>

namespace kalvetra {

namespace {

// A tick box's indicator, flat: a white box with a dark tick when ticked; greyed, a mid-grey
// box with a dark grey tick. A locked box keeps its state and shows it paler.
const QColor kBoxFill(255, 255, 255), kLockedBoxFill(236, 236, 236), kPressedBoxFill(216, 216, 216);
const QColor kBoxBorder(96, 96, 96), kLockedBoxBorder(150, 150, 150);
const QColor kTick(24, 24, 24), kLockedTick(128, 128, 128);
const QColor kGreyedFill(160, 160, 160), kGreyedTick(64, 64, 64);
// Qt's disabled text (190, 190, 190) is all but invisible on the light column colours (1.15:1
// on 255, 128, 255); this grey gives 3.3:1 there and more on the others, and stays lighter
// than the black of a free caption.
const QColor kLockedCaption(88, 88, 88);
// The keyboard focus around a caption; Fusion's light blue line gave 1.1:1 to 1.7:1.
const QColor kFocusLine(0, 0, 0);

void drawTickBoxIndicator(const QStyleOption& option, QPainter& painter)
{
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool greyed = option.state & QStyle::State_NoChange;
    const bool ticked = option.state & QStyle::State_On;
    const bool pressed = option.state & QStyle::State_Sunken;
    const QColor fill = greyed     ? kGreyedFill
                        : !enabled ? kLockedBoxFill
                        : pressed  ? kPressedBoxFill
                                   : kBoxFill;
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(enabled ? kBoxBorder : kLockedBoxBorder, 1));
    painter.setBrush(fill);
    painter.drawRect(box);
    if (greyed || ticked) {
        const QPointF tick[] = {
            {box.left() + box.width() * 0.22, box.top() + box.height() * 0.52},
            {box.left() + box.width() * 0.42, box.top() + box.height() * 0.74},
            {box.left() + box.width() * 0.80, box.top() + box.height() * 0.26},
        };
        const QColor colour = greyed ? kGreyedTick : enabled ? kTick : kLockedTick;
        painter.setPen(
            QPen(colour, qMax(1.5, box.width() / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(tick, 3);
    }
    painter.restore();
}

} // namespace

KalvetraStyle::KalvetraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void KalvetraStyle::polish(QPalette& palette)
{
    QProxyStyle::polish(palette);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, kLockedCaption);
}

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

const QPixmap& KalvetraStyle::tickBoxIndicator(const QStyleOption& option,
                                               const QPainter& painter) const
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const State drawn = option.state & (State_Enabled | State_NoChange | State_On | State_Sunken);
    const IndicatorKey key{static_cast<unsigned>(drawn), option.rect.width(), option.rect.height(),
                           ratio};
    auto found = m_indicators.find(key);
    if (found == m_indicators.end()) {
        QPixmap pixmap((QSizeF(option.rect.size()) * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QStyleOption atOrigin(option);
        atOrigin.rect.moveTo(0, 0);
        QPainter pixmapPainter(&pixmap);
        drawTickBoxIndicator(atOrigin, pixmapPainter);
        found = m_indicators.emplace(key, std::move(pixmap)).first;
    }
    return found->second;
}

void KalvetraStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameGroupBox) {
        // An etched line only: the frame's inside keeps its own background colour.
        qDrawShadeRect(painter, option->rect.adjusted(0, 0, -1, -1), option->palette, true, 1, 0);
        return;
    }
    if (element == PE_FrameFocusRect) {
        // A solid line round the caption of the element that has the keyboard focus.
        painter->save();
        painter->setPen(QPen(kFocusLine, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    if (element == PE_IndicatorCheckBox) {
        painter->drawPixmap(option->rect.topLeft(), tickBoxIndicator(*option, *painter));
        return;
    }
    // Kept as opaque pictures only where the indicator sits on the widget's own plain
    // background, which is then part of the picture: the same pixels as drawing it in place.
    if (element == PE_IndicatorRadioButton && !option->rect.isEmpty() && widget &&
        widget->autoFillBackground() &&
        widget->palette().brush(widget->backgroundRole()).style() == Qt::SolidPattern) {
        painter->drawPixmap(option->rect.topLeft(), optionIndicator(*option, *painter, widget));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

const QPixmap& KalvetraStyle::optionIndicator(const QStyleOption& option, const QPainter& painter,
                                              const QWidget* widget) const
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const OptionIndicatorKey key{static_cast<unsigned>(option.state),
                                 option.rect.width(),
                                 option.rect.height(),
                                 ratio,
                                 option.palette.cacheKey(),
                                 widget->palette().color(widget->backgroundRole()).rgba()};
    auto found = m_optionIndicators.find(key);
    if (found == m_optionIndicators.end()) {
        // The looks of a few palettes and states; should palettes ever change freely, the
        // map starts again rather than grow.
        if (m_optionIndicators.size() >= 64)
            m_optionIndicators.clear();
        QPixmap pixmap((QSizeF(option.rect.size()) * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(widget->palette().color(widget->backgroundRole()));
        QStyleOption atOrigin(option);
        atOrigin.rect.moveTo(0, 0);
        {
            QPainter pixmapPainter(&pixmap);
            QProxyStyle::drawPrimitive(PE_IndicatorRadioButton, &atOrigin, &pixmapPainter, widget);
        }
        found = m_optionIndicators.emplace(key, std::move(pixmap)).first;
    }
    return found->second;
}

const KalvetraStyle::ShapedCaption& KalvetraStyle::shapedCaption(const QString& text,
                                                                 const QPainter& painter) const
{
    const QFont& font = painter.font();
    const QPaintDevice* device = painter.device();
    std::vector<ShapedCaption>& shaped = m_captions[text];
    for (const ShapedCaption& caption : shaped)
        if (caption.dpiX == device->logicalDpiX() && caption.dpiY == device->logicalDpiY() &&
            caption.direction == painter.layoutDirection() && caption.font == font)
            return caption;
    // The window has some fifty captions; a bound keeps the cache from growing without end
    // should anything ever draw changing texts through the style.
    if (m_captionCount >= 512) {
        m_captions.clear();
        m_captionCount = 0;
        return shapedCaption(text, painter);
    }
    // Laid out as QPainter::drawText() lays out one line of text in a rectangle: one line,
    // broken nowhere, at the top.
    auto layout = std::make_unique<QTextLayout>(text, font, const_cast<QPaintDevice*>(device));
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(painter.layoutDirection());
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    ++m_captionCount;
    shaped.push_back({font, device->logicalDpiX(), device->logicalDpiY(), painter.layoutDirection(),
                      std::move(layout), line.naturalTextWidth(), line.height()});
    return shaped.back();
}

void KalvetraStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                 const QPalette& palette, bool enabled, const QString& text,
                                 QPalette::ColorRole textRole) const
{
    // One plain line is drawn from the kept layout. Anything else (several lines, wrapping,
    // tabs, a mnemonic) goes the standard way. Fusion, which this style draws on, draws a
    // disabled caption once, in the palette's disabled colour, and so does this.
    const bool plainLine = !text.isEmpty() &&
                           !(flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextExpandTabs |
                                      Qt::TextIncludeTrailingSpaces | Qt::TextJustificationForced |
                                      Qt::AlignJustify | Qt::TextDontPrint)) &&
                           !text.contains(QLatin1Char('&')) && !text.contains(QLatin1Char('\n')) &&
                           !text.contains(QLatin1Char('\t')) &&
                           !text.contains(QChar::LineSeparator);
    if (!plainLine) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    const ShapedCaption& caption = shapedCaption(text, *painter);
    const QTextLine line = caption.layout->lineAt(0);
    // The same placement as QPainter::drawText(rect, flags, text).
    const Qt::Alignment alignment =
        QStyle::visualAlignment(painter->layoutDirection(), Qt::Alignment(flags));
    qreal x = 0, y = 0;
    if (alignment & Qt::AlignBottom)
        y = rect.height() - caption.height;
    else if (alignment & Qt::AlignVCenter)
        y = (rect.height() - caption.height) / 2;
    const qreal advance = line.horizontalAdvance();
    if (alignment & Qt::AlignRight)
        x = rect.width() - advance;
    else if (alignment & Qt::AlignHCenter)
        x = (rect.width() - advance) / 2;
    const QRectF bounds(rect.x() + x, rect.y() + y, caption.width, caption.height);
    const bool clip = !(flags & Qt::TextDontClip) && !QRectF(rect).contains(bounds);

    const QPen savedPen = painter->pen();
    if (clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), savedPen.widthF()));
    line.draw(painter, QPointF(rect.x() + x, rect.y() + y));
    if (clip)
        painter->restore();
    else if (textRole != QPalette::NoRole)
        painter->setPen(savedPen);
}

} // namespace kalvetra
