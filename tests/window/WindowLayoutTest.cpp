// SPDX-License-Identifier: GPL-3.0-or-later
// The window as laid out: every element's place, size, caption, colour on screen and tab
// position, against the layout written out here in pixels at 96 dpi; the captions that come
// from the content are taken from it.

#include "content/BuiltInContent.h"
#include "testsupport/GuiTestMain.h"
#include "testsupport/WindowProbe.h"
#include "window/BuildInfo.h"

#include <QGroupBox>
#include <QLabel>

using namespace kalvetra;

Q_DECLARE_METATYPE(std::optional<QColor>)

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void form();
    void iconIsTheShippedPicture();
    void element_data();
    void element();
    void tabOrderFollowsTheTabColumn();
};

void WindowLayoutTest::form()
{
    test::WindowProbe probe;
    QVERIFY2(probe.complete(), probe.problem());
    QCOMPARE(probe.window->size(), QSize(461, 432));
    QCOMPARE(probe.window->minimumSize(), probe.window->maximumSize());
    QCOMPARE(probe.window->windowTitle(), QStringLiteral("kalvetra.example Dornavel"));
    QCOMPARE(probe.window->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(probe.window->font().pointSize(), 12);
    QCOMPARE(probe.window->font().weight(), QFont::Normal);
    QVERIFY(!probe.window->font().italic() && !probe.window->font().underline() &&
            !probe.window->font().strikeOut());
    const QImage image = probe.window->grab().toImage();
    // The form's own background, between the frames and beside the title.
    for (const QPoint point : {QPoint(3, 3), QPoint(210, 200), QPoint(455, 200)})
        QCOMPARE(image.pixelColor(point), QColor(192, 192, 255));
    QCOMPARE(probe.window->windowIcon().availableSizes().contains(QSize(32, 32)), true);
    QCOMPARE(QGuiApplication::desktopFileName(), toQString(kDesktopId));
    for (QWidget* child : probe.window->findChildren<QWidget*>())
        QVERIFY2(!child->testAttribute(Qt::WA_SetFont), qPrintable(child->objectName()));
}

// The icon compiled into the program shows the very pixels of the icon files the program
// ships, at each size.
void WindowLayoutTest::iconIsTheShippedPicture()
{
    const QIcon icon = QApplication::windowIcon();
    for (const int size : {32, 48, 64}) {
        const QString file = QStringLiteral(KALVETRA_ICON_DIR "/kalvetra-%1.png").arg(size);
        const QImage shipped = QPixmap::fromImage(QImage(file)).toImage();
        QVERIFY2(!shipped.isNull(), qPrintable(file));
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        QCOMPARE(icon.pixmap(QSize(size, size), 1.0).toImage(), shipped);
    }
}

void WindowLayoutTest::element_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QColor>>("background");
    // A point of the element where only its background shows.
    QTest::addColumn<QPoint>("backgroundPoint");

    const auto row = [](const QString& name, const char* className, QRect geometry,
                        const QString& text, std::optional<QColor> background, QPoint point) {
        QTest::newRow(qPrintable(name))
            << QString(className) << geometry << text << background << point;
    };
    const QuizContent& content = builtInContent();
    const QColor titleColour(255, 192, 128);
    row("Label1_0", "QLabel", {64, 0, 313, 25}, toQString(content.title()), titleColour, {300, 22});
    for (int n = 0; n < 3; ++n)
        row(QString("Label2_%1").arg(n), "QLabel", {64, 20 + 20 * n, 313, 20},
            toQString(content.category(n).heading), titleColour, {311, 18});
    row("Frame1", "QGroupBox", {8, 88, 193, 209}, "Историческа личност", QColor(192, 192, 255),
        {96, 204});
    const QColor columnColours[] = {{192, 255, 192}, {192, 255, 255}, {255, 192, 255}};
    for (int c = 0; c < 3; ++c)
        row(QString("Frame%1").arg(c + 2), "QGroupBox", {216 + 56 * c, 88, 47, 209},
            toQString(content.category(c).frameCaption), columnColours[c], {23, 204});
    for (int n = 0; n < 9; ++n) {
        const int top = 20 + 20 * n;
        row(QString("Option1_%1").arg(n), "QRadioButton", {8, top, 177, 20},
            toQString(content.caption(n)), QColor(192, 192, 0), {174, 10});
        const QString digit = QString::number(n + 1);
        row(QString("Check1_%1").arg(n), "kalvetra::TickBox", {8, top, 33, 20}, digit,
            QColor(128, 255, 128), {31, 1});
        row(QString("Check2_%1").arg(n), "kalvetra::TickBox", {8, top, 33, 19}, digit,
            QColor(128, 255, 255), {31, 1});
        row(QString("Check3_%1").arg(n), "kalvetra::TickBox", {8, top, 33, 20}, digit,
            QColor(255, 128, 255), {31, 1});
    }
    row("Command1_0", "QPushButton", {384, 72, 65, 25}, "Провери", QColor(128, 255, 128), {3, 4});
    row("Command1_1", "QPushButton", {384, 272, 65, 25}, "Чисти", QColor(255, 0, 0), {3, 4});
    row("Text1_0", "QTextEdit", {8, 304, 449, 121}, {}, std::nullopt, {});
}

QString caption(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(widget))
        return frame->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return {};
}

void WindowLayoutTest::element()
{
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(std::optional<QColor>, background);
    QFETCH(QPoint, backgroundPoint);

    test::WindowProbe probe;
    QVERIFY2(probe.complete(), probe.problem());
    auto* widget = probe.window->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), className);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    if (className != "QTextEdit")
        QCOMPARE(caption(widget), text);
    QCOMPARE(widget->font(), probe.window->font());
    if (background) {
        const QImage image = widget->grab().toImage();
        QCOMPARE(image.pixelColor(backgroundPoint), *background);
    }
}

void WindowLayoutTest::tabOrderFollowsTheTabColumn()
{
    test::WindowProbe probe;
    QVERIFY2(probe.complete(), probe.problem());
    QStringList expected{"Text1_0"};
    for (const char* family : {"Option1", "Check1", "Check2", "Check3"})
        for (int n = 0; n < 9; ++n)
            expected << QString("%1_%2").arg(family).arg(n);
    expected << "Command1_0"
             << "Command1_1";

    QStringList chain;
    QWidget* widget = probe.textArea();
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != probe.textArea());
    QCOMPARE(chain, expected);
}

KALVETRA_GUI_TEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
