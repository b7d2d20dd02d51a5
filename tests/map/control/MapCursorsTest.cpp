/*
 * Tests the map cursor set: the 21 named pictures numbered 1000 to 1020 with their hot spots and
 * bitmap cursors, the standard shape numbers, unknown numbers that fall back to the arrow, the pan
 * sign and the placeholder picture. Each test queries the cursor class directly and shares no
 * state with the others. The last test draws every picture on one sheet and saves it as a PNG
 * beside the test executable so a person can inspect the pictures.
 */
#include "map/control/MapCursors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>

#include <set>

namespace {

// The strongest alpha within `radius` pixels of a point.
int alphaNear(const QImage& img, QPoint p, int radius)
{
    // Starting at 0 means a window lying wholly off the image yields 0. The valid check skips
    // points past the edge, so a hot spot in a corner is judged only on the pixels that exist.
    int best = 0;
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x)
            if (img.valid(x, y))
                best = std::max(best, qAlpha(img.pixel(x, y)));
    return best;
}

// Every cursor enlarged on a light and a dark strip, the hot spot marked red,
// followed by the pan sign and the placeholder.
QImage sheet()
{
    // Each cell holds a picture at three times its 32-pixel size (96 pixels) plus 48 pixels of
    // margin, 144 in all, with a 16-pixel label strip under it.
    const int zoom = 3, cell = 32 * zoom + 48, columns = 6, labelHeight = 16;
    // The two extra cells hold the pan sign and the placeholder, so 21 cursors give 23 cells.
    const int count = TZybMapCursors::Last - TZybMapCursors::First + 1 + 2;
    // Ceiling division: 23 cells over 6 columns give 4 rows.
    const int rows = (count + columns - 1) / columns;
    QImage out(columns * cell, rows * (cell + labelHeight), QImage::Format_RGB32);
    out.fill(QColor(200, 200, 200));
    QPainter p(&out);
    QFont font;
    font.setPixelSize(11);
    p.setFont(font);
    for (int k = 0; k < count; ++k) {
        const int id = TZybMapCursors::First + k;
        QImage img;
        QString label;
        // (-1, -1) means no hot spot. The two extra pictures keep it, so no red mark is drawn for
        // them.
        QPoint hot(-1, -1);
        if (id <= TZybMapCursors::Last) {
            img = TZybMapCursors::Picture(id);
            hot = TZybMapCursors::HotSpot(id);
            label = QStringLiteral("%1 %2").arg(id).arg(TZybMapCursors::Name(id));
        } else if (id == TZybMapCursors::Last + 1) {
            img = TZybMapCursors::ScrollSign();
            label = QStringLiteral("ScrollM");
        } else {
            img = TZybMapCursors::ErrorPicture();
            label = QStringLiteral("placeholder");
        }
        const QRect box((k % columns) * cell, (k / columns) * (cell + labelHeight), cell, cell);
        // The left half of the cell is light and the right half dark, each inset 8 pixels, so the
        // enlarged picture straddles both and its edges show against either background.
        p.fillRect(box.adjusted(8, 8, -box.width() / 2, -8), QColor(250, 250, 240));
        p.fillRect(box.adjusted(box.width() / 2, 8, -8, -8), QColor(30, 70, 40));
        const QPoint origin = box.topLeft() + QPoint(8, 8);
        p.drawImage(QRect(origin, QSize(32 * zoom, 32 * zoom)), img);
        if (hot.x() >= 0)
            p.fillRect(QRect(origin + hot * zoom, QSize(zoom, zoom)), Qt::red);
        p.setPen(Qt::black);
        // box.bottom() is the cell's last row, so the label is drawn in the strip below the cell.
        p.drawText(QRect(box.left(), box.bottom(), cell, labelHeight), Qt::AlignCenter, label);
    }
    return out;
}

} // namespace

TEST(MapCursors, TwentyOneNamedCursorsInRegistrationOrder)
{
    const char* names[] = {"ZYBLEFT",       "ZYBUP",          "ZYBRight",        "ZYBDown",       "ZYBLeftUp",
                           "ZYBRightUp",    "ZYBRightDown",   "ZYBLeftDown",     "Linza",         "Rotate",
                           "MovePixel",     "ZYBSCRLEFT",     "ZYBSCRUP",        "ZYBSCRRIGHT",   "ZYBSCRDOWN",
                           "ZYBSCRLEFTUP",  "ZYBSCRRIGHTUP",  "ZYBSCRRIGHTDOWN", "ZYBSCRLEFTDOWN", "EYEDROPPER",
                           "ZYBHAND"};
    // This guard ensures the loop below indexes only existing entries.
    ASSERT_EQ(std::size(names), 21u);
    for (int k = 0; k < 21; ++k)
        EXPECT_EQ(TZybMapCursors::Name(1000 + k), QString::fromLatin1(names[k]));
    // One number below the range and one above it give an empty name, and the number above gives a
    // null picture.
    EXPECT_TRUE(TZybMapCursors::Name(999).isEmpty());
    EXPECT_TRUE(TZybMapCursors::Name(1021).isEmpty());
    EXPECT_TRUE(TZybMapCursors::Picture(1021).isNull());
}

TEST(MapCursors, PicturesAreDistinctWithTheHotSpotOnTheShape)
{
    std::set<qint64> seen;
    for (int id = TZybMapCursors::First; id <= TZybMapCursors::Last; ++id) {
        const QImage img = TZybMapCursors::Picture(id);
        const QPoint hot = TZybMapCursors::HotSpot(id);
        ASSERT_EQ(img.size(), QSize(32, 32)) << id;
        EXPECT_TRUE(img.rect().contains(hot)) << id;
        // An alpha above 128 within one pixel keeps the hot spot on or beside an opaque stroke.
        EXPECT_GT(alphaNear(img, hot, 1), 128) << id << " hot spot off the drawing";
        // Equal cache keys would mean two ids return the same image data.
        EXPECT_TRUE(seen.insert(img.cacheKey()).second);
        const QCursor c = TZybMapCursors::Cursor(id);
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << id;
        EXPECT_EQ(c.hotSpot(), hot) << id;
    }
    // Pictures differ in content, not only as objects.
    std::set<QByteArray> contents;
    for (int id = TZybMapCursors::First; id <= TZybMapCursors::Last; ++id) {
        const QImage img = TZybMapCursors::Picture(id);
        // The raw bytes, row padding included, are compared whole, so equal pixels with equal
        // layout collapse into one entry.
        contents.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    }
    EXPECT_EQ(contents.size(), 21u);
}

TEST(MapCursors, ScrollZoneArrowsPointToTheirEdge)
{
    // The hot spot is the tip: on the side of the picture the zone lies on.
    struct Case {
        int id;
        int dx, dy;
    } cases[] = {
        {TZybMapCursors::ZybLeft, -1, 0},     {TZybMapCursors::ZybUp, 0, -1},
        {TZybMapCursors::ZybRight, 1, 0},     {TZybMapCursors::ZybDown, 0, 1},
        {TZybMapCursors::ZybLeftUp, -1, -1},  {TZybMapCursors::ZybRightUp, 1, -1},
        {TZybMapCursors::ZybRightDown, 1, 1}, {TZybMapCursors::ZybLeftDown, -1, 1},
    };
    for (const auto& c : cases) {
        const QPoint d = TZybMapCursors::HotSpot(c.id) - QPoint(16, 16);
        // Sign with a dead zone of 4 pixels: a hot spot x of 2 gives d.x = -14, so 0 - 1 = -1
        // (left). Any x from 12 to 20 gives 0.
        EXPECT_EQ((d.x() > 4) - (d.x() < -4), c.dx) << c.id;
        EXPECT_EQ((d.y() > 4) - (d.y() < -4), c.dy) << c.id;
        // The pan cursor of the same direction keeps its hot spot in the middle.
        EXPECT_EQ(TZybMapCursors::HotSpot(c.id + 11), QPoint(16, 16)) << c.id;
    }
}

TEST(MapCursors, StandardAndUnknownNumbers)
{
    EXPECT_EQ(TZybMapCursors::Cursor(TZybMapCursors::crDefault).shape(), Qt::ArrowCursor);
    EXPECT_EQ(TZybMapCursors::Cursor(TZybMapCursors::crSizeNS).shape(), Qt::SizeVerCursor);
    EXPECT_EQ(TZybMapCursors::Cursor(TZybMapCursors::crSizeWE).shape(), Qt::SizeHorCursor);
    EXPECT_EQ(TZybMapCursors::Cursor(TZybMapCursors::crSizeNWSE).shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(TZybMapCursors::Cursor(TZybMapCursors::crSizeNESW).shape(), Qt::SizeBDiagCursor);
    EXPECT_EQ(TZybMapCursors::Cursor(TZybMapCursors::crSizeAll).shape(), Qt::SizeAllCursor);
    // Numbers outside every known set, positive or negative, give the arrow.
    EXPECT_EQ(TZybMapCursors::Cursor(12345).shape(), Qt::ArrowCursor);
    EXPECT_EQ(TZybMapCursors::Cursor(-999).shape(), Qt::ArrowCursor);
}

TEST(MapCursors, PanSignAndPlaceholder)
{
    const QImage sign = TZybMapCursors::ScrollSign();
    ASSERT_EQ(sign.size(), QSize(32, 32));
    // Corners are transparent and the centre is opaque.
    EXPECT_EQ(qAlpha(sign.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(sign.pixel(31, 31)), 0);
    EXPECT_EQ(qAlpha(sign.pixel(16, 16)), 255);

    const QImage err = TZybMapCursors::ErrorPicture();
    ASSERT_EQ(err.size(), QSize(32, 32));
    // A white outer edge, a black frame one pixel in, and red near the bottom middle.
    EXPECT_EQ(QColor(err.pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(err.pixel(31, 16)), QColor(Qt::white));
    EXPECT_EQ(QColor(err.pixel(1, 1)), QColor(Qt::black));
    EXPECT_EQ(QColor(err.pixel(30, 30)), QColor(Qt::black));
    EXPECT_EQ(QColor(err.pixel(16, 28)), QColor(Qt::red));
    int yellow = 0;
    for (int y = 4; y < 20; ++y)
        for (int x = 3; x < 30; ++x) {
            const QColor c = err.pixel(x, y);
            // Each bool adds 0 or 1, counting the yellowish pixels in the band where the text
            // lies.
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_GT(yellow, 15);
    // The text stays inside the inner frame.
    for (int y = 2; y < 30; ++y)
        EXPECT_EQ(QColor(err.pixel(29, y)), QColor(Qt::red)) << y;
}

TEST(MapCursors, SheetForLookingAtThem)
{
    const QImage img = sheet();
    // The sheet is written beside the test binary. If saving fails, the test fails and reports the
    // path.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("map-cursors.png"));
    EXPECT_TRUE(img.save(path)) << path.toStdString();
}
