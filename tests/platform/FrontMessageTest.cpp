/*
 * Checks that a message or confirmation shown in front is not answered by input made before it
 * could be seen. Queued keys, a click on OK and an Enter held from before all leave the box open
 * until the guard period of Delay ms has passed. BoxScript schedules early input, a check and late
 * input on timers armed before the blocking call, so that they fire inside the box's modal loop. A
 * message sink set for the call receives its text, and the previous sink is put back afterwards.
 */
#include "platform/Dialogs.h"
#include "tests/support/StandIns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Guard period in ms passed to the dialogs; the timers below use fractions and multiples of it.
constexpr int Delay = 300;

QMessageBox* shownBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

void postKey(QEvent::Type type, int key, bool autoRepeat = false)
{
    QWidget* box = shownBox();
    // Keys go to the focused button when there is one; with no box shown, nothing is sent.
    QWidget* to = box && box->focusWidget() ? box->focusWidget() : box;
    if (to)
        QCoreApplication::postEvent(to, new QKeyEvent(type, key, Qt::NoModifier, QString(), autoRepeat));
}

// Runs `early` as soon as the box is up, then watches it for `Delay / 2` ms and
// records whether it was still open, then runs `late` once its guard let go.
struct BoxScript {
    std::function<void()> early;
    std::function<void()> late;
    bool openAfterEarly = false;
    bool onTop = false;

    void arm()
    {
        // Fires first inside the modal loop, so the stays-on-top flag is read from the box
        // actually shown.
        QTimer::singleShot(0, [this] {
            if (QMessageBox* box = shownBox())
                onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            early();
        });
        QTimer::singleShot(Delay / 2, [this] { openAfterEarly = shownBox() != nullptr; });
        // By twice the guard period the box should accept input, so late answers it; if the box is
        // already closed, late is skipped.
        QTimer::singleShot(Delay * 2, [this] {
            if (shownBox())
                late();
        });
    }
};

TEST(FrontMessageTest, InputMadeBeforeTheMessageCouldBeSeenDoesNotAnswerIt)
{
    const std::function<void()> pressOk = [] {
        if (QMessageBox* box = shownBox())
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    };
    const struct {
        const char* what;
        std::function<void()> early;
    } cases[] = {
        {"Enter queued", [] { postKey(QEvent::KeyPress, Qt::Key_Return); postKey(QEvent::KeyRelease, Qt::Key_Return); }},
        {"Escape queued", [] { postKey(QEvent::KeyPress, Qt::Key_Escape); }},
        {"Space queued", [] { postKey(QEvent::KeyPress, Qt::Key_Space); postKey(QEvent::KeyRelease, Qt::Key_Space); }},
        {"a click on OK", pressOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The late Enter closes the box, which lets the blocking call return and the loop go on to
        // the next case.
        BoxScript script{c.early, [] { postKey(QEvent::KeyPress, Qt::Key_Return); }};
        script.arm();
        QElapsedTimer clock;
        clock.start();
        platform::showMessageInFront(QStringLiteral("Для установки обновления необходимо закрыть Мирв-ТЛ."),
                                     platform::MessageIcon::Information, Delay);
        EXPECT_TRUE(script.onTop);
        EXPECT_TRUE(script.openAfterEarly);
        // The call returned no earlier than the guard period, so the early input did not answer
        // the box.
        EXPECT_GE(clock.elapsed(), Delay);
    }
}

TEST(FrontMessageTest, AKeyHeldFromBeforeStaysHeldBackUntilItIsLetGo)
{
    // Enter pressed before and still held: its repeats answer nothing, a fresh press does.
    BoxScript script{[] { postKey(QEvent::KeyPress, Qt::Key_Return); },
                     [] {
                         // An auto-repeat Enter after the guard belongs to the press made before
                         // it and must not answer.
                         postKey(QEvent::KeyPress, Qt::Key_Return, true);
                         QTimer::singleShot(Delay / 3, [] {
                             if (!shownBox())
                                 return;
                             // A release, then a fresh Escape, which answers no, so confirmInFront
                             // returns false.
                             postKey(QEvent::KeyRelease, Qt::Key_Return);
                             postKey(QEvent::KeyPress, Qt::Key_Escape);
                         });
                     }};
    script.arm();
    bool openAfterRepeat = false;
    // Half-way between the repeat and the release, the box must still be open.
    QTimer::singleShot(Delay * 2 + Delay / 6, [&] { openAfterRepeat = shownBox() != nullptr; });
    EXPECT_FALSE(platform::confirmInFront(QStringLiteral("Мирв-ТЛ"), QStringLiteral("Прервать загрузку?"), Delay));
    EXPECT_TRUE(script.openAfterEarly);
    EXPECT_TRUE(openAfterRepeat);

    // Once the guard let go, Enter gives OK.
    BoxScript ok{[] {}, [] { postKey(QEvent::KeyPress, Qt::Key_Return); }};
    ok.arm();
    EXPECT_TRUE(platform::confirmInFront(QStringLiteral("Мирв-ТЛ"), QStringLiteral("Прервать загрузку?"), Delay));
}

TEST(FrontMessageTest, TheSinkReceivesTheMessage)
{
    QStringList seen;
    const auto previous = platform::setMessageSink([&](const QString& text, platform::MessageIcon) { seen << text; });
    platform::showMessageInFront(QStringLiteral("Программа установки не запускается."), platform::MessageIcon::Error);
    // Puts back the earlier sink so that this sink does not outlive the test.
    platform::setMessageSink(previous);
    EXPECT_EQ(seen, QStringList{QStringLiteral("Программа установки не запускается.")});
}

} // namespace
