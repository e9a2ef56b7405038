// SPDX-License-Identifier: GPL-3.0-or-later
// For weak eyes: every caption, locked or not, and every keyboard focus line stands out from
// its surroundings by at least 3:1 (the contrast ratio of relative luminances), measured on
// the pixels the window paints; and a greyed box stays lighter-or-darker enough than a ticked
// one to tell them apart without colour vision. Each row prints what it measured.

#include "testsupport/GuiTestMain.h"
#include "testsupport/WindowProbe.h"

#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace kalvetra;

class ContrastTest : public QObject {
    Q_OBJECT
private slots:
    void caption_data();
    void caption();
    void focusLine_data();
    void focusLine();
    void greyedAndTickedDifferInLightness();
};

namespace {

constexpr double kMinimum = 3.0;

double linear(int channel)
{
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(QColor c)
{
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double contrast(QColor a, QColor b)
{
    return contrast(luminance(a), luminance(b));
}

// The strongest contrast of any pixel in `area` with `background`: a caption's ink, since a
// 12-point glyph has stems that cover whole pixels.
double inkContrast(const QImage& image, const QRect& area, QColor background)
{
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), background));
    return best;
}

// Where a widget's caption is drawn, and on which colour.
QRect captionArea(QWidget* widget)
{
    QStyle* style = widget->style();
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        const int skip = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        return box->rect().adjusted(skip, 0, 0, 0);
    }
    if (auto* option = qobject_cast<QRadioButton*>(widget)) {
        const int skip = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) +
                         style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
        return option->rect().adjusted(skip, 0, 0, 0);
    }
    if (qobject_cast<QPushButton*>(widget))
        return widget->rect().adjusted(4, 4, -5, -5); // inside the raised edge
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.textAlignment = frame->alignment();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        return style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    }
    return widget->rect();
}

QColor captionBackground(QWidget* widget)
{
    if (qobject_cast<QPushButton*>(widget))
        return widget->palette().color(QPalette::Button);
    return widget->palette().color(widget->backgroundRole());
}

} // namespace

void ContrastTest::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("chosen"); // the row chosen first, or -1
    const auto row = [](const char* tag, const char* name, int chosen = -1) {
        QTest::newRow(tag) << QString(name) << chosen;
    };
    row("title", "Label1_0");
    for (const char* name : {"Label2_0", "Label2_1", "Label2_2", "Frame1", "Frame2", "Frame3",
                             "Frame4", "Option1_0", "Command1_0", "Command1_1"})
        row(name, name);
    for (const char* name : {"Check1_0", "Check2_0", "Check3_0"}) {
        row(qPrintable(QString(name) + " free"), name);
        row(qPrintable(QString(name) + " locked"), name, 4);
    }
}

void ContrastTest::caption()
{
    QFETCH(QString, name);
    QFETCH(int, chosen);
    test::WindowProbe probe;
    QVERIFY2(probe.complete(), probe.problem());
    auto* widget = probe.window->findChild<QWidget*>(name);
    QVERIFY(widget);
    const QColor background = captionBackground(widget);
    const auto measure = [&] {
        return inkContrast(widget->grab().toImage(), captionArea(widget), background);
    };
    const double free = measure();
    if (chosen >= 0)
        probe.click(probe.option(chosen));
    QCOMPARE(widget->isEnabled(), chosen < 0);
    const double measured = measure();
    qInfo("%s: caption %.2f:1 on %s", QTest::currentDataTag(), measured,
          qPrintable(background.name()));
    QVERIFY2(measured >= kMinimum, qPrintable(QString::number(measured)));
    // A locked caption stays visibly lighter than the same caption free.
    if (chosen >= 0)
        QVERIFY2(measured < 0.75 * free, qPrintable(QString::number(free)));
}

void ContrastTest::focusLine_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"Text1_0", "Option1_0", "Check1_0", "Check3_8", "Command1_0", "Command1_1"})
        QTest::newRow(name) << QString(name);
}

void ContrastTest::focusLine()
{
    QFETCH(QString, name);
    test::WindowProbe probe;
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    auto* widget = probe.window->findChild<QWidget*>(name);
    QVERIFY(widget);
    // Without the focus, then with it as a keyboard user gives it: by Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (widget->hasFocus())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(!widget->hasFocus());
    const QImage without = widget->grab().toImage();
    for (int presses = 0; presses < 60 && !widget->hasFocus(); ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(widget->hasFocus());
    const QImage with = widget->grab().toImage();
    QCOMPARE(with.size(), without.size());

    // Every pixel the focus changed, against what was there before.
    std::vector<double> changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                changed.push_back(contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
    QVERIFY2(!changed.empty(), "the focus cannot be seen");
    std::sort(changed.begin(), changed.end());
    const double median = changed[changed.size() / 2];
    qInfo("%s: focus line %.2f:1 (median of %zu changed pixels; weakest %.2f:1)",
          QTest::currentDataTag(), median, changed.size(), changed.front());
    QVERIFY2(median >= kMinimum, qPrintable(QString::number(median)));
}

void ContrastTest::greyedAndTickedDifferInLightness()
{
    // Simulated colour vision (Machado, Oliveira and Fernandes 2009, severity 1), applied to
    // linear RGB; greyscale is the luminance itself.
    using Matrix = std::array<std::array<double, 3>, 3>;
    const Matrix normal{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const Matrix protan{{{0.152286, 1.052583, -0.204868},
                         {0.114503, 0.786281, 0.099216},
                         {-0.003882, -0.048116, 1.051998}}};
    const Matrix deutan{{{0.367322, 0.860646, -0.227968},
                         {0.280085, 0.672501, 0.047413},
                         {-0.011820, 0.042940, 0.968881}}};
    const auto meanLuminance = [](const QImage& image, const Matrix& m) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const double rgb[] = {linear(c.red()), linear(c.green()), linear(c.blue())};
                double simulated[3];
                for (int i = 0; i < 3; ++i)
                    simulated[i] = std::clamp(
                        m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
                sum += 0.2126 * simulated[0] + 0.7152 * simulated[1] + 0.0722 * simulated[2];
            }
        return sum / (image.width() * image.height());
    };

    test::WindowProbe probe;
    QVERIFY2(probe.complete(), probe.problem());
    probe.click(probe.tickBox(0, 0)); // key 0: ticked, then greyed by the check
    probe.click(probe.tickBox(0, 2)); // key 1: ticked and right
    probe.click(probe.command(Command::Check));
    QCOMPARE(probe.tickBox(0, 0)->checkState(), Qt::PartiallyChecked);
    QCOMPARE(probe.tickBox(0, 2)->checkState(), Qt::Checked);
    const auto indicator = [](QCheckBox* box) {
        const int size = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
        const QImage image = box->grab().toImage();
        return image.copy(QRect(0, (image.height() - size) / 2, size, size));
    };
    const QImage greyed = indicator(probe.tickBox(0, 0));
    const QImage ticked = indicator(probe.tickBox(0, 2));
    for (const auto& [vision, matrix] :
         {std::pair{"full colour and greyscale", normal}, {"protan", protan}, {"deutan", deutan}}) {
        const double measured =
            contrast(meanLuminance(greyed, matrix), meanLuminance(ticked, matrix));
        qInfo("greyed against ticked box, %s: %.2f:1", vision, measured);
        QVERIFY2(measured >= 1.5, vision);
    }
}

KALVETRA_GUI_TEST_MAIN(ContrastTest)
#include "ContrastTest.moc"
