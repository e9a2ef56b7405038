// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPixmap>
#include <QProxyStyle>
#include <QTextLayout>

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace kalvetra {

// The program's look: Qt's Fusion style, except that push buttons show a flat face in their
// palette's button colour with a classic raised edge (and a dotted focus line), group frames
// are an etched line round the whole box, caption inside, that leaves their inside in its own
// colour, and tick boxes are flat: a greyed (partially checked) box is a grey box with a grey
// tick, unmistakable from a clear or ticked one. Every caption, a locked one too, and every
// focus line stand out from what is around them by at least 3:1 in contrast, for weak eyes.
// Captions are shaped once and then only drawn. The frames and the text areas' line spacing
// are drawn as the window was made with (Qt 6.4), not as the Fusion of the day has them, so
// that the window looks the same on every Qt it runs on.
class KalvetraStyle : public QProxyStyle {
    Q_OBJECT
public:
    KalvetraStyle();

    void polish(QPalette& palette) override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // A tick box's indicator, drawn in place. drawPrimitive() copies a kept picture of it
    // instead wherever that gives the same pixels.
    static void drawTickBoxLook(const QStyleOption& option, QPainter& painter);

private:
    // Tick-box indicators are drawn once per look, size and pixel ratio and then copied: a
    // click repaints up to 27 of them. drawKeptTickBox() is false, having drawn nothing, where
    // a copy would not give the pixels of drawing in place. The looks are few (16 states per
    // size and ratio), so the map needs no bound; Qt's shared QPixmapCache, keyed by text,
    // costs a click that greys 27 boxes 17 % more instructions.
    struct IndicatorKey {
        unsigned state;
        int width, height;
        qreal pixelRatio;
        bool operator<(const IndicatorKey& other) const
        {
            return std::tie(state, width, height, pixelRatio) <
                   std::tie(other.state, other.width, other.height, other.pixelRatio);
        }
    };
    bool drawKeptTickBox(const QStyleOption& option, QPainter& painter) const;
    mutable std::map<IndicatorKey, QPixmap> m_indicators;

    // Every one-line caption the style draws (frame titles, the captions of option buttons,
    // tick boxes and push buttons; labels ask for tabs to be expanded and are drawn the
    // standard way) is laid out once per text, font and resolution and kept: a click repaints
    // up to 30 of them, and shaping their text again each time was a good part of the click's
    // cost.
    struct ShapedCaption {
        QFont font;
        int dpiX, dpiY;
        std::unique_ptr<QTextLayout> layout;
        qreal width, height; // of the text's box, as QPainter::drawText() aligns it
        bool rightToLeft;    // the text's own direction, which a painter may leave to it
    };
    const ShapedCaption& shapedCaption(const QString& text, const QPainter& painter) const;

    mutable std::unordered_map<QString, std::vector<ShapedCaption>> m_captions;
    mutable int m_captionCount = 0;
};

} // namespace kalvetra
