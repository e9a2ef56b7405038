// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/KalvetraWindow.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace kalvetra::test {

// A fresh window for one test, with its widgets found by object name, and a check that what
// the widgets show is what the answer grid holds.
class WindowProbe {
public:
    WindowProbe() : window(std::make_unique<KalvetraWindow>())
    {
        window->show();
        window->activateWindow();
    }

    QRadioButton* option(int row) const { return find<QRadioButton>("Option1", row); }
    QCheckBox* tickBox(int row, int column) const
    {
        return find<QCheckBox>("Check" + QString::number(column + 1), row);
    }
    QPushButton* command(int index) const { return find<QPushButton>("Command1", index); }
    QPlainTextEdit* textArea() const { return find<QPlainTextEdit>("Text1", 0); }
    const AnswerGrid& grid() const { return window->grid(); }

    // The grid's text as the text area shows it (line breaks without CR).
    static QString shown(std::string_view text)
    {
        return QString::fromUtf8(text.data(), qsizetype(text.size())).replace("\r\n", "\n");
    }

    void click(QAbstractButton* button) const
    {
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, clickPoint(button));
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
        return {};
    }

    std::unique_ptr<KalvetraWindow> window;

private:
    // Where a user clicks a button: on its indicator or caption, which every style reacts to.
    static QPoint clickPoint(QAbstractButton* button)
    {
        return QPoint(qMin(8, button->width() / 2), button->height() / 2);
    }

    template <typename Widget> Widget* find(const QString& family, int index) const
    {
        return window->findChild<Widget*>(family + QLatin1Char('_') + QString::number(index));
    }
};

} // namespace kalvetra::test
