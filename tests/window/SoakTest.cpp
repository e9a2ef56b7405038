// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a long random run: tens of thousands of clicks, rapid double clicks and
// keys on every element, in an order drawn from a seeded generator. After every single event
// the widgets must show the window's answer grid, only „Провери“ may have greyed a cell, and
// the grid must be what the clicks the buttons reported make of the test's own model of the
// quiz's rules (Model, below, written here from the rules and sharing no code with the core):
// each click one operation on the right row and column, nothing more.
//
// A failure names the seed and the last events before it. To run one seed again:
//   KALVETRA_SOAK_SEED=<seed> ./SoakTest

#include "testsupport/GuiTestMain.h"
#include "testsupport/TestContent.h"
#include "testsupport/WindowProbe.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace kalvetra;

class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomUse_data();
    void randomUse();
};

namespace {

using Cells = std::array<std::array<CellState, kColumnCount>, kRowCount>;

int digit(CellState state)
{
    return static_cast<int>(state);
}

// Which button a click came from, as the model needs it.
struct ButtonId {
    enum Kind { Option, Tick, Check, Clear } kind;
    int row = 0;
    int column = 0;
    bool operator==(const ButtonId&) const = default;
};

ElementRef elementOf(const ButtonId& id)
{
    switch (id.kind) {
    case ButtonId::Option:
        return optionElement(id.row);
    case ButtonId::Tick:
        return tickBoxElement(id.row, id.column);
    case ButtonId::Check:
        return commandElement(Command::Check);
    case ButtonId::Clear:
        return commandElement(Command::Clear);
    }
    Q_UNREACHABLE();
}

QString describe(const ButtonId& id)
{
    return toQString(elementName(elementOf(id)));
}

QString describe(const std::vector<ButtonId>& ids)
{
    QStringList names;
    for (const ButtonId& id : ids)
        names << describe(id);
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The quiz's rules as a pupil meets them, written out here independently of the core, as the
// oracle the window's grid is judged by: what each click does to the cells, the locks, the
// chosen person and the text.
class Model {
public:
    explicit Model(const QuizContent& content)
        : m_content(content), m_text(content.exerciseStatement())
    {
        for (auto& row : m_enabled)
            row.fill(true);
    }

    void click(const ButtonId& id)
    {
        switch (id.kind) {
        case ButtonId::Option:
            select(id.row);
            break;
        case ButtonId::Tick:
            if (m_enabled[id.row][id.column])
                m_cells[id.row][id.column] = afterClick(m_cells[id.row][id.column]);
            break;
        case ButtonId::Check:
            check();
            break;
        case ButtonId::Clear:
            // Every cell clear and free, nobody chosen; the text stays.
            for (int r = 0; r < kRowCount; ++r) {
                m_cells[r].fill(CellState::Clear);
                m_enabled[r].fill(true);
            }
            m_selected.reset();
            break;
        }
    }

    // Choosing a person frees that row alone and shows the biography; no cell changes.
    void select(int row)
    {
        for (int r = 0; r < kRowCount; ++r)
            m_enabled[r].fill(r == row);
        m_selected = row;
        m_text = m_content.biography(row);
    }

    const Cells& cells() const { return m_cells; }
    bool isEnabled(int row, int column) const { return m_enabled[row][column]; }
    std::optional<int> selected() const { return m_selected; }
    const std::string& text() const { return m_text; }

private:
    // A tick box's click: a clear or greyed box is ticked, a ticked one cleared.
    static CellState afterClick(CellState state)
    {
        struct Rule {
            CellState before, after;
        };
        static constexpr std::array<Rule, 3> kRules{{
            {CellState::Clear, CellState::Ticked},
            {CellState::Ticked, CellState::Clear},
            {CellState::Greyed, CellState::Ticked},
        }};
        return std::find_if(kRules.begin(), kRules.end(),
                            [state](const Rule& rule) { return rule.before == state; })
            ->after;
    }

    // „Провери“: a cell whose tick disagrees with the key turns grey (a grey one stays grey),
    // and the text becomes one line a row: "4) 120 >< 110", or " =  " where the row's three
    // cells read as its key.
    void check()
    {
        m_text.clear();
        for (int r = 0; r < kRowCount; ++r) {
            std::string answer, key;
            for (int c = 0; c < kColumnCount; ++c) {
                const CellState expected =
                    m_content.applies(r, c) ? CellState::Ticked : CellState::Clear;
                if (m_cells[r][c] != expected)
                    m_cells[r][c] = CellState::Greyed;
                answer += char('0' + digit(m_cells[r][c]));
                key += char('0' + digit(expected));
            }
            m_text += std::to_string(r + 1) + ") " + answer + (answer == key ? " =  " : " >< ") +
                      key + "\r\n";
        }
    }

    const QuizContent& m_content;
    Cells m_cells{};
    std::array<std::array<bool, kColumnCount>, kRowCount> m_enabled{};
    std::optional<int> m_selected;
    std::string m_text;
};

// The grid's cells.
Cells cellsOf(const AnswerGrid& grid)
{
    Cells cells{};
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            cells[r][c] = grid.cell(r, c);
    return cells;
}

// The cells as the report writes them, row by row: "001 020 …".
QString cellsText(const Cells& cells)
{
    QString text;
    for (int r = 0; r < kRowCount; ++r) {
        if (r)
            text += QLatin1Char(' ');
        for (const CellState cell : cells[r])
            text += QChar(u'0' + digit(cell));
    }
    return text;
}

QString selectionText(std::optional<int> row)
{
    return row ? QString::number(*row) : QStringLiteral("none");
}

// Labels, frames and locked boxes ignore mouse events; Qt Test warns of each one, which would
// bury the log.
QtMessageHandler s_previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("not accepted by receiving widget")))
        return;
    s_previousHandler(type, context, message);
}

// A few fixed seeds, or the one in KALVETRA_SOAK_SEED.
std::optional<quint32> seedFromEnvironment()
{
    const QByteArray value = qgetenv("KALVETRA_SOAK_SEED");
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const quint32 seed = value.trimmed().toUInt(&ok, 0);
    if (!ok)
        qFatal("KALVETRA_SOAK_SEED is not a number: %s", value.constData());
    return seed;
}

constexpr int kLongRun = 24000;
constexpr int kShortRun = 8000;
constexpr std::size_t kEventsKept = 30;

// One run of random events on one window, with every check after every event.
class Soak {
public:
    explicit Soak(quint32 seed)
        : m_probe(test::testContent()), m_seed(seed), m_random(seed),
          m_model(m_probe.grid().content())
    {
        if (!m_probe.complete())
            return; // startProblem() names what is missing
        for (int r = 0; r < kRowCount; ++r) {
            watch(m_probe.option(r), {ButtonId::Option, r});
            for (int c = 0; c < kColumnCount; ++c)
                watch(m_probe.tickBox(r, c), {ButtonId::Tick, r, c});
        }
        watch(m_probe.command(Command::Check), {ButtonId::Check});
        watch(m_probe.command(Command::Clear), {ButtonId::Clear});
        for (const ElementGroup& group : layoutTable())
            for (int index = group.firstIndex; index < group.firstIndex + group.count; ++index)
                if (group.kind == ElementKind::Label || group.kind == ElementKind::GroupFrame)
                    m_inert.push_back(find<QWidget>(toQString(elementName(group, index))));
    }

    KalvetraWindow* window() const { return m_probe.window.get(); }

    // Empty if the window is as it must be at start; else what is wrong.
    QString startProblem() const
    {
        if (!m_probe.complete())
            return QString::fromUtf8(m_probe.problem());
        for (QWidget* widget : m_inert)
            if (!widget)
                return QStringLiteral("a label or frame is missing");
        return problemAfter();
    }

    // Sends event `index`; empty if every check holds afterwards, else the failure message.
    QString step(int index)
    {
        m_clicks.clear();
        m_before = cellsOf(m_probe.grid());
        m_beforeText = cellsText(m_before);
        const Expectation expectation = sendRandomEvent();
        remember(QStringLiteral("#%1 %2").arg(index).arg(m_description));
        for (const ButtonId& id : m_clicks) {
            m_model.click(id);
            ++m_clickCount[id.kind];
        }
        if (expectation.stepTo)
            m_model.select(*expectation.stepTo);
        if (expectation.kind == Expectation::AnotherOption && !m_clicks.empty())
            ++m_arrowChoices;
        const Cells after = cellsOf(m_probe.grid());
        m_eventsWithGreyed += std::any_of(after.begin(), after.end(), [](const auto& row) {
            return std::find(row.begin(), row.end(), CellState::Greyed) != row.end();
        });
        QString problem = clicksProblem(expectation);
        if (problem.isEmpty())
            problem = problemAfter();
        return problem.isEmpty() ? QString() : failureMessage(index, problem);
    }

    // How much of the window the run reached, for the log.
    QString summary() const
    {
        return QStringLiteral("seed %1: clicks on options %2, tick boxes %3, „Провери“ %4, "
                              "„Чисти“ %5; persons chosen by arrow keys %6; "
                              "events after which a cell was greyed %7")
            .arg(m_seed)
            .arg(m_clickCount[ButtonId::Option])
            .arg(m_clickCount[ButtonId::Tick])
            .arg(m_clickCount[ButtonId::Check])
            .arg(m_clickCount[ButtonId::Clear])
            .arg(m_arrowChoices)
            .arg(m_eventsWithGreyed);
    }

private:
    // Which clicks the event that was sent must produce.
    struct Expectation {
        enum Kind {
            Exactly,       // the clicks in `clicks`, in order
            AnotherOption, // none, or one on an option other than `clicks[0]` (arrow key)
        } kind = Exactly;
        std::vector<ButtonId> clicks;
        // Up or Down on a tick box chooses this person without a click.
        std::optional<int> stepTo;
    };

    template <typename Widget> Widget* find(const QString& name) const
    {
        return m_probe.window->findChild<Widget*>(name);
    }

    void watch(QAbstractButton* button, ButtonId id)
    {
        m_buttons.emplace_back(button, id);
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [this, id] { m_clicks.push_back(id); });
    }

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    const ButtonId* idOf(const QWidget* widget) const
    {
        for (const auto& [button, id] : m_buttons)
            if (button == widget)
                return &id;
        return nullptr;
    }

    QString stateOf(const ButtonId& id) const
    {
        if (id.kind == ButtonId::Tick) {
            const AnswerGrid& grid = m_probe.grid();
            return QStringLiteral("%1, %2")
                .arg(grid.isEnabled(id.row, id.column) ? "enabled" : "locked")
                .arg(digit(grid.cell(id.row, id.column)));
        }
        if (id.kind == ButtonId::Option)
            return m_probe.option(id.row)->isChecked() ? QStringLiteral("on")
                                                       : QStringLiteral("off");
        return {};
    }

    Expectation sendRandomEvent()
    {
        const int choice = below(100);
        if (choice < 56)
            return mouseOnButton(choice < 46 ? 1 : 2);
        if (choice < 60)
            return mouseOnText(choice < 58 ? 1 : 2);
        if (choice < 66)
            return mouseOnInert(choice < 63 ? 1 : 2);
        return keyOnFocus();
    }

    // A click (or a rapid double click) on an option button, a tick box or a push button.
    Expectation mouseOnButton(int clicks)
    {
        // Tick boxes are the most numerous elements, and half the clicks on them go to the
        // chosen row, or most would land on locked boxes; "Чисти" wipes the answers, so it
        // comes less often than "Провери".
        const int pick = below(100);
        QAbstractButton* button = nullptr;
        if (pick < 20) {
            button = m_probe.option(below(kRowCount));
        } else if (pick < 85) {
            const std::optional<int> selected = m_probe.grid().selectedPerson();
            const int row = selected && below(2) == 0 ? *selected : below(kRowCount);
            button = m_probe.tickBox(row, below(kColumnCount));
        } else if (pick < 96) {
            button = m_probe.command(Command::Check);
        } else {
            button = m_probe.command(Command::Clear);
        }
        const ButtonId id = *idOf(button);
        const bool atCentre = below(2) == 0;
        const QPoint point =
            atCentre ? button->rect().center() : test::WindowProbe::clickPoint(button);
        const QString state = stateOf(id);
        m_description = QStringLiteral("%1 %2%3 at %4")
                            .arg(clicks == 1 ? "click" : "double click", describe(id),
                                 state.isEmpty() ? state : QStringLiteral(" (%1)").arg(state),
                                 atCentre ? "centre" : "indicator");
        const bool reacts = button->isEnabled();
        mouse(button, point, clicks);
        Expectation expectation;
        if (reacts)
            expectation.clicks.assign(clicks, id);
        return expectation;
    }

    Expectation mouseOnText(int clicks)
    {
        QWidget* viewport = m_probe.textArea()->viewport();
        const QPoint point(below(viewport->width()), below(viewport->height()));
        m_description = QStringLiteral("%1 Text1_0 at %2,%3")
                            .arg(clicks == 1 ? "click" : "double click")
                            .arg(point.x())
                            .arg(point.y());
        mouse(viewport, point, clicks);
        return {};
    }

    Expectation mouseOnInert(int clicks)
    {
        QWidget* widget = m_inert[below(int(m_inert.size()))];
        const bool atCentre = below(2) == 0;
        const QPoint point = atCentre ? widget->rect().center()
                                      : QPoint(below(widget->width()), below(widget->height()));
        m_description = QStringLiteral("%1 %2 at %3,%4")
                            .arg(clicks == 1 ? "click" : "double click", widget->objectName())
                            .arg(point.x())
                            .arg(point.y());
        mouse(widget, point, clicks);
        return {};
    }

    // What a user's hand sends: press and release, and for a double click a second press
    // that arrives as a double click, then its release.
    static void mouse(QWidget* widget, QPoint point, int clicks)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, point);
        if (clicks == 2) {
            QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
            QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
        }
    }

    Expectation keyOnFocus()
    {
        struct KeyChoice {
            Qt::Key key;
            const char* name;
            int weight;
        };
        static constexpr std::array<KeyChoice, 8> kKeys{{
            {Qt::Key_Tab, "Tab", 3},
            {Qt::Key_Backtab, "Backtab", 2},
            {Qt::Key_Space, "Space", 3},
            {Qt::Key_Return, "Return", 1},
            {Qt::Key_Up, "Up", 2},
            {Qt::Key_Down, "Down", 2},
            {Qt::Key_Left, "Left", 1},
            {Qt::Key_Right, "Right", 2},
        }};
        int draw = below(16);
        std::size_t chosen = 0;
        while (draw >= kKeys[chosen].weight)
            draw -= kKeys[chosen++].weight;
        const Qt::Key key = kKeys[chosen].key;
        const char* const keyName = kKeys[chosen].name;
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus ? focus : window();
        const ButtonId* id = idOf(focus);
        m_description =
            QStringLiteral("key %1 to %2%3")
                .arg(QLatin1String(keyName), target->objectName(),
                     id && !stateOf(*id).isEmpty() ? QStringLiteral(" (%1)").arg(stateOf(*id))
                                                   : QString());

        // Space clicks the focused button, Return a push button or an option; Up or Down on any
        // option, and Left or Right on the option that is on, may choose the next person; Up or
        // Down on a tick box chooses the previous or next person. A locked box does nothing,
        // whatever the key.
        Expectation expectation;
        if (id && focus->isEnabled()) {
            const bool pushButton = id->kind == ButtonId::Check || id->kind == ButtonId::Clear;
            const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
                               key == Qt::Key_Right;
            const int step = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
            if (key == Qt::Key_Space ||
                (key == Qt::Key_Return && (pushButton || id->kind == ButtonId::Option)))
                expectation.clicks = {*id};
            else if (step != 0 && id->kind == ButtonId::Tick && id->row + step >= 0 &&
                     id->row + step < kRowCount)
                expectation.stepTo = id->row + step;
            else if (arrow && id->kind == ButtonId::Option &&
                     (step != 0 || m_probe.option(id->row)->isChecked()))
                expectation = {Expectation::AnotherOption, {*id}, std::nullopt};
        }
        QTest::keyClick(target, key);
        return expectation;
    }

    QString clicksProblem(const Expectation& expectation) const
    {
        if (expectation.kind == Expectation::AnotherOption) {
            if (m_clicks.empty())
                return {};
            if (m_clicks.size() == 1 && m_clicks[0].kind == ButtonId::Option &&
                m_clicks[0] != expectation.clicks[0])
                return {};
            return QStringLiteral(
                       "the arrow key caused the clicks %1; at most one on another option "
                       "was expected")
                .arg(describe(m_clicks));
        }
        if (m_clicks != expectation.clicks)
            return QStringLiteral("the event caused the clicks %1 instead of %2")
                .arg(describe(m_clicks), describe(expectation.clicks));
        return {};
    }

    // After an event that caused the clicks `m_clicks`: the widgets show the grid, a cell turned
    // grey only if „Провери“ was clicked, and the grid is the model.
    QString problemAfter() const
    {
        const AnswerGrid& grid = m_probe.grid();
        if (const QString difference = m_probe.mismatch(); !difference.isEmpty())
            return QStringLiteral("the window does not show the grid: %1").arg(difference);

        const bool checking = std::find(m_clicks.begin(), m_clicks.end(),
                                        ButtonId{ButtonId::Check}) != m_clicks.end();
        for (int r = 0; r < kRowCount; ++r)
            for (int c = 0; c < kColumnCount; ++c)
                if (grid.cell(r, c) == CellState::Greyed && m_before[r][c] != CellState::Greyed &&
                    !checking)
                    return QStringLiteral("cell %1,%2 turned greyed without „Провери“")
                        .arg(r)
                        .arg(c);

        if (cellsOf(grid) != m_model.cells())
            return QStringLiteral("the cells are %1, the clicks make them %2")
                .arg(cellsText(cellsOf(grid)), cellsText(m_model.cells()));
        for (int r = 0; r < kRowCount; ++r)
            for (int c = 0; c < kColumnCount; ++c)
                if (grid.isEnabled(r, c) != m_model.isEnabled(r, c))
                    return QStringLiteral("cell %1,%2 is %3, the clicks make it %4")
                        .arg(r)
                        .arg(c)
                        .arg(grid.isEnabled(r, c) ? "enabled" : "locked",
                             m_model.isEnabled(r, c) ? "enabled" : "locked");
        if (grid.selectedPerson() != m_model.selected())
            return QStringLiteral("the chosen person is %1, the clicks make it %2")
                .arg(selectionText(grid.selectedPerson()), selectionText(m_model.selected()));
        if (grid.text() != m_model.text())
            return QStringLiteral("the text is\n%1\nthe clicks make it\n%2")
                .arg(test::WindowProbe::shown(grid.text()),
                     test::WindowProbe::shown(m_model.text()));
        return {};
    }

    void remember(const QString& event)
    {
        m_recent.push_back(event);
        if (m_recent.size() > kEventsKept)
            m_recent.pop_front();
    }

    QString failureMessage(int index, const QString& problem) const
    {
        QString message =
            QStringLiteral("seed %1, event #%2: %3\nclicks caused: %4\ncells before: %5"
                           "\nlast events (rerun with KALVETRA_SOAK_SEED=%1):")
                .arg(m_seed)
                .arg(index)
                .arg(problem, describe(m_clicks), m_beforeText);
        for (const QString& event : m_recent)
            message += QStringLiteral("\n  ") + event;
        return message;
    }

    test::WindowProbe m_probe;
    quint32 m_seed;
    std::mt19937 m_random;
    Model m_model;
    std::vector<std::pair<QAbstractButton*, ButtonId>> m_buttons;
    std::vector<QWidget*> m_inert;
    std::vector<ButtonId> m_clicks;
    Cells m_before{};
    QString m_beforeText;
    QString m_description;
    std::deque<QString> m_recent;
    std::array<int, 4> m_clickCount{};
    int m_arrowChoices = 0;
    int m_eventsWithGreyed = 0;
};

} // namespace

void SoakTest::initTestCase()
{
    s_previousHandler = qInstallMessageHandler(quietHandler);
}

void SoakTest::cleanupTestCase()
{
    qInstallMessageHandler(s_previousHandler);
}

void SoakTest::randomUse_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("events");
    if (const std::optional<quint32> seed = seedFromEnvironment()) {
        QTest::newRow(qPrintable(QStringLiteral("KALVETRA_SOAK_SEED=%1").arg(*seed)))
            << *seed << kLongRun;
        return;
    }
    QTest::newRow("seed 1, long") << quint32(1) << kLongRun;
    QTest::newRow("seed 20240917") << quint32(20240917) << kShortRun;
    QTest::newRow("seed 4051934129") << quint32(4051934129u) << kShortRun;
}

void SoakTest::randomUse()
{
    QFETCH(quint32, seed);
    QFETCH(int, events);

    Soak soak(seed);
    QVERIFY(QTest::qWaitForWindowActive(soak.window()));
    if (const QString problem = soak.startProblem(); !problem.isEmpty())
        QFAIL(qPrintable(QStringLiteral("seed %1, at start: %2").arg(seed).arg(problem)));
    for (int index = 1; index <= events; ++index)
        if (const QString failure = soak.step(index); !failure.isEmpty())
            QFAIL(qPrintable(failure));
    qInfo().noquote() << soak.summary();
}

KALVETRA_GUI_TEST_MAIN(SoakTest)
#include "SoakTest.moc"
