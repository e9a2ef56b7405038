// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told: names, roles and states of the elements through Qt's
// accessibility interface, before and after choosing a person and checking.

#include "tests/window/GuiTestMain.h"
#include "tests/window/WindowProbe.h"

#include <QAccessible>
#include <QAccessibleInterface>

using namespace kalvetra;

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QAccessible::setActive(true); }
    void namesAndRoles_data();
    void namesAndRoles();
    void statesFollowTheQuiz();
    void textAreaIsReadable();
};

namespace {

QAccessibleInterface* accessible(const test::WindowProbe& probe, const QString& name)
{
    auto* widget = probe.window->findChild<QWidget*>(name);
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

} // namespace

void AccessibilityTest::namesAndRoles_data()
{
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<int>("role");
    const int checkBox = QAccessible::CheckBox;
    QTest::newRow("Check1_3") << "4. Гаврил Кръстевич, I - министър, държавник, политически деец"
                              << checkBox;
    QTest::newRow("Check2_0") << "1. Ангел Кънчев, II - просветител, будител, писател, поет"
                              << checkBox;
    QTest::newRow("Check3_8") << "9. Христо Ботев, III - хайдутин, поборник, революционер"
                              << checkBox;
    QTest::newRow("Option1_7") << "8. Стефан Стамболов" << int(QAccessible::RadioButton);
    QTest::newRow("Command1_0") << "Провери" << int(QAccessible::Button);
    QTest::newRow("Command1_1") << "Чисти" << int(QAccessible::Button);
    QTest::newRow("Frame1") << "Историческа личност" << int(QAccessible::Grouping);
    QTest::newRow("Frame3") << "II - просветител, будител, писател, поет"
                            << int(QAccessible::Grouping);
    QTest::newRow("Label2_2") << "III - хайдутин, поборник, революционер"
                              << int(QAccessible::StaticText);
    QTest::newRow("Text1_0") << "Условие, биография и отчет" << int(QAccessible::EditableText);
}

void AccessibilityTest::namesAndRoles()
{
    QFETCH(QString, accessibleName);
    QFETCH(int, role);
    test::WindowProbe probe;
    QAccessibleInterface* element = accessible(probe, QTest::currentDataTag());
    QVERIFY(element);
    QCOMPARE(element->text(QAccessible::Name).trimmed(), accessibleName);
    QCOMPARE(int(element->role()), role);
}

void AccessibilityTest::statesFollowTheQuiz()
{
    test::WindowProbe probe;
    QAccessibleInterface* chosenI = accessible(probe, "Check1_3");
    QAccessibleInterface* chosenII = accessible(probe, "Check2_3");
    QAccessibleInterface* locked = accessible(probe, "Check1_0");
    QAccessibleInterface* option = accessible(probe, "Option1_3");
    QVERIFY(!locked->state().disabled && !chosenII->state().checked && !option->state().checked);

    probe.click(probe.option(3));
    QVERIFY(option->state().checked);
    QVERIFY(locked->state().disabled);
    QVERIFY(!chosenI->state().disabled);

    probe.click(probe.tickBox(3, 0));
    QVERIFY(chosenI->state().checked);
    QVERIFY(!chosenI->state().checkStateMixed);

    probe.click(probe.command(Command::Check));
    QVERIFY(chosenII->state().checkStateMixed); // greyed: wrong
    QVERIFY(!chosenI->state().checkStateMixed);
    QVERIFY(locked->state().disabled);
    QVERIFY(!locked->state().checkStateMixed); // row 1, category I: clear and right

    probe.click(probe.command(Command::Clear));
    QVERIFY(!locked->state().disabled);
    QVERIFY(!chosenII->state().checkStateMixed && !chosenII->state().checked);
    QVERIFY(!option->state().checked);
}

void AccessibilityTest::textAreaIsReadable()
{
    test::WindowProbe probe;
    QAccessibleInterface* text = accessible(probe, "Text1_0");
    QVERIFY(text && text->textInterface());
    QVERIFY(text->state().readOnly);
    probe.click(probe.command(Command::Check));
    QAccessibleTextInterface* content = text->textInterface();
    const QString all = content->text(0, content->characterCount());
    QVERIFY2(all.startsWith("1) 002 >< 001"), qPrintable(all));
    QCOMPARE(all.count("><"), 9);
}

KALVETRA_GUI_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
