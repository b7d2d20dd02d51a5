/*
 * Checks the TMyImage widget. On creation it must be 305 by 305, take strong focus and paint
 * opaquely. Drawing on its back-buffer canvas must appear in a grab and survive growing the
 * buffer. Tab and Backtab must reach its own key handler instead of moving focus. Its mouse
 * callbacks must fire in a fixed order, a double click included. A context menu event must show
 * PopupMenu only once one is assigned. KeyRecorder subclasses the control to log every key its
 * keyPressEvent receives.
 */
#include "map/control/MyImage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the keys that reach the control.
class KeyRecorder : public TMyImage {
public:
    // Key codes in arrival order, compared as a whole list so both order and count are checked.
    std::vector<int> keys;

protected:
    // Only keys the widget itself receives land here, so Tab appears only if the control keeps it
    // from focus navigation.
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

} // namespace

TEST(MyImage, CreatedOpaqueFocusableAndSized)
{
    TMyImage w;
    EXPECT_EQ(w.size(), QSize(305, 305));
    EXPECT_EQ(w.focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(w.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(w.testAttribute(Qt::WA_NoSystemBackground));
}

TEST(MyImage, ShowsTheBackBuffer)
{
    TMyImage w;
    w.resize(50, 40);
    // The buffer matches the widget size, so grabbed pixels sit at the same coordinates as the
    // canvas rectangles.
    w.SetBufferSize(50, 40);
    TCanvas& c = w.BufferCanvas();
    c.Brush.Color = clRed;
    c.FillRect(TRect{0, 0, 50, 40});
    c.Brush.Color = clBlue;
    c.FillRect(TRect{10, 10, 20, 20});
    const QImage shown = w.grab().toImage();
    // Masking with 0xFFFFFF drops the alpha byte so only RGB is compared; (5,5) lies outside the
    // blue 10..20 square, so it stays red.
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(15, 15) & 0xFFFFFF, 0x0000FFu);

    // Growing keeps what was drawn at the top left.
    w.SetBufferSize(80, 60);
    EXPECT_EQ(w.Picture().size(), QSize(80, 60));
    // The blue square drawn before growing is still at (15,15) in the 80 by 60 picture.
    EXPECT_EQ(w.Picture().pixel(15, 15) & 0xFFFFFF, 0x0000FFu);
    c.Brush.Color = clLime;
    c.FillRect(TRect{70, 50, 80, 60});
    // The lime square at 70..80 by 50..60 exists only in the grown area, so it shows the same
    // canvas reference draws into the enlarged picture; the canvas is ended before Picture is
    // read.
    c.End();
    EXPECT_EQ(w.Picture().pixel(75, 55) & 0xFFFFFF, 0x00FF00u);
}

TEST(MyImage, KeepsTabAndBacktab)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* map = new KeyRecorder;
    auto* edit = new QLineEdit;
    layout->addWidget(map);
    // The line edit after the map gives Tab a focus target, so a Tab that escaped the control
    // would leave focus there.
    layout->addWidget(edit);
    form.show();
    map->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(map, Qt::Key_Tab);
    QTest::keyClick(map, Qt::Key_Backtab);
    QTest::keyClick(map, Qt::Key_Left);
    EXPECT_EQ(map->keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Left}));
    // Focus never left the map, so neither Tab nor Backtab was used for focus navigation.
    EXPECT_TRUE(map->hasFocus());
}

TEST(MyImage, MouseEventsInTheirOrder)
{
    TMyImage w;
    std::vector<QString> log;
    w.OnMouseDown = [&](TMyImage&, TMouseButton b, TShiftState s, int x, int y) {
        // Logs button and shift state as plain numbers; the expected strings below record the
        // values the control passes.
        log.push_back(QStringLiteral("down %1 %2 %3,%4").arg(int(b)).arg(s).arg(x).arg(y));
    };
    w.OnMouseUp = [&](TMyImage&, TMouseButton b, TShiftState, int x, int y) {
        log.push_back(QStringLiteral("up %1 %2,%3").arg(int(b)).arg(x).arg(y));
    };
    w.OnClick = [&](TMyImage&) { log.push_back(QStringLiteral("click")); };
    w.OnDblClick = [&](TMyImage&) { log.push_back(QStringLiteral("dblclick")); };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(&w, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
    // A double click as the window system delivers it.
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(5, 6));
    // Sent by hand after the first press and release, giving the press, release, double-click,
    // release sequence of a real double click.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 6), w.mapToGlobal(QPointF(5, 6)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &dbl);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(7, 8));
    // Each plain click logs "click" between its down and its up. The double-click event logs
    // "dblclick" and then a down with a different shift value, and no click. The right button
    // gives only down and up.
    const std::vector<QString> want{
        "down 0 9 10,20", "click", "up 0 10,20",
        // a double click: press, release, then the second press as a double click
        "down 0 8 5,6", "click", "up 0 5,6", "dblclick", "down 0 72 5,6", "up 0 5,6",
        "down 1 16 7,8", "up 1 7,8"};
    EXPECT_EQ(log, want);
}

TEST(MyImage, RightClickShowsThePopupMenu)
{
    TMyImage w;
    QMenu menu;
    menu.addAction(QStringLiteral("Удалить объект"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(10, 10), w.mapToGlobal(QPoint(10, 10)));
    // With PopupMenu unset, the context menu event must leave the menu hidden.
    QApplication::sendEvent(&w, &none);
    EXPECT_FALSE(menu.isVisible());
    w.PopupMenu = &menu;
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(10, 10), w.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&w, &ev);
    EXPECT_TRUE(menu.isVisible());
    // Closed so the visible menu does not outlive the test.
    menu.close();
}
