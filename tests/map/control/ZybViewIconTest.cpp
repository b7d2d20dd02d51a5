/*
 * Drives a TZybViewIcon widget with real mouse and key input over the default library in a 125 by
 * 95 window. It checks that clicks and arrow keys select icons, scroll the layout and fire both
 * callbacks. It also checks that a grab shows the layout's picture and that a resize reaches the
 * layout's client size and column count.
 */
#include "map/control/ZybViewIcon.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

// The control drives its grid from real input and shows the grid's picture.
TEST(ZybViewIcon, PicksIconsWithMouseAndKeys)
{
    TZybIcon icons;
    icons.AddDefaultLibrary();
    TZybViewIcon view;
    view.resize(125, 95);
    view.SetZybIcon(&icons);
    view.SetNameLib("Default");
    std::vector<int> picked;
    view.OnClickThumbnail = [&](int, int, const QString&, const QString&, int pos) { picked.push_back(pos); };
    int keys = 0;
    view.OnKeyDown = [&](TZybViewIcon&, int, TShiftState) { ++keys; };
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // (40,70) is column 1, row 2 of a 4-column grid, so icon 2 x 4 + 1 = 9; the click also takes
    // focus.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(40, 70));
    EXPECT_EQ(view.NomerSelect(), 9);
    EXPECT_EQ(view.NamePic(), "9");
    EXPECT_TRUE(view.hasFocus());
    QTest::keyClick(&view, Qt::Key_Down);
    // Down adds a row of 4 to reach 13, which is below the three shown rows, so the layout scrolls
    // to FirstShown 4.
    EXPECT_EQ(view.NomerSelect(), 13);
    EXPECT_EQ(view.Layout().FirstShown(), 4);
    EXPECT_EQ(picked, (std::vector<int>{9, 13}));
    // OnKeyDown fired once, for the Down key.
    EXPECT_EQ(keys, 1);

    const QImage shown = view.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(125, 95));
    // The selected cell (column 1, row 2) shows the selection colour in its margin.
    EXPECT_EQ(shown.pixelColor(34, 64), QColor(0, 0, 0x80));

    view.resize(250, 95);
    // Lets the resize event be handled before the layout is read; 250 / 31 gives 8 columns.
    QTest::qWait(1);
    EXPECT_EQ(view.Layout().ClientSize(), QSize(250, 95));
    EXPECT_EQ(view.grab().toImage().size(), QSize(250, 95));
    EXPECT_EQ(view.Layout().Columns(), 8);
}
