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
// are an etched line that leaves their inside in its own colour, and tick boxes are flat: a
// greyed (partially checked) box is a grey box with a grey tick, unmistakable from a clear or
// ticked one. Every caption, a locked one too, and every focus line stand out from what is
// around them by at least 3:1 in contrast, for weak eyes. Captions are shaped once
// and then only drawn.
class KalvetraStyle : public QProxyStyle {
    Q_OBJECT
public:
    KalvetraStyle();

    void polish(QPalette& palette) override;
    using QProxyStyle::polish;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    // Tick-box indicators are drawn once per look, size and pixel ratio and then copied: a
    // click repaints up to 27 of them.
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
    const QPixmap& tickBoxIndicator(const QStyleOption& option, const QPainter& painter) const;

    mutable std::map<IndicatorKey, QPixmap> m_indicators;

    // Option-button indicators likewise, as Fusion draws them (an antialiased ring with a
    // gradient, the dearest part of an option button's repaint), on the button's background,
    // per state, size, pixel ratio, palette and background.
    struct OptionIndicatorKey {
        unsigned state;
        int width, height;
        qreal pixelRatio;
        qint64 palette;
        QRgb background;
        bool operator<(const OptionIndicatorKey& other) const
        {
            return std::tie(state, width, height, pixelRatio, palette, background) <
                   std::tie(other.state, other.width, other.height, other.pixelRatio, other.palette,
                            other.background);
        }
    };
    const QPixmap& optionIndicator(const QStyleOption& option, const QPainter& painter,
                                   const QWidget* widget) const;
    mutable std::map<OptionIndicatorKey, QPixmap> m_optionIndicators;

    // Every caption the style draws (labels, frame titles, button captions) is laid out once
    // per text, font and resolution and kept: a click repaints up to 30 of them, and shaping
    // their text again each time was a good part of the click's cost.
    struct ShapedCaption {
        QFont font;
        int dpiX, dpiY;
        Qt::LayoutDirection direction;
        std::unique_ptr<QTextLayout> layout;
        qreal width, height;
    };
    const ShapedCaption& shapedCaption(const QString& text, const QPainter& painter) const;

    mutable std::unordered_map<QString, std::vector<ShapedCaption>> m_captions;
    mutable int m_captionCount = 0;
};

} // namespace kalvetra
