// SPDX-License-Identifier: GPL-3.0-or-later
// What the style and the window keep between paints to draw faster (shaped captions, indicator
// pictures, the text area's shaped glyphs) must not show: each is drawn beside the same thing
// drawn the standard way, with nothing kept, and the pixels compared, at the scale factor this
// test runs with (QT_SCALE_FACTOR, set by CTest to 1, 1.5 and 2). Whether the looks themselves
// are right is LookTest's question: here both sides draw them with the same code.

#include "testsupport/GuiTestMain.h"
#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"
#include "testsupport/WindowStates.h"
#include "window/KalvetraStyle.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>

#include <functional>

using namespace kalvetra;

namespace {

// The program's look drawn with nothing kept: captions as Qt's own style draws them, the
// option-button indicators as Fusion draws them, the tick-box indicators drawn in place.
class ReferenceStyle : public KalvetraStyle {
public:
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override
    {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override
    {
        if (element == PE_IndicatorCheckBox)
            drawTickBoxLook(*option, *painter);
        else if (element == PE_IndicatorRadioButton)
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        else
            KalvetraStyle::drawPrimitive(element, option, painter, widget);
    }
};

double scaleFactor()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
}

// Empty when the two pictures are the same inside `area` (device pixels); else how many pixels
// differ and where. On a difference both pictures are left in the temporary folder.
QString difference(const QImage& drawn, const QImage& reference, const QRect& area,
                   const QString& what)
{
    const QImage a = drawn.convertToFormat(QImage::Format_ARGB32);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return QStringLiteral("%1: sizes differ").arg(what);
    int differing = 0;
    QRect where;
    const QRect inside = area & a.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
    if (differing == 0)
        return {};
    QString file = what;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    file =
        QDir::temp().filePath(QStringLiteral("FastDrawingTest-%1-%2").arg(scaleFactor()).arg(file));
    a.save(file + QStringLiteral("-drawn.png"));
    b.save(file + QStringLiteral("-reference.png"));
    return QStringLiteral("%1: %2 of %3 pixels differ, within (%4,%5 %6x%7) of the device "
                          "pixels; see %8-*.png")
        .arg(what)
        .arg(differing)
        .arg(inside.width() * inside.height())
        .arg(where.x())
        .arg(where.y())
        .arg(where.width())
        .arg(where.height())
        .arg(file);
}

// A picture at the test's scale factor, as a window's backing store holds it, with `draw`
// drawn on a plain background.
QImage picture(QSize size, const QColor& background, const std::function<void(QPainter&)>& draw)
{
    const qreal ratio = scaleFactor();
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(formFont());
    draw(painter);
    return image;
}

// The states the window is brought into (testsupport/WindowStates.h).
using namespace kalvetra::test;

struct WindowCase {
    Steps steps;
    Element element;
};

// The whole window, shown and painted once (so that whatever the style keeps is kept from the
// window's first look), then brought into a state and grabbed, in the program's style or in
// the reference style.
QImage windowIn(const WindowCase& state, bool reference, QString* problem)
{
    ReferenceStyle referenceStyle; // outlives the window that uses it
    test::WindowProbe probe(test::testContent());
    if (!probe.complete()) {
        *problem = QString::fromUtf8(probe.problem());
        return {};
    }
    if (reference) {
        probe.window->setStyle(&referenceStyle);
        for (QWidget* widget : probe.window->findChildren<QWidget*>())
            widget->setStyle(&referenceStyle);
    } else if (!qobject_cast<const KalvetraStyle*>(probe.window->style())) {
        *problem = QStringLiteral("the window is not drawn in the program's style");
        return {};
    }
    if (!QTest::qWaitForWindowActive(probe.window.get())) {
        *problem = QStringLiteral("the window was not shown");
        return {};
    }
    probe.window->grab();
    if (!state.steps(probe)) {
        *problem = QStringLiteral("the state was not reached");
        return {};
    }
    QImage image = probe.window->grab().toImage();
    QWidget* element = state.element(probe);
    const QRect area(element->mapTo(probe.window.get(), QPoint()), element->size());
    // Only the element is compared: the pixels it covers, at the device's resolution.
    const QRect device =
        QRectF(QPointF(area.topLeft()) * scaleFactor(), QSizeF(area.size()) * scaleFactor())
            .toAlignedRect();
    QImage masked(image.size(), image.format());
    masked.fill(Qt::transparent);
    QPainter(&masked).drawImage(device.topLeft(), image.copy(device));
    return masked;
}

} // namespace

Q_DECLARE_METATYPE(WindowCase)

class FastDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void captionsAsQtDrawsThem_data();
    void captionsAsQtDrawsThem();
    void elementsAsQtDrawsThem_data();
    void elementsAsQtDrawsThem();
    void textAreaAsQtDrawsIt_data();
    void textAreaAsQtDrawsIt();
};

// One line of text in a rectangle, through the style's kept layouts and through Qt's own
// drawing, in each alignment the window's elements use and the others a caption may be given.
// The rectangle starts at an odd logical position, as most elements do: at scale 1.5 that is
// half a device pixel.
void FastDrawingTest::captionsAsQtDrawsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QSize>("size");

    const QString caption = QStringLiteral("4. Гаврил Кръстевич");
    const struct {
        const char* name;
        int flags;
    } alignments[] = {
        {"left, top (labels)", Qt::AlignLeft | Qt::AlignTop},
        {"centred, top (the title)", Qt::AlignHCenter | Qt::AlignTop},
        {"left, centred (option and tick-box captions)",
         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic},
        {"centred (push buttons)", Qt::AlignCenter | Qt::TextShowMnemonic},
        {"left, bottom", Qt::AlignLeft | Qt::AlignBottom},
        {"centred, bottom", Qt::AlignHCenter | Qt::AlignBottom},
        {"right, centred", Qt::AlignRight | Qt::AlignVCenter},
    };
    // An odd and an even size: centring then falls on half a pixel or not.
    for (const QSize size : {QSize(181, 21), QSize(174, 20)})
        for (const auto& alignment : alignments)
            for (const bool enabled : {true, false})
                QTest::addRow("%s, %s, %dx%d", alignment.name, enabled ? "free" : "locked",
                              size.width(), size.height())
                    << caption << alignment.flags << enabled << size;
    // Captions of the content's own shapes, leading and trailing blanks included.
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"numeral with leading blanks", QStringLiteral("   II")},
        {"heading with a trailing blank", QStringLiteral("I - министър, държавник ")},
        {"one letter", QStringLiteral("Ж")},
    };
    for (const auto& text : texts)
        for (const auto& alignment : alignments)
            QTest::addRow("%s, %s", text.name, alignment.name)
                << text.text << alignment.flags << true << QSize(57, 19);
    // Taller and narrower than its text: clipped, or centred around a larger height.
    QTest::newRow("too narrow, clipped")
        << caption << int(Qt::AlignLeft | Qt::AlignVCenter) << true << QSize(40, 21);
    QTest::newRow("too narrow, centred")
        << caption << int(Qt::AlignHCenter | Qt::AlignVCenter) << true << QSize(40, 21);
    QTest::newRow("tall, bottom") << caption << int(Qt::AlignHCenter | Qt::AlignBottom) << true
                                  << QSize(181, 47);
}

void FastDrawingTest::captionsAsQtDrawsThem()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, enabled);
    QFETCH(QSize, size);
    const KalvetraStyle style;
    const ReferenceStyle reference;
    QPalette palette = QApplication::palette();
    palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    const QRect rect(QPoint(3, 5), size);
    const QSize canvas = size + QSize(10, 10);
    const auto drawnBy = [&](const QStyle& drawing) {
        return picture(canvas, QColor(192, 192, 0), [&](QPainter& painter) {
            painter.setPen(palette.color(QPalette::WindowText));
            // Twice, as a repaint does: the second time from whatever the first one kept.
            drawing.drawItemText(&painter, rect, alignment, palette, enabled, text,
                                 QPalette::WindowText);
            painter.fillRect(QRect(QPoint(), canvas), QColor(192, 192, 0));
            drawing.drawItemText(&painter, rect, alignment, palette, enabled, text,
                                 QPalette::WindowText);
        });
    };
    const QImage drawn = drawnBy(style), expected = drawnBy(reference);
    QVERIFY2(expected != picture(canvas, QColor(192, 192, 0), [](QPainter&) {}),
             "the reference drew nothing");
    const QString problem = difference(drawn, expected, drawn.rect(), QTest::currentDataTag());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Each kind of element in each state whose look the style keeps, in the window, after the
// clicks and keys that bring it there: the window's own pixels against the same window drawn
// in the reference style.
void FastDrawingTest::elementsAsQtDrawsThem_data()
{
    QTest::addColumn<WindowCase>("state");
    const auto fresh = [](test::WindowProbe&) { return true; };
    const auto chosen = [](test::WindowProbe& probe) { return choose(probe); };
    const auto named = [](const char* name) {
        return [name](const test::WindowProbe& probe) -> QWidget* {
            return probe.window->findChild<QWidget*>(QString::fromLatin1(name));
        };
    };
    const auto command = [](Command which) {
        return [which](const test::WindowProbe& probe) -> QWidget* { return probe.command(which); };
    };

    QTest::newRow("title label, centred") << WindowCase{fresh, named("Label1_0")};
    QTest::newRow("heading label, left") << WindowCase{fresh, named("Label2_1")};
    QTest::newRow("persons' frame caption") << WindowCase{fresh, named("Frame1")};
    QTest::newRow("column frame caption") << WindowCase{fresh, named("Frame3")};
    QTest::newRow("column frame, its row locked") << WindowCase{chosen, named("Frame2")};
    for (const test::LookCase& look : test::tickBoxAndOptionLooks())
        QTest::newRow(look.name) << WindowCase{look.steps, look.element};
    QTest::newRow("push button") << WindowCase{fresh, command(Command::Check)};
    QTest::newRow("push button, keyboard focus") << WindowCase{
        [](test::WindowProbe& probe) { return focusByKeyboard(probe.command(Command::Clear)); },
        command(Command::Clear)};
    QTest::newRow("push button, held down")
        << WindowCase{[](test::WindowProbe& probe) { return hold(probe.command(Command::Check)); },
                      command(Command::Check)};
}

void FastDrawingTest::elementsAsQtDrawsThem()
{
    QFETCH(WindowCase, state);
    QString problem;
    const QImage drawn = windowIn(state, false, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QImage expected = windowIn(state, true, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    problem = difference(drawn, expected, drawn.rect(), QTest::currentDataTag());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The text area keeps the shaped glyphs of its paragraphs from layout to paint: after each
// change of its text it must show what a text area of the same settings shows when given the
// same text afresh.
void FastDrawingTest::textAreaAsQtDrawsIt_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::newRow("the statement") << Steps([](test::WindowProbe&) { return true; });
    QTest::newRow("a biography") << Steps([](test::WindowProbe& probe) { return choose(probe); });
    QTest::newRow("another biography, after the first") << Steps([](test::WindowProbe& probe) {
        test::WindowProbe::click(probe.option(8));
        return choose(probe);
    });
    QTest::newRow("the report") << Steps(
        [](test::WindowProbe& probe) { return chooseAnswerWronglyAndCheck(probe, 2); });
    QTest::newRow("the statement again, after clearing") << Steps([](test::WindowProbe& probe) {
        if (!chooseAnswerWronglyAndCheck(probe, 2))
            return false;
        test::WindowProbe::click(probe.command(Command::Clear));
        return !probe.option(kChosen)->isChecked();
    });
}

void FastDrawingTest::textAreaAsQtDrawsIt()
{
    QFETCH(Steps, steps);
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    QVERIFY(steps(probe));
    // Neither text area has the focus, so that no caret shows.
    probe.command(Command::Check)->setFocus();
    QTextEdit* const text = probe.textArea();
    QTextEdit fresh(text->parentWidget());
    fresh.setGeometry(text->geometry());
    fresh.setReadOnly(text->isReadOnly());
    fresh.setAcceptRichText(text->acceptRichText());
    fresh.setTextInteractionFlags(text->textInteractionFlags());
    fresh.setVerticalScrollBarPolicy(text->verticalScrollBarPolicy());
    fresh.setHorizontalScrollBarPolicy(text->horizontalScrollBarPolicy());
    fresh.setPlainText(text->toPlainText());
    const QRect area(text->mapTo(probe.window.get(), QPoint()), text->size());
    const QImage drawn = probe.window->grab(area).toImage();
    fresh.show();
    fresh.raise();
    QCOMPARE(fresh.verticalScrollBar()->maximum(), text->verticalScrollBar()->maximum());
    const QImage expected = probe.window->grab(area).toImage();
    const QString problem = difference(drawn, expected, drawn.rect(), QTest::currentDataTag());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

KALVETRA_GUI_TEST_MAIN(FastDrawingTest)
#include "FastDrawingTest.moc"
