// SPDX-License-Identifier: GPL-3.0-or-later
// Every look of a tick box and of an option button that the window has (free, chosen, ticked,
// locked, greyed, locked and greyed, with the keyboard focus, held down), reached by a pupil's
// clicks and keys, against pictures kept in tests/window/looks/, one per look and scale factor
// (QT_SCALE_FACTOR, set by CTest to 1, 1.5 and 2), and against the element's background colour
// in the layout table; and the text area's scroll bar where the layout export says it is. The
// pictures were taken from the window as it looks on Qt 6.4; they hold on Qt 6.8 too. After a
// change of look that is meant, remake them with
//     KALVETRA_REMAKE_LOOKS=1 ctest --test-dir BUILD/tests/window -R LookTest

#include "testsupport/GuiTestMain.h"
#include "testsupport/WindowStates.h"
#include "window/layout/ElementName.h"
#include "window/layout/LayoutTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QtMath>

using namespace kalvetra;

namespace {

double scaleFactor()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
}

// The kept picture of a look at this test's scale factor.
QString keptPicture(const char* look)
{
    QString name = QString::fromLatin1(look);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return QDir(QStringLiteral(KALVETRA_LOOKS_DIR))
        .filePath(QStringLiteral("%1@%2.png").arg(name).arg(scaleFactor()));
}

// The layout table's group of an element, by the family of its object name ("Check2_4").
const ElementGroup* groupOf(const QWidget* element)
{
    const QString family = element->objectName().section(QLatin1Char('_'), 0, 0);
    for (const ElementGroup& group : layoutTable())
        if (QString::fromUtf8(group.family.data(), qsizetype(group.family.size())) == family)
            return &group;
    return nullptr;
}

// Empty when `drawn` is `kept` inside `compared`; else how many pixels differ and where, with
// the drawn picture and one of the difference (red where they differ, over a pale copy of the
// kept one) left in the temporary folder.
QString difference(const QImage& drawn, const QImage& kept, const QRect& compared,
                   const QString& stem)
{
    if (drawn.size() != kept.size())
        return QStringLiteral("the look is %1x%2 device pixels, the kept picture %3x%4")
            .arg(drawn.width())
            .arg(drawn.height())
            .arg(kept.width())
            .arg(kept.height());
    QImage shown(kept.size(), QImage::Format_RGB32);
    int differing = 0;
    QRect where;
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x) {
            const QRgb expected = kept.pixel(x, y);
            if (drawn.pixel(x, y) == expected || !compared.contains(x, y)) {
                const int grey = 191 + qGray(expected) / 4;
                shown.setPixel(x, y, qRgb(grey, grey, grey));
                continue;
            }
            ++differing;
            where |= QRect(x, y, 1, 1);
            shown.setPixel(x, y, qRgb(255, 0, 0));
        }
    if (differing == 0)
        return {};
    drawn.save(stem + QStringLiteral("-drawn.png"));
    shown.save(stem + QStringLiteral("-difference.png"));
    return QStringLiteral("%1 of %2 pixels differ, within (%3,%4 %5x%6); see %7-drawn.png and "
                          "%7-difference.png")
        .arg(differing)
        .arg(kept.width() * kept.height())
        .arg(where.x())
        .arg(where.y())
        .arg(where.width())
        .arg(where.height())
        .arg(stem);
}

} // namespace

Q_DECLARE_METATYPE(test::LookCase)

class LookTest : public QObject {
    Q_OBJECT
private slots:
    void looksAsKept_data();
    void looksAsKept();
    void scrollBarWhereTheLayoutSays();
};

void LookTest::looksAsKept_data()
{
    QTest::addColumn<test::LookCase>("look");
    for (const test::LookCase& look : test::tickBoxAndOptionLooks())
        QTest::newRow(look.name) << look;
}

void LookTest::looksAsKept()
{
    QFETCH(test::LookCase, look);
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    QVERIFY2(look.steps(probe), "the state was not reached");
    QWidget* const element = look.element(probe);
    const ElementGroup* const group = groupOf(element);
    QVERIFY2(group && group->hasBackground, "the element has no background in the layout table");

    // The element's own pixels, at the device's resolution.
    const qreal scale = scaleFactor();
    const QRect area(element->mapTo(probe.window.get(), QPoint()), element->size());
    const QRect device =
        QRectF(QPointF(area.topLeft()) * scale, QSizeF(area.size()) * scale).toAlignedRect();
    const QImage drawn =
        probe.window->grab().toImage().copy(device).convertToFormat(QImage::Format_RGB32);

    // Beside the caption, near the far corner, only the element's background shows.
    const QPointF inside(area.left() + area.width() - 2.5, area.top() + area.height() - 2.5);
    const QPoint corner =
        QPoint(qFloor(inside.x() * scale), qFloor(inside.y() * scale)) - device.topLeft();
    QCOMPARE(QColor(drawn.pixel(corner)), toQColor(group->background));

    const QString kept = keptPicture(look.name);
    if (!qEnvironmentVariableIsEmpty("KALVETRA_REMAKE_LOOKS")) {
        QVERIFY2(drawn.save(kept), qPrintable(QStringLiteral("cannot write %1").arg(kept)));
        qInfo("wrote %s", qPrintable(kept));
        return;
    }
    const QImage picture(kept);
    QVERIFY2(!picture.isNull(), qPrintable(QStringLiteral("no kept picture %1").arg(kept)));
    const QString stem = QDir::temp().filePath(QFileInfo(kept).completeBaseName());
#ifdef Q_OS_WIN
    // The kept pictures' captions are drawn by FreeType, as on Linux; Windows draws its own
    // glyphs (Wine without smoothing). There the indicator alone is compared.
    QStyleOptionButton button;
    button.initFrom(element);
    const QRect indicator = element->style()->subElementRect(qobject_cast<QRadioButton*>(element)
                                                                 ? QStyle::SE_RadioButtonIndicator
                                                                 : QStyle::SE_CheckBoxIndicator,
                                                             &button, element);
    const QRect compared =
        QRectF(QPointF(indicator.topLeft()) * scale, QSizeF(indicator.size()) * scale)
            .toAlignedRect();
#else
    const QRect compared = drawn.rect();
#endif
    const QString problem =
        difference(drawn, picture.convertToFormat(QImage::Format_RGB32), compared, stem);
    QVERIFY2(problem.isEmpty(),
             qPrintable(problem +
                        QStringLiteral("; if the new look is meant, remake the kept pictures "
                                       "with\n  KALVETRA_REMAKE_LOOKS=1 ctest --test-dir %1 -R "
                                       "LookTest")
                            .arg(QCoreApplication::applicationDirPath())));
}

// The screenshot tests leave the scroll bar, which Fusion draws as its Qt has it, out of their
// comparison with another Qt than their pictures'; they find it by the layout's figures, which
// must be where the style puts it.
void LookTest::scrollBarWhereTheLayoutSays()
{
    test::WindowProbe probe(test::testContent());
    QVERIFY2(probe.complete(), probe.problem());
    QVERIFY(QTest::qWaitForWindowActive(probe.window.get()));
    const QScrollBar* const bar = probe.textArea()->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(QRect(bar->mapTo(probe.window.get(), QPoint()), bar->size()),
             toQRect(scrollBarRect(formRect(textAreaElement()))));
}

KALVETRA_GUI_TEST_MAIN(LookTest)
#include "LookTest.moc"
