// The balloon tooltip: its auto-hide after the user's last input, a click on
// it, its events, and the windows that take its place.
#include "ui/balloon/ZApiBalloon.h"

#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Balloon : public ::testing::Test {
protected:
    void SetUp() override
    {
        balloon.Now = [this] { return now; };
        balloon.LastInput = [this] { return lastInput; };
        balloon.Title = QStringLiteral("Сооружение");
        balloon.Prompt = {QStringLiteral("Адрес: ул. Кирова, 60"), QStringLiteral("Тест & проверка")};
        balloon.AfterClose = [this] { ++closed; };
    }
    void show() { balloon.ShowAt(200, 300); }

    QWidget owner;
    TzAPIBalloon balloon{&owner};
    qint64 now = 100000;
    qint64 lastInput = 100000;
    int closed = 0;
};

TEST_F(Balloon, AnActiveUsersBalloonGoesTimeOutAfterItAppeared)
{
    lastInput = now - 100;
    show();
    ASSERT_TRUE(balloon.Visible());
    EXPECT_FALSE(balloon.WaitForInput);
    EXPECT_EQ(balloon.Timer().interval(), 5000);
    EXPECT_TRUE(balloon.Timer().isActive());
    now += 5000;
    balloon.AutoHideTick();
    EXPECT_FALSE(balloon.Visible());
    EXPECT_FALSE(balloon.Window()->isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(Balloon, AnIdleUsersBalloonStaysUntilInputThenGoesTimeOutAfterIt)
{
    lastInput = now - 1000; // idle for a second
    show();
    EXPECT_TRUE(balloon.WaitForInput);
    now += 5000;
    balloon.AutoHideTick();
    now += 5000;
    balloon.AutoHideTick();
    EXPECT_TRUE(balloon.Visible()) << "no input yet";

    // Input 1 s before the tick: the balloon goes 5 s after that input.
    lastInput = now - 1000;
    balloon.AutoHideTick();
    EXPECT_TRUE(balloon.Visible());
    EXPECT_EQ(balloon.Timer().interval(), 4000);
    now += 4000;
    balloon.AutoHideTick();
    EXPECT_FALSE(balloon.Visible());

    // Input long before the tick: less than 50 ms are left, it goes at once.
    lastInput = now - 1000;
    show();
    ASSERT_TRUE(balloon.WaitForInput);
    now += 20000;
    lastInput = now - 4990;
    balloon.AutoHideTick();
    EXPECT_FALSE(balloon.Visible());
}

TEST_F(Balloon, ShortTimeOutsCountAsHalfASecondNegativeOnesNeverHide)
{
    balloon.TimeOut = 100;
    show();
    EXPECT_EQ(balloon.Timer().interval(), 500);
    balloon.TimeOut = 0;
    show();
    EXPECT_EQ(balloon.Timer().interval(), 500);
    balloon.TimeOut = -1;
    show();
    EXPECT_FALSE(balloon.Timer().isActive());
    EXPECT_TRUE(balloon.Visible());
}

TEST_F(Balloon, AClickOnItFiresOnClickOnceAndHidesIt)
{
    int clicks = 0;
    balloon.OnClick = [&] { ++clicks; };
    show();
    QWidget* w = balloon.Window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(balloon.Visible());
    EXPECT_EQ(closed, 1);
}

TEST_F(Balloon, EventsComeInOrderAndNotWhileItIsDestroyed)
{
    QStringList order;
    auto b = std::make_unique<TzAPIBalloon>(&owner);
    b->BeforeShow = [&] { order << QStringLiteral("before"); };
    b->AfterShow = [&] { order << QStringLiteral("after"); };
    b->AfterClose = [&] { order << QStringLiteral("close"); };
    b->ShowAt(10, 10);
    b->ShowAt(20, 20); // shown again: it is hidden first
    EXPECT_EQ(order, (QStringList{QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("close"),
                                  QStringLiteral("before"), QStringLiteral("after")}));
    b.reset();
    EXPECT_EQ(order.size(), 5);
}

// A balloon stands above every window: it goes when a window comes over the
// one it points into (a modal dialog, a window beside it), not for a menu.
TEST_F(Balloon, AWindowShownOverItsOwnerHidesItAMenuDoesNot)
{
    owner.show();
    show();
    QMenu menu(&owner);
    menu.addAction(QStringLiteral("Печать фрагмента карты"));
    menu.popup(QPoint(200, 300));
    EXPECT_TRUE(balloon.Visible());
    menu.hide();

    QDialog dialog(&owner);
    dialog.setModal(true);
    dialog.show();
    EXPECT_FALSE(balloon.Visible());
    EXPECT_FALSE(balloon.Window()->isVisible());
    EXPECT_EQ(closed, 1);
    dialog.hide();

    show();
    QWidget beside;
    beside.show();
    EXPECT_FALSE(balloon.Visible());
    EXPECT_EQ(closed, 2);
}

} // namespace
