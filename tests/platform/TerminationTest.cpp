#include "platform/Termination.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

// A message box shown from inside another nested loop, as a diagnostic during a
// city's opening or inside a handler.
int runUntilTerm()
{
    alarm(20); // a loop that does not end fails the test instead of hanging it
    platform::endEventLoopsOnTerm();
    QEventLoop outer;
    bool boxReturned = false;
    QTimer::singleShot(0, [&] {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Мирв-ТЛ"), QStringLiteral("Error#14: pict.lib"));
        QTimer::singleShot(100, [] { ::raise(SIGTERM); });
        box.exec();
        boxReturned = true;
    });
    outer.exec();
    // A loop started afterwards does not wait either (the alarm would end it).
    QEventLoop later;
    later.exec();
    return boxReturned && platform::termRequested() ? EXIT_SUCCESS : EXIT_FAILURE;
}

TEST(TerminationDeathTest, SigtermEndsEveryNestedLoop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(runUntilTerm()), ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}

} // namespace
