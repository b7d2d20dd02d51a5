// The hint balloons: their layout from the anchor and the text's lines, and
// the balloon drawn as the last layer of the map's picture.
#include "map/overlays/Hint.h"

#include "map/control/Geovant.h"
#include "tests/map/control/MapInputTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Checks the map's hint balloons. Layout splits a balloon's text into lines at carriage returns
// and places its box from the anchor, and Add puts a balloon into the list that the map draws over
// everything else. Delete removes a balloon and destroys the object held in its Data. The helper
// builds a balloon from map coordinates, a pixel offset and text, and the tests then read its
// Anchor, Box and Radius or the map's grabbed pixels.
TZybMapHintMemory balloon(float x, float y, int offset, const QString& text)
{
    TZybMapHintMemory b;
    b.X = x;
    b.Y = y;
    b.Offset = offset;
    b.Text = text;
    return b;
}

} // namespace

TEST(MapHint, LayoutSplitsAtCarriageReturnsAndSizesTheBoxByTheWidestLine)
{
    // The scale and window origin are fixed so the anchor's pixel can be checked exactly; any
    // other window would shift both Anchor and Box.
    auto m = hiddenMap();
    m->SetScale(200);
    m->SetXWind(0);
    m->SetYWind(0);
    TZybHint& hint = m->MapHint();
    // The canvas only gives Layout a device to measure text with; the 10 x 10 image size plays no
    // part in the checks.
    QImage image(10, 10, QImage::Format_RGB32);
    TCanvas canvas(&image);
    struct Case {
        QString Text;
        QStringList Lines;
    } cases[] = {
        {QStringLiteral("Дом\rБольница\r"), {QStringLiteral("Дом"), QStringLiteral("Больница")}},
        {QStringLiteral("Дом\r\nБольница"), {QStringLiteral("Дом"), QStringLiteral("Больница")}},
        {QStringLiteral("\rА"), {QString(), QStringLiteral("А")}},
        {QStringLiteral("А\r\r"), {QStringLiteral("А"), QString()}},
    };
    // A trailing lone \r adds no empty last line and \r\n counts as one break, but a leading \r or
    // a doubled one keeps an empty line: "А\r\r" gives two lines, not three.
    for (const Case& c : cases) {
        TZybMapHintMemory b = balloon(50, 40, -20, c.Text);
        hint.Layout(canvas, b);
        EXPECT_EQ(b.Lines, c.Lines) << c.Text.toStdString();
    }
    TZybMapHintMemory b = balloon(50, 40, -20, QStringLiteral("Дом\rБольница"));
    hint.Layout(canvas, b);
    // The expected sizes are measured with the hint's own font, so the test holds whatever metrics
    // the platform's fonts give.
    canvas.Font = hint.Font();
    const QSize wide = canvas.TextExtent(QStringLiteral("Больница"));
    const QSize narrow = canvas.TextExtent(QStringLiteral("Дом"));
    // The anchor (50, 40) at scale 200 is the pixel (100, 80).
    EXPECT_EQ(b.Anchor, (TPoint{100, 80}));
    // With offset -20, Bottom is the anchor's 80 less 20 = 60 and Left lands 15 pixels left of
    // 100; the box is as wide as the wider line, and the two lines' heights are stacked upward
    // from Bottom.
    EXPECT_EQ(b.Box.Left, 85);
    EXPECT_EQ(b.Box.Bottom, 60);
    EXPECT_EQ(b.Box.Right, 85 + wide.width());
    EXPECT_EQ(b.Box.Top, 60 - wide.height() - narrow.height());
    EXPECT_EQ(b.Radius, QSize(5, 5));
}

TEST(MapHint, BalloonsAreDrawnOverEverythingAndGoWithTheirList)
{
    auto m = shownMap(100, 300, 200);
    m->SetBackgroundColor(clGreen);
    TZybHint& hint = m->MapHint();
    EXPECT_EQ(hint.BackgroundColor, clWhite);
    EXPECT_EQ(hint.BorderColor, clBlack);
    EXPECT_EQ(hint.Font().Name, QStringLiteral("Arial"));
    // The blue fill runs before the map draws, so blue at a pixel shows that no balloon covers it.
    m->OnBeforePaint = [](QImage& screen) { screen.fill(Qt::blue); };
    hint.BackgroundColor = clYellow;
    TZybMapHintMemory b = balloon(100, 150, -30, QStringLiteral("Остановка\rТрамвай"));
    // The QPointer watches Data after ownership moves into the list, which lets the test prove
    // that Delete destroys it.
    b.Data = std::make_unique<QObject>();
    QPointer<QObject> owned = b.Data.get();
    hint.Add(std::move(b));
    // Balloon(0) is read after the grab, once its Box has been laid out for the shown map.
    const QImage shot = m->grab().toImage();
    const TZybMapHintMemory& laid = hint.Balloon(0);
    // Inside the box near its bottom right, and inside the triangle under it.
    EXPECT_EQ(shot.pixelColor(laid.Box.Right - 3, laid.Box.Bottom - 2), QColor(Qt::yellow));
    // Column 100, four pixels under the box, falls inside the triangle that points down to the
    // anchor.
    EXPECT_EQ(shot.pixelColor(100, laid.Box.Bottom + 4), QColor(Qt::yellow));
    // The box's left edge is drawn in the black border colour.
    EXPECT_EQ(shot.pixelColor(laid.Box.Left, laid.Box.Top + 8), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(250, 20), QColor(Qt::blue));

    // Bottom is copied before deleting because laid refers into the list and would dangle once the
    // balloon is gone.
    const int bottom = laid.Box.Bottom;
    // An index past the end is ignored, so the count stays at 1.
    hint.Delete(5);
    EXPECT_EQ(hint.Count(), 1);
    hint.Delete(0);
    EXPECT_EQ(hint.Count(), 0);
    EXPECT_TRUE(owned.isNull());
    // With the balloon gone, the triangle's pixel shows the blue underneath again.
    EXPECT_EQ(m->grab().toImage().pixelColor(100, bottom + 4), QColor(Qt::blue));
}
