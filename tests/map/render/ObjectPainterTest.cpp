/*
 * Checks the object painter by drawing single map objects, or one plane of them, onto a QImage and
 * reading back pixels or the arguments handed to its handlers. Most tests run twice, once per
 * drawing mode (0 "Classic", 1 "Smoothed"), which Scene passes to SetGDIPlus. Scene owns the
 * picture, canvas, drawing object, options and painter view, and the helpers below build framed
 * objects of each kind. Tests set view.Scale, options and handlers first, then paint, then end the
 * canvas before reading pixels. Some tests call the painter's static helpers and the extrusion
 * builder directly, with no picture at all.
 */
#include "map/control/MapCursors.h"
#include "map/render/MapRenderer.h"
#include "map/render/ObjectPainter.h"
#include "map/MapOptions.h"
#include "map/render/ZybIcon.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Packs red into the low byte and blue into the third byte, the map's colour order. That is the
// reverse of the 0xRRGGBB that pixel reads return: rgb(255, 0, 0) is 0x0000FF, while the red pixel
// it paints reads as 0xFF0000.
constexpr qint32 rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

// A white 200 x 200 picture, a drawing object in one mode and a painter
// looking at it at scale 100 from (0, 0).
struct Scene {
    // The initialisers follow declaration order, so draw and view exist before painter is built
    // from them. The image size can be raised, as the 3D tests do for 400 x 300 and 300 x 300.
    explicit Scene(int mode, int w = 200, int h = 200)
        : image(w, h, QImage::Format_RGB32), canvas(&image), draw(96), painter(draw, view)
    {
        // A white start makes "not white" mean ink for inked() and the white checks.
        image.fill(Qt::white);
        draw.SetGDIPlus(mode);
        draw.SetCanvas(&canvas);
        options.SetFontSystem(QStringLiteral("Arial Cyr"));
        options.SetFontSystem1(QStringLiteral("Times New Roman Cyr"));
        // Options reach the painter only through this pointer to the member, so tests may change
        // options after construction and the next paint sees the change.
        view.Options = &options;
    }
    // Returns the pixel as 0xRRGGBB with alpha masked off, the form that qrgbOf() and the literal
    // expectations use.
    QRgb at(int x, int y)
    {
        // Every pixel read here comes after End(), so the picture holds what was drawn before it
        // is sampled.
        canvas.End();
        return image.pixel(x, y) & 0xFFFFFF;
    }
    // Pixels of the rectangle that are not white.
    int inked(QRect r)
    {
        canvas.End();
        int n = 0;
        // QRect's right() and bottom() are inclusive, so QRect(0, 90, 200, 20) scans x 0..199 and
        // y 90..109.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
    // flagBorder picks the pass of a two-pass object. False draws the outline or casing and true
    // draws the fill or inner line, as TwoPassPolygonDrawsOutlineThenFill and the casing cases
    // below show.
    void paint(const TZYBMapObjectMem& o, bool flagBorder = false) { painter.PaintObject(o, canvas, flagBorder); }
    // Both passes of one plane, through the map renderer in the same mode.
    void paintPlane(const TZybMapList& objects)
    {
        // A renderer of its own, in the same mode, view and options, so plane ordering (all
        // casings before all inner lines) is exercised on this canvas.
        TZybMapRenderer renderer(96);
        renderer.Draw().SetGDIPlus(draw.GDIPlus());
        renderer.SetView(view);
        TZybMapScene scene;
        scene.Objects = [&objects]() -> const TZybMapList& { return objects; };
        scene.Options = &options;
        renderer.SetScene(std::move(scene));
        // The Everywhere clip lets every listed object through, whatever its frame.
        renderer.SetClip(TZybMapRenderer::Everywhere);
        TZybMapRenderer::TPlaneLists planes, raised;
        // Each object goes to the slot of its own plane, and within a slot objects keep list
        // order.
        for (size_t i = 0; i < objects.size(); ++i)
            planes[size_t(TZybMapRenderer::PlaneSlot(objects[i].Plane))].push_back(int(i));
        // Raised stays empty, so nothing here is drawn as a 3D building through the renderer.
        renderer.PaintPlanes(canvas, planes, raised, TZybSecondPass::Framed);
    }

    QImage image;
    TCanvas canvas;
    TDrawObject draw;
    TZybMapOptions options;
    TZybPainterView view;
    TZybObjectPainter painter;
};

// Turns a map colour into the 0xRRGGBB that at() returns. For example, rgb(255, 255, 0) is
// 0x00FFFF and becomes 0xFFFF00.
QRgb qrgbOf(qint32 c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF; }

// Size is set to the point count, and CalcObjectFrame fills the frame the painter uses for
// placement and culling, as the renderer's loader would.
TZYBMapObjectMem shape(quint8 kind, TZybPoints pts)
{
    TZYBMapObjectMem o;
    o.Kind = kind;
    o.Size = qint32(pts.size());
    o.Points = std::make_shared<TZybPoints>(std::move(pts));
    TZybTextMeasure measure;
    CalcObjectFrame(o, measure);
    return o;
}

// An axis-aligned rectangle with a black pen of width 1 and flags 0 (one pass), filled with the
// given colour.
TZYBMapObjectMem building(float x1, float y1, float x2, float y2, qint32 fill)
{
    auto o = shape(cPolygon, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    o.Pen = {rgb(0, 0, 0), 0, 1, 0};
    o.Brush = {fill, 0};
    return o;
}

// Pen flags 2 make the line two-pass, with the brush colour used for the casing. The casing comes
// out three pixels wider than width, so width 4 gives a 7-pixel casing under a 4-pixel inner line.
TZYBMapObjectMem road(TZybPoints pts, qint32 inner, qint32 casing, float width)
{
    auto o = shape(cLine, std::move(pts));
    o.Pen = {inner, 0, width, 2};
    o.Brush = {casing, 0};
    return o;
}

TZYBMapObjectMem textObject(float x, float y, float size, const QString& s)
{
    TZYBMapObjectMem o;
    o.Kind = cText;
    auto t = std::make_shared<TZYBMapText>();
    t->X = x;
    t->Y = y;
    t->FontSize = size;
    t->Text = s;
    o.Text = t;
    o.Pen.Color = rgb(0, 0, 0);
    // A white brush of style 1 behind the black text.
    o.Brush = {rgb(255, 255, 255), 1};
    TZybTextMeasure measure;
    CalcObjectFrame(o, measure);
    return o;
}

// The painter resolves lib and icon through view.IconLookup. An empty result shows
// view.ErrorPicture in its place.
TZYBMapObjectMem noteObject(float x, float y, const QString& lib, const QString& icon)
{
    TZYBMapObjectMem o;
    o.Kind = cZametka;
    auto n = std::make_shared<TZYBMapZametka>();
    n->X = x;
    n->Y = y;
    n->LibName = lib;
    n->IconName = icon;
    o.Note = n;
    TZybTextMeasure measure;
    CalcObjectFrame(o, measure);
    return o;
}

// Encodes the image into memory in the given format. If saving fails, the bytes stay empty, which
// the raster code treats like a missing picture.
QByteArray encoded(const QImage& img, const char* format)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return b.data();
}

// The corners run clockwise from (x1, y1). The tests pass format 0 with BMP bytes and 1 with JPEG
// bytes. transparent and key choose the colour left out.
TZYBMapObjectMem rasterObject(float x1, float y1, float x2, float y2, QByteArray image, quint8 format,
                              quint8 transparent, qint32 key)
{
    TZYBMapObjectMem o;
    o.Kind = cBitmap;
    auto r = std::make_shared<TZybMapRaster>();
    r->Corners = {TZybMapPoint{x1, y1}, TZybMapPoint{x2, y1}, TZybMapPoint{x2, y2}, TZybMapPoint{x1, y2}};
    r->Format = format;
    r->Transparent = transparent;
    r->TransparentColor = key;
    r->Image = std::move(image);
    o.Raster = r;
    TZybTextMeasure measure;
    CalcObjectFrame(o, measure);
    return o;
}

// HasAddress must be set as well as Address. House and House1 are joined as "12/3" in the label.
void setAddress(TZYBMapObjectMem& o, const QString& house, const QString& house1 = {})
{
    o.HasAddress = 1;
    o.Address = std::make_shared<TZybMapAddress>();
    o.Address->House = TZybShortString<12>::FromText(house);
    o.Address->House1 = TZybShortString<12>::FromText(house1);
}

// A 32 x 32 icon: cyan key around a red square.
TBitmap keyedIcon()
{
    // A 32 x 32 icon whose pixels 8..23 in each direction are red, with a cyan ring around them
    // that acts as the key. An icon centred on (x, y) therefore keeps its red from x-8 to x+7.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(qRgb(0, 255, 255));
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    TBitmap b(img);
    // Without Transparent the cyan ring would be drawn as it is, and the key tests below would see
    // cyan instead of the map.
    b.Transparent = true;
    b.TransparentColor = clAqua;
    return b;
}

class Modes : public ::testing::TestWithParam<int> {};
// The value is the drawing mode handed to SetGDIPlus, named for readable test output.
INSTANTIATE_TEST_SUITE_P(Painter, Modes, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Classic" : "Smoothed"; });

TEST_P(Modes, BuildingIsFilledWithItsBrushAndOutlinedWithItsPen)
{
    Scene s(GetParam());
    s.paint(building(40, 40, 120, 100, rgb(230, 200, 160)));
    EXPECT_EQ(s.at(80, 70), qRgb(230, 200, 160) & 0xFFFFFF);
    EXPECT_EQ(s.at(20, 20), 0xFFFFFFu);
    // Map coordinates equal window pixels at scale 100 from (0, 0), so the top edge y 40 carries
    // the black pen.
    EXPECT_EQ(s.at(80, 40), 0u) << "outline in the pen colour";
}

TEST_P(Modes, TwoPassPolygonDrawsOutlineThenFill)
{
    Scene s(GetParam());
    auto o = building(40, 40, 120, 100, rgb(0, 0, 255));
    // Flags 2 switch the polygon to two passes. The first pass draws only an outline widened by
    // two pixels (width 3 for width 1), and the second fills it.
    o.Pen.Flags = 2;
    s.paint(o, false);
    EXPECT_EQ(s.at(80, 70), 0xFFFFFFu) << "pass 1 leaves the inside";
    EXPECT_EQ(s.at(80, 40), 0u);
    EXPECT_EQ(s.at(80, 41), 0u) << "outline widened by two pixels";
    s.paint(o, true);
    EXPECT_EQ(s.at(80, 70), 0x0000FFu);
}

TEST_P(Modes, TwoPassRoadsKeepAWhiteGapBetweenTheirCasings)
{
    Scene s(GetParam());
    const qint32 inner = rgb(255, 255, 0), casing = rgb(80, 80, 80);
    // The centres lie 22 pixels apart. Casings of width 9 reach 4.5 pixels from each centre, so y
    // 54 and y 68 are casing and y 61 stays white.
    const auto a = road({{10, 50}, {190, 50}}, inner, casing, 6);
    const auto b = road({{10, 72}, {190, 72}}, inner, casing, 6);
    // Both roads go through paintPlane, so both casings are drawn before either inner line.
    s.paintPlane({a, b});
    EXPECT_EQ(s.at(100, 50), qrgbOf(inner));
    EXPECT_EQ(s.at(100, 72), qrgbOf(inner));
    EXPECT_EQ(s.at(100, 54), qrgbOf(casing)) << "casing three pixels wider than the inner line";
    EXPECT_EQ(s.at(100, 68), qrgbOf(casing));
    EXPECT_EQ(s.at(100, 61), 0xFFFFFFu) << "the gap between the casings";
}

TEST_P(Modes, CrossingRoadsShowBothCasingsUnderBothInnerLines)
{
    Scene s(GetParam());
    const qint32 inner = rgb(255, 255, 0), casing = rgb(80, 80, 80);
    // Width 10 gives casings of width 13. The point (94, 100) is inside the vertical road's casing
    // yet on the horizontal road's centre line, so it shows the inner colour only because every
    // inner line follows every casing.
    s.paintPlane({road({{10, 100}, {190, 100}}, inner, casing, 10), road({{100, 10}, {100, 190}}, inner, casing, 10)});
    // Where the second road's casing would cross the first road's inner line.
    EXPECT_EQ(s.at(94, 100), qrgbOf(inner));
    EXPECT_EQ(s.at(100, 100), qrgbOf(inner));
    EXPECT_EQ(s.at(94, 80), qrgbOf(casing));
}

TEST_P(Modes, HouseNumberIsCentredOnTheBuildingInContrastColour)
{
    struct Case {
        qint32 fill;
        TColor font;
    };
    for (const Case c : {Case{rgb(255, 255, 255), clBlack}, Case{rgb(100, 100, 100), clWhite}}) {
        Scene s(GetParam());
        // Scale 300 puts three window pixels on each map unit. The frame 10..50 x 10..40 then
        // becomes 30..150 x 30..120, centred on (90, 75).
        s.view.Scale = 300;
        s.options.SetmpNumberDom(true);
        // With the border off, the label is plain text in the contrast colour of the fill: black
        // on white and white on grey 100.
        s.options.SetmpNumberDomBorder(false);
        auto o = building(10, 10, 50, 40, c.fill);
        setAddress(o, QStringLiteral("12"), QStringLiteral("3"));
        // The handler records the label's top-left corner, font colour and text, and the checks
        // below compare them with the frame centre.
        int x = 0, y = 0;
        TColor font = -1;
        QString text;
        s.painter.OnPaintAddress = [&](const TZYBMapObjectMem&, bool&, int& X, int& Y, TColor, TColor& FontColor,
                                       TColor&, TColor&, int&, QString& Text) {
            x = X;
            y = Y;
            font = FontColor;
            text = Text;
        };
        s.paint(o);
        EXPECT_EQ(text, QStringLiteral("12/3"));
        EXPECT_EQ(font, c.font);
        // Centre of the frame at scale 300: (90, 75).
        EXPECT_EQ(x, 90 - s.painter.LabelWidth() / 2 - (s.painter.LabelWidth() % 2 ? 0 : 0));
        EXPECT_NEAR(y, 75 - s.painter.LabelHeight() / 2.0, 0.5);
        EXPECT_GT(s.painter.LabelWidth(), 10);
        // The label's ink lies around the centre, in the font colour.
        s.canvas.End();
        // Ink is counted by the red channel: below 60 for black text and above 200 for white text,
        // so smoothed edges count only when near the font colour.
        int fontInk = 0;
        for (int yy = 60; yy < 90; ++yy)
            for (int xx = 70; xx < 110; ++xx) {
                const int red = qRed(s.image.pixel(xx, yy));
                fontInk += c.font == clBlack ? red < 60 : red > 200;
            }
        EXPECT_GT(fontInk, 10);
    }
}

TEST_P(Modes, HouseNumberOnlyAboveTheAddressScale)
{
    // The label is drawn only when Scale is above 299. Both values sit on either side of that
    // limit, and only 299.5 should fire the handler.
    for (double scale : {299.0, 299.5}) {
        Scene s(GetParam());
        s.view.Scale = scale;
        s.options.SetmpNumberDom(true);
        auto o = building(10, 10, 50, 40, rgb(255, 255, 255));
        setAddress(o, QStringLiteral("7"));
        bool asked = false;
        s.painter.OnPaintAddress = [&](auto&&...) { asked = true; };
        s.paint(o);
        EXPECT_EQ(asked, scale > 299.0) << scale;
    }
}

TEST(ObjectPainter, HouseNumberMovesOntoTheRoofOnlyWhenExtruded)
{
    // A footprint of more than 100 window points stays flat even in 3D.
    for (bool extrudes : {false, true}) {
        // Mode 1 only, with a 90-degree view angle, so an extruded roof moves straight up.
        Scene s(1);
        s.view.Scale = 300;
        s.options.SetmpNumberDom(true);
        s.options.SetView3D(true);
        s.options.SetView3DAngle(90);
        auto o = building(10, 10, 50, 40, rgb(255, 255, 255));
        if (!extrudes) {
            // A zig-zag top edge: no window point is dropped as a neighbour's.
            TZybPoints pts;
            // The points 0..100 run x from 10 to 50 and alternate y between 10 and 9. Together
            // with the two bottom corners they give 103 window points, above the 100 that
            // TZybExtrusion::Build accepts (WallsComeFarthestFirst shows 101 failing).
            for (int i = 0; i <= 100; ++i)
                pts.push_back({10 + 0.4f * float(i), 10 - float(i % 2)});
            for (const TZybMapPoint& p : {TZybMapPoint{50, 40}, TZybMapPoint{10, 40}})
                pts.push_back(p);
            o.Points = std::make_shared<TZybPoints>(pts);
            o.Size = qint32(pts.size());
        }
        // Height 5 at scale 300 is 15 window pixels, the shift that RoofOffset(15, 90) gives as
        // (0, -15).
        o.Height = 5;
        setAddress(o, QStringLiteral("5"));
        std::vector<int> ys;
        s.painter.OnPaintAddress = [&](const TZYBMapObjectMem&, bool&, int&, int& Y, auto&&...) { ys.push_back(Y); };
        s.options.SetmpNumberDomBorder(false);
        s.options.SetmpNumberDomFill(true);
        s.paint(o);
        ASSERT_EQ(ys.size(), 1u);
        // The label box is filled with the building colour (white), so look for
        // the black text: up by 15 pixels when extruded at 90 degrees.
        s.canvas.End();
        // The scan keeps only dark pixels inside the building's window area, so that the label's
        // black text decides the top and other ink does not.
        int top = 1000;
        for (int y = 0; y < 200; ++y)
            for (int x = 60; x < 120; ++x)
                if (qRed(s.image.pixel(x, y)) < 60 && y > 32 && y < 118 && x > 32 && x < 148)
                    top = std::min(top, y);
        const int expectedTop = ys[0] + (extrudes ? -15 : 0);
        // The label's text ink starts a few pixels below the label's top-left corner, hence the +3
        // with a tolerance of 4.
        EXPECT_NEAR(top, expectedTop + 3, 4) << extrudes;
    }
}

TEST_P(Modes, HouseNumberHaloInTheBorderColourInsteadOfABox)
{
    for (bool border : {false, true}) {
        Scene s(GetParam());
        s.view.Scale = 300;
        s.options.SetmpNumberDom(true);
        s.options.SetmpNumberDomFill(true);
        s.options.SetmpNumberDomBorder(border);
        s.options.SetmpNumberDomBorderColor(rgb(255, 255, 0));
        auto o = building(10, 10, 50, 40, rgb(100, 100, 100));
        // A clear brush leaves the building unfilled, so grey pixels can only come from the label
        // box drawn in the building colour.
        o.Brush.Style = bsClear;
        setAddress(o, QStringLiteral("148"));
        s.paint(o);
        s.canvas.End();
        int yellow = 0, grey = 0;
        for (int y = 50; y < 100; ++y)
            for (int x = 50; x < 130; ++x) {
                const QRgb p = s.image.pixel(x, y) & 0xFFFFFF;
                yellow += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 100;
                grey += p == (qRgb(100, 100, 100) & 0xFFFFFF);
            }
        // With the border on, the text gets a yellow halo and no grey box. With it off, the box
        // appears and no yellow does.
        EXPECT_EQ(yellow > 10, border) << border;
        EXPECT_EQ(grey > 30, !border) << "the box in the building colour, " << border;
    }
}

// Walls darkened by a quarter under a roof shifted by the height in the
// view angle; every case that does not apply is drawn flat.
TEST_P(Modes, RaisedBuildingHasWallsAndARoof)
{
    struct Case {
        const char* name;
        int angle;
        float height;
        double scale;
        bool view3D;
        bool raised;
    };
    const Case cases[] = {
        {"up", 90, 15, 300, true, true},
        {"right", 0, 15, 300, true, true},
        {"no height", 90, 0, 300, true, false},
        {"negative height", 90, -15, 300, true, false},
        {"below MinScale3D", 90, 15, 298, true, false},
        {"flat view", 90, 15, 300, false, false},
    };
    // The wall colour (150, 75, 30) is the fill darkened by a quarter. The roof keeps the fill
    // itself.
    const qint32 fill = rgb(200, 100, 40);
    const QRgb roof = qrgbOf(fill);
    const QRgb wall = qRgb(150, 75, 30) & 0xFFFFFF;
    for (const Case& c : cases) {
        Scene s(GetParam(), 400, 300);
        s.view.Scale = c.scale;
        s.options.SetView3D(c.view3D);
        s.options.SetView3DAngle(c.angle);
        // 60..180 x 90..180 pixels at scale 300.
        auto o = building(20, 30, 60, 60, fill);
        o.Pen = {fill, 0, 0, 0};
        // Dividing by 3 makes the height, at scale 300, lift the roof by exactly c.height pixels,
        // so 15 gives a 15-pixel shift.
        o.Height = c.height / 3;
        s.paint(o);
        // k / 3 is 1 at scale 300, so the probes land on the footprint's window edges. At 298 they
        // move by under a pixel, for example int(90 * 2.98 / 3) = 89.
        const double k = c.scale / 100;
        const int h = c.raised ? int(std::lround(c.height)) : 0;
        if (c.angle == 90) {
            // At 90 degrees a raised roof's top edge moves from y 90 to 75, so y 80 is roof in
            // both cases. The front wall shows at y 177 only when raised, and y 162 lies on the
            // shifted roof.
            EXPECT_EQ(s.at(120, int(90 * k / 3) - h + 5), roof) << c.name << ": the roof's top";
            EXPECT_EQ(s.at(120, int(180 * k / 3) - 3), c.raised ? wall : roof) << c.name << ": the front wall";
            if (c.raised) {
                EXPECT_EQ(s.at(120, int(180 * k / 3) - h - 3), roof) << c.name << ": the roof covers the rest";
            }
        } else {
            // At angle 0 the roof moves right by h. x 63 is then the left wall's strip, and x 192,
            // past the ground edge at 180, is still roof.
            EXPECT_EQ(s.at(int(60 * k / 3) + 3, 135), wall) << c.name << ": the left wall";
            EXPECT_EQ(s.at(int(180 * k / 3) + h - 3, 135), roof) << c.name << ": the roof leans right";
        }
    }
}

TEST(ObjectPainter, WallsComeFarthestFirst)
{
    // RoofOffset works in window coordinates where y grows downward, so 90 degrees moves the roof
    // up: (0, -20).
    EXPECT_EQ(TZybExtrusion::RoofOffset(20, 0), (TPoint{20, 0}));
    EXPECT_EQ(TZybExtrusion::RoofOffset(20, 90), (TPoint{0, -20}));
    EXPECT_EQ(TZybExtrusion::RoofOffset(20, 180), (TPoint{-20, 0}));
    // Roofs lean right: the reference line lies far to the left, the right
    // wall goes first and the left one after it.
    const std::pair<QPointF, QPointF> line{QPointF(-1e9, -1e9), QPointF(-1e9, 1e9)};
    // Build takes the window footprint, the height in pixels, the angle and the reference line.
    // Roof() is the footprint moved by RoofOffset, and Walls() holds one wall per edge.
    TZybExtrusion e;
    const std::vector<TPoint> square{{10, 10}, {50, 10}, {50, 40}, {10, 40}};
    ASSERT_TRUE(e.Build(square, 15, 0, line));
    EXPECT_EQ(std::vector<TPoint>(e.Roof().begin(), e.Roof().end()),
              (std::vector<TPoint>{{25, 10}, {65, 10}, {65, 40}, {25, 40}}));
    ASSERT_EQ(e.Walls().size(), 4u);
    // Corners[3] of a wall is the ground point where its edge starts. Returning size() when no
    // wall matches makes the following comparisons fail instead of indexing out of range.
    const auto at = [&](TPoint ground) {
        for (size_t i = 0; i < e.Walls().size(); ++i)
            if (e.Walls()[i].Corners[3] == ground)
                return i;
        return e.Walls().size();
    };
    EXPECT_EQ(at({50, 10}), 0u) << "the right wall";
    EXPECT_LT(at({50, 10}), at({10, 40})) << "before the left wall";
    // The edge from point 3 back to point 0: roof corners (25, 40) and (25, 10), then ground (10,
    // 10) and (10, 40).
    const std::array<TPoint, 4> closing{TPoint{25, 40}, TPoint{25, 10}, TPoint{10, 10}, TPoint{10, 40}};
    EXPECT_EQ(e.Walls()[at({10, 40})].Corners, closing) << "the last wall closes to point 0";
    // Keys must not rise along the list, which is the farthest-first order the painter draws in.
    for (size_t i = 1; i < e.Walls().size(); ++i)
        EXPECT_GE(e.Walls()[i - 1].Key, e.Walls()[i].Key);
    // Of a convex footprint the walls the roof leans over are hidden; of any
    // other none is.
    EXPECT_TRUE(e.Walls()[at({50, 10})].Hidden) << "the right wall, under a roof leaning right";
    for (TPoint ground : {TPoint{10, 10}, TPoint{50, 40}, TPoint{10, 40}})
        EXPECT_FALSE(e.Walls()[at(ground)].Hidden) << ground.X << "," << ground.Y;
    // An L-shaped footprint is not convex, so none of its walls may be marked hidden, at this
    // 45-degree angle too.
    ASSERT_TRUE(e.Build(std::vector<TPoint>{{10, 10}, {50, 10}, {50, 20}, {20, 20}, {20, 40}, {10, 40}}, 15, 45, line));
    for (const TZybWall& wall : e.Walls())
        EXPECT_FALSE(wall.Hidden) << "an L-shaped footprint";
    // 101 points are over the builder's limit. Build returns false and leaves no walls behind from
    // the earlier call.
    std::vector<TPoint> many(101, TPoint{1, 1});
    EXPECT_FALSE(e.Build(many, 15, 0, line));
    EXPECT_TRUE(e.Walls().empty());
}

// Leaving out the walls an opaque building hides changes no pixel beyond the
// smoothed seams: the picture is the one all its walls, farthest first, and
// the roof give, also for thin, slanted and concave footprints, whose walls
// turned away may come after a wall that faces the viewer and cover part of
// it. A see-through building shows them all.
TEST_P(Modes, AnOpaqueBuildingLooksTheSameWithoutItsHiddenWalls)
{
    const std::vector<TZybPoints> footprints = {
        {{20, 30}, {60, 30}, {60, 60}, {20, 60}},
        {{30, 25}, {55, 35}, {60, 55}, {40, 65}, {20, 50}},
        {{20, 60}, {60, 60}, {40, 25}},
        // Thin and slanted: farthest first, walls turned away come after a
        // front wall, and partly over it.
        {{20, 20}, {85, 70}, {24, 28}},
        {{20, 20}, {30, 20}, {85, 75}, {75, 75}},
        {{15, 80}, {18, 76}, {88, 12}, {85, 16}},
        // Concave: a chevron and an L.
        {{20, 20}, {50, 40}, {80, 20}, {50, 75}},
        {{20, 20}, {70, 20}, {70, 35}, {35, 35}, {35, 80}, {20, 80}},
    };
    // Two smoothing settings, two alphas, eight footprints and six angles give 192 comparisons,
    // each against an uncut reference drawing.
    const qint32 fill = rgb(200, 100, 40);
    // Smoothed edges (4) as the map's anti-aliasing option draws them, and plain ones.
    for (const int smoothing : {0, 4})
    for (const quint8 alpha : {quint8(255), quint8(128)})
    for (const TZybPoints& footprint : footprints)
        for (const int angle : {0, 45, 80, 135, 200, 300}) {
            Scene culled(GetParam(), 300, 300);
            culled.draw.SetSmoothing(smoothing);
            culled.view.Scale = 300;
            culled.options.SetView3D(true);
            culled.options.SetView3DAngle(angle);
            // The map's reference line, far on the side the roofs lean away from.
            culled.view.FarPoints = culled.options.FarPoints3D(150, 150);
            auto o = shape(cPolygon, footprint);
            o.Pen = {rgb(0, 0, 0), 0, 1, 0};
            o.Brush = {fill, 0};
            // Height 10 at scale 300 is the 30 pixels passed to Build below.
            o.Height = 10;
            o.Alpha = alpha;
            culled.paint(o);

            // All walls drawn with the pen the painter left on the canvas.
            Scene all(GetParam(), 300, 300);
            // The reference copies the pen, caps, alpha and smoothing the painter left behind, so
            // that any pixel difference can come only from the walls it left out.
            all.canvas.Pen = culled.canvas.Pen;
            all.draw.CapStyle = culled.draw.CapStyle;
            all.draw.Alpha = alpha;
            all.draw.SetSmoothing(culled.draw.GetSmoothing());
            std::vector<TPoint> ground;
            for (const TZybMapPoint& p : footprint)
                ground.push_back({int(std::lround(p.X * 3)), int(std::lround(p.Y * 3))});
            TZybExtrusion e;
            ASSERT_TRUE(e.Build(ground, 30, angle, culled.view.FarPoints));
            all.canvas.Brush = {rgb(150, 75, 30), bsSolid, {}};
            for (const TZybWall& wall : e.Walls())
                all.draw.Polygon(wall.Corners);
            all.canvas.Brush = {fill, bsSolid, {}};
            all.draw.Polygon(e.Roof());

            culled.canvas.End();
            all.canvas.End();
            int seams = 0;
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 300; ++x) {
                    const QRgb a = culled.image.pixel(x, y), b = all.image.pixel(x, y);
                    if (a == b)
                        continue;
                    // A difference is allowed only in the smoothed mode with an opaque building,
                    // where anti-aliased seams of skipped walls can show. A see-through building
                    // (alpha 128) must match exactly.
                    ASSERT_TRUE(GetParam() == 1 && alpha == 255) << "angle " << angle << " at " << x << "," << y;
                    // Each differing pixel may stray by at most 120 in summed channel distance,
                    // and fewer than 40 pixels may differ per case.
                    EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 120)
                        << "angle " << angle << " at " << x << "," << y;
                    ++seams;
                }
            EXPECT_LT(seams, 40) << "angle " << angle;
        }
}

TEST(ObjectPainter, HeightComesFromTheHandlerIn3D)
{
    Scene s(0);
    s.view.Scale = 300;
    s.options.SetView3D(true);
    auto o = building(10, 10, 50, 40, rgb(255, 255, 255));
    o.Height = 5;
    // The handler's height replaces the object's 5. At 0 the building is drawn flat, with its left
    // outline on the ground edge near x 30.
    s.painter.OnHeightObject = [](const TZYBMapObjectMem&, float& h) { h = 0; };
    s.paint(o);
    EXPECT_EQ(s.at(31, 60), 0u) << "drawn flat: the outline stands where the ground is";
}

// A railway: the pen colour 5 pixels wide with a dashed brush-coloured line
// 3 pixels wide inside; the handler sees the window points.
TEST_P(Modes, RailwayLineStyle)
{
    for (tZybLine style : {zybLineStandart, zybLineRailRoad, tZybLine(2)}) {
        Scene s(GetParam());
        // Pen width 0 and flags 0: the line style alone decides what is drawn, with red as the pen
        // colour and blue as the brush colour.
        auto o = road({{20, 100}, {180, 100}}, rgb(255, 0, 0), rgb(0, 0, 255), 0);
        o.Pen.Flags = 0;
        std::vector<TPoint> seen;
        // The handler sees the window points and may change the style. Here it forces each style
        // in turn, including the unknown value 2.
        s.painter.OnPaintPolyLine = [&](const TZYBMapObjectMem&, tZybLine& chosen, std::vector<TPoint>& points) {
            seen = points;
            chosen = style;
        };
        s.paint(o);
        EXPECT_EQ(seen, (std::vector<TPoint>{{20, 100}, {180, 100}}));
        int red = 0, blue = 0;
        // x 30..169 is 140 pixels, so a plain line makes every one of them red.
        for (int x = 30; x < 170; ++x) {
            red += s.at(x, 100) == 0xFF0000u;
            blue += s.at(x, 100) == 0x0000FFu;
        }
        switch (style) {
        case zybLineStandart:
            EXPECT_EQ(red, 140);
            EXPECT_EQ(s.at(100, 98), 0xFFFFFFu);
            break;
        case zybLineRailRoad:
            EXPECT_GT(blue, 40) << "dashes of the brush colour";
            EXPECT_GT(red, 10) << "with the pen colour between them";
            // The railway's 5-pixel pen-colour body spans y 98..102, so y 96 stays white.
            for (int y : {98, 102})
                EXPECT_EQ(s.at(100, y), 0xFF0000u) << y;
            EXPECT_EQ(s.at(100, 96), 0xFFFFFFu);
            break;
        default:
            EXPECT_EQ(s.inked(QRect(0, 90, 200, 20)), 0) << "an unknown style draws nothing";
            break;
        }
    }
}

TEST(ObjectPainter, LabelPointMovesIntoAnLShapedBuilding)
{
    TDrawObject draw(96);
    TZybPainterView view;
    TZybObjectPainter painter(draw, view);
    // An L whose frame centre (50, 50) lies outside.
    auto o = shape(cPolygon, {{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}});
    float x = 50, y = 50;
    // The frame centre (50, 50) lies outside the L. LabelPoint moves it to the nearest inside grid
    // point, and a tie goes to the first in row order.
    painter.LabelPoint(o, x, y);
    TZybPoints pts = *o.Points;
    EXPECT_TRUE(PointInPolygon(pts, x, y));
    // (50, 20) and (20, 50) are both 30 away: the first in row order wins.
    EXPECT_FLOAT_EQ(x, 50) << "nearest grid point inside";
    EXPECT_FLOAT_EQ(y, 20);
    auto square = building(0, 0, 100, 100, 0);
    x = 50, y = 50;
    // A point already inside the polygon stays where it is.
    painter.LabelPoint(square, x, y);
    EXPECT_FLOAT_EQ(x, 50);
    EXPECT_FLOAT_EQ(y, 50);
}

TEST_P(Modes, NoteIconLeavesItsTransparentColourOut)
{
    Scene s(GetParam());
    s.image.fill(qRgb(0, 128, 0));
    // A failed lookup draws this picture instead of the icon.
    s.view.ErrorPicture = TZybMapCursors::ErrorPicture();
    s.view.IconLookup = [](const QString& lib, const QString& name) {
        return lib == QStringLiteral("city") && name == QStringLiteral("shop") ? keyedIcon() : TBitmap();
    };
    s.paint(noteObject(100, 100, QStringLiteral("city"), QStringLiteral("shop")));
    EXPECT_EQ(s.at(100, 100), 0xFF0000u) << "the icon's red centre";
    // The icon is centred on (100, 100) and covers 84..115. Its cyan ring lies at 84..91 and shows
    // the green map, and (80, 80) is outside the icon altogether.
    EXPECT_EQ(s.at(87, 87), 0x008000u) << "the key colour shows the map below";
    EXPECT_EQ(s.at(80, 80), 0x008000u);
    // A missing icon draws the map's "Error!" picture in its place: red
    // inside a white and a black frame, the word in yellow.
    s.paint(noteObject(40, 40, QStringLiteral("city"), QStringLiteral("none")));
    // The error picture for the note at (40, 40) starts with a white frame pixel at 24 and a black
    // one at 25. The red fill and yellow word are counted inside.
    EXPECT_EQ(s.at(24, 24), 0xFFFFFFu);
    EXPECT_EQ(s.at(25, 25), 0x000000u);
    int red = 0, yellow = 0;
    for (int y = 26; y < 54; ++y)
        for (int x = 26; x < 54; ++x) {
            red += s.at(x, y) == 0xFF0000u;
            const QRgb c = s.at(x, y);
            yellow += qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100;
        }
    EXPECT_GT(red, 400);
    EXPECT_GT(yellow, 5);
}

TEST_P(Modes, NoteIconsAreLookedUpOncePerRebuild)
{
    Scene s(GetParam());
    s.image.fill(qRgb(0, 128, 0));
    int lookups = 0;
    s.view.IconLookup = [&](const QString& lib, const QString& name) {
        ++lookups;
        return lib == QStringLiteral("city") && name == QStringLiteral("shop") ? keyedIcon() : TBitmap();
    };
    {
        // While the returned guard lives, each (library, name) pair is looked up once, failed ones
        // included: five notes make two lookups.
        const auto reuse = s.painter.ReuseIcons();
        for (int x : {30, 100, 170})
            s.paint(noteObject(x, 50, QStringLiteral("city"), QStringLiteral("shop")));
        s.paint(noteObject(100, 150, QStringLiteral("city"), QStringLiteral("none")));
        s.paint(noteObject(30, 150, QStringLiteral("city"), QStringLiteral("none")));
        EXPECT_EQ(lookups, 2);
    }
    for (int x : {30, 100, 170}) {
        EXPECT_EQ(s.at(x, 50), 0xFF0000u) << x;
        // 13 pixels up and left of the centre falls in the icon's cyan ring, which must show the
        // green map under every cached copy as well.
        EXPECT_EQ(s.at(x - 13, 37), 0x008000u) << x;
    }
    // Outside a rebuild every note asks again, so a changed library shows at once.
    s.paint(noteObject(100, 100, QStringLiteral("city"), QStringLiteral("shop")));
    // With the guard gone, each paint looks up again: two more, four in all.
    s.paint(noteObject(100, 100, QStringLiteral("city"), QStringLiteral("shop")));
    EXPECT_EQ(lookups, 4);
}

TEST_P(Modes, BuiltInLibraryIconsKeepTheMapVisibleAroundThem)
{
    Scene s(GetParam());
    s.image.fill(qRgb(0, 128, 0));
    TZybIcon icons;
    icons.AddDefaultLibrary();
    s.view.IconLookup = [&](const QString& lib, const QString& name) { return TBitmap(icons.GetIcon(lib, name)); };
    // SizeFactor 2 doubles the icon, and the note at map (50, 50) is centred on window (100, 100).
    s.view.SizeFactor = 2;
    s.paint(noteObject(50, 50, QStringLiteral(" default "), QStringLiteral("2")));
    // Twice the size: 64 pixels centred on (100, 100); the key colour never shows.
    EXPECT_EQ(s.at(69, 69), 0x008000u) << "outside";
    EXPECT_EQ(s.at(70, 70), 0x008000u) << "the icon's transparent corner";
    EXPECT_NE(s.at(100, 100), 0x008000u);
    s.canvas.End();
    // No pixel in the margin around the doubled icon may be pure cyan, the key colour that must
    // never reach the map.
    for (int y = 68; y < 134; ++y)
        for (int x = 68; x < 134; ++x)
            ASSERT_NE(s.image.pixel(x, y) & 0xFFFFFF, 0x00FFFFu) << x << "," << y;
}

TEST_P(Modes, RasterKeyColourAndPlaceholder)
{
    Scene s(GetParam());
    s.image.fill(qRgb(0, 128, 0));
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    // A 20-pixel image stretched over 100 pixels puts the blue square at about 25..75. Transparent
    // 1 with a white key lets the green show through the white border.
    s.paint(rasterObject(0, 0, 100, 100, encoded(img, "BMP"), 0, 1, rgb(255, 255, 255)));
    EXPECT_EQ(s.at(50, 50), 0x0000FFu);
    EXPECT_EQ(s.at(10, 10), 0x008000u) << "white is the key";
    // JPEG pictures are opaque.
    s.paint(rasterObject(100, 100, 200, 200, encoded(img, "JPEG"), 1, 1, rgb(255, 255, 255)));
    const QRgb corner = s.at(110, 110);
    EXPECT_GT(qGreen(corner), 200);
    EXPECT_GT(qRed(corner), 200);
    // Without a picture, or with one that does not decode: the outline and diagonals.
    for (QByteArray bytes : {QByteArray(), QByteArray("not a picture")}) {
        Scene e(GetParam());
        e.image.fill(Qt::black);
        // Empty and undecodable bytes both draw the placeholder: an outline near the frame edges
        // and white diagonals on the black picture.
        e.paint(rasterObject(20, 20, 120, 120, bytes, 0, 0, 0));
        EXPECT_GT(e.inked(QRect(20, 18, 100, 4)) + e.inked(QRect(18, 20, 4, 100)), 0);
        e.canvas.End();
        int white = 0;
        for (int i = 30; i < 110; ++i)
            white += (e.image.pixel(i, i) & 0xFFFFFF) == 0xFFFFFF;
        EXPECT_GT(white, 30) << "the diagonal";
    }
}

TEST_P(Modes, TextIsDrawnFromFivePixels)
{
    for (float size : {4.0f, 5.0f, 12.0f}) {
        Scene s(GetParam());
        bool fired = false;
        s.painter.OnPaintObject = [&](auto&&...) { fired = true; };
        s.paint(textObject(20, 20, size, QStringLiteral("Садовая")));
        // Size 4 neither fires the handler nor draws ink. Sizes 5 and 12 do both.
        EXPECT_EQ(fired, size > 4) << size;
        EXPECT_EQ(s.inked(QRect(0, 0, 200, 200)) > 0, size > 4) << size;
    }
}

TEST_P(Modes, PixelObjectIsADotOfThePenWidth)
{
    Scene s(GetParam());
    auto o = shape(cPixel, {{50, 50}, {150, 150}});
    // Each point becomes a dot of the pen's width, 6 pixels, so 8 pixels to the right is still
    // white.
    o.Pen = {rgb(0, 100, 0), 0, 6, 0};
    s.paint(o);
    EXPECT_EQ(s.at(50, 50), 0x006400u);
    EXPECT_EQ(s.at(150, 150), 0x006400u);
    EXPECT_EQ(s.at(58, 50), 0xFFFFFFu);
}

TEST_P(Modes, PixelLinesAreLeftToTheApplication)
{
    struct Case {
        bool handler;
        bool label;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        Scene s(GetParam());
        s.view.Scale = 300;
        s.options.SetmpNumberDom(true);
        auto o = shape(cLine, {{10, 10}, {30, 10}});
        // Pen flags -1 mark a pixel line: the painter draws no line of its own and leaves the
        // pixels to OnPixelLineEvent.
        o.Pen = {rgb(0, 0, 0), 0, 2, -1};
        setAddress(o, QStringLiteral("1"));
        int pixelsSeen = 0;
        if (c.handler)
            s.painter.OnPixelLineEvent = [&](const TZYBMapObjectMem&, int, int Y, int n, double, TCanvas&) {
                // At scale 300 the line runs at window y 30. Its 20 map units span 60 pixels, and
                // the handler sees them in order as n 0..59.
                EXPECT_EQ(Y, 30);
                EXPECT_EQ(n, pixelsSeen);
                ++pixelsSeen;
            };
        bool label = false;
        s.painter.OnPaintAddress = [&](auto&&...) { label = true; };
        s.paint(o);
        // With a handler the address label is not drawn, and without one it is.
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(pixelsSeen, c.handler ? 60 : 0);
        EXPECT_EQ(s.at(45, 30), 0xFFFFFFu) << "no line of its own";
    }
}

TEST_P(Modes, EllipseInATurnedFrame)
{
    Scene s(GetParam());
    auto o = shape(cEllipse, {{0, 0}});
    // The frame is a square turned by 45 degrees around (100, 100), with sides of about 113.1, so
    // the ellipse is a circle of radius 56.6. (100, 50) and (140, 100) lie inside and (100, 38)
    // lies outside.
    o.Frame = {TZybMapPoint{100, 20}, TZybMapPoint{180, 100}, TZybMapPoint{100, 180}, TZybMapPoint{20, 100}};
    o.Pen = {rgb(0, 0, 0), 0, 1, 0};
    o.Brush = {rgb(0, 0, 255), 0};
    s.paint(o);
    EXPECT_EQ(s.at(100, 100), 0x0000FFu);
    // The frame is a square turned by 45 degrees: a circle of radius 56.6.
    EXPECT_EQ(s.at(100, 50), 0x0000FFu);
    EXPECT_EQ(s.at(100, 38), 0xFFFFFFu);
    EXPECT_EQ(s.at(140, 100), 0x0000FFu);
    // Thirteen control points closing on the first, starting at the top middle (1, 0). The next
    // control point sits 0.5522847 times the radius further on, the usual cubic Bézier circle
    // constant.
    const auto pts = TZybObjectPainter::EllipseBezierPoints(
        {TSinglePoint{0, 0}, TSinglePoint{2, 0}, TSinglePoint{2, 2}, TSinglePoint{0, 2}});
    EXPECT_FLOAT_EQ(pts[0].X, 1);
    EXPECT_FLOAT_EQ(pts[0].Y, 0);
    EXPECT_NEAR(pts[1].X, 1.5522847, 1e-5);
    EXPECT_EQ(pts[12], pts[0]);
}

TEST_P(Modes, PaintObjectArgumentsByKind)
{
    struct Case {
        const char* name;
        TZYBMapObjectMem object;
        bool flagBorder;
        bool casing;      // FlagBorder handed to the handler
        int penWidth;     // -1: not checked
        TColor penColour; // -1: not checked
    };
    auto line = road({{10, 10}, {100, 10}}, rgb(255, 255, 0), rgb(50, 50, 50), 4);
    auto plain = line;
    plain.Pen.Flags = 0;
    auto bez = shape(cBezier, {{10, 10}, {40, 60}, {80, 60}, {100, 10}});
    bez.Pen = {rgb(0, 0, 255), 0, 2, 2};
    bez.Brush = {rgb(200, 200, 200), 0};
    auto fill = shape(cBezierFill, {{10, 10}, {40, 60}, {80, 60}, {100, 10}});
    fill.Pen = {rgb(0, 0, 255), 0, 1, 0};
    auto poly = building(10, 10, 50, 50, rgb(1, 2, 3));
    auto twoPassPoly = poly;
    twoPassPoly.Pen.Flags = 2;
    const std::vector<Case> cases{
        {"polygon", poly, false, false, 1, rgb(0, 0, 0)},
        {"two-pass polygon, outline", twoPassPoly, false, false, 3, rgb(0, 0, 0)},
        {"line casing", line, false, true, 7, rgb(50, 50, 50)},
        {"line inner", line, true, false, 4, rgb(255, 255, 0)},
        {"plain line", plain, false, false, 4, rgb(255, 255, 0)},
        {"bezier casing", bez, false, true, 6, rgb(200, 200, 200)},
        {"bezier inner", bez, true, false, 4, rgb(0, 0, 255)},
        {"bezier fill", fill, false, false, 1, rgb(0, 0, 255)},
        {"text", textObject(10, 10, 12, QStringLiteral("Мира")), false, false, -1, rgb(0, 0, 0)},
        {"note", noteObject(50, 50, {}, {}), false, false, -1, -1},
        {"bitmap", rasterObject(0, 0, 50, 50, {}, 0, 0, 0), false, false, -1, -1},
    };
    for (const Case& c : cases) {
        Scene s(GetParam());
        s.options.SetAlphaBlending(200);
        TZYBMapObjectMem o = c.object;
        // With AlphaBlending 200 and object alpha 128, the handler is given 100.
        o.Alpha = 128;
        int calls = 0;
        s.painter.OnPaintObject = [&](const TZYBMapObjectMem& group, const TZYBMapObjectMem& object, uint8_t& alpha,
                                      TPen& pen, TBrush&, bool flagBorder) {
            ++calls;
            // For an object painted on its own, both the group and the object arguments refer to
            // the object itself.
            EXPECT_EQ(&group, &o) << c.name;
            EXPECT_EQ(&object, &o) << c.name;
            EXPECT_EQ(alpha, 100) << c.name;
            EXPECT_EQ(flagBorder, c.casing) << c.name;
            if (c.penWidth >= 0) {
                EXPECT_EQ(pen.Width, c.penWidth) << c.name;
            }
            if (c.penColour >= 0) {
                EXPECT_EQ(pen.Color, c.penColour) << c.name;
            }
        };
        s.paint(o, c.flagBorder);
        EXPECT_EQ(calls, 1) << c.name;
        // The drawing object's alpha must go back to 255 after each object, so that the next
        // object is not blended by mistake.
        EXPECT_EQ(s.draw.Alpha, 255) << "restored after " << c.name;
    }
}

TEST_P(Modes, HandlerChangesTheBrush)
{
    Scene s(GetParam());
    s.painter.OnPaintObject = [](const TZYBMapObjectMem&, const TZYBMapObjectMem&, uint8_t&, TPen&, TBrush& brush,
                                 bool) { brush.Color = clRed; };
    s.paint(building(40, 40, 120, 100, rgb(230, 200, 160)));
    EXPECT_EQ(s.at(80, 70), 0xFF0000u);
}

TEST_P(Modes, GroupChildrenAndBlinkSubstitutes)
{
    Scene s(GetParam());
    TZYBMapObjectMem group;
    group.Kind = cGroup;
    group.Children = std::make_shared<TZybMapList>();
    group.Children->push_back(building(10, 10, 90, 90, rgb(0, 0, 255)));
    // One map unit square is below the ObjectView size limit, so this child is skipped and fires
    // no handler.
    group.Children->push_back(building(120, 120, 121, 121, rgb(0, 255, 0))); // below ObjectView
    group.Children->push_back(noteObject(150, 50, {}, {}));
    group.Size = 3;
    TZybTextMeasure measure;
    CalcObjectFrame(group, measure);

    std::vector<quint8> kinds;
    // Each child's call passes the group as the first argument.
    s.painter.OnPaintObject = [&](const TZYBMapObjectMem& g, const TZYBMapObjectMem& o, auto&&...) {
        EXPECT_EQ(&g, &group);
        kinds.push_back(o.Kind);
    };
    s.paint(group);
    EXPECT_EQ(kinds, (std::vector<quint8>{cPolygon, cZametka}));
    EXPECT_EQ(s.at(50, 50), 0x0000FFu);
    EXPECT_EQ(s.at(120, 120), 0xFFFFFFu);

    // In the blink phase the children take inverted colours, offered to the
    // handler first; only the note still gets OnPaintObject.
    kinds.clear();
    int blinks = 0;
    // In the blink phase the blue fill arrives inverted as yellow, and the handler swaps it for
    // magenta. The note child is painted as it is, so only one blink call is made.
    s.painter.OnBlinkObject = [&](const TZYBMapObjectMem&, TZYBMapPen&, TZYBMapBrush& brush) {
        ++blinks;
        if (brush.Color == rgb(255, 255, 0))
            brush.Color = rgb(255, 0, 255);
    };
    s.painter.BlinkPaint = true;
    s.paint(group);
    EXPECT_EQ(kinds, (std::vector<quint8>{cZametka}));
    EXPECT_EQ(blinks, 1) << "the note child is painted as it is";
    EXPECT_EQ(s.at(50, 50), 0xFF00FFu);
}

TEST_P(Modes, NodeSquaresWhileAShapeInstrumentIsActive)
{
    for (bool instrument : {false, true}) {
        Scene s(GetParam());
        s.options.SetShowPointsObject(true);
        // Node squares follow ShowPointsObject only while a shape instrument is active. They are
        // XOR-drawn, so near the end node (180, 20) a cyan pixel appears only then.
        s.view.ShapeInstrument = instrument;
        auto line = road({{20, 20}, {180, 20}}, rgb(0, 0, 0), rgb(0, 0, 0), 1);
        line.Pen.Flags = 0;
        s.paint(line);
        // XOR of the white outline over white leaves black, the red fill over white cyan.
        EXPECT_EQ(s.at(178, 18) == 0x00FFFFu, instrument) << instrument;
    }
}

TEST_P(Modes, ObjectAlphaBlendsInTheSmoothedMode)
{
    Scene s(GetParam());
    auto o = building(40, 40, 120, 100, rgb(0, 0, 0));
    o.Alpha = 128;
    s.paint(o);
    const int grey = qRed(s.at(80, 70));
    // The smoothed mode blends black at alpha 128 over white to about 127. The classic mode
    // ignores alpha and paints solid black.
    if (GetParam() == 1)
        EXPECT_NEAR(grey, 127, 3);
    else
        EXPECT_EQ(grey, 0);
}

TEST(ObjectPainter, TwentySixthPenReusesTheLeastUsedOne)
{
    TDrawObject draw(96);
    TZybPainterView view;
    TZybObjectPainter painter(draw, view);
    std::vector<const TPen*> cached;
    for (int i = 0; i < 25; ++i)
        cached.push_back(&painter.PenFor(i, psSolid, 1));
    for (int i = 0; i < 25; ++i)
        if (i != 7)
            painter.PenFor(i, psSolid, 1);
    // A 26th distinct key takes key 7's slot, with no new entry. Colour, style and width are
    // overwritten and the mode is pmCopy.
    const TPen& newest = painter.PenFor(1000, psDash, 3);
    EXPECT_EQ(painter.PenCacheCount(), 25);
    EXPECT_EQ(&newest, cached[7]);
    EXPECT_EQ(newest.Color, 1000);
    EXPECT_EQ(newest.Style, psDash);
    EXPECT_EQ(newest.Width, 3);
    EXPECT_EQ(newest.Mode, pmCopy);
    // Key 3 still hits its own slot: a hit needs colour, style and width all equal.
    EXPECT_EQ(&painter.PenFor(3, psSolid, 1), cached[3]) << "a hit compares the whole key";
}

TEST(ObjectPainter, JpegDecodeScaleCoversTheDrawnSize)
{
    struct Case {
        double screen;
        int image;
        int divisor;
    };
    // The divisor is the largest of 1, 2, 4 and 8 that keeps image / divisor at or above the drawn
    // size. For 300 pixels drawn at 100 that is 2 (150 >= 100, 75 < 100). 151 gives 1, tiny sizes
    // stop at 8, and an empty image gives 1.
    for (const Case c : {Case{300, 300, 1}, Case{151, 300, 1}, Case{100, 300, 2}, Case{75, 300, 4}, Case{37.5, 300, 8},
                         Case{1, 300, 8}, Case{10, 0, 1}})
        EXPECT_EQ(TZybObjectPainter::JpegDecodeDivisor(c.screen, c.image), c.divisor) << c.screen << "/" << c.image;
}

TEST(ObjectPainter, ContrastColour)
{
    // Light fills get black and dark ones white, for example a pure blue of 150 takes black while
    // grey 149 takes white.
    EXPECT_EQ(TZybObjectPainter::ContrastColor(rgb(255, 255, 255)), clBlack);
    EXPECT_EQ(TZybObjectPainter::ContrastColor(rgb(100, 100, 100)), clWhite);
    EXPECT_EQ(TZybObjectPainter::ContrastColor(rgb(0, 0, 150)), clBlack);
    EXPECT_EQ(TZybObjectPainter::ContrastColor(rgb(149, 149, 149)), clWhite);
}

TEST(ObjectPainter, LargeShapesAndShapelessObjects)
{
    Scene s(0);
    TZybPoints many;
    // A zig-zag of 40000 points, each alternating between x 10 and 190.
    for (int i = 0; i < 40000; ++i)
        many.push_back({float(10 + (i % 2) * 180), float(10 + i * 180.0 / 40000)});
    auto o = shape(cLine, many);
    o.Pen = {rgb(0, 0, 0), 0, 1, 0};
    s.paint(o);
    // After painting, the painter's window-point buffer holds more than 16193 points for this
    // line.
    EXPECT_GT(s.painter.ScreenPoints().size(), 16193u);
    TZYBMapObjectMem empty;
    empty.Kind = cPolygon;
    // A polygon with no points and an object of unknown kind 42 must paint without failing.
    // SUCCEED only marks that the end was reached.
    s.paint(empty);
    TZYBMapObjectMem odd;
    odd.Kind = 42;
    s.paint(odd);
    SUCCEED();
}

} // namespace
