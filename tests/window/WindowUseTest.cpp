// SPDX-License-Identifier: GPL-3.0-or-later
// The window in use: clicks on the real widgets run the quiz, and the widgets show every
// change of the answer grid. The window runs on the tests' own content (tests/TestContent.h),
// except at start, where the built-in exercise statement must scroll.

#include "content/BuiltInContent.h"
#include "testsupport/GuiTestMain.h"
#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"

#include <QScrollBar>
#include <QSignalSpy>

using namespace kalvetra;

Q_DECLARE_METATYPE(kalvetra::Command)

class WindowUseTest : public QObject {
    Q_OBJECT
private slots:
    void startsFreeWithTheStatementAndFocusInTheText();
    void typicalUse();
    void choosingAPersonLocksTheOthersAndKeepsTheirTicks();
    void commandRightAfterStart_data();
    void commandRightAfterStart();
    void clickingAGreyedBoxTicksIt();
    void textAreaIsDescribedByWhatItShows_data();
    void textAreaIsDescribedByWhatItShows();
    void clickingTheChosenPersonAgainShowsTheBiographyAgain();
    void lockedBoxIgnoresClicksButShowsItsState();
    void heldButtonShowsItsPressLook_data();
    void heldButtonShowsItsPressLook();
};

void WindowUseTest::startsFreeWithTheStatementAndFocusInTheText()
{
    test::WindowProbe probe;
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    QCOMPARE(probe.mismatch(), QString());
    QCOMPARE(probe.textArea()->toPlainText(),
             test::WindowProbe::shown(builtInContent().exerciseStatement()));
    QCOMPARE(probe.textArea()->verticalScrollBar()->value(), 0);
    QVERIFY2(probe.textArea()->verticalScrollBar()->maximum() > 0, "the statement scrolls");
    QCOMPARE(QApplication::focusWidget(), probe.textArea());
    for (int r = 0; r < kRowCount; ++r) {
        QVERIFY(!probe.option(r)->isChecked());
        for (int c = 0; c < kColumnCount; ++c) {
            QVERIFY(probe.tickBox(r, c)->isEnabled());
            QCOMPARE(probe.tickBox(r, c)->checkState(), Qt::Unchecked);
        }
    }
}

void WindowUseTest::typicalUse()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QSignalSpy selected(probe.option(3), &QRadioButton::toggled);

    probe.click(probe.option(3));
    QCOMPARE(selected.count(), 1);
    QVERIFY(probe.option(3)->isChecked());
    QCOMPARE(probe.textArea()->toPlainText(),
             test::WindowProbe::shown(test::testContent().biography(3)));
    for (int r = 0; r < kRowCount; ++r)
        QCOMPARE(probe.tickBox(r, 1)->isEnabled(), r == 3);

    probe.click(probe.tickBox(3, 0));
    QCOMPARE(probe.tickBox(3, 0)->checkState(), Qt::Checked);

    probe.click(probe.command(Command::Check));
    QCOMPARE(probe.tickBox(3, 0)->checkState(), Qt::Checked);
    QCOMPARE(probe.tickBox(3, 1)->checkState(), Qt::PartiallyChecked);
    QCOMPARE(probe.tickBox(3, 2)->checkState(), Qt::Unchecked);
    const QStringList lines = probe.textArea()->toPlainText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[3], QStringLiteral("4) 120 >< 110"));
    QCOMPARE(probe.mismatch(), QString());

    const QString report = probe.textArea()->toPlainText();
    probe.click(probe.command(Command::Clear));
    QCOMPARE(probe.textArea()->toPlainText(), report);
    for (int r = 0; r < kRowCount; ++r) {
        QVERIFY(!probe.option(r)->isChecked());
        for (int c = 0; c < kColumnCount; ++c) {
            QCOMPARE(probe.tickBox(r, c)->checkState(), Qt::Unchecked);
            QVERIFY(probe.tickBox(r, c)->isEnabled());
        }
    }
    QCOMPARE(probe.mismatch(), QString());
}

void WindowUseTest::choosingAPersonLocksTheOthersAndKeepsTheirTicks()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    probe.click(probe.option(2));
    probe.click(probe.tickBox(2, 0));
    probe.click(probe.option(4));

    QVERIFY(!probe.option(2)->isChecked());
    QVERIFY(probe.option(4)->isChecked());
    QCOMPARE(probe.tickBox(2, 0)->checkState(), Qt::Checked);
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            QCOMPARE(probe.tickBox(r, c)->isEnabled(), r == 4);

    probe.click(probe.command(Command::Clear));
    for (int r = 0; r < kRowCount; ++r)
        QVERIFY(probe.tickBox(r, 2)->isEnabled());
    probe.click(probe.tickBox(8, 2));
    QCOMPARE(probe.tickBox(8, 2)->checkState(), Qt::Checked); // free again: any row can be ticked
    QCOMPARE(probe.mismatch(), QString());
}

void WindowUseTest::commandRightAfterStart_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<Qt::CheckState>("stateOfRow1CategoryIII");
    QTest::newRow("Провери grades every row")
        << Command::Check << "1) 002 >< 001" << Qt::PartiallyChecked;
    QTest::newRow("Чисти keeps the statement")
        << Command::Clear
        << test::WindowProbe::shown(test::testContent().exerciseStatement()).section('\n', 0, 0)
        << Qt::Unchecked;
}

void WindowUseTest::commandRightAfterStart()
{
    QFETCH(Command, command);
    QFETCH(QString, firstLine);
    QFETCH(Qt::CheckState, stateOfRow1CategoryIII);

    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QSignalSpy clicks(probe.command(command), &QPushButton::clicked);
    probe.click(probe.command(command));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(probe.textArea()->toPlainText().section('\n', 0, 0), firstLine);
    QCOMPARE(probe.tickBox(0, 2)->checkState(), stateOfRow1CategoryIII);
    QCOMPARE(probe.tickBox(0, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(probe.mismatch(), QString());
}

void WindowUseTest::clickingAGreyedBoxTicksIt()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    probe.click(probe.command(Command::Check));
    QCOMPARE(probe.tickBox(0, 2)->checkState(), Qt::PartiallyChecked);
    probe.click(probe.tickBox(0, 2));
    QCOMPARE(probe.tickBox(0, 2)->checkState(), Qt::Checked);
    // No longer greyed, the box does not say whether it is right: the ear is told it waits.
    QTRY_COMPARE(probe.lastWords(),
                 toQString(spokenChangedGreyedCell(test::testContent(), 0, 2, CellState::Ticked)));
    probe.click(probe.tickBox(0, 2));
    QCOMPARE(probe.tickBox(0, 2)->checkState(), Qt::Unchecked);
    probe.click(probe.tickBox(0, 2));
    QCOMPARE(probe.tickBox(0, 2)->checkState(), Qt::Checked); // never greyed by a click
    QCOMPARE(probe.mismatch(), QString());
}

void WindowUseTest::textAreaIsDescribedByWhatItShows_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("toldOfTheReportKey");
    const QString check = toQString(elementName(commandElement(Command::Check)));
    const QString clear = toQString(elementName(commandElement(Command::Clear)));
    const auto option = [](int row) { return toQString(elementName(optionElement(row))); };
    QTest::newRow("the statement") << QStringList{} << "Условие на упражнението" << false;
    QTest::newRow("a biography") << QStringList{option(4)} << "Биография на Пето лице" << false;
    QTest::newRow("the report") << QStringList{option(4), check} << "Отчет от проверката" << false;
    QTest::newRow("a biography after a check")
        << QStringList{check, option(2)} << "Биография на Трето лице" << true;
    QTest::newRow("a biography, cleared")
        << QStringList{option(6), clear} << "Биография на Седмо лице" << false;
}

// The name and description of the text area follow what it shows (WindowProbe::mismatch holds
// them to the grid's words): a biography says whose it is and, once there is a report, the
// report key.
void WindowUseTest::textAreaIsDescribedByWhatItShows()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, name);
    QFETCH(bool, toldOfTheReportKey);
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    for (const QString& element : clicks) {
        auto* button = probe.window->findChild<QAbstractButton*>(element);
        QVERIFY2(button, qPrintable(element));
        probe.click(button);
    }
    // The title; the name itself is held to it, or on Windows to the caret's report line.
    QCOMPARE(toQString(spokenTextTitle(probe.grid())), name);
    QCOMPARE(probe.textArea()->accessibleDescription().contains(toQString(kReportKey)),
             toldOfTheReportKey);
    QCOMPARE(probe.mismatch(), QString());
}

void WindowUseTest::clickingTheChosenPersonAgainShowsTheBiographyAgain()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    probe.click(probe.option(6));
    probe.click(probe.command(Command::Check));
    QVERIFY(probe.textArea()->toPlainText().startsWith("1) "));
    probe.click(probe.option(6));
    QVERIFY(probe.option(6)->isChecked());
    QCOMPARE(probe.textArea()->toPlainText(),
             test::WindowProbe::shown(test::testContent().biography(6)));
    QCOMPARE(probe.mismatch(), QString());
}

void WindowUseTest::lockedBoxIgnoresClicksButShowsItsState()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    probe.click(probe.tickBox(5, 1));
    probe.click(probe.option(0));
    QCOMPARE(probe.tickBox(5, 1)->checkState(), Qt::Checked);
    QVERIFY(!probe.tickBox(5, 1)->isEnabled());
    probe.click(probe.tickBox(5, 1));
    QTest::keyClick(probe.tickBox(5, 1), Qt::Key_Space);
    QCOMPARE(probe.tickBox(5, 1)->checkState(), Qt::Checked);
    QCOMPARE(probe.grid().cell(5, 1), CellState::Ticked);
}

namespace {

// Counts the paint events a widget gets while it is held down.
class PressedPaints : public QObject {
public:
    explicit PressedPaints(QAbstractButton* button) : m_button(button)
    {
        button->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == m_button && event->type() == QEvent::Paint && m_button->isDown())
            ++count;
        return false;
    }

private:
    QAbstractButton* m_button;
};

} // namespace

void WindowUseTest::heldButtonShowsItsPressLook_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("option button") << toQString(elementName(optionElement(4)));
    QTest::newRow("tick box") << toQString(elementName(tickBoxElement(7, 1)));
    QTest::newRow("Провери") << toQString(elementName(commandElement(Command::Check)));
}

// The press look is painted while the mouse button is held, before the release, and the click
// still counts once released.
void WindowUseTest::heldButtonShowsItsPressLook()
{
    QFETCH(QString, name);
    test::WindowProbe probe;
    QVERIFY(QTest::qWaitForWindowExposed(probe.window.get()));
    auto* button = probe.window->findChild<QAbstractButton*>(name);
    QVERIFY2(button, qPrintable(name));
    // The focus first, so that the press is the only thing left that repaints the button.
    button->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(button->hasFocus());
    QCoreApplication::processEvents();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    PressedPaints paints(button);
    const QPoint point(qMin(8, button->width() / 2), button->height() / 2);

    QTest::mousePress(button, Qt::LeftButton, {}, point);
    QVERIFY(button->isDown());
    QTRY_VERIFY(paints.count > 0);
    QCOMPARE(clicks.count(), 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, point);
    QVERIFY(!button->isDown());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(probe.mismatch(), QString());
}

KALVETRA_GUI_TEST_MAIN(WindowUseTest)
#include "WindowUseTest.moc"
