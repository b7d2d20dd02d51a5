// The map's print settings: their defaults, and the margins they give the
// map's printer.
#include "map/control/Geovant.h"

#include <QPrinter>

#include <gtest/gtest.h>

// Checks the defaults of tZybMapPrinterSettings and that the map's Printer takes its page margins,
// in millimetres, from the map's PrinterSettings.
TEST(PrinterSettingsTest, DefaultsAndTheMarginsOfTheMapsPrinter)
{
    const tZybMapPrinterSettings s;
    EXPECT_EQ(s.LeftMargin, 20);
    EXPECT_EQ(s.RightMargin, 10);
    EXPECT_EQ(s.TopMargin, 10);
    EXPECT_EQ(s.BottomMargin, 20);
    EXPECT_TRUE(s.Border);
    EXPECT_FLOAT_EQ(s.BorderWidth, 0.5f);
    EXPECT_EQ(s.TitleFont.family(), QStringLiteral("Arial Cyr"));
    EXPECT_EQ(s.TitleFont.pointSize(), 13);
    EXPECT_EQ(s.TitleFontColor, clBlack);
    EXPECT_EQ(s.MashtabFont.pointSize(), 11);
    EXPECT_EQ(s.MashtabFontColor, clBlack);
    EXPECT_EQ(s.PaperColor, clWhite);
    EXPECT_EQ(s.PrintRegion, CurrentEkran);
    EXPECT_EQ(s.MashtabPrint, S_Custom);
    EXPECT_TRUE(s.ShowDialogPrint);
    EXPECT_DOUBLE_EQ(s.PixelSize, 0.2);

    // The margins are changed on the map after construction and still reach Printer(), so
    // Printer() reads the settings when called.
    TGeovant map;
    map.PrinterSettings.LeftMargin = 15;
    map.PrinterSettings.BottomMargin = -3;
    const QMarginsF m = map.Printer().pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 15, 0.1);
    EXPECT_NEAR(m.top(), 10, 0.1);
    EXPECT_NEAR(m.right(), 10, 0.1);
    // The -3 bottom margin comes out as 0, not negative.
    EXPECT_NEAR(m.bottom(), 0, 0.1);
}
