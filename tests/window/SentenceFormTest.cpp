// SPDX-License-Identifier: GPL-3.0-or-later
// The form in which each sentence the window speaks reaches the screen readers, on the platform
// the test runs on, for each kind of reader there: per action, each sentence must go out once,
// current and whole, with its urgency, in the one form sentenceWay gives for the reader at hand.
// The Announcer tells of every sentence it hands over (Announcer::spoken); what the program
// tells Qt is recorded as well, with QAccessible::installUpdateHandler (internal to Qt, as Qt's
// own accessibility tests use it), with accessibility active the way a screen reader makes it
// active, and each form that Qt carries must be there once with the words:
// - Linux: the invisible notification shown with the words as its name; on Qt 6.8 also a new
//   description of the focused element and an announcement from the window (on Qt 6.4 the
//   program sends those on the bus itself, which AccessibilityEventsTest checks);
// - Windows: the window's UI Automation notification is raised past Qt, and only the
//   Announcer's account of it is seen here (the Windows tests check what a client gets).
// On Linux the readers are played by the test itself: it registers with the accessibility
// registry for announcements, as Orca 48 does, and deregisters, as Orca 43 would never
// register; the window learns of it from the registry's signals.

#include "quiz/SpokenText.h"
#include "testsupport/GuiTestMain.h"
#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"
#include "window/Announcer.h"
#include "window/AtSpiSignals.h"
#include "window/layout/QtConversions.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTextCursor>

#ifdef KALVETRA_ATSPI
#include <QDBusConnection>
#include <QDBusMessage>
#endif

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

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A sentence as the test expects it or as the window handed it over.
struct Sentence {
    QString words;
    Urgency urgency = Urgency::Polite;
    Moment moment = Moment::AfterKey;
};

const char* urgencyName(Urgency urgency)
{
    return urgency == Urgency::Important ? "important" : "polite";
}

const char* formName(Form form)
{
    switch (form) {
    case Form::UiaNotification:
        return "UIA notification";
    case Form::Announcement:
        return "announcement";
    case Form::FocusedDescription:
        return "description of the focused element";
    case Form::Notification:
        return "notification";
    }
    return "?";
}

// The form each reader is to get a sentence in: the table, as the test reads the readers.
Form expectedForm(Reader reader, Moment moment)
{
#ifdef Q_OS_WIN
    Q_UNUSED(reader);
    Q_UNUSED(moment);
    return Form::UiaNotification;
#else
    switch (reader) {
    case Reader::WithAnnouncements:
        return Form::Announcement;
    case Reader::WithoutAnnouncements:
        // At once on the focused element, which Orca 43 speaks without its word for a
        // notification; after the key as a notification, which it speaks whatever has the focus.
        return moment == Moment::AfterKey ? Form::Notification : Form::FocusedDescription;
    case Reader::Unknown:
        break;
    }
    return Form::Notification;
#endif
}

QString describe(const QString& words, Urgency urgency, Form form)
{
    return QStringLiteral("%1, %2: %3")
        .arg(QLatin1String(formName(form)), QLatin1String(urgencyName(urgency)), words.left(70));
}

// Whether `event` is a sentence in `form`, as far as Qt carries that form (see the top); its
// words are the event's text. Empty: Qt carries no such form on this platform.
std::optional<bool> isForm(const Recorded& event, Form form, const test::WindowProbe& probe)
{
    auto* announcer = probe.window->findChild<Announcer*>();
    switch (form) {
    case Form::Notification: {
        QAccessibleInterface* notification =
            announcer ? QAccessible::queryAccessibleInterface(announcer) : nullptr;
        return event.type == QAccessible::ObjectShow && event.object == announcer && notification &&
               notification->role() == QAccessible::Notification;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && !defined(Q_OS_WIN)
    case Form::FocusedDescription:
        return event.type == QAccessible::DescriptionChanged && !event.text.isEmpty() &&
               event.object == QApplication::focusWidget();
    case Form::Announcement:
        return event.type == QAccessible::Announcement && event.object == probe.window.get();
#endif
    default:
        return std::nullopt;
    }
}

// An action of the pupil, done on a fresh window, and the sentences it must bring, in order
// (worked out before the action, from the window's own state then).
struct Action {
    std::function<void(test::WindowProbe&)> before;
    std::function<std::vector<Sentence>(test::WindowProbe&)> act;
};

std::vector<Sentence> chooseByClick(test::WindowProbe& probe, int row)
{
    probe.click(probe.option(row));
    return {{fromUtf8(spokenText(probe.grid().content().biography(row)))}};
}

std::vector<Sentence> press(test::WindowProbe& probe, Command command)
{
    const QString words = command == Command::Check ? toQString(spokenCheckResult(probe.grid()))
                                                    : fromUtf8(kSpokenCleared);
    probe.click(probe.command(command));
    return {{words, Urgency::Important, Moment::BeforeChanges}};
}

// The report of a check of nothing ticked, with the focus in it and its first line said.
void inTheReport(test::WindowProbe& probe)
{
    probe.click(probe.command(Command::Check));
    probe.textArea()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(probe.lastWords(), toQString(spokenReportArrival(probe.grid(), 0, true,
                                                                  currentReportLineWay().inName)));
}

// Notes that a key release has reached the element it watches.
class ReleaseSeen : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        seen = seen || event->type() == QEvent::KeyRelease;
        return false;
    }
};

// A key of the window's, pressed with the focus on `focus`. While a screen reader listens for
// keys, Qt's accessibility bridge holds each key event back until the registry has answered for
// it, then delivers it: the row waits for the key's release to arrive, so that no key is still
// held when the window closes.
void pressKey(QWidget* focus, std::string_view key)
{
    focus->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focus);
    ReleaseSeen release;
    focus->installEventFilter(&release);
    QTest::keySequence(focus, QKeySequence(fromUtf8(key)));
    QTRY_VERIFY2(release.seen, "the key's release never reached the element");
    focus->removeEventFilter(&release);
}

const std::vector<std::pair<const char*, Action>>& actions()
{
    const auto nothing = [](test::WindowProbe&) {};
    const auto chosen = [](int row) {
        return [row](test::WindowProbe& probe) { probe.click(probe.option(row)); };
    };
    static const std::vector<std::pair<const char*, Action>> s_actions = {
        {"the first choice, by a click",
         {nothing, [](test::WindowProbe& probe) { return chooseByClick(probe, 7); }}},
        {"another choice, by a click",
         {chosen(2), [](test::WindowProbe& probe) { return chooseByClick(probe, 4); }}},
        {"Up on an option button",
         {chosen(3),
          [](test::WindowProbe& probe) {
              QTest::keyClick(probe.option(3), Qt::Key_Up);
              return std::vector<Sentence>{
                  {fromUtf8(spokenText(probe.grid().content().biography(2)))}};
          }}},
        {"Down on a tick box",
         {chosen(4),
          [](test::WindowProbe& probe) {
              probe.tickBox(4, 1)->setFocus();
              QTest::keyClick(probe.tickBox(4, 1), Qt::Key_Down);
              return std::vector<Sentence>{
                  {fromUtf8(spokenText(probe.grid().content().biography(5)))}};
          }}},
        {"the first Tab into the grid",
         {chosen(4),
          [](test::WindowProbe& probe) {
              probe.option(4)->setFocus();
              QTest::keyClick(probe.option(4), Qt::Key_Tab);
              return std::vector<Sentence>{{fromUtf8(kSpokenGridEntry)}};
          }}},
        {"a click on a locked box",
         {chosen(1),
          [](test::WindowProbe& probe) {
              probe.click(probe.tickBox(0, 2));
              return std::vector<Sentence>{
                  {fromUtf8(spokenLockedCell(probe.grid().content(), 0, 2))}};
          }}},
        {"a click on a greyed box",
         {[](test::WindowProbe& probe) {
              probe.click(probe.option(3));
              probe.click(probe.command(Command::Check));
          },
          [](test::WindowProbe& probe) {
              probe.click(probe.tickBox(3, 1));
              return std::vector<Sentence>{
                  {toQString(spokenChangedGreyedCell(probe.grid().content(), 3, 1,
                                                     probe.grid().cell(3, 1))),
                   Urgency::Polite, Moment::WithFocusedChange}};
          }}},
        {"„Провери“",
         {[](test::WindowProbe& probe) {
              probe.click(probe.option(3));
              probe.click(probe.tickBox(3, 0));
          },
          [](test::WindowProbe& probe) { return press(probe, Command::Check); }}},
        // Said again, although nothing changed in between.
        {"„Провери“ twice",
         {chosen(3),
          [](test::WindowProbe& probe) {
              std::vector<Sentence> both = press(probe, Command::Check);
              both.push_back(press(probe, Command::Check).front());
              return both;
          }}},
        {"an arrow at the grid's edge",
         {chosen(8),
          [](test::WindowProbe& probe) {
              probe.tickBox(8, 0)->setFocus();
              QTest::keyClick(probe.tickBox(8, 0), Qt::Key_Down);
              return std::vector<Sentence>{{fromUtf8(spokenGridEdge(1, 0))}};
          }}},
        {"the help key on a tick box",
         {chosen(2),
          [](test::WindowProbe& probe) {
              pressKey(probe.tickBox(2, 1), kHelpKey);
              return std::vector<Sentence>{{toQString(spokenCellHelp(probe.grid(), 2, 1))}};
          }}},
        {"the help key in the report",
         {inTheReport,
          [](test::WindowProbe& probe) {
              pressKey(probe.textArea(), kHelpKey);
              return std::vector<Sentence>{{fromUtf8(kSpokenReportLegend)}};
          }}},
        {"the report key, to a new report",
         {[](test::WindowProbe& probe) { probe.click(probe.command(Command::Check)); },
          [](test::WindowProbe& probe) {
              pressKey(probe.tickBox(0, 0), kReportKey);
              return std::vector<Sentence>{{toQString(
                  spokenReportArrival(probe.grid(), 0, true, currentReportLineWay().inName))}};
          }}},
        {"the report key after „Чисти“",
         {[](test::WindowProbe& probe) {
              probe.click(probe.command(Command::Check));
              probe.click(probe.command(Command::Clear));
          },
          [](test::WindowProbe& probe) {
              pressKey(probe.tickBox(0, 0), kReportKey);
              return std::vector<Sentence>{{fromUtf8(kSpokenNotChecked)}};
          }}},
        // Ahead of Qt's news of the caret, so that the words come before the line's digits;
        // none where the reader speaks the text area's new name (reportLineIsNamed).
        {"↓ in the report",
         {inTheReport,
          [](test::WindowProbe& probe) {
              pressKey(probe.textArea(), "Down");
              if (currentReportLineWay().renameSpoken)
                  return std::vector<Sentence>{};
              return std::vector<Sentence>{{toQString(spokenReportLine(probe.grid(), 1)),
                                            Urgency::Polite, Moment::BeforeChanges}};
          }}},
        {"„Чисти“",
         {[](test::WindowProbe& probe) {
              probe.click(probe.option(3));
              probe.click(probe.tickBox(3, 0));
              probe.click(probe.command(Command::Check));
          },
          [](test::WindowProbe& probe) { return press(probe, Command::Clear); }}},
    };
    return s_actions;
}

#ifdef KALVETRA_ATSPI
// Registers the test with the accessibility registry as a listener for announcements, or
// deregisters it, as a screen reader does that starts or stops; true once the window knows.
bool playReader(Reader reader)
{
    QDBusConnection bus(QStringLiteral("a11y"));
    const bool announcements = reader == Reader::WithAnnouncements;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"),
        announcements ? QStringLiteral("RegisterEvent") : QStringLiteral("DeregisterEvent"));
    call << QStringLiteral("object:announcement");
    if (announcements)
        call << QStringList() << QString();
    if (currentReader() != reader && !bus.send(call))
        return false;
    return QTest::qWaitFor([reader] { return currentReader() == reader; }, 10000);
}
#endif

} // namespace

class SentenceFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }
    void eachRowOfTheTable_data();
    void eachRowOfTheTable();
    void firstSentenceNeedsNoRegistry();
    void eachSentenceOnceInTheReadersForm_data();
    void eachSentenceOnceInTheReadersForm();
    void reportLineWayOfEachReader_data();
    void reportLineWayOfEachReader();
    void reportLineIsNamed_data() { eachReader(); }
    void reportLineIsNamed();

private:
    static void eachReader();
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

// The table itself, row by row, for every platform: the rows that this platform's window cannot
// be brought into (another platform, a reader before the registry's answer, for a command or a
// box) are pinned here; the others are also heard in eachSentenceOnceInTheReadersForm.
void SentenceFormTest::eachRowOfTheTable_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("reader");
    QTest::addColumn<int>("moment");
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("afterKey");
    const auto row = [](const char* name, Platform platform, Reader reader, Moment moment,
                        Form form, bool afterKey) {
        QTest::newRow(name) << int(platform) << int(reader) << int(moment) << int(form) << afterKey;
    };
    const Platform w = Platform::Windows, l = Platform::Linux;
    const Moment key = Moment::AfterKey, before = Moment::BeforeChanges,
                 box = Moment::WithFocusedChange;
    // Whatever the registry would say.
    row("Windows: a polite sentence after the key", w, Reader::Unknown, key, Form::UiaNotification,
        true);
    row("Windows: a command's result at once", w, Reader::WithoutAnnouncements, before,
        Form::UiaNotification, false);
    row("Windows: the note on a box after its change", w, Reader::WithAnnouncements, box,
        Form::UiaNotification, true);
    row("Linux, no answer yet: after the key, the notification", l, Reader::Unknown, key,
        Form::Notification, true);
    row("Linux, no answer yet: a command's result at once, the notification", l, Reader::Unknown,
        before, Form::Notification, false);
    row("Linux, no answer yet: the note on a box after its change, the notification", l,
        Reader::Unknown, box, Form::Notification, true);
    row("Orca 43: after the key, the notification", l, Reader::WithoutAnnouncements, key,
        Form::Notification, true);
    row("Orca 43: a command's result at once, on the button", l, Reader::WithoutAnnouncements,
        before, Form::FocusedDescription, false);
    row("Orca 43: the note on a box at once, on the box", l, Reader::WithoutAnnouncements, box,
        Form::FocusedDescription, false);
    row("Orca 48: after the key, an announcement", l, Reader::WithAnnouncements, key,
        Form::Announcement, true);
    row("Orca 48: a command's result at once, an announcement", l, Reader::WithAnnouncements,
        before, Form::Announcement, false);
    // Orca 48 re-presents the box as it changes, cutting what it says.
    row("Orca 48: the note on a box after its change, an announcement", l,
        Reader::WithAnnouncements, box, Form::Announcement, true);
}

void SentenceFormTest::eachRowOfTheTable()
{
    QFETCH(int, platform);
    QFETCH(int, reader);
    QFETCH(int, moment);
    QFETCH(int, form);
    QFETCH(bool, afterKey);
    const SentenceWay way = sentenceWay(Platform(platform), Reader(reader), Moment(moment));
    QCOMPARE(formName(way.form), formName(Form(form)));
    QCOMPARE(way.afterKey, afterKey);
}

// The program's first sentence goes out at once in the form that needs no answer of the
// registry, and the registry's answer comes without anybody waiting for it.
void SentenceFormTest::firstSentenceNeedsNoRegistry()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    std::vector<Form> forms;
    connect(probe.window->findChild<Announcer*>(), &Announcer::spoken, this,
            [&](const QString&, Urgency, Form form) { forms.push_back(form); });
    probe.click(probe.option(2));
    QVERIFY2(QTest::qWaitFor([&] { return !forms.empty(); }, 10000), "no sentence went out");
    QCOMPARE(formName(forms.front()), formName(expectedForm(Reader::Unknown, Moment::AfterKey)));
#ifdef KALVETRA_ATSPI
    QVERIFY2(QTest::qWaitFor([] { return currentReader() != Reader::Unknown; }, 10000),
             "the registry never answered");
#endif
}

namespace {

// The readers the test plays, in turn, as the registry tells of them.
#ifdef Q_OS_WIN
const std::vector<std::pair<const char*, Reader>> kReaders = {{"UIA", Reader::Unknown}};
#else
const std::vector<std::pair<const char*, Reader>> kReaders = {
    {"reader without announcements", Reader::WithoutAnnouncements},
    {"reader with announcements", Reader::WithAnnouncements},
    {"the reader with announcements gone", Reader::WithoutAnnouncements}};
#endif

} // namespace

void SentenceFormTest::eachReader()
{
    QTest::addColumn<int>("reader");
    for (const auto& [readerName, reader] : kReaders)
        QTest::newRow(readerName) << int(reader);
}

void SentenceFormTest::eachSentenceOnceInTheReadersForm_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("reader");
    for (const auto& [readerName, reader] : kReaders)
        for (std::size_t i = 0; i < actions().size(); ++i)
            QTest::addRow("%s: %s", readerName, actions()[i].first) << int(i) << int(reader);
}

void SentenceFormTest::eachSentenceOnceInTheReadersForm()
{
    QFETCH(int, index);
    QFETCH(int, reader);
    const Action& action = actions().at(std::size_t(index)).second;
#ifdef KALVETRA_ATSPI
    QVERIFY2(playReader(Reader(reader)),
             "the window did not learn of the reader from the registry");
#endif
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    // The keys' focus moves, and what they say, happen in the active window only.
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    action.before(probe);
    QCoreApplication::processEvents();
    QStringList said;
    std::vector<Sentence> spoken;
    connect(probe.window->findChild<Announcer*>(), &Announcer::spoken, this,
            [&](const QString& words, Urgency urgency, Form form) {
                said << describe(words, urgency, form);
                spoken.push_back({words, urgency, Moment::AfterKey});
            });
    recorded().clear();
    const std::vector<Sentence> expected = action.act(probe);
    QStringList wanted;
    for (const Sentence& sentence : expected)
        wanted << describe(sentence.words, sentence.urgency,
                           expectedForm(Reader(reader), sentence.moment));

    // A sentence after the action comes once the event loop runs; the bound is there only for
    // a sentence that never comes.
    const bool came = QTest::qWaitFor([&] { return said.size() >= wanted.size(); }, 10000);
    Q_UNUSED(came); // whether all came is the comparison below
    // Nothing more than the words: no second copy, and nothing stale after them.
    QCoreApplication::processEvents();
    const auto both = [&] {
        return qPrintable(
            QStringLiteral("\n  said:     ") + said.join(QStringLiteral("\n            ")) +
            QStringLiteral("\n  expected: ") + wanted.join(QStringLiteral("\n            ")));
    };
    QVERIFY2(said == wanted, both());
    // Each form that Qt carries is there once with the words, in the order said.
    QStringList carried, carriedWanted;
    std::vector<Form> forms;
    for (const Sentence& sentence : expected) {
        const Form form = expectedForm(Reader(reader), sentence.moment);
        if (!isForm(Recorded{}, form, probe))
            continue;
        carriedWanted << QStringLiteral("%1: %2").arg(QLatin1String(formName(form)),
                                                      sentence.words.left(70));
        if (std::find(forms.begin(), forms.end(), form) == forms.end())
            forms.push_back(form);
    }
    for (const Recorded& event : recorded())
        for (const Form form : forms)
            if (isForm(event, form, probe).value_or(false))
                carried << QStringLiteral("%1: %2").arg(QLatin1String(formName(form)),
                                                        event.text.left(70));
    QVERIFY2(carried == carriedWanted,
             qPrintable(QStringLiteral("what Qt was told:\n  ") +
                        carried.join(QStringLiteral("\n  ")) + QStringLiteral("\n  expected:\n  ") +
                        carriedWanted.join(QStringLiteral("\n  "))));
}

// The table of the report's lines, row by row.
void SentenceFormTest::reportLineWayOfEachReader_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("reader");
    QTest::addColumn<bool>("inName");
    QTest::addColumn<bool>("renameSpoken");
    const Platform w = Platform::Windows, l = Platform::Linux;
    QTest::newRow("Windows: in the name, said as well")
        << int(w) << int(Reader::WithAnnouncements) << true << false;
    QTest::newRow("Linux, no answer yet: the title, said")
        << int(l) << int(Reader::Unknown) << false << false;
    QTest::newRow("Orca 43: in the name, renamed")
        << int(l) << int(Reader::WithoutAnnouncements) << true << true;
    QTest::newRow("Orca 48: in the name, renamed")
        << int(l) << int(Reader::WithAnnouncements) << true << true;
}

void SentenceFormTest::reportLineWayOfEachReader()
{
    QFETCH(int, platform);
    QFETCH(int, reader);
    QFETCH(bool, inName);
    QFETCH(bool, renameSpoken);
    const ReportLineWay way = reportLineWay(Platform(platform), Reader(reader));
    QCOMPARE(way.inName == ReportLineInName::Yes, inName);
    QCOMPARE(way.renameSpoken, renameSpoken);
}

// Under each reader the report is named by its caret's line as the focus comes to it, and a
// line the pupil moves to renames it once, ahead of Qt's news of the caret; a screen reader
// moving the caret itself renames nothing where the reader speaks the rename; past the last
// line the name is the last line's.
void SentenceFormTest::reportLineIsNamed()
{
    QFETCH(int, reader);
#ifdef KALVETRA_ATSPI
    QVERIFY2(playReader(Reader(reader)),
             "the window did not learn of the reader from the registry");
#else
    Q_UNUSED(reader);
#endif
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    probe.click(probe.command(Command::Check));
    const ReportLineWay way = currentReportLineWay();
    const auto lineName = [&](int line) {
        return toQString(spokenTextName(probe.grid(), line, way.inName));
    };
    probe.textArea()->setFocus(Qt::TabFocusReason);
    QCOMPARE(probe.textArea()->accessibleName(), lineName(0));

    recorded().clear();
    pressKey(probe.textArea(), "Down");
    QTRY_COMPARE(probe.textArea()->accessibleName(), lineName(1));
    QCoreApplication::processEvents();
    // The order of the text area's rename and of Qt's news of the caret, as they went out.
    QStringList order;
    for (const Recorded& event : recorded())
        if (event.object == probe.textArea() && event.type == QAccessible::NameChanged)
            order << QStringLiteral("name: ") + event.text;
        else if (event.object == probe.textArea() && event.type == QAccessible::TextCaretMoved)
            order << QStringLiteral("caret");
    QStringList expected{QStringLiteral("caret")};
    if (way.inName == ReportLineInName::Yes)
        expected.prepend(QStringLiteral("name: ") + lineName(1));
    QCOMPARE(order, expected);

    // A screen reader reading it all moves the caret: the name stays as a reader that speaks
    // it heard it last.
    QTextCursor caret = probe.textArea()->textCursor();
    caret.movePosition(QTextCursor::NextBlock);
    probe.textArea()->setTextCursor(caret);
    QCoreApplication::processEvents();
    QCOMPARE(probe.textArea()->accessibleName(), lineName(way.renameSpoken ? 1 : 2));

    // Past the last line: named by the last line, nothing beyond the grid.
    pressKey(probe.textArea(), "Ctrl+End");
    QCOMPARE(probe.textArea()->textCursor().blockNumber(), kRowCount);
    QCOMPARE(probe.textArea()->accessibleName(), lineName(kRowCount - 1));
}

KALVETRA_GUI_TEST_MAIN(SentenceFormTest)
#include "SentenceFormTest.moc"
