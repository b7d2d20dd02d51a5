// draw-scene [out.png]: a few streets, blocks of buildings, street names and a
// keyed picture, drawn once in the classic mode (left) and once smoothed and
// translucent (right).
#include "map/render/DrawObject.h"
#include "map/Geometry.h"
#include "map/MapRound.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <vector>

namespace {

// A street as a polyline in map units. drawScene scales its width by k and adds 4 pixels in the
// casing pass.
struct Street {
    std::vector<TSinglePoint> points;
    QString name;
    float width; // map units
};

// A building outline. When textured is set, the brush takes the brick tile as its picture; the
// third building uses this with a fill of 0.
struct Building {
    std::vector<TSinglePoint> points;
    TColor fill;
    TBrushStyle style;
    bool textured;
};

// An 8x8 brick pattern. Light mortar rows lie at y 3 and 7, with joints at x 2 in the upper course
// and x 6 in the lower, so the courses sit half a brick apart.
QImage brickTile()
{
    QImage t(8, 8, QImage::Format_RGB32);
    t.fill(qRgb(196, 120, 90));
    for (int x = 0; x < 8; ++x) {
        t.setPixel(x, 3, qRgb(230, 220, 200));
        t.setPixel(x, 7, qRgb(230, 220, 200));
    }
    t.setPixel(2, 0, qRgb(230, 220, 200));
    t.setPixel(2, 1, qRgb(230, 220, 200));
    t.setPixel(2, 2, qRgb(230, 220, 200));
    t.setPixel(6, 4, qRgb(230, 220, 200));
    t.setPixel(6, 5, qRgb(230, 220, 200));
    t.setPixel(6, 6, qRgb(230, 220, 200));
    return t;
}

// A bus-stop sign on a magenta key.
TBitmap stopSign()
{
    // The tile starts all magenta, so whatever the disc and box leave uncovered is the key colour.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    // Fills a disc of radius 6 about the tile's centre. For example, pixel (2,7) gives 30.25 +
    // 0.25 = 30.5 < 36, so it is inside.
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 36)
                img.setPixel(x, y, qRgb(0, 90, 200));
    // A white square outline from 5 to 10, with a bar at y 8, drawn over the disc.
    for (int y = 5; y < 11; ++y)
        for (int x = 5; x < 11; ++x)
            if (x == 5 || x == 10 || y == 5 || y == 10 || y == 8)
                img.setPixel(x, y, qRgb(255, 255, 255));
    TBitmap b(img);
    b.Transparent = true;
    // Magenta is the transparent colour, so the key pixels drop out when the sign is drawn
    // straight or turned.
    b.TransparentColor = RGBColor(255, 0, 255);
    return b;
}

// The output is presized to the input, and PointsToScreen gets -ox as its x shift, 0 as its y
// shift and k as its scale.
std::vector<TPoint> toScreen(const std::vector<TSinglePoint>& pts, float ox, float k)
{
    std::vector<TPoint> out(pts.size());
    PointsToScreen(pts, -ox, 0, k, out);
    return out;
}

// Draws the same scene into whatever clip the canvas has, so two calls with different ox give the
// two panels. Later steps paint over earlier ones: buildings, street casings, inner lines, names,
// then label, sign and tree.
void drawScene(TCanvas& canvas, TDrawObject& d, float ox, float k)
{
    const std::vector<Street> streets{
        {{{10, 120}, {150, 110}, {300, 100}}, QStringLiteral("ул. Ленина"), 14},
        {{{120, 10}, {135, 110}, {150, 290}}, QStringLiteral("пр. Мира"), 12},
        {{{20, 280}, {140, 200}, {290, 190}}, QStringLiteral("ул. Садовая"), 10},
    };
    const std::vector<Building> buildings{
        {{{20, 20}, {100, 15}, {105, 90}, {25, 95}}, RGBColor(200, 190, 170), bsSolid, false},
        {{{160, 20}, {280, 15}, {285, 80}, {165, 85}}, RGBColor(150, 60, 40), bsFDiagonal, false},
        {{{165, 130}, {270, 125}, {275, 170}, {170, 175}}, 0, bsSolid, true},
        {{{20, 140}, {105, 135}, {110, 190}, {60, 215}, {25, 200}}, RGBColor(90, 110, 160), bsCross, false},
    };

    for (const Building& b : buildings) {
        const auto px = toScreen(b.points, ox, k);
        canvas.Pen = TPen{RGBColor(60, 50, 40), 1, psSolid};
        canvas.Brush = TBrush{b.fill, b.style, b.textured ? brickTile() : QImage()};
        d.Polygon(px);
    }
    // Casing first, then the inner line of every street.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Street& s : streets) {
            const auto px = toScreen(s.points, ox, k);
            // The casing is 4 pixels wider, so a 2-pixel grey edge stays on each side of the inner
            // line. For example, width 14 at k 1.5 gives 21, and 25 for the casing.
            const int w = MapRound(s.width * k) + (pass == 0 ? 4 : 0);
            canvas.Pen = TPen{pass == 0 ? RGBColor(90, 90, 90) : RGBColor(255, 250, 220), w, psSolid};
            d.Polyline(px);
        }
    }
    for (const Street& s : streets) {
        const TSinglePoint a = s.points[0];
        const TSinglePoint b = s.points[1];
        float angle = VectorAngle(a, b);
        // Angles between 90 and 270 would put the name upside down, so it is turned by 180. Each
        // name follows only the street's first segment.
        if (angle > 90 && angle < 270)
            angle -= 180;
        const TSinglePoint mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
        const auto anchor = toScreen({mid}, ox, k)[0];
        canvas.Brush = TBrush{clWhite, bsCross, {}};
        d.FontName = QStringLiteral("Arial Cyr");
        d.FontSize = MapRound(12 * k);
        d.FontColor = RGBColor(30, 30, 30);
        d.FontStyle = 0;
        d.TextOut(anchor.X, anchor.Y, 1, s.name, MapRound(angle * 10));
    }
    // A house number on a solid box, and the keyed sign straight and turned.
    canvas.Brush = TBrush{RGBColor(255, 255, 200), bsSolid, {}};
    d.FontSize = MapRound(11 * k);
    d.FontColor = clBlack;
    d.FontStyle = fsBold;
    const auto label = toScreen({{50, 45}}, ox, k)[0];
    d.TextOut(label.X, label.Y, 0, QStringLiteral("12/3"), 0);
    const TBitmap sign = stopSign();
    const auto s1 = toScreen({{112, 95}, {132, 115}}, ox, k);
    d.StretchDraw(TRect{s1[0].X, s1[0].Y, s1[1].X, s1[1].Y}, &sign);
    const auto q = toScreen({{240, 210}, {268, 200}, {278, 228}, {250, 238}}, ox, k);
    // The same keyed sign is mapped onto a turned quadrilateral rather than an upright rectangle.
    d.DrawQuad(q[0].X, q[0].Y, q[1].X, q[1].Y, q[2].X, q[2].Y, q[3].X, q[3].Y, &sign);
    canvas.Pen = TPen{RGBColor(0, 120, 0), 2, psSolid};
    canvas.Brush = TBrush{RGBColor(120, 200, 120), bsSolid, {}};
    const auto tree = toScreen({{60, 240}, {80, 260}}, ox, k);
    d.Ellipse(tree[1].X, tree[1].Y, tree[0].X, tree[0].Y);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("street-scene.png");
    const float k = 1.5f;
    // Width 910 and height 450 give two 450-pixel panels, each for 300 map units at k 1.5, with a
    // 10-pixel gap.
    QImage image(2 * 300 * 1.5 + 10, 300 * 1.5, QImage::Format_RGB32);
    image.fill(qRgb(225, 230, 215));
    TCanvas canvas(&image);
    TDrawObject d(96);
    d.SetCanvas(&canvas);
    // The clip keeps the left drawing inside its panel.
    canvas.SetClipRect(TRect{0, 0, 450, 450});
    d.SetGDIPlus(0);
    drawScene(canvas, d, 0, k);
    canvas.SetClipRect(TRect{460, 0, image.width(), 450});
    // The settings stay on d, so the smoothed mode, smoothing and alpha are set only after the
    // classic panel is drawn.
    d.SetGDIPlus(1);
    d.SetSmoothing(4);
    d.Alpha = 230;
    // An ox of 460/k moves the second copy by 460 pixels, into the right panel's clip.
    drawScene(canvas, d, 460 / k, k);
    // Ends painting on the image before it is saved.
    canvas.End();
    if (!image.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
