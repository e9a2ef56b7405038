// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the screen this test runs with (an offscreen screen of a lab monitor's size
// and a QT_SCALE_FACTOR, set by CTest; KALVETRA_TEST_FITS says whether the window fits it):
// where it fits it is shown as it is; where it does not, the top-level stays within the
// screen's available area and every element can be reached, by Tab and by the scroll bars.

#include "window/ScreenFit.h"
#include "testsupport/GuiTestMain.h"
#include "window/KalvetraWindow.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

using namespace kalvetra;

class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_top.reset(); }
    void scrollsOnlyWhereTheWindowDoesNotFit();
    void everyElementComesIntoViewByTab();
    void theScrollBarsReachEveryCorner();

private:
    // Where the form's pixels show: the scroll area's viewport, or the window itself.
    QWidget* view() const
    {
        auto* area = qobject_cast<QScrollArea*>(m_top.get());
        return area ? area->viewport() : m_top.get();
    }
    QRect visiblePart(const QWidget* widget) const
    {
        return QRect(widget->mapTo(view(), QPoint()), widget->size()).intersected(view()->rect());
    }

    std::unique_ptr<QWidget> m_top;
    KalvetraWindow* m_window = nullptr;
};

void ScreenFitTest::init()
{
    auto window = std::make_unique<KalvetraWindow>();
    m_window = window.get();
    m_top = fittedToScreen(std::move(window));
    m_top->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_top.get()));
}

void ScreenFitTest::scrollsOnlyWhereTheWindowDoesNotFit()
{
    const bool fits = qEnvironmentVariable("KALVETRA_TEST_FITS") == QLatin1String("1");
    const QRect available = m_top->screen()->availableGeometry();
    QCOMPARE(m_window->size(), QSize(461, 432));
    if (fits) {
        QCOMPARE(m_top.get(), m_window);
        return;
    }
    QVERIFY(qobject_cast<QScrollArea*>(m_top.get()));
    QCOMPARE(m_window->parentWidget(), view());
    QVERIFY2(available.contains(m_top->frameGeometry()), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                        .arg(m_top->width())
                                                                        .arg(m_top->height())
                                                                        .arg(available.width())
                                                                        .arg(available.height())));
    QCOMPARE(m_top->windowTitle(), m_window->windowTitle());
}

// Each element the keyboard reaches is shown when it has the focus: whole where it fits the
// view, else at least its top left-hand corner.
void ScreenFitTest::everyElementComesIntoViewByTab()
{
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first);
    int stops = 0;
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && m_window->isAncestorOf(focus));
        const QRect shown = visiblePart(focus);
        const QString what = focus->objectName();
        QVERIFY2(shown.contains(focus->mapTo(view(), QPoint())), qPrintable(what));
        if (focus->width() <= view()->width() && focus->height() <= view()->height())
            QVERIFY2(shown.size() == focus->size(), qPrintable(what));
        QVERIFY(++stops < 100);
    } while (QApplication::focusWidget() != first);
    QVERIFY(stops > 2);
}

void ScreenFitTest::theScrollBarsReachEveryCorner()
{
    auto* area = qobject_cast<QScrollArea*>(m_top.get());
    if (!area)
        QSKIP("the window fits: no scroll bars");
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        bar->setValue(bar->maximum());
    QCOMPARE(m_window->mapTo(view(), QPoint(m_window->width(), m_window->height())),
             QPoint(view()->width(), view()->height()));
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        bar->setValue(bar->minimum());
    QCOMPARE(m_window->mapTo(view(), QPoint()), QPoint());
}

KALVETRA_GUI_TEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
