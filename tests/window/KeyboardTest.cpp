// SPDX-License-Identifier: GPL-3.0-or-later
// The whole exercise without a mouse: Tab order, arrow keys in the option group and in the grid,
// Space on a tick box, Space and Enter on a push button, the report key, and a focus that can
// always be seen; on the tests' own content (tests/TestContent.h).

#include "testsupport/GuiTestMain.h"
#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"

#include <QTextBlock>

#include <map>

using namespace kalvetra;

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void typicalUseWithKeysAlone();
    void personsAsAGroupOfOptions_data();
    void personsAsAGroupOfOptions();
    void pushButtonKey_data();
    void pushButtonKey();
    void arrowOnATickBox_data();
    void arrowOnATickBox();
    void gridKeysAreSaidOnTheFirstTabToABox();
    void reportKeyGoesToTheLastReport();
    void keyPastTheReportsLastLine_data();
    void keyPastTheReportsLastLine();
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
    QVERIFY(!probe.grid().selectedPerson());
    press(Qt::Key_Space);
    QCOMPARE(probe.grid().selectedPerson(), 0);
    // An arrow key moves and chooses, as a click does; nothing happens at the ends.
    for (const auto& [key, row] : {std::pair{Qt::Key_Up, 0},
                                   {Qt::Key_Down, 1},
                                   {Qt::Key_Down, 2},
                                   {Qt::Key_Down, 3},
                                   {Qt::Key_Down, 4},
                                   {Qt::Key_Up, 3}}) {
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

void KeyboardTest::personsAsAGroupOfOptions_data()
{
    QTest::addColumn<QStringList>("keys"); // a name: the focus put there first; else a key
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("chosenAfter"); // -1: nobody
    // Option1_<row>, Check<column>_<row>.
    QTest::newRow("Tab into the persons, nobody chosen: the first")
        << QStringList{"Tab"} << "Option1_0" << -1;
    QTest::newRow("Tab into the persons: the chosen one, chosen by a click")
        << QStringList{"click 5", "Text1_0", "Tab"} << "Option1_5" << 5;
    QTest::newRow("Shift+Tab into the persons: the chosen one")
        << QStringList{"click 5", "Check1_5", "Backtab"} << "Option1_5" << 5;
    QTest::newRow("Tab into the persons: the chosen one, chosen by ↓ in the grid")
        << QStringList{"Tab", "Space", "Tab", "Down", "Down", "Text1_0", "Tab"} << "Option1_2" << 2;
    QTest::newRow("↓ chooses from the first person, nobody chosen")
        << QStringList{"Tab", "Down"} << "Option1_1" << 1;
    QTest::newRow("↑ chooses from an unchosen person")
        << QStringList{"click 3", "Option1_6", "Up"} << "Option1_5" << 5;
    QTest::newRow("↓ stops at the last person")
        << QStringList{"click 8", "Option1_8", "Down"} << "Option1_8" << 8;
}

// Tab and Shift+Tab come into the persons on the chosen one, and ↑/↓ choose wherever the focus
// is among them, as in any group of option buttons.
void KeyboardTest::personsAsAGroupOfOptions()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, to);
    QFETCH(int, chosenAfter);
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    const std::map<QString, Qt::Key> named = {{"Tab", Qt::Key_Tab},
                                              {"Backtab", Qt::Key_Backtab},
                                              {"Space", Qt::Key_Space},
                                              {"Down", Qt::Key_Down},
                                              {"Up", Qt::Key_Up}};
    for (const QString& step : keys) {
        if (step.startsWith(QStringLiteral("click "))) {
            probe.click(probe.option(step.section(QLatin1Char(' '), 1).toInt()));
        } else if (const auto key = named.find(step); key != named.end()) {
            press(key->second);
        } else {
            auto* widget = probe.window->findChild<QWidget*>(step);
            QVERIFY2(widget, qPrintable(step));
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
    QCOMPARE(focusName(), to);
    QCOMPARE(probe.grid().selectedPerson(),
             chosenAfter >= 0 ? std::optional<int>(chosenAfter) : std::nullopt);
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

void KeyboardTest::arrowOnATickBox_data()
{
    QTest::addColumn<int>("chosen"); // -1: nobody yet
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("chosenAfter");
    const int right = Qt::Key_Right, left = Qt::Key_Left, up = Qt::Key_Up, down = Qt::Key_Down;
    // Left and Right keep to the person's row, chosen or not; Up and Down choose the person above
    // or below, in the same column. Check<column>_<row>.
    QTest::newRow("→ the next kind") << 3 << "Check1_3" << right << "Check2_3" << 3;
    QTest::newRow("← the previous kind") << 3 << "Check3_3" << left << "Check2_3" << 3;
    QTest::newRow("→ stops at the last kind") << 3 << "Check3_3" << right << "Check3_3" << 3;
    QTest::newRow("← stops at the first kind") << 3 << "Check1_3" << left << "Check1_3" << 3;
    QTest::newRow("→ free, in the row") << -1 << "Check1_5" << right << "Check2_5" << -1;
    QTest::newRow("← free, in the row") << -1 << "Check2_0" << left << "Check1_0" << -1;
    QTest::newRow("↓ the next person") << 3 << "Check2_3" << down << "Check2_4" << 4;
    QTest::newRow("↑ the previous person") << 3 << "Check3_3" << up << "Check3_2" << 2;
    QTest::newRow("↓ free, chooses") << -1 << "Check3_0" << down << "Check3_1" << 1;
    QTest::newRow("↑ stops at the first person") << 0 << "Check2_0" << up << "Check2_0" << 0;
    QTest::newRow("↓ stops at the last person") << 8 << "Check1_8" << down << "Check1_8" << 8;
}

void KeyboardTest::arrowOnATickBox()
{
    QFETCH(int, chosen);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(int, chosenAfter);
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    if (chosen >= 0)
        probe.click(probe.option(chosen));
    auto* box = probe.window->findChild<QWidget*>(from);
    QVERIFY(box);
    box->setFocus(Qt::OtherFocusReason);
    QCOMPARE(focusName(), from);

    press(Qt::Key(key));
    QCOMPARE(focusName(), to);
    QCOMPARE(probe.grid().selectedPerson(),
             chosenAfter >= 0 ? std::optional<int>(chosenAfter) : std::nullopt);
    QCOMPARE(probe.mismatch(), QString());
    // At the grid's edge the focus stays, and the edge is said.
    if (to == from) {
        const int rowStep = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : 0;
        const int columnStep = key == Qt::Key_Right ? 1 : key == Qt::Key_Left ? -1 : 0;
        QTRY_COMPARE(probe.lastWords(), toQString(spokenGridEdge(rowStep, columnStep)));
    }
}

void KeyboardTest::gridKeysAreSaidOnTheFirstTabToABox()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Check1_0"));
    QTRY_COMPARE(probe.lastWords(), toQString(kSpokenGridEntry));

    // Once: the next time the keyboard comes to a box, the biography said before stays the last.
    press(Qt::Key_Backtab);
    press(Qt::Key_Space);
    QCOMPARE(probe.grid().selectedPerson(), std::optional<int>(0));
    const QString biography = toQString(spokenText(test::testContent().biography(0)));
    QTRY_COMPARE(probe.lastWords(), biography);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Check1_0"));
    QCoreApplication::processEvents(); // what the Tab had to say has been said
    QCOMPARE(probe.lastWords(), biography);
}

// The report key, from wherever the focus is, puts the last report back in the text area and
// goes there; the caret's line is then said in words, as the report was checked.
void KeyboardTest::reportKeyGoesToTheLastReport()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    const QKeySequence reportKey(toQString(kReportKey));
    const auto pressReportKey = [&] { QTest::keySequence(QApplication::focusWidget(), reportKey); };
    // Before any check there is no report: the key says so and the statement stays.
    pressReportKey();
    QTRY_COMPARE(probe.lastWords(), toQString(kSpokenNoReport));
    QCOMPARE(probe.textArea()->toPlainText(),
             test::WindowProbe::shown(test::testContent().exerciseStatement()));

    probe.click(probe.option(3));
    probe.click(probe.tickBox(3, 0));
    probe.click(probe.command(Command::Check));
    const QString report = probe.textArea()->toPlainText();
    probe.click(probe.option(5));
    probe.click(probe.tickBox(5, 1));
    probe.tickBox(5, 1)->setFocus(Qt::OtherFocusReason);
    QVERIFY(probe.textArea()->toPlainText() != report);

    pressReportKey();
    QCOMPARE(focusName(), QStringLiteral("Text1_0"));
    QCOMPARE(probe.textArea()->toPlainText(), report);
    QCOMPARE(probe.textArea()->accessibleName(),
             toQString(spokenTextName(probe.grid(), 0, currentReportLineWay().inName)));
    QCOMPARE(probe.mismatch(), QString());
    // The first time at a report: its line in words (unless the name says them), then the legend.
    QTRY_COMPARE(probe.lastWords(), toQString(spokenReportArrival(probe.grid(), 0, true,
                                                                  currentReportLineWay().inName)));
    for (const auto& [key, line] :
         {std::pair{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}}) {
        press(key);
        QCOMPARE(probe.textArea()->textCursor().blockNumber(), line);
        // Said at once, before Qt tells the screen reader that the caret moved: no wait for the
        // event loop.
        QVERIFY2(probe.lastWords() == toQString(spokenReportLine(probe.grid(), line)),
                 "a report line's words come late, after the screen reader has the line's digits");
    }
    // Row 6 as checked, with I missing; not as now, with II ticked as well.
    for (int presses = 0; presses < 4; ++presses)
        press(Qt::Key_Down);
    QCOMPARE(probe.lastWords(),
             QStringLiteral("Ред 6, Шесто лице, грешен. Липсва отметка в първия вид."));

    // A screen reader reading it all moves the caret itself, and says the lines: nothing more.
    QTextCursor caret = probe.textArea()->textCursor();
    caret.movePosition(QTextCursor::NextBlock);
    probe.textArea()->setTextCursor(caret);
    QCoreApplication::processEvents();
    QCOMPARE(probe.lastWords(),
             QStringLiteral("Ред 6, Шесто лице, грешен. Липсва отметка в първия вид."));

    // Back from elsewhere: the caret's line in words (said, or in the name), the legend no more.
    probe.tickBox(5, 1)->setFocus(Qt::OtherFocusReason);
    pressReportKey();
    QCOMPARE(focusName(), QStringLiteral("Text1_0"));
    QCOMPARE(probe.mismatch(), QString());
    if (currentReportLineWay().inName == ReportLineInName::Yes)
        QCOMPARE(probe.textArea()->accessibleName(), toQString(spokenReportLine(probe.grid(), 6)));
    else
        QTRY_COMPARE(probe.lastWords(), toQString(spokenReportLine(probe.grid(), 6)));

    // In the text area already, with a biography: the report's first line is said, as the focus
    // does not move to tell of the new text.
    probe.click(probe.option(2));
    probe.textArea()->setFocus(Qt::OtherFocusReason);
    pressReportKey();
    QCOMPARE(probe.textArea()->toPlainText(), report);
    QTRY_COMPARE(probe.lastWords(), toQString(spokenReportLine(probe.grid(), 0)));

    // Once the answers are cleared, the report tells of answers that are gone: the key leaves
    // the text area and the focus as they are, and says that the answers are not checked.
    probe.click(probe.option(4));
    probe.tickBox(4, 0)->setFocus(Qt::OtherFocusReason);
    probe.click(probe.command(Command::Clear));
    const QString kept = probe.textArea()->toPlainText();
    probe.tickBox(4, 0)->setFocus(Qt::OtherFocusReason);
    pressReportKey();
    QTRY_COMPARE(probe.lastWords(), toQString(kSpokenNotChecked));
    QCOMPARE(focusName(), QStringLiteral("Check1_4"));
    QCOMPARE(probe.textArea()->toPlainText(), kept);
    QCOMPARE(probe.mismatch(), QString());
}

void KeyboardTest::keyPastTheReportsLastLine_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("↓") << QKeySequence(Qt::Key_Down);
    QTest::newRow("Page Down") << QKeySequence(Qt::Key_PageDown);
    QTest::newRow("Ctrl+End") << QKeySequence(Qt::ControlModifier | Qt::Key_End);
    QTest::newRow("End, →") << QKeySequence(Qt::Key_End, Qt::Key_Right);
    QTest::newRow("Ctrl+→ twice") << QKeySequence(Qt::ControlModifier | Qt::Key_Right,
                                                  Qt::ControlModifier | Qt::Key_Right);
}

// From the report's last line on, a key that moves the caret further says nothing: there is no
// row of the grid there to say.
void KeyboardTest::keyPastTheReportsLastLine()
{
    QFETCH(QKeySequence, keys);
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    probe.click(probe.command(Command::Check));
    probe.textArea()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(probe.lastWords(), toQString(spokenReportArrival(probe.grid(), 0, true,
                                                                  currentReportLineWay().inName)));
    for (int line = 0; line < kRowCount - 1; ++line)
        press(Qt::Key_Down);
    QCOMPARE(probe.textArea()->textCursor().blockNumber(), kRowCount - 1);
    const QString lastLine = toQString(spokenReportLine(probe.grid(), kRowCount - 1));
    QCOMPARE(probe.lastWords(), lastLine);

    const int before = probe.textArea()->textCursor().position();
    QTest::keySequence(probe.textArea(), keys);
    QCoreApplication::processEvents();
    QCOMPARE(focusName(), QStringLiteral("Text1_0"));
    QVERIFY(probe.textArea()->textCursor().position() > before);
    QCOMPARE(probe.lastWords(), lastLine);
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
