// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ChoiceAccessible.h"

#include "quiz/SpokenText.h"
#include "window/ReaderWidgets.h"
#include "window/TickBox.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QRadioButton>

namespace kalvetra {

namespace {

// UI Automation's toggle state is Indeterminate only for a box that is checked and partially
// checked at once (Off otherwise); Orca reads such a box as checked.
#ifdef Q_OS_WIN
constexpr bool kMixedIsChecked = true;
#else
constexpr bool kMixedIsChecked = false;
#endif

// What a screen reader is told of a tick box or an option button, and of a column's frame
// (ColumnFrame). It stands in for Qt's own
// description of a button (Qt 6.4) and corrects three things for the way Orca reads them:
// - a greyed (partially checked) box is reported as partially checked only on Linux; Qt reports
//   it as checked and partially checked at once, and Orca then says "checked" (on Windows it
//   stays so: that is UI Automation's Indeterminate);
// - a locked (disabled) tick box says so in its name, which is what Orca's flat review reads;
// - the element is not labelled by its group frame: Qt labels every element of a titled group
//   box by the box, and Orca then repeats the group's title on every arrow key, although it
//   already speaks the frame once when the focus enters it.
class ChoiceAccessible : public QAccessibleWidget {
public:
    explicit ChoiceAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, qobject_cast<QRadioButton*>(button) ? QAccessible::RadioButton
                                                                        : QAccessible::CheckBox)
    {
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    // Not valid while a tick box changes its state in steps (TickBox::showState): Qt's bridges
    // pass over the events of an element that is not valid.
    bool isValid() const override
    {
        auto* box = qobject_cast<TickBox*>(button());
        return QAccessibleWidget::isValid() && !(box && box->isChangingState());
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        QString name = button()->accessibleName();
        if (name.isEmpty())
            name = button()->text();
        if (role() == QAccessible::CheckBox && !button()->isEnabled())
            name += QStringLiteral(", ") +
                    QString::fromUtf8(kSpokenLocked.data(), qsizetype(kSpokenLocked.size()));
        return name;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        if (auto* box = qobject_cast<QCheckBox*>(button())) {
            state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
            state.checked =
                box->checkState() == Qt::Checked || (kMixedIsChecked && state.checkStateMixed);
        } else {
            state.checked = button()->isChecked();
        }
        return state;
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto all = QAccessibleWidget::relations(match);
        all.removeIf([](const auto& relation) {
            return relation.second == QAccessible::Label &&
                   qobject_cast<QGroupBox*>(relation.first->object());
        });
        return all;
    }

    QStringList actionNames() const override
    {
        return {role() == QAccessible::CheckBox ? toggleAction() : pressAction()};
    }

    void doAction(const QString& action) override
    {
        if (button()->isEnabled() && actionNames().contains(action))
            button()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The persons' frame, named by its title, in the role of a list of the option buttons rather
// than of a panel: a screen reader names the frame when the focus enters it, and Orca 48 also
// names the nearest named panel round an option button at every move between the buttons, as
// their group (Qt tells of no group membership that would let it know the group is the same);
// it looks no further than a list. A section would hide the title from Orca 43 on entering.
class PersonsFrameAccessible : public QAccessibleWidget {
public:
    explicit PersonsFrameAccessible(QGroupBox* frame) : QAccessibleWidget(frame, QAccessible::List)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<QGroupBox*>(widget())->title()
                                      : QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* choiceFactory(const QString&, QObject* object)
{
    if (qobject_cast<TickBox*>(object) || qobject_cast<QRadioButton*>(object))
        return new ChoiceAccessible(static_cast<QAbstractButton*>(object));
    // A plain widget's description: a grouping with no name, which screen readers pass over.
    if (auto* frame = dynamic_cast<ColumnFrame*>(object))
        return new QAccessibleWidget(frame, QAccessible::Grouping);
    // The window's only other frame.
    if (auto* frame = qobject_cast<QGroupBox*>(object))
        return new PersonsFrameAccessible(frame);
    return nullptr;
}

} // namespace

void installChoiceAccessible()
{
    QAccessible::installFactory(choiceFactory);
}

} // namespace kalvetra
