#include "platform/InputGuard.h"
#include "tests/support/StandIns.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>


namespace {

constexpr int Hold = 300;

// A window that came by itself: a button to click and a line to type in.
struct Window {
    Window()
    {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(button);
        layout->addWidget(line);
        widget.setGeometry(300, 300, 200, 100);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    QPoint buttonCentre() const { return button->mapToGlobal(button->rect().center()); }
    // The window comes under the pointer resting on the button.
    void comeUnderPointer()
    {
        QCursor::setPos(buttonCentre());
        QEnterEvent enter(widget.mapFromGlobal(buttonCentre()), widget.mapFromGlobal(buttonCentre()), buttonCentre());
        QCoreApplication::sendEvent(&widget, &enter);
    }
    void click() { QTest::mouseClick(button, Qt::LeftButton); }
    void type(const QString& text) { QTest::keyClicks(line, text); }

    QWidget widget;
    QPushButton* button = new QPushButton(QStringLiteral("Кнопка"));
    QLineEdit* line = new QLineEdit;
    int clicks = 0;
};

TEST(InputGuardTest, AWindowUnderAPointerAtRestTakesNoClickUntilThePointerMovesOrASecondPassed)
{
    Window w;
    platform::InputGuard guard(w.widget, Hold);
    w.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.widget));

    w.comeUnderPointer();
    w.click();
    EXPECT_EQ(w.clicks, 0) << "a click where the pointer rested";
    // The pointer moves over the window: the next click is the user's.
    QTest::mouseMove(w.button, w.button->rect().center() + QPoint(6, 0));
    w.click();
    EXPECT_EQ(w.clicks, 1);

    // Without a move, the hold ends by itself.
    w.comeUnderPointer();
    w.click();
    EXPECT_EQ(w.clicks, 1);
    QTest::qWait(Hold + 50);
    w.click();
    EXPECT_EQ(w.clicks, 2);

    // A window the user asked for holds nothing.
    guard.setHolding(false);
    w.comeUnderPointer();
    w.click();
    EXPECT_EQ(w.clicks, 3);
}

TEST(InputGuardTest, KeysThatComeWithTheKeyboardFromAnotherProgramWaitForThePointerOrASecond)
{
    // The keyboard is in no window of this program, and the pointer is away.
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::focusWindow() == nullptr; }, 1000));
    QCursor::setPos(10, 10);
    Window w;
    platform::InputGuard guard(w.widget, Hold);
    int returns = 0;
    QObject::connect(w.line, &QLineEdit::returnPressed, [&] { ++returns; });
    w.line->setFocus();
    w.widget.show();
    w.widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.widget));
    w.type(QStringLiteral("ab"));
    // Return pressed meanwhile and held down stays held back until it is let go.
    QTest::keyPress(w.line, Qt::Key_Return);
    EXPECT_EQ(w.line->text(), QString()) << "typed for another program";
    QTest::qWait(Hold + 50);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(w.line, &repeat);
    QTest::keyRelease(w.line, Qt::Key_Return);
    EXPECT_EQ(returns, 0);
    // Then keys are the user's.
    QTest::keyClick(w.line, Qt::Key_Return);
    w.type(QStringLiteral("cd"));
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(w.line->text(), QStringLiteral("cd"));

    // Back from a dialog of its own, nothing is held.
    QDialog dialog(&w.widget);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.accept();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.widget));
    w.type(QStringLiteral("e"));
    EXPECT_EQ(w.line->text(), QStringLiteral("cde"));

}

TEST(InputGuardTest, KeysAreTheUsersOnceThePointerMovedOverTheWindow)
{
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::focusWindow() == nullptr; }, 1000));
    QCursor::setPos(10, 10);
    Window w;
    platform::InputGuard guard(w.widget, 5000);
    w.line->setFocus();
    w.widget.show();
    w.widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.widget));
    w.type(QStringLiteral("a"));
    EXPECT_EQ(w.line->text(), QString());
    // The user goes to the window, as to click in it.
    QTest::mouseMove(w.line, QPoint(5, 5));
    QTest::mouseMove(w.line, QPoint(15, 5));
    w.type(QStringLiteral("b"));
    EXPECT_EQ(w.line->text(), QStringLiteral("b"));
}

} // namespace
