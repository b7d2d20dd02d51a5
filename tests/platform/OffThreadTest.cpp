#include "platform/OffThread.h"
#include "platform/Termination.h"

#include <QApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Waits on the work's thread until `flag` is set, for ten seconds at most: a
// window's thread that did not answer meanwhile leaves it unset.
bool waitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 1000 && !flag; ++i)
        std::this_thread::sleep_for(10ms);
    return flag;
}

} // namespace

TEST(OffThread, TheWorkRunsElsewhileTheWaitingThreadRunsItsTimers)
{
    std::atomic<bool> ticked = false;
    std::thread::id workedOn;
    QTimer::singleShot(0, [&] { ticked = true; });
    bool sawTick = false;
    EXPECT_TRUE(platform::runOffThread(
        [&] {
            workedOn = std::this_thread::get_id();
            sawTick = waitFor(ticked);
        },
        [] {}));
    EXPECT_TRUE(sawTick);
    EXPECT_NE(workedOn, std::this_thread::get_id());

    // What the work throws reaches the caller, and the thread is joined.
    EXPECT_THROW(platform::runOffThread([] { throw std::runtime_error("no such table"); }, [] {}),
                 std::runtime_error);
}

// Input the program posts itself waits for the end of the wait, as the window
// system's does; input a loop started meanwhile is handed (a message box's)
// goes through.
TEST(OffThread, PostedInputWaitsForTheWaitAndTypingIntoALoopStartedMeanwhileDoesNot)
{
    QLineEdit posted, typed;
    std::atomic<bool> done = false;
    QString postedDuring, typedDuring;
    QTimer::singleShot(0, [&] {
        QApplication::postEvent(&posted, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QApplication::processEvents();
        QTest::keyClicks(&typed, QStringLiteral("bc"));
        postedDuring = posted.text();
        typedDuring = typed.text();
        done = true;
    });
    ASSERT_TRUE(platform::runOffThread([&] { waitFor(done); }, [] {}));
    EXPECT_EQ(postedDuring, QString());
    EXPECT_EQ(typedDuring, QStringLiteral("bc"));
    QApplication::processEvents();
    EXPECT_EQ(posted.text(), QStringLiteral("a"));

    // The same between the parts of a long build.
    QApplication::postEvent(&posted, new QKeyEvent(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d")));
    platform::answerWindowSystem();
    EXPECT_EQ(posted.text(), QStringLiteral("a"));
    QApplication::processEvents();
    EXPECT_EQ(posted.text(), QStringLiteral("ad"));
}

namespace {

// The program ends while the work runs: the work is told to stop, waited for,
// and the wait answers false.
int endWhileWorking()
{
    alarm(20); // a wait that does not end fails the test instead of hanging it
    std::atomic<bool> stopped = false;
    QTimer::singleShot(50, [] { platform::endEventLoops(); });
    const bool finished = platform::runOffThread([&] { waitFor(stopped); }, [&] { stopped = true; });
    return !finished && stopped ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

TEST(OffThreadDeathTest, TheProgramsEndStopsTheWorkAndWaitsForIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(endWhileWorking()), ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}
