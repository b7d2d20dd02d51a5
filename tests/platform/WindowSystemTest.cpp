#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowSystemTest, AWindowGoesToTheCornerAwayFromThePointerAndTheWindowInUse)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize frame(570, 456);
    const struct {
        const char* what;
        QRect area;
        QPoint pointer;
        std::optional<QRect> busy;
        QPoint expected;
    } cases[] = {
        {"nothing in the way", screen, {100, 100}, std::nullopt, {702, 560}},
        {"pointer bottom right", screen, {1200, 1000}, std::nullopt, {702, 8}},
        {"pointer beside the bottom right corner", screen, {680, 900}, std::nullopt, {702, 8}},
        // A dialog on the right half: the left corners.
        {"dialog on the right", screen, {640, 100}, QRect(640, 0, 640, 1024), {8, 560}},
        // The main window over the whole screen covers every corner alike.
        {"main window", screen, {800, 700}, screen, {702, 8}},
        // On a small screen every corner holds a pointer in the middle: the one
        // that covers the least of the window in use.
        {"small screen", QRect(0, 0, 1024, 768), {512, 384}, QRect(0, 0, 600, 400), {446, 304}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = platform::cornerAside(c.area, frame, c.pointer, c.busy);
        EXPECT_EQ(at, c.expected);
        EXPECT_TRUE(c.area.contains(QRect(at, frame)));
    }
}

} // namespace
