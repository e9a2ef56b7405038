// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/SpokenText.h"
#include "window/Announcer.h"
#include "window/AtSpiSignals.h"
#include "window/KalvetraWindow.h"
#include "window/layout/ElementName.h"
#include "window/layout/QtConversions.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <array>
#include <memory>

namespace kalvetra::test {

// A fresh, shown window (on the built-in content unless told otherwise) with its widgets found by
// object name, and a check that what the widgets show is what the answer grid holds. A test starts
// with
//     QVERIFY2(probe.complete(), probe.problem());
// so that a missing widget fails the test; a look-up of a missing widget after that stops the
// program with its name rather than following a null pointer.
class WindowProbe {
public:
    explicit WindowProbe(const QuizContent& content = builtInContent())
        : window(std::make_unique<KalvetraWindow>(content))
    {
        window->show();
        window->activateWindow();
        for (int r = 0; r < kRowCount; ++r) {
            m_options[r] = find<QRadioButton>(optionElement(r));
            for (int c = 0; c < kColumnCount; ++c)
                m_tickBoxes[r][c] = find<QCheckBox>(tickBoxElement(r, c));
        }
        for (const Command command : {Command::Check, Command::Clear})
            m_commands.at(elementIndex(command)) = find<QPushButton>(commandElement(command));
        m_textArea = find<QTextEdit>(textAreaElement());
    }

    // Whether every element was found; else problem() names the missing ones.
    bool complete() const { return m_missing.isEmpty(); }
    const char* problem() const { return m_missing.constData(); }

    QRadioButton* option(int row) const { return found(m_options.at(row)); }
    QCheckBox* tickBox(int row, int column) const { return found(m_tickBoxes.at(row).at(column)); }
    QPushButton* command(Command command) const
    {
        return found(m_commands.at(elementIndex(command)));
    }
    QTextEdit* textArea() const { return found(m_textArea); }
    const AnswerGrid& grid() const { return window->grid(); }

    // The grid's text as the text area shows it (line breaks without CR).
    static QString shown(std::string_view text) { return toQString(textAreaText(text)); }

    // Where a user clicks a button: on its indicator or caption, which every style reacts to.
    static QPoint clickPoint(const QAbstractButton* button)
    {
        return QPoint(qMin(8, found(button)->width() / 2), button->height() / 2);
    }
    // A real mouse click there.
    static void click(QAbstractButton* button)
    {
        QTest::mouseClick(found(button), Qt::LeftButton, {}, clickPoint(button));
    }

    // Empty when every widget shows the grid's state; otherwise the first difference.
    QString mismatch() const
    {
        for (int r = 0; r < kRowCount; ++r) {
            const bool selected = grid().selectedPerson() == r;
            if (option(r)->isChecked() != selected)
                return QStringLiteral("option %1").arg(r);
            for (int c = 0; c < kColumnCount; ++c) {
                const Qt::CheckState expected[] = {Qt::Unchecked, Qt::Checked,
                                                   Qt::PartiallyChecked};
                if (tickBox(r, c)->checkState() != expected[static_cast<int>(grid().cell(r, c))])
                    return QStringLiteral("state of cell %1,%2").arg(r).arg(c);
                if (tickBox(r, c)->isEnabled() != grid().isEnabled(r, c))
                    return QStringLiteral("enabled flag of cell %1,%2").arg(r).arg(c);
            }
        }
        if (textArea()->toPlainText() != shown(grid().text()))
            return QStringLiteral("text");
        if (textArea()->accessibleName() !=
                toQString(spokenTextName(grid(), textArea()->textCursor().blockNumber(),
                                         currentReportLineWay().inName)) ||
            textArea()->accessibleDescription() != toQString(spokenTextHint(grid())))
            return QStringLiteral("text area's name or description");
        return {};
    }

    // The words the window last handed to screen readers (empty if none).
    QString lastWords() const
    {
        const auto* announcer = window->findChild<Announcer*>();
        return announcer ? announcer->lastWords() : QString();
    }

    std::unique_ptr<KalvetraWindow> window;

private:
    template <typename Widget> Widget* find(ElementRef element)
    {
        const QString name = toQString(elementName(element));
        auto* widget = window->findChild<Widget*>(name);
        if (!widget)
            m_missing += (m_missing.isEmpty() ? "missing: " : ", ") + name.toUtf8();
        return widget;
    }

    template <typename Widget> static Widget* found(Widget* widget)
    {
        if (!widget)
            qFatal("WindowProbe: a widget the test uses is missing");
        return widget;
    }

    std::array<QRadioButton*, kRowCount> m_options{};
    std::array<std::array<QCheckBox*, kColumnCount>, kRowCount> m_tickBoxes{};
    std::array<QPushButton*, 2> m_commands{};
    QTextEdit* m_textArea = nullptr;
    QByteArray m_missing;
};

} // namespace kalvetra::test
