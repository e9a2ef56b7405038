// SPDX-License-Identifier: GPL-3.0-or-later
// The window at the scale factor this test runs with (QT_SCALE_FACTOR, set by CTest to 1, 1.5
// and 2): the same logical layout, every caption fitting its element, a sharp icon.

#include "testsupport/GuiTestMain.h"
#include "testsupport/WindowProbe.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOption>

using namespace kalvetra;

class HighDpiTest : public QObject {
    Q_OBJECT
private slots:
    void scalesAsOnePicture();
    void formFontHasTimesNewRomanMetrics_data();
    void formFontHasTimesNewRomanMetrics();
    void everyCaptionFits();
    void iconIsDrawnForTheScale();
};

namespace {

double scaleFactor()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
}

// The logical width the style gives a caption inside its element.
int roomForCaption(const QWidget* widget, const QString& text)
{
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = text;
    const QStyle* style = widget->style();
    if (qobject_cast<const QCheckBox*>(widget))
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, widget).width();
    if (qobject_cast<const QRadioButton*>(widget))
        return style->subElementRect(QStyle::SE_RadioButtonContents, &option, widget).width();
    if (qobject_cast<const QPushButton*>(widget))
        return style->subElementRect(QStyle::SE_PushButtonContents, &option, widget).width();
    if (auto* frame = qobject_cast<const QGroupBox*>(widget)) {
        QStyleOptionGroupBox box;
        box.initFrom(frame);
        box.text = text;
        box.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        return frame->width() -
               style->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, frame)
                   .left();
    }
    return widget->width(); // a label
}

} // namespace

void HighDpiTest::scalesAsOnePicture()
{
    test::WindowProbe probe;
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowExposed(probe.window.get()));
    QCOMPARE(probe.window->devicePixelRatioF(), scaleFactor());
    QCOMPARE(probe.window->size(), QSize(461, 432));
    QCOMPARE(probe.tickBox(8, 2)->geometry(), QRect(8, 180, 33, 20));
    const QPixmap picture = probe.window->grab();
    const QSizeF devicePixels = QSizeF(461, 432) * scaleFactor();
    QVERIFY(qAbs(picture.width() - devicePixels.width()) <= 1);
    QVERIFY(qAbs(picture.height() - devicePixels.height()) <= 1);
    // The form colour still fills the form, at device pixels.
    QCOMPARE(picture.toImage().pixelColor(QPoint(3, 3) * scaleFactor()), QColor(192, 192, 255));
}

// The layout was made for Times New Roman: every caption fits only if the form's font has its
// advance widths and line height, whichever font the system gives for it (Times New Roman
// itself or a metric-compatible one such as Liberation Serif). At 2048 pixels to the em the
// widths are Times New Roman's design units.
void HighDpiTest::formFontHasTimesNewRomanMetrics_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("advance");
    QTest::newRow("blank") << " " << 512.0;
    QTest::newRow("digits") << "0123456789" << 10 * 1024.0;
    QTest::newRow("full stop and comma") << ".," << 2 * 512.0;
    QTest::newRow("hyphen") << "-" << 682.0;
    QTest::newRow("Roman numerals") << "IVX" << 682.0 + 2 * 1479.0;
    QTest::newRow("M") << "M" << 1821.0;
    QTest::newRow("a e o") << "aeo" << 909.0 + 909.0 + 1024.0;
}

void HighDpiTest::formFontHasTimesNewRomanMetrics()
{
    QFETCH(QString, text);
    QFETCH(qreal, advance);
    QFont font = QApplication::font();
    font.setPixelSize(2048);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    QVERIFY2(qAbs(metrics.horizontalAdvance(text) - advance) <= 1.0,
             qPrintable(QStringLiteral("%1 gives %2 for \"%3\"")
                            .arg(QFontInfo(font).family())
                            .arg(metrics.horizontalAdvance(text))
                            .arg(text)));
    QVERIFY(qAbs(metrics.ascent() - 1825) <= 1 && qAbs(metrics.descent() - 443) <= 1);
}

void HighDpiTest::everyCaptionFits()
{
    test::WindowProbe probe;
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowExposed(probe.window.get()));
    int looked = 0;
    for (QWidget* widget : probe.window->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(widget))
            text = frame->title();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        if (text.isEmpty())
            continue;
        ++looked;
        const QString what = widget->objectName() + ": " + text;
        const int needed = QFontMetrics(widget->font()).size(Qt::TextShowMnemonic, text).width();
        QVERIFY2(needed <= roomForCaption(widget, text), qPrintable(what));
        QVERIFY2(QFontMetrics(widget->font()).height() <= widget->height(), qPrintable(what));
    }
    QCOMPARE(looked, 3 + 1 + 4 + 9 + 27 + 2); // labels, frames, options, tick boxes, buttons
}

void HighDpiTest::iconIsDrawnForTheScale()
{
    const QIcon icon = QApplication::windowIcon();
    const QPixmap pixmap = icon.pixmap(QSize(32, 32), scaleFactor());
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(32, 32));
    QCOMPARE(pixmap.size(), (QSizeF(32, 32) * scaleFactor()).toSize());
    // Drawn from an image at least as large as it is shown, never blown up from 32 pixels.
    bool source = false;
    for (const QSize size : icon.availableSizes())
        source |= size.width() >= pixmap.width();
    QVERIFY(source);
}

KALVETRA_GUI_TEST_MAIN(HighDpiTest)
#include "HighDpiTest.moc"
