// SPDX-License-Identifier: GPL-3.0-or-later
// The form in which each sentence the window speaks reaches Qt's accessibility layer, on the
// platform the test runs on: what the program tells Qt is recorded with
// QAccessible::installUpdateHandler (internal to Qt, as Qt's own accessibility tests use it),
// with accessibility active the way a screen reader makes it active. Per action, the sentence
// must go out once, current and whole, in the one form the platform's bridge turns into speech:
// - Windows: from the window, a UI Automation notification the program raises itself
//   (raiseUiaNotification, which this test replaces to record it), important for the result of a
//   command and not for the others;
// - Linux, with no reader that takes announcements: the invisible notification shown with the
//   words as its name, or a new description of the pressed button (made by Qt only on 6.8; on
//   6.4 the program sends it on the bus itself, which AccessibilityEventsTest checks).

#include "quiz/SpokenText.h"
#include "testsupport/GuiTestMain.h"
#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"
#include "window/Announcer.h"
#include "window/layout/QtConversions.h"
#ifdef Q_OS_WIN
#include "window/UiaNotification.h"
#endif

#include <QAccessible>
#include <QAccessibleInterface>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <functional>
#include <vector>

using namespace kalvetra;

namespace {

// One event as the bridge would get it, with what it would read of its element then.
struct Recorded {
    QAccessible::Event type;
    QObject* object;
    QString text; // the value, message, name or description the event brings
    // A UI Automation notification the program raised (not an event of Qt's), and whether it
    // was raised as important.
    bool raised = false;
    bool important = false;
};

std::vector<Recorded>& recorded()
{
    static std::vector<Recorded> s_recorded;
    return s_recorded;
}

void record(QAccessibleEvent* event)
{
    QString text;
    QAccessibleInterface* element = event->accessibleInterface();
    switch (event->type()) {
    case QAccessible::ValueChanged: {
        const QVariant value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        // Only a string value is raised as a notification.
        text = value.typeId() == QMetaType::QString ? value.toString() : QString();
        break;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    case QAccessible::Announcement:
        text = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
        break;
#endif
    case QAccessible::ObjectShow:
    case QAccessible::NameChanged:
        text = element ? element->text(QAccessible::Name) : QString();
        break;
    case QAccessible::DescriptionChanged:
        text = element ? element->text(QAccessible::Description) : QString();
        break;
    default:
        break;
    }
    recorded().push_back({event->type(), event->object(), text});
}

} // namespace

#ifdef Q_OS_WIN
// The program's raise, replaced: the linker takes this definition before the window library's
// (whose file holds that function alone), so the notification is recorded instead of raised.
void kalvetra::raiseUiaNotification(QWidget* window, const QString& words, bool important)
{
    recorded().push_back({QAccessible::InvalidEvent, window, words, true, important});
}
#endif

namespace {

// Whether `event` carries a sentence in the form this platform's bridge speaks: from the
// window (Windows), or from the notification or the pressed button (Linux).
bool isSentence(const Recorded& event, const test::WindowProbe& probe)
{
#ifdef Q_OS_WIN
    return event.raised && event.object == probe.window.get();
#else
    auto* announcer = probe.window->findChild<Announcer*>();
    QAccessibleInterface* notification =
        announcer ? QAccessible::queryAccessibleInterface(announcer) : nullptr;
    if (event.type == QAccessible::ObjectShow)
        return event.object == announcer && notification &&
               notification->role() == QAccessible::Notification;
    return event.type == QAccessible::DescriptionChanged && !event.text.isEmpty() &&
           (event.object == probe.command(Command::Check) ||
            event.object == probe.command(Command::Clear));
#endif
}

// Whether a sentence pressed on a button is seen here on this platform: made by Qt, or raised
// by the program through UI Automation (see the top).
constexpr bool kButtonSentenceInQt =
#if defined(Q_OS_WIN) || QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    true;
#else
    false;
#endif

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// An action of the pupil, done on a fresh window, and the sentences it must bring, in order
// (worked out before the action, from the window's own state then).
struct Action {
    std::function<void(test::WindowProbe&)> before;
    std::function<QStringList(test::WindowProbe&)> act;
    bool pressesAButton = false;
};

QStringList chooseByClick(test::WindowProbe& probe, int row)
{
    probe.click(probe.option(row));
    return {fromUtf8(spokenText(probe.grid().content().biography(row)))};
}

QStringList press(test::WindowProbe& probe, Command command)
{
    const QString words = command == Command::Check ? toQString(spokenCheckResult(probe.grid()))
                                                    : fromUtf8(kSpokenCleared);
    probe.click(probe.command(command));
    return {words};
}

const std::vector<std::pair<const char*, Action>>& actions()
{
    const auto nothing = [](test::WindowProbe&) {};
    const auto chosen = [](int row) {
        return [row](test::WindowProbe& probe) { probe.click(probe.option(row)); };
    };
    static const std::vector<std::pair<const char*, Action>> s_actions = {
        // The very first sentence of the window too.
        {"the first choice, by a click",
         {nothing, [](test::WindowProbe& probe) { return chooseByClick(probe, 7); }}},
        {"another choice, by a click",
         {chosen(2), [](test::WindowProbe& probe) { return chooseByClick(probe, 4); }}},
        {"Up on an option button",
         {chosen(3),
          [](test::WindowProbe& probe) {
              QTest::keyClick(probe.option(3), Qt::Key_Up);
              return QStringList{fromUtf8(spokenText(probe.grid().content().biography(2)))};
          }}},
        {"Down on a tick box",
         {chosen(4),
          [](test::WindowProbe& probe) {
              probe.tickBox(4, 1)->setFocus();
              QTest::keyClick(probe.tickBox(4, 1), Qt::Key_Down);
              return QStringList{fromUtf8(spokenText(probe.grid().content().biography(5)))};
          }}},
        {"a click on a locked box",
         {chosen(1),
          [](test::WindowProbe& probe) {
              probe.click(probe.tickBox(0, 2));
              return QStringList{fromUtf8(spokenLockedCell(probe.grid().content(), 0, 2))};
          }}},
        {"a click on a greyed box",
         {[](test::WindowProbe& probe) {
              probe.click(probe.option(3));
              probe.click(probe.command(Command::Check));
          },
          [](test::WindowProbe& probe) {
              probe.click(probe.tickBox(3, 1));
              return QStringList{toQString(
                  spokenChangedGreyedCell(probe.grid().content(), 3, 1, probe.grid().cell(3, 1)))};
          }}},
        {"„Провери“",
         {[](test::WindowProbe& probe) {
              probe.click(probe.option(3));
              probe.click(probe.tickBox(3, 0));
          },
          [](test::WindowProbe& probe) { return press(probe, Command::Check); }, true}},
        // Said again, although nothing changed in between.
        {"„Провери“ twice",
         {chosen(3),
          [](test::WindowProbe& probe) {
              return press(probe, Command::Check) + press(probe, Command::Check);
          },
          true}},
        {"„Чисти“",
         {[](test::WindowProbe& probe) {
              probe.click(probe.option(3));
              probe.click(probe.tickBox(3, 0));
              probe.click(probe.command(Command::Check));
          },
          [](test::WindowProbe& probe) { return press(probe, Command::Clear); }, true}},
    };
    return s_actions;
}

} // namespace

class SentenceFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }
    void eachSentenceOnceInThePlatformsForm_data();
    void eachSentenceOnceInThePlatformsForm();
};

void SentenceFormTest::initTestCase()
{
    // A first window, whose bridge makes accessibility active as a screen reader would.
    test::WindowProbe probe(test::testContent());
    QVERIFY(QTest::qWaitForWindowExposed(probe.window.get()));
#ifdef Q_OS_WIN
    // What a UI Automation client sends first.
    constexpr LPARAM kUiaRootObjectId = -25; // as uiautomationcoreapi.h defines it
    SendMessageW(reinterpret_cast<HWND>(probe.window->winId()), WM_GETOBJECT, 0, kUiaRootObjectId);
#endif
    QVERIFY2(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000),
             "accessibility did not become active: no bridge hears the window");
    QAccessible::installUpdateHandler(record);
}

void SentenceFormTest::eachSentenceOnceInThePlatformsForm_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < actions().size(); ++i)
        QTest::newRow(actions()[i].first) << int(i);
}

void SentenceFormTest::eachSentenceOnceInThePlatformsForm()
{
    QFETCH(int, index);
    const Action& action = actions().at(std::size_t(index)).second;
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    action.before(probe);
    QCoreApplication::processEvents();
    recorded().clear();
    const QStringList words = action.act(probe);
    if (action.pressesAButton && !kButtonSentenceInQt)
        QSKIP("Qt 6.4 on Linux: the program sends this sentence on the bus itself "
              "(AccessibilityEventsTest)");

    const auto sentences = [&] {
        QStringList said;
        for (const Recorded& event : recorded())
            if (isSentence(event, probe))
                said << event.text;
        return said;
    };
    // A sentence after the action comes once the event loop runs, after the program has asked
    // the accessibility registry which form readers take (up to a second, more on a slow
    // machine under the sanitizers): the bound is generous, since only a failure waits it out.
    if (!QTest::qWaitFor([&] { return sentences().size() >= words.size(); }, 10000))
        QCOMPARE(sentences(), words); // fails, and says what came
    // Nothing more than the words: no second copy, and nothing stale after them.
    QCoreApplication::processEvents();
    QCOMPARE(sentences(), words);
#ifdef Q_OS_WIN
    // The result of a command cuts what the reader says; every other sentence waits its turn,
    // so that the focus is heard first.
    for (const Recorded& event : recorded())
        if (isSentence(event, probe))
            QVERIFY2(event.important == action.pressesAButton,
                     qPrintable(QStringLiteral("raised as %1: %2")
                                    .arg(event.important ? QStringLiteral("important")
                                                         : QStringLiteral("not important"),
                                         event.text)));
#endif
}

KALVETRA_GUI_TEST_MAIN(SentenceFormTest)
#include "SentenceFormTest.moc"
