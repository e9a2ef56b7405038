// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told: names, roles and states of the elements through Qt's
// accessibility interface, before and after choosing a person and checking, and the words
// the window hands over to be spoken.

#include "quiz/SpokenText.h"
#include "testsupport/GuiTestMain.h"
#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"
#include "window/Announcer.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDir>
#include <QFile>
#include <QMenu>

using namespace kalvetra;

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QAccessible::setActive(true); }
    void namesAndRoles_data();
    void namesAndRoles();
    void statesFollowTheQuiz();
    void noElementIsLabelledByItsFrame();
    void announcements();
    void upAndDownOnATickBoxChooseAnotherPerson();
    void textAreaIsReadable();
    void qtTextsAreBulgarian();
    void noBusWithoutAssistiveTechnology();
};

namespace {

QAccessibleInterface* accessible(const test::WindowProbe& probe, const QString& name)
{
    auto* widget = probe.window->findChild<QWidget*>(name);
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The words the window last handed to screen readers (the form they go out in, on each
// platform, is SentenceFormTest's).
QString lastAnnouncement(const test::WindowProbe& probe)
{
    auto* announcer = probe.window->findChild<Announcer*>();
    return announcer ? announcer->lastWords() : QStringLiteral("(no announcer)");
}

} // namespace

void AccessibilityTest::namesAndRoles_data()
{
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("role");
    const QuizContent& content = test::testContent();
    const int checkBox = QAccessible::CheckBox;
    const auto box = [&](int row, int column) {
        return fromUtf8(spokenCell(content, row, column, CellState::Clear, kCellStateInName));
    };
    const auto category = [&](int column) { return fromUtf8(spokenCategory(content, column)); };
    // A tick box is named by its state and person and described by its category; its column's
    // frame has no name, so that moving into another column does not say the category first.
    QTest::newRow("Check1_3") << box(3, 0) << category(0) << checkBox;
    QTest::newRow("Check2_0") << box(0, 1) << category(1) << checkBox;
    QTest::newRow("Check3_8") << box(8, 2) << category(2) << checkBox;
    QTest::newRow("Option1_7") << fromUtf8(content.caption(7)) << QString()
                               << int(QAccessible::RadioButton);
    QTest::newRow("Command1_0") << "Провери" << QString() << int(QAccessible::Button);
    QTest::newRow("Command1_1") << "Чисти" << QString() << int(QAccessible::Button);
    // A list, not a panel: Orca 48 names the panel round an option button at every move.
    QTest::newRow("Frame1") << "Историческа личност" << QString() << int(QAccessible::List);
    QTest::newRow("Frame2") << QString() << QString() << int(QAccessible::Grouping);
    QTest::newRow("Frame3") << QString() << QString() << int(QAccessible::Grouping);
    QTest::newRow("Label2_2") << "Трети вид дейност, трета категория" << QString()
                              << int(QAccessible::StaticText);
    // What the text area shows, and what to do first, heard with the focus at start.
    QTest::newRow("Text1_0") << fromUtf8(kSpokenStatementTitle) << fromUtf8(kSpokenStartHint)
                             << int(QAccessible::EditableText);
}

void AccessibilityTest::namesAndRoles()
{
    QFETCH(QString, accessibleName);
    QFETCH(QString, description);
    QFETCH(int, role);
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QAccessibleInterface* element = accessible(probe, QTest::currentDataTag());
    QVERIFY(element);
    QCOMPARE(element->text(QAccessible::Name).trimmed(), accessibleName);
    QCOMPARE(element->text(QAccessible::Description), description);
    QCOMPARE(int(element->role()), role);
}

void AccessibilityTest::statesFollowTheQuiz()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QAccessibleInterface* chosenI = accessible(probe, "Check1_3");
    QAccessibleInterface* chosenII = accessible(probe, "Check2_3");
    QAccessibleInterface* locked = accessible(probe, "Check1_0");
    QAccessibleInterface* option = accessible(probe, "Option1_3");
    QVERIFY(chosenI && chosenII && locked && option);
    QVERIFY(!locked->state().disabled && !chosenII->state().checked && !option->state().checked);

    probe.click(probe.option(3));
    QVERIFY(option->state().checked);
    QVERIFY(locked->state().disabled);
    const QuizContent& content = test::testContent();
    const auto name = [&](int row, int column, CellState state) {
        return fromUtf8(spokenCell(content, row, column, state, kCellStateInName));
    };
    QCOMPARE(locked->text(QAccessible::Name),
             name(0, 0, CellState::Clear) + ", " + fromUtf8(kSpokenLocked));
    QVERIFY(!chosenI->state().disabled);
    QCOMPARE(chosenI->text(QAccessible::Name), name(3, 0, CellState::Clear));

    probe.click(probe.tickBox(3, 0));
    QVERIFY(chosenI->state().checked);
    QVERIFY(!chosenI->state().checkStateMixed);
    QCOMPARE(chosenI->text(QAccessible::Name), name(3, 0, CellState::Ticked));

    probe.click(probe.command(Command::Check));
    // Greyed, that is wrong: partially checked. On Linux never checked, which Orca would say;
    // on Windows checked too, which UI Automation's toggle state needs to be Indeterminate.
#ifdef Q_OS_WIN
    const bool greyIsChecked = true;
#else
    const bool greyIsChecked = false;
#endif
    QVERIFY(chosenII->state().checkStateMixed);
    QCOMPARE(chosenII->state().checked, greyIsChecked);
    QVERIFY(chosenI->state().checked);
    QVERIFY(!chosenI->state().checkStateMixed);
    QVERIFY(locked->state().disabled);
    QVERIFY(!locked->state().checkStateMixed); // row 1, category I: clear and right
    // Row 4's key is 110: the greyed box II lacks a tick, and its name says so.
    QCOMPARE(chosenII->text(QAccessible::Name), name(3, 1, CellState::Greyed));
    QCOMPARE(probe.textArea()->accessibleName(),
             fromUtf8(spokenTextName(probe.grid(), 0, currentReportLineWay().inName)));

    probe.click(probe.command(Command::Clear));
    QVERIFY(!locked->state().disabled);
    QCOMPARE(locked->text(QAccessible::Name), name(0, 0, CellState::Clear));
    QVERIFY(!chosenII->state().checkStateMixed && !chosenII->state().checked);
    QCOMPARE(chosenII->text(QAccessible::Name), name(3, 1, CellState::Clear));
    QVERIFY(!option->state().checked);
}

void AccessibilityTest::noElementIsLabelledByItsFrame()
{
    // Qt labels every element of a titled group box by the box; Orca would then say the
    // frame's title again on every arrow key.
    test::WindowProbe probe(test::testContent());
    for (const char* name : {"Option1_0", "Option1_8", "Check1_0", "Check3_4"}) {
        QAccessibleInterface* element = accessible(probe, name);
        QVERIFY2(element, name);
        QVERIFY2(element->relations(QAccessible::Label).isEmpty(), name);
    }
}

void AccessibilityTest::announcements()
{
    test::WindowProbe probe(test::testContent());
    const QuizContent& content = test::testContent();
    // The words are handed over once the click or key is done.
    const auto heard = [&](const QString& words) {
        return QTest::qWaitFor([&] { return lastAnnouncement(probe) == words; }, 2000);
    };

    // Choosing a person by mouse and by key speaks the biography, with "Асен I" as
    // "Асен Първи".
    probe.click(probe.option(7));
    QVERIFY(heard(fromUtf8(spokenText(content.biography(7)))));
    QVERIFY(lastAnnouncement(probe).contains(QStringLiteral("Асен Първи")));
    QTest::keyClick(probe.option(7), Qt::Key_Up);
    QVERIFY(heard(fromUtf8(spokenText(content.biography(6)))));
    // Enter chooses as Space does.
    QTest::keyClick(probe.option(5), Qt::Key_Return);
    QVERIFY(heard(fromUtf8(spokenText(content.biography(5)))));
    QVERIFY(probe.option(5)->isChecked());
    QCOMPARE(probe.textArea()->accessibleName(), fromUtf8(spokenBiographyTitle(content, 5)));
    probe.click(probe.option(3));
    QVERIFY(heard(fromUtf8(spokenText(content.biography(3)))));

    // A click on a locked box changes nothing and says so, and what to do.
    probe.click(probe.tickBox(0, 2));
    QVERIFY(heard(fromUtf8(spokenLockedCell(content, 0, 2))));
    QCOMPARE(probe.tickBox(0, 2)->checkState(), Qt::Unchecked);

    probe.click(probe.tickBox(3, 0));
    probe.click(probe.tickBox(3, 1));
    probe.click(probe.command(Command::Check));
    // Said at once, before the boxes change: no wait for the event loop.
    QVERIFY(lastAnnouncement(probe).startsWith(QStringLiteral("Верен е един от деветте реда.")));
    // Only the ear gets it: the report on the screen is the same as ever.
    QVERIFY(probe.textArea()->toPlainText().contains(QStringLiteral("4) 110 =  110")));

    probe.click(probe.command(Command::Clear));
    QCOMPARE(lastAnnouncement(probe), fromUtf8(kSpokenCleared));
}

void AccessibilityTest::upAndDownOnATickBoxChooseAnotherPerson()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    probe.click(probe.option(4));
    probe.tickBox(4, 1)->setFocus();
    QTest::keyClick(probe.tickBox(4, 1), Qt::Key_Down);
    // The next person is chosen, and the focus is on that person's box of the same column.
    QCOMPARE(probe.grid().selectedPerson(), std::optional<int>(5));
    QVERIFY(probe.option(5)->isChecked());
    QCOMPARE(probe.window->focusWidget(), probe.tickBox(5, 1));
    QVERIFY(!probe.tickBox(4, 1)->isEnabled());
    QTest::keyClick(probe.tickBox(5, 1), Qt::Key_Up);
    QTest::keyClick(probe.tickBox(4, 1), Qt::Key_Up);
    QCOMPARE(probe.grid().selectedPerson(), std::optional<int>(3));
    QCOMPARE(probe.window->focusWidget(), probe.tickBox(3, 1));
    // Nothing above the first person.
    probe.click(probe.option(0));
    probe.tickBox(0, 2)->setFocus();
    QTest::keyClick(probe.tickBox(0, 2), Qt::Key_Up);
    QCOMPARE(probe.grid().selectedPerson(), std::optional<int>(0));
    QCOMPARE(probe.window->focusWidget(), probe.tickBox(0, 2));
}

void AccessibilityTest::textAreaIsReadable()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QAccessibleInterface* text = accessible(probe, "Text1_0");
    QVERIFY(text && text->textInterface());
    QVERIFY(text->state().readOnly);
    probe.click(probe.command(Command::Check));
    QAccessibleTextInterface* content = text->textInterface();
    const QString all = content->text(0, content->characterCount());
    QVERIFY2(all.startsWith("1) 002 >< 001"), qPrintable(all));
    QCOMPARE(all.count("><"), 9);
}

void AccessibilityTest::qtTextsAreBulgarian()
{
    // Qt's own texts, such as the text area's context menu, whatever the locale.
    test::WindowProbe probe(test::testContent());
    std::unique_ptr<QMenu> menu(probe.textArea()->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    QVERIFY(!texts.isEmpty());
    qInfo("context menu: %s", qPrintable(texts.join(QStringLiteral(", "))));
    for (const QString& text : texts)
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))), qPrintable(text));
}

void AccessibilityTest::noBusWithoutAssistiveTechnology()
{
    // No screen reader here (accessibility is not active offscreen): every kind of sentence and
    // state change goes by without a D-Bus connection being made or looked up, which would
    // start Qt's D-Bus thread (a thread that valgrind saw leak).
    QVERIFY(!QAccessible::isActive());
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    probe.click(probe.option(3));
    probe.click(probe.tickBox(3, 0));
    probe.click(probe.tickBox(0, 0)); // locked
    probe.click(probe.command(Command::Check));
    probe.click(probe.tickBox(3, 1)); // greyed, now ticked
    probe.click(probe.command(Command::Clear));
    QCoreApplication::processEvents();
#ifdef Q_OS_LINUX
    QStringList threads;
    for (const QFileInfo& task :
         QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            threads << QString::fromUtf8(comm.readAll()).trimmed();
    }
    QVERIFY2(!threads.contains(QStringLiteral("QDBusConnection")),
             qPrintable(threads.join(QStringLiteral(", "))));
#endif
}

KALVETRA_GUI_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
