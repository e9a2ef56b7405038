// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/KalvetraWindow.h"

#include "quiz/SpokenText.h"
#include "window/Announcer.h"
#include "window/AtSpiSignals.h"
#include "window/QueuedPress.h"
#include "window/ReaderWidgets.h"
#include "window/TickBox.h"
#include "window/layout/ElementName.h"
#include "window/layout/LayoutTable.h"
#include "window/layout/QtConversions.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace kalvetra {

namespace {

Qt::CheckState toCheckState(CellState state)
{
    switch (state) {
    case CellState::Clear:
        return Qt::Unchecked;
    case CellState::Ticked:
        return Qt::Checked;
    case CellState::Greyed:
        return Qt::PartiallyChecked;
    }
    return Qt::Unchecked;
}

// What a screen reader calls an element whose caption alone says too little or would be read
// wrong. A tick box is named by its state, its column in a word and its person, which are heard
// at once when the focus lands on it; its category in full is its description, heard after them
// or on request (Where Am I), while its column's frame has no name (ColumnFrame). Categories are
// spoken with their ordinal in words. The text area is named by what it shows (describeText).
// Empty: the caption.
QString readerName(const ElementGroup& group, int index, const QuizContent& content)
{
    switch (group.kind) {
    case ElementKind::TickBox:
        return toQString(
            spokenCell(content, index, group.column, CellState::Clear, kCellStateInName));
    case ElementKind::Label:
        return group.text == TextSource::Heading ? toQString(spokenCategory(content, index))
                                                 : QString();
    default:
        return {};
    }
}

// What a screen reader says of an element after its name and state; the text area's is set with
// its name.
QString readerDescription(const ElementGroup& group, const QuizContent& content)
{
    return group.kind == ElementKind::TickBox ? toQString(spokenCategory(content, group.column))
                                              : QString();
}

// Lets the text area keep the shaped glyphs of each new paragraph between laying it out and
// drawing it. A QTextLayout normally drops them once its lines are laid out, so that every
// paint of the text area shapes the whole text again. The document announces a change before
// its layout sees it, so the new paragraphs keep their glyphs from their first layout on.
void keepShapedText(QTextDocument* document)
{
    QObject::connect(
        document, &QTextDocument::contentsChange, document, [document](int from, int, int added) {
            for (QTextBlock block = document->findBlock(from);
                 block.isValid() && block.position() <= from + added; block = block.next())
                block.layout()->setCacheEnabled(true);
        });
}

} // namespace

KalvetraWindow::KalvetraWindow(const QuizContent& content, QWidget* parent)
    : QWidget(parent), m_grid(content)
{
    setObjectName(QStringLiteral("Kalvetra"));
    setWindowTitle(toQString(kFormTitle));
    setFont(formFont());
    setFixedSize(twipsToPixels(kFormWidthTwips), twipsToPixels(kFormHeightTwips));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildElements();
    m_announcer = new Announcer(this);
    auto* reportKey = new QShortcut(QKeySequence(toQString(kReportKey)), this);
    connect(reportKey, &QShortcut::activated, this, &KalvetraWindow::onReportKey);
    auto* helpKey = new QShortcut(QKeySequence(toQString(kHelpKey)), this);
    connect(helpKey, &QShortcut::activated, this, &KalvetraWindow::onHelpKey);
    m_grid.setObserver(this);
}

KalvetraWindow::~KalvetraWindow()
{
    m_grid.setObserver(nullptr);
}

void KalvetraWindow::buildElements()
{
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const ElementGroup& group : layoutTable()) {
        QWidget* container =
            group.container.empty() ? this : findChild<QWidget*>(toQString(group.container));
        if (!container)
            qFatal("Kalvetra: no container %s for %s", qPrintable(toQString(group.container)),
                   qPrintable(toQString(group.family)));
        // One palette per run of elements, shared by all of them.
        const bool isButton = group.kind == ElementKind::PushButton;
        QPalette palette;
        if (group.hasBackground)
            palette.setColor(isButton ? QPalette::Button : QPalette::Window,
                             toQColor(group.background));

        for (int k = 0; k < group.count; ++k) {
            const int index = group.firstIndex + k;
            QWidget* widget = createElement(group, index, container);
            widget->setObjectName(toQString(elementName(group, index)));
            widget->setGeometry(toQRect(elementRect(group, index)));
            if (const QString name = readerName(group, index, m_grid.content()); !name.isEmpty())
                widget->setAccessibleName(name);
            if (const QString description = readerDescription(group, m_grid.content());
                !description.isEmpty())
                widget->setAccessibleDescription(description);
            if (group.hasBackground) {
                widget->setPalette(palette);
                if (!isButton) {
                    widget->setBackgroundRole(QPalette::Window);
                    widget->setAutoFillBackground(true);
                }
            }
            if (widget->focusPolicy() & Qt::TabFocus)
                tabOrder.emplace_back(group.firstTab + k, widget);
        }
    }
    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    // Heard with the focus at start, before any key: what the text area shows and what to do.
    describeText();
    m_text->setFocus();
}

QWidget* KalvetraWindow::createElement(const ElementGroup& group, int index, QWidget* container)
{
    const QString text = toQString(elementText(group, index, m_grid.content()));
    switch (group.kind) {
    case ElementKind::Label: {
        // Plain text: the captions are never markup, and a label left to guess looks for it.
        auto* label = new QLabel(container);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setAlignment(Qt::AlignTop |
                            (group.text == TextSource::Title ? Qt::AlignHCenter : Qt::AlignLeft));
        return label;
    }
    case ElementKind::GroupFrame:
        if (group.text == TextSource::FrameCaption)
            return new ColumnFrame(text, container);
        return new QGroupBox(text, container);
    case ElementKind::OptionButton: {
        auto* option = new OptionButton(text, container);
        connect(option, &QRadioButton::clicked, this, [this, index] { onOptionClicked(index); });
        option->setStepHandler([this, index](int step) { onOptionStep(index, step); });
        m_options[index] = option;
        return option;
    }
    case ElementKind::TickBox: {
        auto* box = new TickBox(text, container);
        box->setClickHandler(
            [this, index, column = group.column] { onCellClicked(index, column); });
        box->setArrowHandler([this, index, column = group.column](int rowStep, int columnStep) {
            onCellArrow(index, column, rowStep, columnStep);
        });
        box->installEventFilter(this);
        m_tickBoxes[group.column][index] = box;
        return box;
    }
    case ElementKind::PushButton: {
        auto* button = new QueuedPress<QPushButton>(text, container);
        button->setAutoDefault(true); // Enter presses it, as Space does
        connect(button, &QPushButton::clicked, this,
                [this, index, button] { onCommandClicked(index, button); });
        return button;
    }
    case ElementKind::TextArea: {
        m_text = new QTextEdit(container);
        m_text->setReadOnly(true);
        m_text->setAcceptRichText(false);
        m_text->setUndoRedoEnabled(false);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setTabChangesFocus(true);
        m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        keepShapedText(m_text->document());
        connect(m_text, &QTextEdit::cursorPositionChanged, this, &KalvetraWindow::onCaretMoved);
        m_text->installEventFilter(this);
        m_text->viewport()->installEventFilter(this);
        return m_text;
    }
    }
    Q_UNREACHABLE();
}

void KalvetraWindow::showEvent(QShowEvent*)
{
    // The text area is filled when the window is first shown, now that it has its final width,
    // so that the statement is laid out once; from then on the grid announces each new text.
    if (m_text->document()->isEmpty())
        showText(m_grid.text());
}

void KalvetraWindow::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), toQColor(kFormBackground));
}

void KalvetraWindow::onOptionClicked(int row)
{
    m_grid.SelectPerson(row);
    showChoice();
}

void KalvetraWindow::onOptionStep(int row, int step)
{
    const int next = row + step;
    if (next < 0 || next >= kRowCount)
        return;
    // As a click: the same choice, and whatever follows a click follows. The choice first, so
    // that a screen reader speaks the person with the focus as chosen.
    m_options[next]->click();
    m_options[next]->setFocus(Qt::OtherFocusReason);
}

bool KalvetraWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // The caret moves by the pupil's keys and clicks in the text area, and by a screen reader
    // reading it all, whose own speech is ahead of it then.
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        m_caretByPupil = watched == m_text || watched == m_text->viewport();
        break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        m_caretByPupil = false;
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The name first, for the caret's line now, before Qt tells screen readers of the focus.
        // A click says the line it puts the caret on (onCaretMoved).
        if (watched == m_text)
            describeText();
        if (watched == m_text && reason != Qt::MouseFocusReason)
            onTextFocused(true);
        else if (watched != m_text && watched != m_text->viewport()) // a tick box
            onBoxFocused(reason);
        break;
    }
    case QEvent::FocusOut:
        if (watched == m_text)
            m_caretByPupil = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void KalvetraWindow::onBoxFocused(Qt::FocusReason reason)
{
    // The keys of the grid are said once, to a keyboard user.
    if (!m_gridKeysSaid && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
        m_gridKeysSaid = true;
        announce(kSpokenGridEntry, Urgency::Polite);
    }
}

void KalvetraWindow::onTextFocused(bool arriving)
{
    // The screen reader says the text area's name and its line; the line of the report follows
    // in words where the name does not say them, with the legend the first time for each report.
    // The name is heard as the focus arrives, and when the report replaces a text under the
    // focus only by a reader that speaks a new name.
    if (m_grid.textKind() != TextKind::Report || m_caretLine >= kRowCount)
        return;
    const ReportLineWay way = currentReportLineWay();
    const bool nameHeard = arriving || way.renameSpoken;
    const std::string words =
        spokenReportArrival(m_grid, m_caretLine, std::exchange(m_legendDue, false),
                            nameHeard ? way.inName : ReportLineInName::No);
    if (!words.empty())
        announce(words, Urgency::Polite);
}

void KalvetraWindow::onCellArrow(int row, int column, int rowStep, int columnStep)
{
    const int nextRow = row + rowStep, nextColumn = column + columnStep;
    if (nextRow < 0 || nextRow >= kRowCount || nextColumn < 0 || nextColumn >= kColumnCount) {
        announce(spokenGridEdge(rowStep, columnStep), Urgency::Polite);
        return;
    }
    TickBox* next = m_tickBoxes[nextColumn][nextRow];
    if (nextRow == row) {
        // The same person's row: no choice, and the box there is as enabled as this one.
        next->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus goes to the next person's box before the grid locks the row it leaves, so that
    // screen readers hear of one focus, the new box's: a locked box that had the focus would
    // hand it on along the tab order, and taking the focus away first would tell of a focus on
    // the box left. The grid unlocks the next row in a moment.
    next->setEnabled(true);
    next->setFocus(Qt::OtherFocusReason);
    m_grid.SelectPerson(nextRow);
    showChoice();
}

void KalvetraWindow::showChoice()
{
    announce(spokenText(m_grid.text()), Urgency::Polite);
}

void KalvetraWindow::onReportKey()
{
    if (!m_grid.hasReport()) {
        announce(kSpokenNoReport, Urgency::Polite);
        return;
    }
    if (m_grid.reportCleared()) {
        announce(kSpokenNotChecked, Urgency::Polite);
        return;
    }
    const bool wasInText = m_text->hasFocus();
    m_grid.showReport();
    // Going to the text area speaks its name and line, then the line in words (onTextFocused);
    // a text area that had the focus already speaks nothing of a new text, so the words are said.
    if (wasInText)
        onTextFocused(false);
    else
        m_text->setFocus(Qt::ShortcutFocusReason);
}

void KalvetraWindow::onHelpKey()
{
    QWidget* focus = QApplication::focusWidget();
    for (int c = 0; c < kColumnCount; ++c)
        for (int r = 0; r < kRowCount; ++r)
            if (m_tickBoxes[c][r] == focus) {
                announce(spokenCellHelp(m_grid, r, c), Urgency::Polite);
                return;
            }
    announce(spokenHelp(m_grid), Urgency::Polite);
}

void KalvetraWindow::onCaretMoved()
{
    const int line = m_text->textCursor().blockNumber();
    if (line == m_caretLine)
        return;
    m_caretLine = line;
    if (m_grid.textKind() != TextKind::Report)
        return;
    const ReportLineWay way = currentReportLineWay();
    const bool byPupil = m_caretByPupil && m_text->hasFocus();
    // A screen reader reading the report aloud moves the caret itself and says the lines: a
    // new name it speaks would cut that. The name catches up at the next move or focus.
    if (way.renameSpoken && !byPupil)
        return;
    // The words and the name before Qt tells the screen reader of the caret's move, so that the
    // words are heard before the line's digits: this signal comes first, and no reader cuts a
    // sentence for the next. Past the report's last line there is nothing to say (the name is
    // the last line's).
    if (byPupil && !way.renameSpoken && line < kRowCount)
        m_announcer->sayNow(toQString(spokenReportLine(m_grid, line)), Urgency::Polite, m_text,
                            Moment::BeforeChanges);
    describeText();
}

void KalvetraWindow::onCellClicked(int row, int column)
{
    // A change of the box is spoken by the screen reader itself; a click on a locked box
    // changes nothing, and the ear is told why; a greyed box no longer says that it is wrong,
    // and the ear is told, with the change, what it is now and that its row waits for a check.
    if (!m_grid.isEnabled(row, column))
        announce(spokenLockedCell(m_grid.content(), row, column), Urgency::Polite);
    else if (m_grid.cell(row, column) == CellState::Greyed)
        m_announcer->sayNow(toQString(spokenChangedGreyedCell(m_grid.content(), row, column,
                                                              m_grid.clickedState(row, column))),
                            Urgency::Polite, m_tickBoxes[column][row], Moment::WithFocusedChange);
    m_grid.clickCell(row, column);
}

void KalvetraWindow::onCommandClicked(int index, QWidget* button)
{
    switch (static_cast<Command>(index)) {
    // The sentence goes out before the boxes change (see Announcer::sayNow); what checking
    // will find is what it finds.
    case Command::Check:
        m_announcer->sayNow(toQString(spokenCheckResult(m_grid)), Urgency::Important, button,
                            Moment::BeforeChanges);
        m_grid.CheckAnswers();
        m_legendDue = true;
        break;
    case Command::Clear:
        m_announcer->sayNow(toQString(kSpokenCleared), Urgency::Important, button,
                            Moment::BeforeChanges);
        m_grid.ClearAnswers();
        describeText(); // the text stays, and no longer leads to the report
        break;
    }
}

void KalvetraWindow::showText(std::string_view text)
{
    m_text->setPlainText(toQString(textAreaText(text)));
    m_caretLine = m_text->textCursor().blockNumber();
}

void KalvetraWindow::describeText()
{
    // Only what changes: Qt tells screen readers of every call. The reader is asked of only for
    // the report, which no text before the pupil's first click or key is.
    const ReportLineInName inName = m_grid.textKind() == TextKind::Report
                                        ? currentReportLineWay().inName
                                        : ReportLineInName::No;
    const QString name = toQString(spokenTextName(m_grid, m_caretLine, inName));
    const QString description = toQString(spokenTextHint(m_grid));
    if (m_text->accessibleName() != name) {
        m_text->setAccessibleName(name);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        // Qt 6.4 tells of the change without the name, which Orca 43 then does not say: where it
        // would say it, of the element with the focus, the name follows.
        if (m_text->hasFocus())
            sendNameChanged(m_text, name);
#endif
    }
    if (m_text->accessibleDescription() != description)
        m_text->setAccessibleDescription(description);
}

void KalvetraWindow::announce(std::string_view words, Urgency urgency)
{
    m_announcer->say(toQString(words), urgency);
}

void KalvetraWindow::cellChanged(int row, int column, CellState state)
{
    TickBox* box = m_tickBoxes[column][row];
    // Only a new name: Qt tells screen readers of every call, and on Windows most changes of
    // state leave the name as it is.
    const QString name =
        toQString(spokenCell(m_grid.content(), row, column, state, kCellStateInName));
    if (box->accessibleName() != name)
        box->setAccessibleName(name);
    box->showState(toCheckState(state));
}

void KalvetraWindow::enabledChanged(int row, int column, bool enabled)
{
    m_tickBoxes[column][row]->setEnabled(enabled);
}

void KalvetraWindow::selectionChanged(std::optional<int> row)
{
    // Tab and Shift+Tab come into the persons on the chosen one, as into any group of option
    // buttons; the others are reached by the arrows (and the mouse).
    for (int r = 0; r < kRowCount; ++r)
        m_options[r]->setFocusPolicy(!row || r == *row ? Qt::StrongFocus : Qt::ClickFocus);
    if (row) {
        m_options[*row]->setChecked(true);
#ifdef Q_OS_WIN
        // UI Automation hears of the choice as the option button's selection: Qt's bridge tells
        // it nothing of a change of an option button's checked state.
        QAccessibleEvent selected(m_options[*row], QAccessible::SelectionAdd);
        QAccessible::updateAccessibility(&selected);
#endif
        return;
    }
    // An exclusive option button cannot be switched off directly: lift the exclusivity for it.
    for (QRadioButton* option : m_options) {
        if (!option->isChecked())
            continue;
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

void KalvetraWindow::textChanged(std::string_view text)
{
    // The new name before the new text, for the caret where a new text puts it: its first line.
    m_caretLine = 0;
    describeText();
    showText(text);
}

} // namespace kalvetra
