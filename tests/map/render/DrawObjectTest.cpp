/*
 * Draws onto small white QImages through TDrawObject and TCanvas and checks the pixels, in classic
 * mode 0 and smoothed mode 1 of SetGDIPlus. Surface binds an image, a canvas on it and a drawing
 * object, and its readers end the canvas before reading. The tests cover fills, hatches, textures,
 * pens, colour-keyed bitmaps, text with halo, the pen, brush, font and halo caches, extreme
 * inputs, and drawing in bands. Many compare against a QPainter reference or a second Surface.
 */
#include "map/render/DrawObject.h"
#include "map/MapRound.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A small white picture with a canvas and a drawing object bound to it.
struct Surface {
    // The mode and the canvas are set before any drawing. EachOperationDrawsAsIfItWereTheFirst
    // repeats the same SetGDIPlus and SetCanvas pair to rebind a used surface.
    explicit Surface(int mode, int w = 40, int h = 40) : image(w, h, QImage::Format_RGB32), canvas(&image), draw(96)
    {
        image.fill(Qt::white);
        draw.SetGDIPlus(mode);
        draw.SetCanvas(&canvas);
    }
    QRgb at(int x, int y)
    {
        // End runs before each read so pending painting has reached the image. Tests keep drawing
        // after a read, so the canvas accepts further drawing after End.
        canvas.End();
        // Masking drops the alpha byte so results compare with plain 0xRRGGBB values.
        return image.pixel(x, y) & 0xFFFFFF;
    }
    int count(QRgb rgb)
    {
        canvas.End();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == rgb;
        return n;
    }
    // Pixels close to yellow: the halo, also where smoothing blends it.
    int yellowish()
    {
        canvas.End();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 100;
            }
        return n;
    }
    // Bounding box of the pixels that are not white.
    QRect inked()
    {
        canvas.End();
        // The union grows one pixel at a time. An image that is all white yields an empty rect.
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    r |= QRect(x, y, 1, 1);
        return r;
    }
    QImage image;
    TCanvas canvas;
    TDrawObject draw;
};

// Covers 10 to 30 on both axes. The hatch test counts the 20 by 20 square as 400 pixels.
const std::vector<TPoint> square{{10, 10}, {30, 10}, {30, 30}, {10, 30}};

TBitmap keyedBitmap()
{
    // Red with a blue key border.
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    TBitmap b(img);
    // TransparentColor is set but Transparent is not, so the key applies only where a test turns
    // it on.
    b.TransparentColor = clBlue;
    return b;
}

} // namespace

TEST(DrawObject, ClassicModeIsOpaqueSmoothedModeBlends)
{
    const struct {
        int mode;
        QRgb inside;
    } cases[] = {{0, 0xFF0000}, {1, 0xFF7F7F}};
    for (const auto& c : cases) {
        Surface s(c.mode);
        s.draw.Alpha = 128;
        s.canvas.Brush.Color = clRed;
        s.canvas.Pen.Style = psClear;
        s.draw.Polygon(square);
        const QRgb got = s.at(20, 20);
        EXPECT_EQ(qRed(got), qRed(c.inside)) << c.mode;
        EXPECT_NEAR(qGreen(got), qGreen(c.inside), 2) << c.mode;
        EXPECT_NEAR(qBlue(got), qBlue(c.inside), 2) << c.mode;
    }
}

TEST(DrawObject, ClearPenAndClearBrush)
{
    for (int mode : {0, 1}) {
        Surface s(mode);
        s.canvas.Pen = TPen{clBlack, 5, psClear};
        s.canvas.Brush.Color = clRed;
        s.draw.Polygon(square);
        EXPECT_EQ(s.at(20, 20), 0xFF0000u) << mode;
        // With a psClear pen nothing is drawn at (8, 20), just outside the fill, even at width 5.
        EXPECT_EQ(s.at(8, 20), 0xFFFFFFu) << mode; // no outline outside the fill

        Surface t(mode);
        t.canvas.Pen = TPen{clBlack, 5, psSolid};
        t.canvas.Brush.Style = bsClear;
        t.draw.Polygon(square);
        EXPECT_EQ(t.at(20, 20), 0xFFFFFFu) << mode;
        // A clear brush leaves the inside white while the solid pen inks the edge at x 10.
        EXPECT_EQ(t.at(10, 20), 0x000000u) << mode;
    }
}

TEST(DrawObject, HatchesLeaveTheBackgroundShowing)
{
    const struct {
        TBrushStyle style;
        QPoint sameAs; // a step along which the pattern repeats
    } cases[] = {
        {bsHorizontal, {1, 0}},
        {bsVertical, {0, 1}},
        {bsFDiagonal, {1, 1}},  // falling to the right
        {bsBDiagonal, {1, -1}}, // rising to the right
    };
    for (int mode : {0, 1}) {
        for (const auto& c : cases) {
            Surface s(mode);
            s.canvas.Pen.Style = psClear;
            s.canvas.Brush = TBrush{clBlue, c.style, {}};
            s.draw.Polygon(square);
            const int blue = s.count(0x0000FF);
            EXPECT_GT(blue, 20) << mode << " " << int(c.style);
            // More than 1300 white pixels means 1600 minus the square's 400, plus at least 100
            // pixels inside the square that still show the background.
            EXPECT_GT(s.count(0xFFFFFF), 40 * 40 - 400 + 100) << mode << " " << int(c.style);
            // Each pixel in the square's middle must equal its neighbour one step along the hatch
            // direction, which shows the lines run that way.
            for (int y = 14; y < 26; ++y)
                for (int x = 14; x < 26; ++x)
                    ASSERT_EQ(s.at(x, y), s.at(x + c.sameAs.x(), y + c.sameAs.y()))
                        << mode << " " << int(c.style) << " at " << x << "," << y;
        }
    }
}

TEST(DrawObject, TextureBrushTiles)
{
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(Qt::green);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    for (int mode : {0, 1}) {
        Surface s(mode);
        s.canvas.Pen.Style = psClear;
        // Setting Bitmap makes a texture brush. The 2 by 2 tile repeats so that (20, 20) and (22,
        // 22) fall on its red corner and (21, 20) on green.
        s.canvas.Brush.Bitmap = tile;
        s.draw.Polygon(square);
        EXPECT_EQ(s.at(20, 20), 0xFF0000u);
        EXPECT_EQ(s.at(21, 20), 0x00FF00u);
        EXPECT_EQ(s.at(22, 22), 0xFF0000u);
    }
}

TEST(DrawObject, ColourKeyAndImageAlpha)
{
    const TBitmap keyed = keyedBitmap();
    for (int mode : {0, 1}) {
        Surface s(mode);
        TBitmap shown = keyed;
        // With Transparent set, the blue border is keyed out and (0, 0) stays white while the red
        // inside is drawn. The copy o below leaves Transparent off and shows the blue border.
        shown.Transparent = true;
        s.draw.StretchDraw(TRect{0, 0, 12, 12}, &shown);
        EXPECT_EQ(s.at(0, 0), 0xFFFFFFu) << mode;
        EXPECT_EQ(s.at(6, 6), 0xFF0000u) << mode;

        Surface o(mode);
        o.draw.StretchDraw(TRect{0, 0, 12, 12}, &keyed);
        EXPECT_EQ(o.at(0, 0), 0x0000FFu) << mode;
    }
    Surface gdi(0), plus(1);
    // At Alpha 128, classic StretchDraw keeps red pure while smoothed blends red over white,
    // giving green near 127.
    gdi.draw.Alpha = plus.draw.Alpha = 128;
    gdi.draw.StretchDraw(TRect{0, 0, 12, 12}, &keyed);
    plus.draw.StretchDraw(TRect{0, 0, 12, 12}, &keyed);
    EXPECT_EQ(gdi.at(6, 6), 0xFF0000u);
    EXPECT_NEAR(qGreen(plus.at(6, 6)), 127, 2);
    // An unscaled Draw blends as well: the blue border pixel at (20, 20) gives red near 127.
    plus.draw.Draw(20, 20, &keyed);
    EXPECT_NEAR(qGreen(plus.at(22, 22)), 127, 2);
    EXPECT_NEAR(qRed(plus.at(20, 20)), 127, 2);
    // Stretched to 12 by 12, the 1-pixel border becomes 2 pixels wide and the red inside becomes 8
    // by 8, which is 64 pixels, written as 144 minus 80.
    EXPECT_EQ(gdi.count(0xFF0000), 12 * 12 - (12 * 12 - 8 * 8));
}

TEST(DrawObject, DrawQuadStraightIsAStretchAndTurnedTakesTheParallelogram)
{
    TBitmap b = keyedBitmap();
    b.Image.setPixel(1, 1, qRgb(0, 255, 0)); // marks the upper left of the picture
    for (int mode : {0, 1}) {
        Surface quad(mode), stretch(mode);
        // Corners given as upper left, upper right, lower right and lower left on an upright box
        // draw exactly as StretchDraw over that box.
        quad.draw.DrawQuad(4, 4, 16, 4, 16, 16, 4, 16, &b);
        stretch.draw.StretchDraw(TRect{4, 4, 16, 16}, &b);
        quad.canvas.End();
        stretch.canvas.End();
        EXPECT_EQ(quad.image, stretch.image) << mode;

        // Top edge right to left: the picture is mirrored onto the parallelogram.
        Surface turned(mode);
        // Each source pixel spans 4 target pixels across 24. With the top edge running leftward,
        // the marker at source (1, 1) covers x 20 to 24 and y 8 to 12, around (22, 10).
        turned.draw.DrawQuad(28, 4, 4, 4, 4, 28, 28, 28, &b);
        EXPECT_EQ(turned.at(14, 16), 0xFF0000u) << mode;
        const QRgb marker = turned.at(22, 10);
        EXPECT_GT(qGreen(marker), 128) << mode;
        EXPECT_LT(qRed(marker), 128) << mode;
    }
}

TEST(DrawObject, EllipseBoxIsNormalised)
{
    for (int mode : {0, 1}) {
        Surface a(mode), b(mode);
        a.canvas.Brush.Color = clRed;
        b.canvas.Brush.Color = clRed;
        a.draw.Ellipse(8, 10, 32, 26);
        // Corners given in swapped order must give the same image. (9, 11) lies inside the box but
        // outside the ellipse, so it stays white.
        b.draw.Ellipse(32, 26, 8, 10);
        a.canvas.End();
        b.canvas.End();
        EXPECT_EQ(a.image, b.image) << mode;
        EXPECT_EQ(a.at(20, 18), 0xFF0000u) << mode;
        EXPECT_EQ(a.at(9, 11), 0xFFFFFFu) << mode;
    }
}

TEST(DrawObject, SmoothingModesTwoAndFourSmoothEdges)
{
    const struct {
        int smoothing;
        bool greys;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        Surface s(1);
        s.draw.SetSmoothing(c.smoothing);
        s.canvas.Pen = TPen{clBlack, 1, psSolid};
        const std::vector<TPoint> line{{2, 3}, {37, 30}};
        s.draw.Polyline(line);
        const int pure = s.count(0x000000) + s.count(0xFFFFFF);
        EXPECT_EQ(pure < 40 * 40, c.greys) << c.smoothing;
    }
}

TEST(DrawObject, DashedPensHaveGaps)
{
    for (int mode : {0, 1}) {
        for (TPenStyle style : {psDash, psDot, psDashDot, psDashDotDot}) {
            Surface s(mode, 200, 10);
            s.canvas.Pen = TPen{clBlack, 1, style};
            s.canvas.Brush.Style = bsClear;
            const std::vector<TPoint> line{{0, 5}, {200, 5}};
            s.draw.Polyline(line);
            int ink = 0;
            for (int x = 0; x < 200; ++x)
                ink += s.at(x, 5) == 0;
            // On a 200-pixel line, each dashed style must ink more than 40 and fewer than 180
            // pixels of row 5.
            EXPECT_GT(ink, 40) << mode << " " << int(style);
            EXPECT_LT(ink, 180) << mode << " " << int(style);
        }
    }
    // Styles without a pattern of their own draw solid.
    Surface s(1, 100, 10);
    s.canvas.Pen = TPen{clBlack, 2, psInsideFrame};
    const std::vector<TPoint> line{{0, 5}, {100, 5}};
    s.draw.Polyline(line);
    int ink = 0;
    for (int x = 0; x < 100; ++x)
        ink += s.at(x, 5) == 0;
    // A width-2 psInsideFrame pen inks at least 99 of the 100 pixels.
    EXPECT_GE(ink, 99);
}

TEST(DrawObject, WidePensAndGeometricPens)
{
    // A plain pen wider than a pixel draws solid; a geometric one keeps its dashes.
    for (bool geometric : {false, true}) {
        Surface s(0, 200, 20);
        // In classic mode a width-4 psDash pen without the geometric flag inks at least 178 of the
        // 180 pixels, so it draws solid. The geometric pen inks fewer than 178 yet more than 100.
        s.canvas.Pen = TPen{clBlack, 4, psDash, pmCopy, geometric, pecSquare, pjMiter};
        s.canvas.Brush.Style = bsClear;
        s.canvas.MoveTo(10, 10);
        s.canvas.LineTo(190, 10);
        int ink = 0;
        for (int x = 10; x < 190; ++x)
            ink += s.at(x, 10) == 0;
        EXPECT_EQ(ink >= 178, !geometric) << ink;
        EXPECT_GT(ink, 100);
    }
}

TEST(DrawObject, ClassicDashGapsTakeASolidBrush)
{
    for (TBrushStyle bs : {bsSolid, bsClear}) {
        Surface s(0, 100, 10);
        s.canvas.Pen = TPen{clBlack, 1, psDot};
        s.canvas.Brush = TBrush{clRed, bs, {}};
        s.canvas.MoveTo(0, 5);
        s.canvas.LineTo(100, 5);
        // With a solid red brush, the gaps of a classic dotted line are filled red, more than 20
        // pixels. A clear brush leaves the gaps white.
        EXPECT_EQ(s.count(0xFF0000) > 20, bs == bsSolid);
    }
}

TEST(DrawObject, CopyRectAndPixels)
{
    Surface s(0);
    QImage src(10, 10, QImage::Format_RGB32);
    src.fill(Qt::white);
    src.setPixel(2, 3, qRgb(0, 0, 255));
    // The source box 0 to 10 maps one to one onto 20 to 30, so source pixel (2, 3) lands at (22,
    // 23).
    s.canvas.CopyRect(TRect{20, 20, 30, 30}, src, TRect{0, 0, 10, 10});
    EXPECT_EQ(s.canvas.Pixel(22, 23), clBlue);
    s.canvas.SetPixel(1, 1, clLime);
    EXPECT_EQ(s.canvas.Pixel(1, 1), clLime);
    // Reading a pixel outside the image returns clBlack.
    EXPECT_EQ(s.canvas.Pixel(-1, 500), clBlack);
}

TEST(DrawObject, PenModeXorInverts)
{
    Surface s(0);
    s.canvas.Pen = TPen{clWhite, 1, psSolid, pmXor};
    s.canvas.MoveTo(0, 5);
    s.canvas.LineTo(40, 5);
    // White XOR white gives black, and the second pass over the same line restores white.
    EXPECT_EQ(s.at(10, 5), 0x000000u);
    s.canvas.MoveTo(0, 5);
    s.canvas.LineTo(40, 5);
    EXPECT_EQ(s.at(10, 5), 0xFFFFFFu);
}

TEST(DrawObject, ClipRegionKeepsDrawingInside)
{
    for (int mode : {0, 1}) {
        Surface s(mode);
        // A clip of 0 to 20 on both axes keeps (15, 15) red and (25, 25) white. After ClearClip
        // the same polygon reaches (25, 25).
        s.canvas.SetClipRect(TRect{0, 0, 20, 20});
        s.canvas.Pen.Style = psClear;
        s.canvas.Brush.Color = clRed;
        s.draw.Polygon(square);
        EXPECT_EQ(s.at(15, 15), 0xFF0000u) << mode;
        EXPECT_EQ(s.at(25, 25), 0xFFFFFFu) << mode;
        s.canvas.ClearClip();
        s.draw.Polygon(square);
        EXPECT_EQ(s.at(25, 25), 0xFF0000u) << mode;
    }
}

TEST(DrawObject, TextHaloAndBackground)
{
    const QRgb yellow = 0xFFFF00;
    for (int mode : {0, 1}) {
        for (uint8_t alpha : {uint8_t(255), uint8_t(200)}) {
            Surface s(mode, 120, 40);
            s.draw.Alpha = alpha;
            s.draw.FontName = QStringLiteral("Arial Cyr");
            s.draw.FontSize = 24;
            s.draw.FontColor = clBlack;
            // With halo flag 1, the halo is drawn in the brush colour even though the brush is
            // hatched, at full and at partial Alpha.
            s.canvas.Brush = TBrush{clYellow, bsCross, {}};
            s.draw.TextOut(5, 5, 1, QStringLiteral("Ленина"), 0);
            EXPECT_GT(s.yellowish(), 30) << mode << " " << int(alpha);
            EXPECT_GT(s.inked().width(), 40) << mode;
        }
        // Without halo: a solid brush puts a box behind the text, a clear one does not.
        for (TBrushStyle bs : {bsSolid, bsClear}) {
            Surface s(mode, 120, 40);
            s.draw.FontName = QStringLiteral("Arial Cyr");
            s.draw.FontSize = 24;
            s.canvas.Brush = TBrush{clYellow, bs, {}};
            s.draw.TextOut(5, 5, 0, QStringLiteral("Ленина"), 0);
            // Without a halo, a solid brush paints a box behind the text of more than 200 yellow
            // pixels, yet not the whole image. A clear brush paints no yellow at all.
            EXPECT_EQ(s.count(yellow) > 200, bs == bsSolid) << mode << " " << int(bs);
            EXPECT_LT(s.count(yellow), bs == bsSolid ? 120 * 40 : 1);
        }
    }
}

TEST(DrawObject, RotatedTextTurnsAboutItsAnchor)
{
    const struct {
        int angle;
        // where the ink must lie relative to the anchor (60, 60)
        bool right, below;
    } cases[] = {{0, true, true}, {900, true, false}, {1800, false, false}, {2700, false, true}};
    for (int mode : {0, 1}) {
        for (const auto& c : cases) {
            Surface s(mode, 120, 120);
            s.draw.FontName = QStringLiteral("Arial Cyr");
            s.draw.FontSize = 20;
            s.canvas.Brush.Style = bsClear;
            s.draw.TextOut(60, 60, 0, QStringLiteral("Мира"), c.angle);
            const QRect ink = s.inked();
            ASSERT_FALSE(ink.isEmpty());
            const QPoint mid = ink.center();
            EXPECT_EQ(mid.x() > 60, c.right) << mode << " " << c.angle << " " << mid.x();
            EXPECT_EQ(mid.y() > 60, c.below) << mode << " " << c.angle << " " << mid.y();
            // A long side over 25 and a short side of at most 22 show that the text was turned,
            // not just moved.
            EXPECT_GT(std::max(ink.width(), ink.height()), 25) << mode << " " << c.angle;
            EXPECT_LE(std::min(ink.width(), ink.height()), 22) << mode << " " << c.angle;
        }
    }
}

TEST(DrawObject, ClassicTextIsNotSmoothed)
{
    Surface s(0, 120, 40);
    s.draw.FontName = QStringLiteral("Arial Cyr");
    s.draw.FontSize = 22;
    s.draw.FontColor = clBlack;
    s.canvas.Brush.Style = bsClear;
    s.draw.TextOut(4, 4, 0, QStringLiteral("Садовая"), 150);
    EXPECT_GT(s.count(0x000000), 50);
    // Every pixel is pure black or white even at an angle of 150, so classic text is not smoothed.
    EXPECT_EQ(s.count(0x000000) + s.count(0xFFFFFF), 120 * 40);
}

TEST(DrawObject, ClassicTextCellHeight)
{
    // The size is the cell height: ascent plus descent of the font.
    Surface s(0, 200, 80);
    s.draw.FontName = QStringLiteral("Arial Cyr");
    s.draw.FontSize = 40;
    s.canvas.Brush = TBrush{clYellow, bsSolid, {}};
    s.draw.TextOut(10, 10, 0, QStringLiteral("Ж"), 0);
    const QRect box = s.inked();
    // The solid brush box starts at the anchor row and is 40 tall, within one pixel, matching
    // FontSize 40 stored as Font.Height 40.
    EXPECT_EQ(box.top(), 10);
    EXPECT_NEAR(box.height(), 40, 1);
    EXPECT_EQ(s.canvas.Font.Height, 40);

    TCanvas c(nullptr, 96);
    c.SetFontSize(12);
    // SetFontSize(12) stores Height -16, that is 12 times 96 over 72, and FontSize reads 12 back.
    EXPECT_EQ(c.Font.Height, -16);
    EXPECT_EQ(c.FontSize(), 12);
    EXPECT_NEAR(c.TextHeight(QStringLiteral("Ж")), 19, 2); // the cell of a 16-pixel em, as the installed face has it
}

TEST(DrawObject, CachesFollowTheirKeys)
{
    Surface s(1);
    // Converting 26 different widths fills the pen cache to its limit of 25 entries.
    for (int w = 1; w <= 26; ++w) {
        s.canvas.Pen.Width = w;
        s.draw.ConvertPen();
    }
    EXPECT_EQ(s.draw.PenCacheCount(), 25);
    s.canvas.Pen.Width = 26;
    // Widths 26 and 3 still convert to their own width, whether found in the cache or converted
    // again.
    EXPECT_EQ(s.draw.ConvertPen().width(), 26);
    s.canvas.Pen.Width = 3;
    EXPECT_EQ(s.draw.ConvertPen().width(), 3);

    s.draw.FontName = QStringLiteral("Arial Cyr");
    s.draw.FontSize = 20;
    s.draw.FontStyle = 0;
    const QFont regular = s.draw.ConvertFont().Font;
    s.draw.FontStyle = fsBold;
    const QFont bold = s.draw.ConvertFont().Font;
    // Regular and bold form distinct keys, so two fonts are cached.
    EXPECT_EQ(s.draw.FontCacheCount(), 2);
    EXPECT_FALSE(regular.bold());
    EXPECT_TRUE(bold.bold());
    EXPECT_EQ(bold.pixelSize(), 16); // round(20 * 73 / 96) + 1

    s.canvas.Brush.Style = bsClear;
    EXPECT_EQ(s.draw.ConvertBrush().style(), Qt::NoBrush);
    s.canvas.Brush.Style = bsDiagCross;
    EXPECT_EQ(s.draw.ConvertBrush().style(), Qt::DiagCrossPattern);
    s.draw.Alpha = 10;
    // ConvertBrush takes its alpha from Alpha, here 10.
    EXPECT_EQ(s.draw.ConvertBrush().color().alpha(), 10);
    // ClearCaches empties the pen, brush and font caches together.
    s.draw.ClearCaches();
    EXPECT_EQ(s.draw.PenCacheCount() + s.draw.BrushCacheCount() + s.draw.FontCacheCount(), 0);
}

TEST(DrawObject, CapStyles)
{
    Surface s(1);
    s.canvas.Pen.Width = 6;
    s.draw.CapStyle = 0;
    // CapStyle 0 gives round caps and round joins. CapStyle 1 gives square caps and mitre joins.
    EXPECT_EQ(s.draw.ConvertPen().capStyle(), Qt::RoundCap);
    EXPECT_EQ(s.draw.ConvertPen().joinStyle(), Qt::RoundJoin);
    s.draw.CapStyle = 1;
    EXPECT_EQ(s.draw.ConvertPen().capStyle(), Qt::SquareCap);
    EXPECT_EQ(s.draw.ConvertPen().joinStyle(), Qt::MiterJoin);
}

TEST(DrawObject, NothingHappensWithoutCanvasOrPicture)
{
    // d has no canvas bound, so these calls must return without drawing.
    TDrawObject d(96);
    d.Polygon(square);
    d.TextOut(0, 0, 1, QStringLiteral("x"), 0);
    d.StretchDraw(TRect{0, 0, 5, 5}, nullptr);
    Surface s(1);
    TBitmap empty;
    s.draw.Draw(0, 0, &empty);
    s.draw.DrawQuad(0, 0, 10, 0, 10, 10, 0, 10, nullptr);
    s.draw.DrawQuad(0, 0, 10, 5, 20, 10, 10, 5, &empty);
    const TBitmap b = keyedBitmap();
    s.draw.DrawQuad(0, 0, 10, 5, 20, 10, 10, 5, &b); // degenerate: P1, P2, P4 on a line
    const std::vector<TPoint> notBezier{{0, 0}, {5, 5}, {10, 0}};
    // Three points make no full cubic segment, which needs 1 + 3n points.
    s.draw.PolyBezier(notBezier);
    // All 1600 pixels must still be white after the null, empty and degenerate inputs.
    EXPECT_EQ(s.count(0xFFFFFF), 40 * 40);
}

TEST(DrawObject, DamagedSizesAndCoordinatesDrawSafely)
{
    // The coordinates sit at the int32 limits.
    const std::vector<TPoint> far{{INT32_MIN, INT32_MIN}, {INT32_MAX, 5}, {20, INT32_MAX}, {5, 5}};
    for (int mode : {0, 1}) {
        Surface s(mode);
        s.draw.SetSmoothing(4);
        // The clip, the rectangle and the fill all span the whole int32 range.
        s.canvas.SetClipRect(TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
        s.canvas.Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
        s.canvas.FillRect(TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
        for (int32_t width : {1, 1000, INT32_MAX}) {
            s.canvas.Pen = TPen{clBlack, width, psDash};
            s.draw.Polygon(far);
            s.draw.Polyline(far);
            s.draw.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
        }
        s.draw.FontName = QStringLiteral("Arial Cyr");
        // Negative, zero and maximal font sizes are drawn with the largest angle and an anchor at
        // the limits.
        for (int32_t size : {INT32_MIN, -1, 0, INT32_MAX}) {
            s.draw.FontSize = size;
            s.draw.TextOut(INT32_MAX, INT32_MIN, 1, QStringLiteral("Ж"), INT32_MAX);
        }
        const TBitmap b = keyedBitmap();
        s.draw.DrawQuad(INT32_MIN, 0, INT32_MAX, 7, INT32_MAX, INT32_MAX, 0, INT32_MAX, &b);
        s.draw.StretchDraw(TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, &b);
        // The canvas is still sound afterwards: an ordinary shape lands where it belongs.
        s.canvas.ClearClip();
        s.canvas.Pen = TPen{clRed, 1, psSolid};
        s.canvas.Brush = TBrush{clRed, bsSolid, {}};
        const std::vector<TPoint> square{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
        s.draw.Polygon(square);
        // The test passes only if the calls above return and the later square still fills its
        // middle red.
        EXPECT_EQ(s.at(20, 20), 0xFF0000u) << mode;
    }
}

namespace {

// The largest difference of one colour channel between two pictures.
int largestDifference(const QImage& a, const QImage& b, const QRect& area)
{
    int worst = 0;
    // The loops include area's bottom and right edges, so the whole QRect is compared.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

TEST(DrawObject, KeptHaloPicturesDrawWhatDrawingDirectlyDraws)
{
    const QString text = QStringLiteral("12А/3");
    for (int mode : {0, 1})
        for (int angle : {0, 900, 300})
            for (uint8_t alpha : {uint8_t(255), uint8_t(180)}) {
                // Classic mode is checked only at full Alpha.
                if (mode == 0 && alpha != 255)
                    continue;
                // The reference: the text and its halo drawn with the painter.
                QImage reference(120, 120, QImage::Format_RGB32);
                reference.fill(Qt::white);
                {
                    QPainter p(&reference);
                    p.setRenderHint(QPainter::Antialiasing, mode == 1);
                    p.setRenderHint(QPainter::TextAntialiasing, mode == 1);
                    p.translate(40, 60);
                    // Translating to the anchor and rotating by minus tenths of a degree turns 900
                    // a quarter turn counterclockwise, as in RotatedTextTurnsAboutItsAnchor.
                    p.rotate(-angle / 10.0);
                    QFont f = MakeCellFont(QStringLiteral("Arial Cyr"), 15, 0, false);
                    if (mode == 1) {
                        f = QFont(QStringLiteral("Arial Cyr"));
                        // 15 times 73 over 96 is 11.41, which rounds to 11, plus 1 gives a pixel
                        // size of 12.
                        f.setPixelSize(MapRound(15 * 73.0 / 96) + 1);
                        f.setStyleStrategy(QFont::PreferAntialias);
                    }
                    const QFontMetricsF fm(f);
                    // The text's top sits at the anchor. Classic puts the baseline at the ascent,
                    // smoothed at ascent plus descent.
                    const double base = mode == 1 ? fm.descent() + fm.ascent() : fm.ascent();
                    p.setFont(f);
                    // An opaque smoothed halo is four yellow copies of the text, shifted one pixel
                    // left, up, right and down, beneath the black text.
                    if (mode == 1 && alpha == 255) {
                        p.setPen(QColor(255, 255, 0));
                        for (const QPointF d : {QPointF(-1, 0), QPointF(0, -1), QPointF(1, 0), QPointF(0, 1)})
                            p.drawText(QPointF(0, base) + d, text);
                        p.setPen(Qt::black);
                        p.drawText(QPointF(0, base), text);
                    } else {
                        // Otherwise the halo is the text outline stroked 3 wide in yellow at
                        // alpha, with round caps and joins. Smoothed text then fills the path at
                        // alpha, and classic text is drawn opaque with drawText.
                        QPainterPath path;
                        path.addText(0, base, f, text);
                        p.strokePath(path, QPen(QColor(255, 255, 0, alpha), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                        if (mode == 1) {
                            p.fillPath(path, QColor(0, 0, 0, alpha));
                        } else {
                            p.setPen(Qt::black);
                            p.drawText(QPointF(0, base), text);
                        }
                    }
                }
                Surface s(mode, 120, 120);
                s.draw.SetSmoothing(4);
                s.draw.Alpha = alpha;
                s.draw.FontName = QStringLiteral("Arial Cyr");
                s.draw.FontSize = 15;
                s.draw.FontColor = clBlack;
                s.canvas.Brush = TBrush{clYellow, bsCross, {}};
                // Drawn once into the kept picture, then from it.
                s.draw.TextOut(40, 60, 1, text, angle);
                s.canvas.End();
                const QImage first = s.image.copy();
                s.image.fill(Qt::white);
                s.draw.TextOut(40, 60, 1, text, angle);
                s.canvas.End();
                EXPECT_EQ(s.draw.HaloPictureCount(), 1);
                // Classic output must match exactly, smoothed output within 2 per channel.
                const int tolerance = mode == 0 ? 0 : 2;
                EXPECT_LE(largestDifference(first, reference, reference.rect()), tolerance)
                    << mode << " " << angle << " " << int(alpha);
                EXPECT_LE(largestDifference(s.image, reference, reference.rect()), tolerance)
                    << mode << " " << angle << " " << int(alpha);
                // At least 50 pixels must be inked, so an empty result cannot match.
                EXPECT_LT(s.count(0xFFFFFF), 120 * 120 - 50) << mode << " " << angle;
            }
}

TEST(DrawObject, KeptHaloPicturesFollowTheirKeys)
{
    for (int mode : {0, 1}) {
        Surface s(mode, 200, 60);
        s.draw.FontName = QStringLiteral("Arial Cyr");
        s.draw.FontSize = 15;
        s.canvas.Brush = TBrush{clYellow, bsCross, {}};
        s.draw.TextOut(5, 5, 1, QStringLiteral("7"), 0);
        // Placed anywhere, the same picture.
        s.draw.TextOut(105, 25, 1, QStringLiteral("7"), 0);
        EXPECT_EQ(s.draw.HaloPictureCount(), 1);
        s.canvas.End();
        // The two 60 by 30 regions, offset by (100, 20), must be identical.
        EXPECT_EQ(s.image.copy(0, 0, 60, 30), s.image.copy(100, 20, 60, 30)) << mode;
        s.canvas.Brush.Color = clRed;
        s.draw.TextOut(5, 5, 1, QStringLiteral("7"), 0);
        s.draw.FontColor = clBlue;
        s.draw.TextOut(5, 5, 1, QStringLiteral("7"), 0);
        s.draw.TextOut(5, 5, 1, QStringLiteral("8"), 0);
        s.draw.TextOut(5, 5, 1, QStringLiteral("8"), 900);
        s.draw.FontSize = 16;
        s.draw.TextOut(5, 5, 1, QStringLiteral("8"), 900);
        // Brush colour, font colour, text, angle and font size each belong to the key. The five
        // changes add one picture each to the first, making 6.
        EXPECT_EQ(s.draw.HaloPictureCount(), 6) << mode;
        // Texts without a halo are drawn directly.
        s.draw.TextOut(5, 5, 0, QStringLiteral("9"), 0);
        EXPECT_EQ(s.draw.HaloPictureCount(), 6) << mode;
        s.draw.ClearCaches();
        EXPECT_EQ(s.draw.HaloPictureCount(), 0) << mode;
    }
}

TEST(DrawObject, LinesFarLongerThanThePictureLookAsDrawnWhole)
{
    // The line reaches 90000 pixels left of a 100 by 80 image and 120000 to its right.
    const std::vector<TPoint> line{{-90000, -4000}, {30, 35}, {70, 20}, {120000, 9000}};
    for (int mode : {0, 1})
        for (int capStyle : {0, 1}) {
            Surface s(mode, 100, 80);
            s.draw.SetSmoothing(4);
            s.draw.CapStyle = capStyle;
            s.canvas.Pen = TPen{clRed, 9, psSolid, pmCopy};
            // The reference uses the pen the drawing object would use: GdiPen in classic mode,
            // ConvertPen in smoothed mode.
            const QPen pen = mode == 0 ? s.canvas.GdiPen() : s.draw.ConvertPen();
            s.draw.Polyline(line);
            QImage whole(100, 80, QImage::Format_RGB32);
            whole.fill(Qt::white);
            {
                QPainter p(&whole);
                p.setRenderHint(QPainter::Antialiasing, mode == 1);
                p.setPen(pen);
                p.drawPolyline(ToQPolygon(line));
            }
            s.canvas.End();
            // Cut ends move no edge by more than rounding: a classic edge pixel
            // may flip, a smoothed one change by a shade.
            int flipped = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    flipped += s.image.pixel(x, y) != whole.pixel(x, y);
            // Classic output may differ in up to 3 pixels by any amount. Smoothed output may
            // differ in up to 60 pixels by at most 3 levels.
            EXPECT_LE(flipped, mode == 0 ? 3 : 60) << mode << " " << capStyle;
            EXPECT_LE(largestDifference(s.image, whole, whole.rect()), mode == 0 ? 255 : 3) << mode << " " << capStyle;
            // More than 300 pure red pixels confirm that the wide line really crosses the picture.
            EXPECT_GT(s.count(0xFF0000), 300) << mode << " " << capStyle;
        }
}

TEST(DrawObject, EachOperationDrawsAsIfItWereTheFirst)
{
    // Operations in the left half leave the painter in some state; a shape in
    // the right half must come out as on a fresh picture.
    const auto prelude = [](Surface& s) {
        s.draw.Alpha = 120;
        s.draw.FontName = QStringLiteral("Arial Cyr");
        s.draw.FontSize = 14;
        s.canvas.Brush = TBrush{clYellow, bsCross, {}};
        s.draw.TextOut(10, 30, 1, QStringLiteral("Мира"), 450);
        s.draw.TextOut(10, 10, 0, QStringLiteral("Мира"), 300);
        const TBitmap b = keyedBitmap();
        s.draw.StretchDraw(TRect{2, 40, 30, 70}, &b);
        s.draw.DrawQuad(2, 50, 20, 45, 25, 70, 7, 75, &b);
        s.canvas.Pen = TPen{clBlue, 5, psDash, pmXor};
        s.canvas.Brush = TBrush{clGreen, bsDiagCross, {}};
        s.draw.Polygon(std::vector<TPoint>{{2, 2}, {30, 8}, {12, 35}});
        s.draw.Alpha = 255;
    };
    const auto shape = [](Surface& s) {
        s.canvas.Pen = TPen{clBlack, 3, psSolid, pmCopy};
        s.canvas.Brush = TBrush{clRed, bsSolid, {}};
        s.draw.Polygon(std::vector<TPoint>{{60, 10}, {110, 20}, {90, 70}});
        s.canvas.Pen = TPen{clBlue, 1, psSolid, pmCopy};
        s.canvas.MoveTo(55, 75);
        s.canvas.LineTo(115, 60);
    };
    for (int mode : {0, 1})
        for (int preludeMode : {0, 1}) {
            Surface fresh(mode, 120, 80);
            shape(fresh);
            Surface after(preludeMode, 120, 80);
            prelude(after);
            // Rebinding sets the mode under test. After a prelude in either mode, the right half
            // must equal the fresh picture.
            after.draw.SetGDIPlus(mode);
            after.draw.SetCanvas(&after.canvas);
            shape(after);
            fresh.canvas.End();
            after.canvas.End();
            // The rect covers x 50 to 119, where shape draws and prelude does not.
            EXPECT_EQ(largestDifference(fresh.image, after.image, QRect(50, 0, 70, 80)), 0) << mode << " " << preludeMode;
        }
}

// Drawn in bands, a blending shape comes out pixel for pixel as drawn whole:
// translucent or hatched, smoothed or not, wide or mitred outlines, inside a
// clip, and running off the picture.
TEST(DrawObject, ShapesDrawnInBandsLookAsDrawnWhole)
{
    // The shapes are a quadrangle, a thin sliver, a self-crossing pentagon and a triangle running
    // past the picture's edges.
    const std::vector<std::vector<TPoint>> shapes = {
        {{12, 8}, {70, 14}, {66, 52}, {9, 47}},
        {{40, 3}, {44, 3}, {47, 75}, {43, 75}},
        {{20, 20}, {90, 30}, {30, 35}, {95, 70}, {5, 60}},
        {{-30, -20}, {150, 10}, {60, 140}},
    };
    struct Style {
        uint8_t alpha;
        TBrushStyle brush;
        int32_t pen;
        int32_t capStyle;
        int smoothing;
    };
    // The styles combine translucent and opaque fills, a hatch, a clear brush and outlines from 1
    // to 9 wide, with both cap styles and smoothing 4 or 1.
    const Style styles[] = {
        {200, bsSolid, 3, 0, 4}, {90, bsSolid, 1, 0, 4}, {255, bsDiagCross, 2, 0, 4},
        {128, bsClear, 5, 1, 4}, {200, bsSolid, 9, 1, 1},
    };
    for (const bool clip : {false, true})
        for (const Style& st : styles)
            for (size_t i = 0; i < shapes.size(); ++i) {
                Surface whole(1, 100, 80), banded(1, 100, 80);
                for (Surface* s : {&whole, &banded}) {
                    s->draw.SetSmoothing(st.smoothing);
                    s->draw.CapStyle = st.capStyle;
                    s->draw.Alpha = st.alpha;
                    s->canvas.Pen = TPen{clBlue, st.pen, psSolid, pmCopy};
                    s->canvas.Brush = TBrush{clRed, st.brush, {}};
                    // The clip's top is at row 5.
                    if (clip)
                        s->canvas.SetClipRect(TRect{8, 5, 70, 66});
                }
                whole.draw.Polygon(shapes[i]);
                banded.draw.PolygonInBands(shapes[i]);
                // The clip is the canvas's again afterwards.
                banded.canvas.Brush = TBrush{clGreen, bsSolid, {}};
                banded.draw.Alpha = 255;
                banded.canvas.Pen.Style = psClear;
                banded.draw.Polygon(std::vector<TPoint>{{0, 0}, {100, 0}, {100, 4}, {0, 4}});
                whole.canvas.Brush = banded.canvas.Brush;
                whole.draw.Alpha = 255;
                whole.canvas.Pen.Style = psClear;
                // The green strip over rows 0 to 3 lies above the clip. Drawn on both surfaces, it
                // differs only if PolygonInBands left another clip behind.
                whole.draw.Polygon(std::vector<TPoint>{{0, 0}, {100, 0}, {100, 4}, {0, 4}});
                whole.canvas.End();
                banded.canvas.End();
                EXPECT_EQ(largestDifference(whole.image, banded.image, whole.image.rect()), 0)
                    << "shape " << i << ", alpha " << int(st.alpha) << ", pen " << st.pen << ", clip " << clip;
                // More than 20 inked rows ensure that two empty images cannot pass as equal.
                EXPECT_GT(banded.inked().height(), 20) << i;
            }
}
