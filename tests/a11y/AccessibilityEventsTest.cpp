// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears of the window's changes: the window runs on X with its
// accessibility bridge on, and a separate listener (atspi_listener.py) takes the events off the
// accessibility bus as a screen reader does. Each case is a user's action and the events that
// must reach the reader, with what the reader then reads of the element, and events that must
// not. Between steps a mark (a text event of a hidden line edit of the test's own, carrying a
// number) goes through the same bridge and bus; every event the window sent before it has arrived
// once the mark has, so each step waits for its mark and never for a time.
//
// Run in a private desktop session (tests/support/desktop_session.py), which gives it an X
// server, a session bus and an accessibility bus of its own.

#include "testsupport/GuiTestMain.h"
#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"
#include "window/Announcer.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <vector>

using namespace kalvetra;

namespace {

// --- the listener -----------------------------------------------------------------------------

// One event as the listener saw it: its type, its first detail, the element that sent it (by
// its path on the bus) and what the reader read of that element when the event came.
struct BusEvent {
    QString type;
    int detail1 = 0;
    QString path;
    QString name;
    QString description;
    QStringList states;
    QString text;

    QString toString() const
    {
        return QStringLiteral("%1 %2 %3 \"%4\" [%5]")
            .arg(type)
            .arg(detail1)
            .arg(path.section(QLatin1Char('/'), -1), name.left(50), states.join(QLatin1Char(',')));
    }
};

// The path under which Qt's accessibility bridge shows an object to screen readers.
QString busPath(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        return QStringLiteral("(not accessible)");
    return QStringLiteral("/org/a11y/atspi/accessible/") +
           QString::number(QAccessible::uniqueId(iface));
}

// The listener process and the events it has printed.
class BusListener {
public:
    // Starts the listener for this process and waits until it listens; empty, or the problem.
    // `announcements`: it also listens for announcements, as Orca 48 does.
    QString start(bool announcements)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments = {QStringLiteral(KALVETRA_LISTENER),
                                 QString::number(QCoreApplication::applicationPid())};
        if (announcements)
            arguments << QStringLiteral("--announcements");
        m_process.start(QStringLiteral(KALVETRA_LISTENER_PYTHON), arguments);
        if (!m_process.waitForStarted())
            return QStringLiteral("the listener did not start: ") + m_process.errorString();
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        if (!waitUntil([this] { return m_ready; }, 20000))
            return QStringLiteral("the listener did not get ready (see its messages above)");
        return {};
    }

    ~BusListener()
    {
        m_process.closeWriteChannel(); // the listener ends when its input closes
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    // Sends a mark through the bridge and waits for it; returns the events the window sent
    // before it, since the previous mark, or nothing if the mark did not come back.
    std::optional<std::vector<BusEvent>> sync(int timeout = 10000)
    {
        const QString mark = QStringLiteral("mark %1").arg(++m_marks);
        // Queued, so that it comes after whatever the action queued (the announcer speaks once
        // the click is done).
        QMetaObject::invokeMethod(
            &m_marker,
            [this, mark] {
                QAccessibleTextInsertEvent event(&m_marker, 0, mark);
                QAccessible::updateAccessibility(&event);
            },
            Qt::QueuedConnection);
        const QString path = busPath(&m_marker);
        std::size_t at = 0;
        const auto arrived = [&] {
            for (; at < m_events.size(); ++at) {
                const BusEvent& event = m_events[at];
                if (event.type == QLatin1String("object:text-changed:insert") &&
                    event.path == path && event.text == mark)
                    return true;
            }
            return false;
        };
        if (!waitUntil(arrived, timeout))
            return std::nullopt;
        std::vector<BusEvent> before(m_events.begin(), m_events.begin() + qsizetype(at));
        m_events.erase(m_events.begin(), m_events.begin() + qsizetype(at) + 1);
        return before;
    }

    // Waits until the bridge is connected to the bus and its events reach the listener: it
    // comes up in the background after the application starts.
    bool connect()
    {
        for (int attempt = 0; attempt < 40; ++attempt)
            if (sync(500))
                return true;
        return false;
    }

private:
    // Runs the event loop until `done` holds after a line of the listener, or `timeout` ms have
    // passed. The loop sleeps only while nothing happens, so that the window answers the
    // listener's questions at once.
    template <typename Done> bool waitUntil(Done done, int timeout)
    {
        if (done())
            return true;
        QEventLoop loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        const QMetaObject::Connection line =
            QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
                if (done())
                    loop.quit();
            });
        const QMetaObject::Connection ended =
            QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(line);
        QObject::disconnect(ended);
        return done();
    }

    void read()
    {
        m_buffer += m_process.readAllStandardOutput();
        for (qsizetype end; (end = m_buffer.indexOf('\n')) >= 0; m_buffer.remove(0, end + 1)) {
            const QJsonObject line = QJsonDocument::fromJson(m_buffer.left(end)).object();
            const QString type = line.value(QLatin1String("type")).toString();
            if (type == QLatin1String("ready")) {
                m_ready = true;
                continue;
            }
            BusEvent event{type,
                           line.value(QLatin1String("detail1")).toInt(),
                           line.value(QLatin1String("path")).toString(),
                           line.value(QLatin1String("name")).toString(),
                           line.value(QLatin1String("description")).toString(),
                           {},
                           line.value(QLatin1String("text")).toString()};
            for (const QJsonValue state : line.value(QLatin1String("states")).toArray())
                event.states << state.toString();
            m_events.push_back(event);
        }
    }

    QProcess m_process;
    QLineEdit m_marker;
    QByteArray m_buffer;
    std::vector<BusEvent> m_events;
    bool m_ready = false;
    int m_marks = 0;
};

// --- the cases --------------------------------------------------------------------------------

// An element of the window: what the user clicks and what an event comes from; or a key
// (`row` is its code).
struct Element {
    enum Kind { Option, Box, CheckButton, ClearButton, Announcer, TextArea, Window, Key } kind;
    int row = 0;
    int column = 0;
};

Element option(int row)
{
    return {Element::Option, row};
}
Element box(int row, int column)
{
    return {Element::Box, row, column};
}
// A key pressed where the focus is: Tab, Space or Down.
constexpr Element kTab{Element::Key, Qt::Key_Tab};
constexpr Element kSpace{Element::Key, Qt::Key_Space};
constexpr Element kDown{Element::Key, Qt::Key_Down};
constexpr Element kCheck{Element::CheckButton};
constexpr Element kClear{Element::ClearButton};
constexpr Element kAnnouncer{Element::Announcer};
constexpr Element kTextArea{Element::TextArea};
constexpr Element kWindow{Element::Window};

// The event types of the cases, as the bus names them.
const char* const kChecked = "object:state-changed:checked";
const char* const kEnabled = "object:state-changed:enabled";
const char* const kFocused = "object:state-changed:focused";
const char* const kNameChanged = "object:property-change:accessible-name";
const char* const kShown = "object:state-changed:showing";
const char* const kMixed = "object:state-changed:indeterminate";
const char* const kDescriptionChanged = "object:property-change:accessible-description";
const char* const kTextInserted = "object:text-changed:insert";
const char* const kAnnounced = "object:announcement";

constexpr int kAnyDetail = -1;

// An event of `type` from `element`, with the first detail (a new state: 1 on, 0 off), and the
// states the reader must and must not read of the element then. A changed name and a shown
// notification are also read: the reader must get the name the element has now; a changed
// description must carry the words the window handed to screen readers last (the sentence a
// button speaks when it is pressed).
struct Heard {
    Element element;
    const char* type;
    int detail1 = kAnyDetail;
    QStringList has = {};
    QStringList lacks = {};
};

struct Case {
    const char* name;
    std::vector<Element> before; // clicked or pressed first, their events not looked at
    std::vector<Element> steps;
    std::vector<Heard> heard;
    std::vector<Heard> notHeard;
    // No event of the first before the first event of the second: a reader says them in order.
    std::vector<std::pair<Heard, Heard>> notBefore = {};
};

// What the window tells screen readers, case by case: where that changes, this table changes
// with it. The cases run on the tests' own content: row 1's key is "010", row 4's "101"; every
// row starts free and the focus in the text area.
const QString kTick = QStringLiteral("checked");
const QString kGrey = QStringLiteral("indeterminate");

const std::vector<Case>& cases()
{
    static const std::vector<Case> s_cases = {
        {"choosing a person",
         {},
         {option(1)},
         {{option(1), kChecked, 1, {kTick}},
          {box(0, 0), kNameChanged},
          {box(0, 0), kEnabled, 0},
          {box(8, 2), kNameChanged},
          {kTextArea, kNameChanged},
          {kTextArea, kTextInserted},
          {kAnnouncer, kShown, 1}},
         {{box(1, 0), kNameChanged}, {box(1, 0), kEnabled}}},
        {"choosing another person",
         {option(1)},
         {option(4)},
         {{option(1), kChecked, 0, {}, {kTick}},
          {option(4), kChecked, 1, {kTick}},
          {box(1, 2), kNameChanged},
          {box(1, 2), kEnabled, 0},
          {box(4, 2), kNameChanged},
          {box(4, 2), kEnabled, 1},
          {kAnnouncer, kShown, 1}},
         {{box(0, 0), kNameChanged}}},
        {"Tab moves the focus into the persons",
         {},
         {kTab},
         {{kTextArea, kFocused, 0}, {option(0), kFocused, 1}},
         {{option(0), kChecked}, {kAnnouncer, kShown}}},
        {"Space chooses the focused person",
         {kTab},
         {kSpace},
         {{option(0), kChecked, 1, {kTick}}, {kAnnouncer, kShown, 1}},
         {}},
        // A box's name says its state.
        {"ticking a box",
         {option(1)},
         {box(1, 1)},
         {{box(1, 1), kFocused, 1},
          {box(1, 1), kChecked, 1, {kTick}, {kGrey}},
          {box(1, 1), kNameChanged}},
         {{box(1, 1), kMixed}, {kAnnouncer, kShown}}},
        {"unticking a box",
         {option(1), box(1, 1)},
         {box(1, 1)},
         {{box(1, 1), kChecked, 0, {}, {kTick, kGrey}}, {box(1, 1), kNameChanged}},
         {{kAnnouncer, kShown}}},
        // „Провери“ and „Чисти“ speak as they are pressed, before the boxes change.
        {"checking greys a wrong tick",
         {option(1), box(1, 0)},
         {kCheck},
         {{kCheck, kDescriptionChanged},
          {box(1, 0), kMixed, 1},
          {box(1, 0), kChecked, 0, {kGrey}, {kTick}},
          {box(1, 0), kNameChanged},
          {kTextArea, kNameChanged}},
         {{box(1, 2), kChecked}, {box(1, 2), kMixed}, {kAnnouncer, kShown}}},
        {"checking greys a box left clear",
         {option(1)},
         {kCheck},
         {{kCheck, kDescriptionChanged},
          {box(1, 1), kMixed, 1},
          {box(1, 1), kChecked, 0, {kGrey}, {kTick}}},
         {{box(1, 0), kChecked}, {box(1, 2), kChecked}}},
        // The box no longer says that it is wrong: its row waits for a check, which is said
        // with the change, as a new description of the box, which has the focus.
        {"ticking a greyed box",
         {option(1), box(1, 0), kCheck},
         {box(1, 0)},
         {{box(1, 0), kDescriptionChanged},
          {box(1, 0), kMixed, 0},
          {box(1, 0), kChecked, 1, {kTick}, {kGrey}},
          {box(1, 0), kNameChanged}},
         {{kAnnouncer, kShown}}},
        // The note on the box goes with it: the next element's focus is not held up by the box's
        // own description coming back, which the reader would say first.
        {"Tab after the note on a greyed box",
         {option(1), box(1, 0), kCheck, box(1, 0)},
         {kTab},
         {{box(1, 1), kFocused, 1}},
         {},
         {{{box(1, 0), kDescriptionChanged}, {box(1, 1), kFocused, 1}}}},
        // One focus, the new box's: none for the box left, which is locked by then.
        {"Down on a box chooses the next person",
         {option(1), box(1, 1)},
         {kDown},
         {{box(2, 1), kFocused, 1}, {option(2), kChecked, 1}, {kAnnouncer, kShown, 1}},
         {{box(1, 1), kFocused, 1}}},
        {"a click on a locked box",
         {option(1)},
         {box(0, 0)},
         {{kAnnouncer, kShown, 1}},
         {{box(0, 0), kChecked}, {box(0, 0), kNameChanged}}},
        {"clearing",
         {option(1), box(1, 0), kCheck},
         {kClear},
         {{kClear, kDescriptionChanged},
          {box(1, 0), kMixed, 0},
          {box(1, 0), kChecked, 0, {}, {kTick, kGrey}},
          {option(1), kChecked, 0, {}, {kTick}},
          {box(0, 0), kNameChanged},
          {box(0, 0), kEnabled, 1}},
         {{kAnnouncer, kShown}}},
    };
    return s_cases;
}

// To a screen reader that listens for announcements, every sentence is one, from the window,
// carrying the words: polite (1) for a notification and for the note on a box, assertive (2)
// for what a command says; the notification and the description the table gives for the
// others never go out to it.
Heard toAnnouncing(const Heard& heard)
{
    if (heard.element.kind == Element::Announcer && heard.type == QLatin1String(kShown))
        return {kWindow, kAnnounced, 1};
    if (heard.type == QLatin1String(kDescriptionChanged))
        return {kWindow, kAnnounced, heard.element.kind == Element::Box ? 1 : 2};
    return heard;
}

Case toAnnouncing(const Case& c)
{
    Case announcing = c;
    for (Heard& heard : announcing.heard)
        heard = toAnnouncing(heard);
    // What must not be heard stays so, unless it is now what must be: the sentence that the
    // notification stood for, given as another form.
    announcing.notHeard.clear();
    for (const Heard& heard : c.notHeard) {
        const Heard mapped = toAnnouncing(heard);
        const bool nowHeard =
            std::any_of(announcing.heard.begin(), announcing.heard.end(), [&](const Heard& h) {
                return h.element.kind == mapped.element.kind && h.type == mapped.type &&
                       h.detail1 == mapped.detail1;
            });
        if (!nowHeard)
            announcing.notHeard.push_back(mapped);
    }
    for (const Heard& heard : c.heard)
        if (toAnnouncing(heard).type == QLatin1String(kAnnounced))
            announcing.notHeard.push_back(heard);
    return announcing;
}

QString describe(const Heard& heard)
{
    static const char* const kinds[] = {"option",    "box",       "„Провери“", "„Чисти“",
                                        "announcer", "text area", "window"};
    QString element = QString::fromUtf8(kinds[heard.element.kind]);
    if (heard.element.kind == Element::Option)
        element += QStringLiteral(" %1").arg(heard.element.row);
    if (heard.element.kind == Element::Box)
        element += QStringLiteral(" %1,%2").arg(heard.element.row).arg(heard.element.column);
    QString text = QStringLiteral("%1 from %2").arg(QString::fromLatin1(heard.type), element);
    if (heard.type == QLatin1String(kAnnounced))
        text +=
            heard.detail1 == 1 ? QStringLiteral(" (1: polite)") : QStringLiteral(" (2: important)");
    else if (heard.detail1 != kAnyDetail)
        text += QStringLiteral(" (%1)").arg(heard.detail1);
    if (!heard.has.isEmpty())
        text += QStringLiteral(" reading ") + heard.has.join(QLatin1Char(','));
    if (!heard.lacks.isEmpty())
        text += QStringLiteral(" without ") + heard.lacks.join(QLatin1Char(','));
    return text;
}

} // namespace

class AccessibilityEventsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void eventsOfEachAction_data();
    void eventsOfEachAction();

private:
    std::unique_ptr<BusListener> m_listener;
    std::unique_ptr<BusListener> m_announcing;
};

void AccessibilityEventsTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_listener = std::make_unique<BusListener>();
    const QString problem = m_listener->start(false);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Every case, first to a screen reader that does not listen for announcements (Orca 43), then,
// once a second listener listens for them, to one that does (Orca 48).
void AccessibilityEventsTest::eventsOfEachAction_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("announcing");
    for (bool announcing : {false, true})
        for (std::size_t i = 0; i < cases().size(); ++i)
            QTest::addRow("%s: %s", announcing ? "announcing" : "not announcing", cases()[i].name)
                << int(i) << announcing;
}

void AccessibilityEventsTest::eventsOfEachAction()
{
    QFETCH(int, index);
    QFETCH(bool, announcing);
    if (announcing && !m_announcing) {
        m_announcing = std::make_unique<BusListener>();
        const QString problem = m_announcing->start(true);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_listener.reset();
    }
    BusListener* listener = announcing ? m_announcing.get() : m_listener.get();
    QVERIFY2(listener, "no listener");
    const Case c =
        announcing ? toAnnouncing(cases().at(std::size_t(index))) : cases().at(std::size_t(index));
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY2(listener->connect(), "no event reached the listener");
    // A screen reader hears of the focus only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));

    const auto objectOf = [&](const Element& element) -> QObject* {
        switch (element.kind) {
        case Element::Option:
            return probe.option(element.row);
        case Element::Box:
            return probe.tickBox(element.row, element.column);
        case Element::CheckButton:
            return probe.command(Command::Check);
        case Element::ClearButton:
            return probe.command(Command::Clear);
        case Element::Announcer:
            return probe.window->findChild<Announcer*>();
        case Element::TextArea:
            return probe.textArea();
        case Element::Window:
            return probe.window.get();
        case Element::Key:
            break;
        }
        return nullptr;
    };
    // A click, or a key; false if the key did nothing.
    const auto click = [&](const Element& element) {
        if (element.kind != Element::Key) {
            probe.click(qobject_cast<QAbstractButton*>(objectOf(element)));
            return true;
        }
        // On X the key reaches the widget a moment later, through the event loop: it is done once
        // it has moved the focus or chosen a person (what the keys of the cases do).
        const auto state = [&] {
            return std::pair(probe.window->focusWidget(), probe.grid().selectedPerson());
        };
        const auto before = state();
        QTest::keyClick(probe.window->focusWidget(), Qt::Key(element.row));
        return QTest::qWaitFor([&] { return state() != before; });
    };
    for (const Element& element : c.before)
        QVERIFY2(click(element), "a key did nothing");
    QVERIFY(listener->sync());
    for (const Element& element : c.steps)
        QVERIFY2(click(element), "a key did nothing");
    const std::optional<std::vector<BusEvent>> events = listener->sync();
    QVERIFY2(events, "the mark after the steps did not reach the listener");

    const auto path = [&](const Element& element) { return busPath(objectOf(element)); };
    // The words the window handed to screen readers last.
    const auto lastAnnouncement = [&] {
        auto* announcer = probe.window->findChild<Announcer*>();
        return announcer ? announcer->lastWords() : QString();
    };
    // The name the element has now, as the window tells it.
    const auto currentName = [&](const Element& element) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(objectOf(element));
        return iface ? iface->text(QAccessible::Name) : QStringLiteral("(not accessible)");
    };
    const auto matches = [&](const BusEvent& event, const Heard& heard) {
        if (event.path != path(heard.element) || event.type != QLatin1String(heard.type) ||
            (heard.detail1 != kAnyDetail && event.detail1 != heard.detail1))
            return false;
        for (const QString& state : heard.has)
            if (!event.states.contains(state))
                return false;
        for (const QString& state : heard.lacks)
            if (event.states.contains(state))
                return false;
        return true;
    };

    QStringList problems;
    for (const Heard& heard : c.heard) {
        const auto found = std::find_if(events->begin(), events->end(),
                                        [&](const BusEvent& e) { return matches(e, heard); });
        if (found == events->end()) {
            problems << QStringLiteral("not heard: ") + describe(heard);
            continue;
        }
        // A change is told once: a reader says each event.
        if (const auto times = std::count_if(events->begin(), events->end(),
                                             [&](const BusEvent& e) { return matches(e, heard); });
            times > 1)
            problems << QStringLiteral("heard %1 times: ").arg(times) + describe(heard);
        // What the reader then speaks: the element's name, or the words a new description
        // carries; it must be what the window holds now.
        const bool byName = heard.type == kNameChanged || heard.type == kShown;
        const bool byDescription =
            heard.type == kDescriptionChanged || heard.type == QLatin1String(kAnnounced);
        if (!byName && !byDescription)
            continue;
        const QString expected = byName ? currentName(heard.element) : lastAnnouncement();
        const auto said = [&](const BusEvent& e) {
            return matches(e, heard) && !expected.isEmpty() &&
                   (byName ? e.name : e.text) == expected;
        };
        if (std::none_of(events->begin(), events->end(), said))
            problems << QStringLiteral("%1: the reader got \"%2\", not \"%3\"")
                            .arg(describe(heard), byName ? found->name : found->text, expected);
    }
    for (const Heard& heard : c.notHeard)
        if (std::any_of(events->begin(), events->end(),
                        [&](const BusEvent& e) { return matches(e, heard); }))
            problems << QStringLiteral("heard: ") + describe(heard);
    for (const auto& [first, second] : c.notBefore) {
        const auto isSecond = [&](const BusEvent& e) { return matches(e, second); };
        const auto until = std::find_if(events->begin(), events->end(), isSecond);
        if (std::any_of(events->begin(), until,
                        [&](const BusEvent& e) { return matches(e, first); }))
            problems << QStringLiteral("heard %1 before %2").arg(describe(first), describe(second));
    }
    if (!problems.isEmpty()) {
        QStringList arrived;
        for (const BusEvent& event : *events)
            arrived << QStringLiteral("    ") + event.toString();
        QFAIL(qPrintable(problems.join(QLatin1Char('\n')) + QStringLiteral("\n  the events:\n") +
                         arrived.join(QLatin1Char('\n'))));
    }
}

KALVETRA_GUI_TEST_MAIN(AccessibilityEventsTest)
#include "AccessibilityEventsTest.moc"
