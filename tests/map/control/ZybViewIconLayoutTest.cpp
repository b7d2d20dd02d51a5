/*
 * Tests TZybViewIconLayout, the icon grid model used without a widget. The fixture builds a
 * TZybIcon with the built-in library, a five-icon "Small" library and an empty one. It sets a 125
 * by 95 client area and routes OnClickThumbnail and OnRepaint into a log and a counter. The tests
 * cover cell geometry, selection by index, key, mouse and name, and scrolling through FirstShown.
 * They also cover painting through Paint and Picture, and how the grid follows its icon component
 * when it is cleared, replaced or destroyed.
 */
#include "map/control/ZybViewIconLayout.h"
#include "tests/support/IconLibraryWriter.h"

#include <QPalette>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The arguments of one OnClickThumbnail call: cell column and row, library and picture name, and
// index in the library.
struct Click {
    int column, row;
    QString lib, pic;
    int position;
};

// A grid of 4 columns and 3 rows (cells of 30 + 1 pixels) over the built-in
// library and a small one of 5 icons.
struct Grid : ::testing::Test {
    Grid()
    {
        icons.AddDefaultLibrary();
        TZybIconList& small = icons.AddEmptyLibrary("Small");
        for (int i = 0; i < 5; ++i) {
            QImage img(32, 32, QImage::Format_RGB32);
            // Each icon gets its own shade, so paint tests can tell p0 (200,0,0) from p1
            // (200,40,0).
            img.fill(QColor(200, 40 * i, 0));
            small.AddEntry({QString("p%1").arg(i), 0x00FFFF00, true, IconLibraryWriter::encodeBmp(img)});
        }
        icons.AddEmptyLibrary("Empty");
        // With 31-pixel steps, 125 wide gives 4 whole columns (124) and 95 high gives 3 rows (93).
        grid.SetClientSize(QSize(125, 95));
        grid.SetZybIcon(&icons);
        grid.SetNameLib("default");
        // Each selection that fires the callback appends one entry; tests count these to see which
        // moves fire.
        grid.OnClickThumbnail = [this](int c, int r, const QString& lib, const QString& pic, int pos) {
            clicks.push_back({c, r, lib, pic, pos});
        };
        grid.OnRepaint = [this] { ++repaints; };
    }

    TZybIcon icons;
    TZybViewIconLayout grid;
    std::vector<Click> clicks;
    int repaints = 0;
};

} // namespace

TEST_F(Grid, LaysOutCellsRowByRow)
{
    // The name set as "default" is read back upper-cased.
    EXPECT_EQ(grid.NameLib(), "DEFAULT");
    EXPECT_EQ(grid.IconCount(), 62);
    EXPECT_EQ(grid.Columns(), 4);
    EXPECT_EQ(grid.Rows(), 3);
    // Column 1 starts at 1 x 31 and row 2 at 2 x 31 = 62; the cell itself is 30 by 30 without the
    // one-pixel gap.
    EXPECT_EQ(grid.CellRect(1, 2), QRect(31, 62, 30, 30));
    // The inner area runs from 2 right and 1 down of the cell corner (33,63) to (59,90).
    EXPECT_EQ(grid.InnerRect(1, 2), QRect(QPoint(33, 63), QPoint(59, 90)));
    EXPECT_EQ(grid.CellAt({40, 70}), QPoint(1, 2));
    // x = 124 falls past the fourth column, yet the point maps to the last whole column, 3.
    EXPECT_EQ(grid.CellAt({124, 94}), QPoint(3, 2)); // the partial fifth column
    // Points far outside the grid clamp to the last column and row.
    EXPECT_EQ(grid.CellAt({400, 400}), QPoint(3, 2));

    grid.Options().SetXSizeThumbnail(40);
    // A 40-pixel width gives a 41-pixel step, and 125 / 41 = 3 columns.
    EXPECT_EQ(grid.Columns(), 3);
    grid.Options().SetStepThumbnail(3);
    // With step 3, column 2 starts at 2 x (40 + 3) = 86 and row 1 at 1 x (30 + 3) = 33.
    EXPECT_EQ(grid.CellRect(2, 1), QRect(86, 33, 40, 30));
}

TEST_F(Grid, SelectingBeyondTheShownRowsScrolls)
{
    // Icon 13 is in row 13 / 4 = 3, column 1. Only rows 0..2 are shown, so the grid scrolls one
    // row (FirstShown 4), putting the icon on shown row 2.
    grid.SetNomerSelect(13);
    EXPECT_EQ(grid.FirstShown(), 4);
    EXPECT_EQ(grid.SelectedColumn(), 1);
    EXPECT_EQ(grid.SelectedRow(), 2);
    EXPECT_EQ(grid.NamePic(), "13");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].column, 1);
    EXPECT_EQ(clicks[0].row, 2);
    EXPECT_EQ(clicks[0].lib, "DEFAULT");
    EXPECT_EQ(clicks[0].pic, "13");
    EXPECT_EQ(clicks[0].position, 13);

    grid.SetNomerSelect(5); // shown: no scroll
    EXPECT_EQ(grid.FirstShown(), 4);
    // Icon 1 lies before FirstShown 4, so the view scrolls back to start at 0.
    grid.SetNomerSelect(1); // above: scrolls up a row
    EXPECT_EQ(grid.FirstShown(), 0);
    // The index clamps to 61, the last icon. It sits in row 15, column 1, and FirstShown 52 (row
    // 13) keeps it on the third shown row.
    grid.SetNomerSelect(1000);
    EXPECT_EQ(grid.NomerSelect(), 61);
    EXPECT_EQ(grid.FirstShown(), 52);
    EXPECT_EQ(grid.SelectedColumn(), 1);
    EXPECT_EQ(grid.SelectedRow(), 2);
}

TEST_F(Grid, KeysMoveTheSelection)
{
    struct Step {
        int key;
        int expected;
    };
    // Home gives 0 and Left stays there. Right gives 1, Down adds a row of 4 to give 5, and Up
    // returns to 1. A further Up clamps to 0 rather than going negative. End gives 61, Right at
    // the end stays 61, and a letter key changes nothing.
    const Step steps[] = {
        {Qt::Key_Home, 0}, {Qt::Key_Left, 0},  {Qt::Key_Right, 1}, {Qt::Key_Down, 5},
        {Qt::Key_Up, 1},   {Qt::Key_Up, 0},    {Qt::Key_End, 61},  {Qt::Key_Right, 61},
        {Qt::Key_A, 61},
    };
    for (const Step& s : steps) {
        grid.KeyDown(s.key);
        EXPECT_EQ(grid.NomerSelect(), s.expected) << "key " << s.key;
    }
    // Every move fires, the unchanged ones too; other keys do not.
    EXPECT_EQ(clicks.size(), 8u);
}

TEST_F(Grid, MousePressSelectsTheCellAndFiresOnlyForAnIcon)
{
    grid.SetNameLib("small");
    EXPECT_EQ(grid.FirstShown(), 0);
    // (70,5) is column 70 / 31 = 2, row 0, so index 2, whose name reads back upper-cased.
    grid.MouseDown({70, 5});
    EXPECT_EQ(grid.NomerSelect(), 2);
    EXPECT_EQ(grid.NamePic(), "P2");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].column, 2);
    EXPECT_EQ(clicks[0].row, 0);

    // (70,40) is column 2, row 1, index 6. The selection moves there, but with no icon there is no
    // name and no callback.
    grid.MouseDown({70, 40}); // cell 6: past the library's 5 icons
    EXPECT_EQ(grid.NomerSelect(), 6);
    EXPECT_EQ(grid.NamePic(), QString());
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_GT(repaints, 0);
}

TEST_F(Grid, NamesSelectIconsAndLibraries)
{
    grid.SetNomerSelect(13);
    // Switching library resets the scroll to the top even though icon 13 was selected.
    grid.SetNameLib("Small");
    EXPECT_EQ(grid.FirstShown(), 0);
    EXPECT_EQ(grid.IconCount(), 5);
    grid.SetNamePic("p3");
    EXPECT_EQ(grid.NomerSelect(), 3);
    EXPECT_EQ(grid.NamePic(), "P3");
    // An unknown name is kept as given and the selected index stays where it was.
    grid.SetNamePic("nothing");
    EXPECT_EQ(grid.NamePic(), "nothing");
    EXPECT_EQ(grid.NomerSelect(), 3);
}

TEST_F(Grid, AnEmptyLibraryHasNoSelection)
{
    grid.SetNameLib("Empty");
    for (int key : {Qt::Key_End, Qt::Key_Home, Qt::Key_Right}) {
        grid.KeyDown(key);
        // With no icons, every key leaves the selection at -1 and fires nothing.
        EXPECT_EQ(grid.NomerSelect(), -1);
        EXPECT_EQ(grid.NamePic(), QString());
    }
    grid.SetNomerSelect(3);
    EXPECT_EQ(grid.NomerSelect(), -1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Grid, AGridSmallerThanOneCellShowsNoCells)
{
    // A width of 20 is less than one 30-pixel cell, so no columns fit.
    grid.SetClientSize(QSize(20, 200));
    grid.SetColor(QColor(1, 2, 3));
    EXPECT_EQ(grid.Columns(), 0);
    const QImage& pic = grid.Paint();
    ASSERT_EQ(pic.size(), QSize(20, 200));
    // Every seventh row is sampled; each sampled pixel must be the background colour.
    for (int y = 0; y < pic.height(); y += 7)
        for (int x = 0; x < pic.width(); ++x)
            ASSERT_EQ(pic.pixelColor(x, y), QColor(1, 2, 3));
    // Selection still works, one icon per row.
    grid.KeyDown(Qt::Key_Down);
    grid.KeyDown(Qt::Key_Down);
    EXPECT_EQ(grid.NomerSelect(), 2);
    grid.MouseDown({10, 100});
    // With one icon per row, y = 100 is row 100 / 31 = 3, so index 3.
    EXPECT_EQ(grid.NomerSelect(), 3);
}

TEST_F(Grid, DrawsFramesSelectionAndIcons)
{
    grid.SetColor(QColor(220, 220, 220));
    grid.SetNameLib("small");
    grid.SetNomerSelect(1);
    const QImage pic = grid.Paint();
    const QPalette pal;
    // Raised frame: light left and top, dark right and bottom.
    const QRgb light = pal.color(QPalette::Light).rgb(), dark = pal.color(QPalette::Dark).rgb();
    // The frame checks below need the palette's light and dark colours to differ.
    ASSERT_NE(light, dark);
    // Cell 0's frame: column 0 and row 0 light, column 29 and row 29 dark.
    EXPECT_EQ(pic.pixel(0, 10), light);
    EXPECT_EQ(pic.pixel(10, 0), light);
    EXPECT_EQ(pic.pixel(29, 10), dark);
    EXPECT_EQ(pic.pixel(10, 29), dark);
    // The gap between cells and cells without an icon show the background.
    EXPECT_EQ(pic.pixelColor(30, 10), QColor(220, 220, 220));
    // x = 95 is in column 3 and y = 40 in row 1, so cell 7, which has no icon among the five.
    EXPECT_EQ(pic.pixelColor(33 + 31 * 2, 40), QColor(220, 220, 220));
    // Icon 0: background margin around the picture; icon 1: selected margin.
    EXPECT_EQ(pic.pixelColor(3, 3), QColor(220, 220, 220));
    EXPECT_EQ(pic.pixelColor(15, 15), QColor(200, 0, 0));
    // Icon 1 is selected, so its margin at (34,3) is navy, while its picture at (46,15) has p1's
    // colour.
    EXPECT_EQ(pic.pixelColor(34, 3), QColor(0, 0, 0x80));
    EXPECT_EQ(pic.pixelColor(46, 15), QColor(200, 40, 0));

    // Switching to the lowered style swaps light and dark; Picture is read without calling Paint
    // again.
    grid.Options().SetGrid3DStyle(zybLowered);
    EXPECT_EQ(grid.Picture().pixel(0, 10), dark);
    EXPECT_EQ(grid.Picture().pixel(29, 10), light);
}

TEST_F(Grid, FollowsTheIconComponent)
{
    icons.Clear();
    // Clearing the component that the grid points to leaves the grid with no icons.
    EXPECT_EQ(grid.IconCount(), 0);
    auto other = std::make_unique<TZybIcon>();
    other->AddDefaultLibrary();
    grid.SetZybIcon(other.get());
    EXPECT_EQ(grid.IconCount(), 62);
    // Destroying the component also clears the grid's pointer, so the grid follows the deletion.
    other.reset();
    EXPECT_EQ(grid.ZybIcon(), nullptr);
    EXPECT_EQ(grid.IconCount(), 0);
    grid.SetNomerSelect(3); // nothing without a component
    EXPECT_TRUE(clicks.empty());
}
