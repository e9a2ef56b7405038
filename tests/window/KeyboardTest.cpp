// SPDX-License-Identifier: GPL-3.0-or-later
// The whole exercise without a mouse: Tab order, arrow keys in the option group, Space on a
// tick box, Space and Enter on a push button, and a focus that can always be seen; on the
// tests' own content (tests/TestContent.h).

#include "testsupport/GuiTestMain.h"
#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"

using namespace kalvetra;

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void typicalUseWithKeysAlone();
    void pushButtonKey_data();
    void pushButtonKey();
    void focusIsVisible_data();
    void focusIsVisible();
};

namespace {

QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// A key as the keyboard sends it, to the widget with the focus; with no focus anywhere, to the
// active window, or to nobody, so that the next check fails instead of the program.
void press(Qt::Key key)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, key);
    else if (QWidget* window = QApplication::activeWindow())
        QTest::keyClick(window, key);
}

} // namespace

void KeyboardTest::typicalUseWithKeysAlone()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    QCOMPARE(focusName(), QStringLiteral("Text1_0"));

    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Option1_0"));
    // While nobody is chosen the arrows only move the focus; Space chooses.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(focusName(), QStringLiteral("Option1_2"));
    QVERIFY(!probe.grid().selectedPerson());
    press(Qt::Key_Space);
    QCOMPARE(probe.grid().selectedPerson(), 2);
    // Once a person is chosen, an arrow key moves and chooses, as a click does.
    for (const auto& [key, row] :
         {std::pair{Qt::Key_Down, 3}, {Qt::Key_Down, 4}, {Qt::Key_Up, 3}}) {
        press(key);
        QCOMPARE(focusName(), QStringLiteral("Option1_%1").arg(row));
        QCOMPARE(probe.grid().selectedPerson(), row);
        QVERIFY(probe.option(row)->isChecked());
    }
    QCOMPARE(probe.textArea()->toPlainText(),
             test::WindowProbe::shown(test::testContent().biography(3)));

    // Tab leaves the group and skips the locked boxes.
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Check1_3"));
    press(Qt::Key_Space);
    QCOMPARE(probe.tickBox(3, 0)->checkState(), Qt::Checked);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Check2_3"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Check3_3"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Command1_0"));
    press(Qt::Key_Return);
    QCOMPARE(probe.textArea()->toPlainText().section('\n', 3, 3), QStringLiteral("4) 120 >< 110"));
    QCOMPARE(probe.tickBox(3, 1)->checkState(), Qt::PartiallyChecked);

    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Command1_1"));
    press(Qt::Key_Space);
    QVERIFY(!probe.grid().selectedPerson());
    QCOMPARE(probe.tickBox(3, 0)->checkState(), Qt::Unchecked);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Text1_0")); // round the window and back
    QCOMPARE(probe.mismatch(), QString());
}

void KeyboardTest::pushButtonKey_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void KeyboardTest::pushButtonKey()
{
    QFETCH(int, key);
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    probe.command(Command::Check)->setFocus();
    press(Qt::Key(key));
    QVERIFY(probe.textArea()->toPlainText().startsWith("1) 002 >< 001"));
}

void KeyboardTest::focusIsVisible_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Text1_0", "Option1_0", "Check2_4", "Command1_0", "Command1_1"})
        QTest::newRow(name) << QString(name);
}

void KeyboardTest::focusIsVisible()
{
    QFETCH(QString, name);
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    auto* widget = probe.window->findChild<QWidget*>(name);
    QVERIFY(widget);
    // Look at the element once without the focus, then Tab to it as a keyboard user does.
    press(Qt::Key_Tab);
    if (widget->hasFocus()) {
        press(Qt::Key_Backtab);
        press(Qt::Key_Backtab);
    }
    QVERIFY(!widget->hasFocus());
    const QImage without = widget->grab().toImage();
    for (int presses = 0; presses < 60 && !widget->hasFocus(); ++presses)
        press(Qt::Key_Tab);
    QVERIFY(widget->hasFocus());
    QVERIFY2(widget->grab().toImage() != without, "the focused element looks the same");
}

KALVETRA_GUI_TEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
