// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/KalvetraStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLine>
#include <QWidget>
#include <QtEndian>
#include <qdrawutil.h>

#include <cmath>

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

// The extra distance between two lines of text in `font` that gives the line height Qt 6.4
// gives: it counts the face's own line gap (the hhea table's lineGap) into the height of a line.
// Qt 6.8 leaves that gap out for a face whose OS/2 table does not ask for its typographic
// metrics, as Liberation Serif's does not, and reports no leading at all: the text area
// would show lines of 18 px instead of 19. Nothing where Qt reports a leading of its own.
qreal lineGapLeftOut(const QFont& font)
{
    const QFontMetricsF metrics(font);
    if (metrics.leading() != 0)
        return 0;
    const QRawFont face = QRawFont::fromFont(font);
    const QByteArray hhea = face.fontTable("hhea");
    if (hhea.size() < 10 || face.unitsPerEm() <= 0)
        return 0;
    const qreal gap =
        qFromBigEndian<qint16>(hhea.constData() + 8) * face.pixelSize() / face.unitsPerEm();
    if (gap <= 0)
        return 0;
    // A text document makes each line as high as the whole pixels that hold it.
    const qreal height = metrics.ascent() + metrics.descent();
    return std::ceil(height + gap) - std::ceil(height);
}

// Gives the paragraphs of `document` from `from` to `from + length` the line gap Qt leaves
// out, if it leaves one out. Called where the document tells of new text, before it is laid
// out, so that each paragraph is laid out once, with the gap: a change made while the document
// tells of one is laid out with it, and told of no more. The choice is made when the program
// runs, not when it is built, so that a build against Qt 6.4 that runs on Qt 6.8 (the Debian 12
// package installed on Debian 13) keeps the gap too; on Qt 6.4 it changes nothing.
void keepLineGap(QTextDocument* document, int from, int length)
{
    const qreal gap = lineGapLeftOut(document->defaultFont());
    if (gap == 0)
        return;
    QTextBlockFormat format;
    format.setLineHeight(gap, QTextBlockFormat::LineDistanceHeight);
    const int end = qMin(from + length, document->characterCount() - 1);
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= end;
         block = block.next()) {
        const QTextBlockFormat kept = block.blockFormat();
        if (kept.lineHeightType() == QTextBlockFormat::LineDistanceHeight &&
            kept.lineHeight() == gap)
            continue;
        QTextCursor(block).mergeBlockFormat(format);
    }
}

} // namespace

void KalvetraStyle::drawTickBoxLook(const QStyleOption& option, QPainter& painter)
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

KalvetraStyle::KalvetraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void KalvetraStyle::polish(QPalette& palette)
{
    QProxyStyle::polish(palette);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, kLockedCaption);
}

void KalvetraStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
        QTextDocument* document = edit->document();
        keepLineGap(document, 0, document->characterCount());
        connect(document, &QTextDocument::contentsChange, this,
                [document](int from, int, int added) { keepLineGap(document, from, added); });
    }
}

void KalvetraStyle::unpolish(QWidget* widget)
{
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        disconnect(edit->document(), &QTextDocument::contentsChange, this, nullptr);
    QProxyStyle::unpolish(widget);
}

void KalvetraStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control == CC_GroupBox && box && (box->subControls & SC_GroupBoxFrame)) {
        // The frame round the whole box, its caption inside, as Fusion drew it up to Qt 6.4;
        // Fusion of Qt 6.8 starts it below the caption. Fusion draws the rest.
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(*box);
        frame.features = box->features;
        frame.lineWidth = box->lineWidth;
        frame.midLineWidth = box->midLineWidth;
        proxy()->drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
        QStyleOptionGroupBox rest(*box);
        rest.subControls &= ~SC_GroupBoxFrame;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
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

bool KalvetraStyle::drawKeptTickBox(const QStyleOption& option, QPainter& painter) const
{
    // A kept picture gives the pixels of drawing in place only where it lands on whole device
    // pixels at its own size: at a fractional scale an element may start half a pixel in.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QTransform& toDevice = painter.deviceTransform();
    const QPointF origin = toDevice.map(QPointF(option.rect.topLeft()));
    const QSizeF size = QSizeF(option.rect.size()) * ratio;
    const auto whole = [](qreal value) { return std::abs(value - std::round(value)) < 1e-6; };
    if (toDevice.type() > QTransform::TxScale || !qFuzzyCompare(toDevice.m11(), ratio) ||
        !qFuzzyCompare(toDevice.m22(), ratio) || !whole(origin.x()) || !whole(origin.y()) ||
        !whole(size.width()) || !whole(size.height()))
        return false;
    const State drawn = option.state & (State_Enabled | State_NoChange | State_On | State_Sunken);
    const IndicatorKey key{static_cast<unsigned>(drawn), option.rect.width(), option.rect.height(),
                           ratio};
    auto found = m_indicators.find(key);
    if (found == m_indicators.end()) {
        QPixmap pixmap(size.toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QStyleOption atOrigin(option);
        atOrigin.rect.moveTo(0, 0);
        QPainter pixmapPainter(&pixmap);
        drawTickBoxLook(atOrigin, pixmapPainter);
        found = m_indicators.emplace(key, std::move(pixmap)).first;
    }
    painter.drawPixmap(option.rect.topLeft(), found->second);
    return true;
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
        if (!drawKeptTickBox(*option, *painter))
            drawTickBoxLook(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

const KalvetraStyle::ShapedCaption& KalvetraStyle::shapedCaption(const QString& text,
                                                                 const QPainter& painter) const
{
    const QFont& font = painter.font();
    const QPaintDevice* device = painter.device();
    std::vector<ShapedCaption>& shaped = m_captions[text];
    for (const ShapedCaption& caption : shaped)
        if (caption.dpiX == device->logicalDpiX() && caption.dpiY == device->logicalDpiY() &&
            caption.font == font)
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
    option.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    ++m_captionCount;
    shaped.push_back({font, device->logicalDpiX(), device->logicalDpiY(), std::move(layout),
                      line.naturalTextWidth(), line.ascent() + line.descent(),
                      text.isRightToLeft()});
    return shaped.back();
}

void KalvetraStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                 const QPalette& palette, bool enabled, const QString& text,
                                 QPalette::ColorRole textRole) const
{
    // One plain line, left to right, is drawn from the kept layout. Anything else (several
    // lines, wrapping, tabs, a mnemonic, right to left) goes the standard way. Fusion, which this
    // style draws on, draws a disabled caption once, in the palette's disabled colour, and so does
    // this.
    const bool plainLine = !text.isEmpty() && painter->layoutDirection() != Qt::RightToLeft &&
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
    if (caption.rightToLeft && painter->layoutDirection() != Qt::LeftToRight) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    const QTextLine line = caption.layout->lineAt(0);
    // Placed as QPainter::drawText(rect, flags, text) places one line: the text's box (its
    // width without the trailing blanks, its ascent and descent unrounded) is aligned in the
    // rectangle, which gives the line's height and whether to clip; across, the line's whole
    // advance is aligned.
    const Qt::Alignment alignment = QStyle::visualAlignment(Qt::LeftToRight, Qt::Alignment(flags));
    qreal x = 0, y = 0, boxX = 0;
    if (alignment & Qt::AlignBottom)
        y = rect.height() - caption.height;
    else if (alignment & Qt::AlignVCenter)
        y = (rect.height() - caption.height) / 2;
    const qreal advance = line.horizontalAdvance();
    if (alignment & Qt::AlignRight) {
        x = rect.width() - advance;
        boxX = rect.width() - caption.width;
    } else if (alignment & Qt::AlignHCenter) {
        x = (rect.width() - advance) / 2;
        boxX = (rect.width() - caption.width) / 2;
    }
    const QRectF bounds(rect.x() + boxX, rect.y() + y, caption.width, caption.height);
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
