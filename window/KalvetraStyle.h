#pragma once

#include <QProxyStyle>

namespace kalvetra {

// The program's look: Qt's Fusion style, except that push buttons show a flat face in their
// palette's button colour with a classic raised edge (and a dotted focus line), group frames
// are an etched line that leaves their inside in its own colour, and a greyed (partially checked)
// tick box is drawn as a grey box with a grey tick, unmistakable from a clear or ticked one.
class KalvetraStyle : public QProxyStyle {
    Q_OBJECT
public:
    KalvetraStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace kalvetra
