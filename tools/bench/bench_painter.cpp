// The map renderer's passes and the map control's redraw on the 300,000-object
// city: every visible object of a window painted in both passes, at a scale showing
// the whole city and at street level, in both drawing modes, beside drawing
// the same picture with plain QPainter calls. BM_RedrawVsPlain counts the
// pixels in which the two pictures differ (differing_px); with
// MIRVTL_BENCH_PNG=<folder> it also writes both pictures there;
// BM_Redraw3DVsFlat times the 3D view beside the flat one. Each view has the
// layers and note icons an opened sample city shows at its scale.
#include "map/control/Geovant.h"
#include "map/MapOptions.h"
#include "map/MapRound.h"
#include "map/render/MapRenderer.h"
#include "map/render/ZybIcon.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/PictLibUnit.h"
#include "tools/bench/OffscreenMain.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <span>
#include <tuple>
#include <vector>
#include <cmath>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 820;

const TZybMapContent& city()
{
    static const TZybMapContent map = MakeSampleMap({.Objects = 300000, .Seed = 7, .Version = 14});
    return map;
}

struct Window {
    double Scale;
    float X;
    float Y;
    std::vector<int> Visible;
};

// The layers an opened sample city shows: below its ScaleSCND of 60 the
// overview roads stand in for the street lines, above it the other way round.
constexpr double kScaleSCND = 60;
constexpr int kDetailCodes[] = {10, 11, 12, 13, 15, 16, 29, 2, 3, 101, 107, 97, 98, 99};
constexpr int kOverviewCodes[] = {31, 32, 33, 105, 106};

bool shownAt(int typeCode, double scale)
{
    const auto in = [typeCode](std::span<const int> codes) {
        return std::find(codes.begin(), codes.end(), typeCode) != codes.end();
    };
    return !(scale < kScaleSCND && in(kDetailCodes)) && !(scale > kScaleSCND && in(kOverviewCodes));
}

void switchLayers(TGeovant& map, double scale)
{
    map.SetFilter(true);
    for (std::span<const int> codes : {std::span<const int>(kDetailCodes), std::span<const int>(kOverviewCodes)})
        for (int code : codes)
            map.SetFilterType(code, shownAt(code, scale));
}

// 0 the whole city, 1 street level at its centre.
const Window& window(int which)
{
    static const std::array<Window, 2> windows = [] {
        const TZybMapContent& map = city();
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (const auto& o : map.Objects)
            for (const auto& p : o.Frame) {
                minX = std::min(minX, p.X);
                minY = std::min(minY, p.Y);
                maxX = std::max(maxX, p.X);
                maxY = std::max(maxY, p.Y);
            }
        const double fit = std::min(kWidth / double(maxX - minX), kHeight / double(maxY - minY)) * 100;
        const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
        std::array<Window, 2> w{Window{fit, minX, minY, {}},
                                Window{320, float(cx - kWidth * 50 / 320.0), float(cy - kHeight * 50 / 320.0), {}}};
        for (Window& v : w) {
            const TSingleRect clip{v.X, v.Y, float(v.X + kWidth * 100 / v.Scale), float(v.Y + kHeight * 100 / v.Scale)};
            const double k = v.Scale * 0.01;
            for (int i = 0; i < int(map.Objects.size()); ++i) {
                const auto& o = map.Objects[size_t(i)];
                const auto& f = o.Frame;
                if (!shownAt(o.TypeCode, v.Scale))
                    continue;
                if ((OutCode(clip, f[0]) & OutCode(clip, f[2])) && (OutCode(clip, f[1]) & OutCode(clip, f[3])))
                    continue;
                if (o.Kind != cLine && std::fabs(f[2].X - f[0].X) * k <= 3 && std::fabs(f[2].Y - f[0].Y) * k <= 3)
                    continue;
                v.Visible.push_back(i);
            }
            std::stable_sort(v.Visible.begin(), v.Visible.end(), [&](int a, int b) {
                return map.Objects[size_t(a)].Plane < map.Objects[size_t(b)].Plane;
            });
        }
        return w;
    }();
    return windows[size_t(which)];
}

const TZybMapOptions& benchOptions()
{
    static TZybMapOptions options;
    static const bool once = [] {
        options.SetFontSystem(QStringLiteral("Arial Cyr"));
        options.SetmpNumberDom(true);
        return true;
    }();
    (void)once;
    return options;
}

// The icons an opened city has: the built-in library and the city's own
// pict.lib, whose "shop" the town's notes show. Made on first use, released
// in main while the application still exists.
std::unique_ptr<TZybIcon> gIcons;

TZybIcon& townIcons()
{
    if (!gIcons) {
        gIcons = std::make_unique<TZybIcon>();
        gIcons->AddDefaultLibrary();
        gIcons->AddEmptyLibrary(QStringLiteral("mirv-tl")).LoadFromBytes(sample::samplePictLibBytes());
    }
    return *gIcons;
}

QImage townIcon(const QString& library, const QString& icon) { return townIcons().GetIcon(library, icon); }

// The visible objects drawn by the renderer's passes alone, without collection.
void BM_Painter(benchmark::State& state)
{
    const Window& w = window(int(state.range(0)));
    const int mode = int(state.range(1));
    const TZybMapContent& map = city();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TZybMapRenderer renderer(96);
    renderer.Draw().SetGDIPlus(mode);
    renderer.Draw().SetSmoothing(mode == 1 ? zybSmoothingModeAntiAlias : zybSmoothingModeDefault);
    renderer.Draw().SetCanvas(&canvas);
    renderer.PainterView().IconLookup = [](const QString& library, const QString& icon) {
        return TBitmap(townIcon(library, icon));
    };
    TZybMapView view;
    view.Scale = w.Scale;
    view.XWind = w.X;
    view.YWind = w.Y;
    view.Width = kWidth;
    view.Height = kHeight;
    view.Zoom = w.Scale * 0.01;
    renderer.SetView(view);
    TZybMapScene scene;
    scene.Objects = [&map]() -> const TZybMapList& { return map.Objects; };
    scene.Options = &benchOptions();
    renderer.SetScene(std::move(scene));
    renderer.SetClip(TZybMapRenderer::Everywhere);
    TZybMapRenderer::TPlaneLists planes, raised;
    for (int i : w.Visible)
        planes[size_t(TZybMapRenderer::PlaneSlot(map.Objects[size_t(i)].Plane))].push_back(i);
    for (auto _ : state) {
        image.fill(Qt::white);
        renderer.PaintPlanes(canvas, planes, raised, TZybSecondPass::Framed);
        canvas.End();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = double(w.Visible.size());
}
BENCHMARK(BM_Painter)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"street", "smoothed"})->Unit(benchmark::kMillisecond);

// The same picture with plain QPainter calls, as a developer would write it
// straight on QPainter for this town: polygons with their outlines, lines and
// Béziers with the pens the map gives them (caps, dashes, widths), filled
// Béziers, ellipses and dots inside groups under the same size rule, street
// names in their fonts, house numbers with their halo, icons and the raster,
// with the opacity of each object in the smoothed mode. Fonts are made once
// per drawing and pictures once per run; nothing drawn is cached.
struct PlainPictures {
    QImage Icon;
    // Decoded rasters with their colour key left out, by encoded data.
    std::vector<std::pair<QByteArray, QImage>> Rasters;
};

PlainPictures plainPictures(const TZybMapList& objects, const QImage& icon)
{
    PlainPictures out;
    out.Icon = icon;
    for (const auto& o : objects) {
        if (o.Kind != cBitmap || !o.Raster)
            continue;
        const TZybMapRaster& r = *o.Raster;
        QImage picture = QImage::fromData(r.Image, r.Format == 0 ? "BMP" : "JPEG").convertToFormat(QImage::Format_ARGB32);
        if (r.Format == 0 && r.Transparent) {
            const QRgb key = qRgb(r.TransparentColor & 0xFF, (r.TransparentColor >> 8) & 0xFF,
                                  (r.TransparentColor >> 16) & 0xFF);
            for (int y = 0; y < picture.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                        line[x] = 0;
            }
        }
        out.Rasters.emplace_back(r.Image, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return out;
}

class PlainTown {
public:
    PlainTown(QPainter& p, const TZybMapOptions& options, const PlainPictures& pictures, double scale, float x0,
              float y0, const TSingleRect& clip, bool smooth)
        : P(p), Options(options), Pictures(pictures), Scale(scale), K(float(scale * 0.01)), X0(x0), Y0(y0),
          Clip(clip), Smooth(smooth)
    {
        P.setRenderHint(QPainter::Antialiasing, smooth);
        P.setRenderHint(QPainter::TextAntialiasing, smooth);
        P.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        const int points = options.mpNumberDomSizeFont();
        NumberMeasure = QFontMetricsF(MakeCellFont(options.FontSystem(), -MulDiv(points, kPpi, 72), 0, false));
        const int numberSize = MulDiv(points, kPpi, 72) + (smooth ? 2 : 4);
        NumberFont = font(options.FontSystem(), numberSize);
        NumberAscent = QFontMetricsF(NumberFont).ascent();
        NumberBase = textBase(NumberFont);
    }

    void Object(const TZYBMapObjectMem& o)
    {
        const int alpha = Smooth ? o.Alpha : 255;
        switch (o.Kind) {
        case cPolygon:
            toScreen(*o.Points);
            P.setPen(pen(o.Pen.Color, alpha, width(o), 0));
            P.setBrush(colour(o.Brush.Color, alpha));
            P.drawPolygon(Poly, Qt::OddEvenFill);
            houseNumber(o, alpha);
            break;
        case cLine:
            toScreen(*o.Points);
            // A two-pass line draws its edge, three pixels wider, in the brush
            // colour with the other objects and itself on top of them all.
            if ((o.Pen.Flags & 2) && !Top)
                P.setPen(pen(o.Brush.Color, alpha, width(o) + 3, o.Pen.Flags & 1));
            else
                P.setPen(pen(o.Pen.Color, alpha, width(o), o.Pen.Flags & 1));
            P.drawPolyline(Poly);
            break;
        case cBezier: {
            toScreen(*o.Points);
            const int w = width(o);
            QPen line = pen(o.Pen.Color, alpha, w, 0);
            // Dotted: a wide classic pen is solid; the smoothed one keeps its dots.
            if (o.Pen.Style == 2 && (Smooth || w <= 1)) {
                line.setDashPattern(Smooth ? QList<qreal>{0.01, 2} : QList<qreal>{3, 3});
                if (!Smooth)
                    line.setCapStyle(Qt::FlatCap);
            }
            P.setPen(line);
            P.setBrush(Qt::NoBrush);
            // Classic dots leave their gaps in the brush colour while the brush is solid.
            const bool gaps = !Smooth && o.Brush.Style == 0;
            if (gaps) {
                P.setBackgroundMode(Qt::OpaqueMode);
                P.setBackground(colour(o.Brush.Color, 255));
            }
            P.drawPath(bezier());
            P.setBackgroundMode(Qt::TransparentMode);
            break;
        }
        case cBezierFill: {
            toScreen(*o.Points);
            QPainterPath path = bezier();
            path.closeSubpath();
            path.setFillRule(Qt::OddEvenFill);
            P.setPen(pen(o.Pen.Color, alpha, width(o), 0));
            P.setBrush(colour(o.Brush.Color, alpha));
            P.drawPath(path);
            break;
        }
        case cEllipse: {
            const QPoint a = at(o.Frame[0].X, o.Frame[0].Y), c = at(o.Frame[2].X, o.Frame[2].Y);
            const double cut = Smooth ? 0 : 1; // the classic ellipse leaves out its box's right and bottom edges
            P.setPen(pen(o.Pen.Color, alpha, width(o), 0));
            P.setBrush(colour(o.Brush.Color, alpha));
            P.drawEllipse(QRectF(std::min(a.x(), c.x()), std::min(a.y(), c.y()), std::abs(c.x() - a.x()) - cut,
                                 std::abs(c.y() - a.y()) - cut));
            break;
        }
        case cPixel: {
            toScreen(*o.Points);
            const int d = std::max(width(o), 1);
            P.setPen(Qt::NoPen);
            P.setBrush(colour(o.Pen.Color, alpha));
            for (const QPoint& q : std::as_const(Poly))
                P.drawEllipse(QRectF(q.x() - d / 2, q.y() - d / 2, d, d));
            break;
        }
        case cText:
            text(o, alpha);
            break;
        case cZametka: {
            const QPoint c = at(o.Note->X, o.Note->Y);
            P.setOpacity(alpha / 255.0);
            P.drawImage(QPoint(MapRound(c.x() - Pictures.Icon.width() / 2.0), MapRound(c.y() - Pictures.Icon.height() / 2.0)),
                        Pictures.Icon);
            P.setOpacity(1);
            break;
        }
        case cBitmap:
            for (const auto& [data, picture] : Pictures.Rasters)
                if (data.constData() == o.Raster->Image.constData()) {
                    const auto& c = o.Raster->Corners;
                    const QPoint a = at(c[0].X, c[0].Y), b = at(c[2].X, c[2].Y);
                    P.drawImage(QRectF(QPointF(a), QPointF(b)), picture);
                }
            break;
        case cGroup:
            for (const auto& child : *o.Children)
                if (child.Kind == cZametka || (inClip(child) && !tooSmall(child)))
                    Object(child);
            break;
        default:
            break;
        }
    }

private:
    static constexpr int kPpi = 96;

    QPoint at(float x, float y) const { return {MapRound((x - X0) * K), MapRound((y - Y0) * K)}; }
    void toScreen(const TZybPoints& pts)
    {
        Poly.resize(int(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            Poly[int(i)] = at(pts[i].X, pts[i].Y);
    }
    int width(const TZYBMapObjectMem& o) const { return o.Pen.Width > 0 ? MapRound(double(o.Pen.Width) * Scale * 0.01) : 1; }
    static QColor colour(qint32 c, int alpha) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, alpha); }
    // Classic pens wider than a pixel have round ends and joins, one-pixel pens
    // flat ends; the smoothed ones round ends, or square ends and mitres.
    QPen pen(qint32 c, int alpha, int w, int square) const
    {
        QPen p(colour(c, alpha), Smooth ? std::max(w, 0) : std::max(w, 1));
        if (Smooth ? square == 0 : w > 1) {
            p.setCapStyle(Qt::RoundCap);
            p.setJoinStyle(Qt::RoundJoin);
        } else {
            p.setCapStyle(Smooth ? Qt::SquareCap : Qt::FlatCap);
            p.setJoinStyle(Qt::MiterJoin);
            p.setMiterLimit(10);
        }
        return p;
    }
    QPainterPath bezier() const
    {
        QPainterPath path(Poly[0]);
        for (int i = 1; i + 2 < Poly.size(); i += 3)
            path.cubicTo(Poly[i], Poly[i + 1], Poly[i + 2]);
        return path;
    }
    bool inClip(const TZYBMapObjectMem& o) const
    {
        const auto& f = o.Frame;
        return !((OutCode(Clip, f[0]) & OutCode(Clip, f[2])) && (OutCode(Clip, f[1]) & OutCode(Clip, f[3])));
    }
    bool tooSmall(const TZYBMapObjectMem& o) const
    {
        const double k = Scale * 0.01;
        return std::fabs(double(o.Frame[2].X) - o.Frame[0].X) * k <= Options.ObjectView() &&
               std::fabs(double(o.Frame[2].Y) - o.Frame[0].Y) * k <= Options.ObjectView();
    }
    // Classic fonts are sized by their cell height, smoothed ones by their em.
    const QFont& font(const QString& name, int size)
    {
        for (const auto& [n, s, f] : Fonts)
            if (s == size && n == name)
                return f;
        QFont f = MakeCellFont(name, size, 0, false);
        if (Smooth) {
            f = QFont(name);
            f.setPixelSize(MapRound(size * 73.0 / kPpi) + 1);
            f.setStyleStrategy(QFont::PreferAntialias);
        }
        Fonts.emplace_back(name, size, f);
        return std::get<2>(Fonts.back());
    }
    double textBase(const QFont& f) const
    {
        const QFontMetricsF fm(f);
        return Smooth ? fm.descent() + fm.ascent() : fm.ascent();
    }
    void text(const TZYBMapObjectMem& o, int alpha)
    {
        const TZYBMapText& t = *o.Text;
        const int size = MapRound(double(t.FontSize) * Scale * 0.01);
        if (size <= 4)
            return;
        const QFont& f = font(t.FontChoice == 1 ? Options.FontSystem1() : Options.FontSystem(), size);
        const QPoint c = at(t.X, t.Y);
        P.save();
        P.translate(c);
        P.rotate(-t.Angle / 10.0);
        P.setFont(f);
        P.setPen(colour(o.Pen.Color, alpha));
        P.drawText(QPointF(0, textBase(f)), t.Text);
        P.restore();
    }
    void houseNumber(const TZYBMapObjectMem& o, int alpha)
    {
        if (!(Scale > Options.MinScaleAddress()) || !o.HasAddress || !o.Address || !Options.mpNumberDom())
            return;
        QString text = o.Address->House.Text();
        if (o.Address->House1.Length > 0)
            text += QLatin1Char('/') + o.Address->House1.Text();
        const QPoint c = at(o.Frame[0].X + std::fabs(o.Frame[2].X - o.Frame[0].X) / 2,
                            o.Frame[0].Y + std::fabs(o.Frame[2].Y - o.Frame[0].Y) / 2);
        const double x = MapRound(c.x() - MapRound(NumberMeasure.horizontalAdvance(text.trimmed())) * 0.5);
        const double y = MapRound(c.y() - MapRound(NumberMeasure.height()) * 0.5);
        const int b = o.Brush.Color;
        const QColor ink = std::max({b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF}) >= 150 ? QColor(0, 0, 0, alpha) : QColor(255, 255, 255, alpha);
        const QColor halo = colour(Options.mpNumberDomBorderColor(), alpha);
        P.setFont(NumberFont);
        if (Smooth && alpha == 255) {
            // The halo as the text shifted a pixel each way.
            P.setPen(halo);
            P.drawText(QPointF(x - 1, y + NumberBase), text);
            P.drawText(QPointF(x, y + NumberBase - 1), text);
            P.drawText(QPointF(x + 1, y + NumberBase), text);
            P.drawText(QPointF(x, y + NumberBase + 1), text);
            P.setPen(ink);
            P.drawText(QPointF(x, y + NumberBase), text);
            return;
        }
        QPainterPath path;
        path.addText(x, y + NumberBase, NumberFont, text);
        P.strokePath(path, QPen(halo, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (Smooth) {
            P.fillPath(path, ink);
        } else {
            P.setPen(ink);
            P.drawText(QPointF(x, y + NumberBase), text);
        }
    }

    QPainter& P;
    const TZybMapOptions& Options;
    const PlainPictures& Pictures;
    double Scale;
    float K;
    float X0;
    float Y0;
    TSingleRect Clip;
    bool Smooth;

public:
    bool Top = false; // the second pass of two-pass lines

private:
    QPolygon Poly;
    std::vector<std::tuple<QString, int, QFont>> Fonts;
    QFontMetricsF NumberMeasure{QFont()};
    QFont NumberFont;
    double NumberAscent = 0;
    double NumberBase = 0;
};

void plainDraw(QImage& image, const TZybMapList& objects, std::span<const int> visible, const TZybMapOptions& options,
               const PlainPictures& pictures, double scale, float x0, float y0, const TSingleRect& clip, bool smooth)
{
    QPainter p(&image);
    PlainTown town(p, options, pictures, scale, x0, y0, clip, smooth);
    // Plane by plane, as the map does: the objects, then the tops of its two-pass lines.
    for (size_t first = 0; first < visible.size();) {
        const int plane = objects[size_t(visible[first])].Plane;
        size_t end = first;
        while (end < visible.size() && objects[size_t(visible[end])].Plane == plane)
            ++end;
        const auto planeObjects = visible.subspan(first, end - first);
        town.Top = false;
        for (int i : planeObjects)
            town.Object(objects[size_t(i)]);
        town.Top = true;
        for (int i : planeObjects)
            if (const auto& o = objects[size_t(i)]; o.Kind == cLine && (o.Pen.Flags & 2))
                town.Object(o);
        first = end;
    }
}

void BM_PlainQPainter(benchmark::State& state)
{
    const Window& w = window(int(state.range(0)));
    const bool smooth = state.range(1) == 1;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const PlainPictures pictures = plainPictures(city().Objects, townIcon(QStringLiteral("mirv-tl"), QStringLiteral("shop")));
    const TSingleRect everywhere{-1e30f, -1e30f, 1e30f, 1e30f};
    for (auto _ : state) {
        image.fill(Qt::white);
        plainDraw(image, city().Objects, w.Visible, benchOptions(), pictures, w.Scale, w.X, w.Y, everywhere, smooth);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = double(w.Visible.size());
}
BENCHMARK(BM_PlainQPainter)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"street", "smoothed"})->Unit(benchmark::kMillisecond);

// The map control's whole rebuild (collection through the spatial index,
// size rules, planes, both passes, events unset) against plain QPainter
// drawing of the very objects it collected, and against the renderer's passes
// drawing them without the collection, timed in the same run.
// Made on first use, released in main while the application still exists.
std::unique_ptr<TGeovant> gMap;

qint64 differingPixels(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return qint64(x.width()) * x.height();
    qint64 n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            n += (p[col] & 0xFFFFFF) != (q[col] & 0xFFFFFF);
    }
    return n;
}

// The map control on the town, flat, showing one of the windows in a drawing mode.
TGeovant& townMap(const Window& w, bool smooth)
{
    if (!gMap) {
        gMap = std::make_unique<TGeovant>();
        gMap->resize(kWidth, kHeight);
        gMap->Options.SetFontSystem(QStringLiteral("Arial Cyr"));
        gMap->Options.SetmpNumberDom(true);
        gMap->SetUseIndex(true);
        gMap->SetZybMapIcon(&townIcons());
        gMap->LoadFromStream(WriteMapStream(city(), 14));
    }
    TGeovant& map = *gMap;
    map.BeginUpdate();
    map.Options.SetView3D(false);
    map.Options.SetUseGDIPlus(smooth);
    map.Options.SetAntiAliasing(smooth ? zybSmoothingModeAntiAlias : zybSmoothingModeDefault);
    switchLayers(map, w.Scale);
    map.SetScale(w.Scale);
    map.SetXWind(w.X);
    map.SetYWind(w.Y);
    map.EndUpdate();
    return map;
}

void BM_RedrawVsPlain(benchmark::State& state)
{
    const Window& w = window(int(state.range(0)));
    const bool smooth = state.range(1) == 1;
    TGeovant* map = &townMap(w, smooth);
    std::vector<int> visible;
    for (const auto& plane : std::as_const(*map).PlaneLists())
        visible.insert(visible.end(), plane.begin(), plane.end());
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // The plain drawing shows the icon the map shows for the town's notes.
    QImage icon = townIcon(QStringLiteral("mirv-tl"), QStringLiteral("shop"));
    for (int i : visible)
        if (const auto& o = map->Objects()[size_t(i)]; o.Kind == cZametka && o.Note) {
            const TBitmap b = map->Painter().NoteIcon(o.Note->LibName, o.Note->IconName);
            icon = b.Transparent ? b.Masked() : b.Image;
            break;
        }
    const PlainPictures pictures = plainPictures(map->Objects(), icon);
    const TSingleRect clip = map->ClipRect();
    const QColor background = ToQColor(map->BackgroundColor());
    using clock = std::chrono::steady_clock;
    clock::duration redraw{}, plain{}, painter{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        map->NeedRedraw = true;
        map->Redraw();
        const auto t1 = clock::now();
        image.fill(background);
        plainDraw(image, map->Objects(), visible, map->Options, pictures, w.Scale, w.X, w.Y, clip, smooth);
        const auto t2 = clock::now();
        // The same objects through the renderer's passes alone, no collection.
        map->Renderer().PaintPlanes(map->BufferCanvas(), map->PlaneLists(), map->Plane3DLists(),
                                    TZybSecondPass::Framed);
        const auto t3 = clock::now();
        redraw += t1 - t0;
        plain += t2 - t1;
        painter += t3 - t2;
        benchmark::DoNotOptimize(image.constBits());
    }
    // A first look at the view: the drawing object's caches (pens, brushes,
    // fonts, halo pictures) emptied before each redraw.
    constexpr int coldRuns = 5;
    clock::duration cold{};
    for (int run = 0; run < coldRuns; ++run) {
        map->DrawObject().ClearCaches();
        const auto c0 = clock::now();
        map->NeedRedraw = true;
        map->Redraw();
        cold += clock::now() - c0;
    }
    state.counters["redraw_cold_ms"] = std::chrono::duration<double, std::milli>(cold).count() / coldRuns;
    // How far the two pictures differ: a fair comparison draws the same one.
    map->NeedRedraw = true;
    map->Redraw();
    image.fill(background);
    plainDraw(image, map->Objects(), visible, map->Options, pictures, w.Scale, w.X, w.Y, clip, smooth);
    state.counters["differing_px"] = double(differingPixels(map->Picture(), image));
    if (const QByteArray folder = qgetenv("MIRVTL_BENCH_PNG"); !folder.isEmpty()) {
        const QString name = QStringLiteral("%1/%2-%3").arg(QString::fromLocal8Bit(folder),
                                                            w.Scale > 100 ? QStringLiteral("street") : QStringLiteral("whole"),
                                                            smooth ? QStringLiteral("smoothed") : QStringLiteral("classic"));
        map->Picture().save(name + QStringLiteral("-redraw.png"));
        image.save(name + QStringLiteral("-plain.png"));
    }
    const double n = double(state.iterations());
    const double r = std::chrono::duration<double, std::milli>(redraw).count() / n;
    const double q = std::chrono::duration<double, std::milli>(plain).count() / n;
    state.counters["objects"] = double(visible.size());
    state.counters["redraw_ms"] = r;
    state.counters["plain_ms"] = q;
    const double pa = std::chrono::duration<double, std::milli>(painter).count() / n;
    state.counters["painter_ms"] = pa;
    state.counters["overhead_pct"] = (r / q - 1) * 100;
    state.counters["over_painter_pct"] = (r / pa - 1) * 100;
}
BENCHMARK(BM_RedrawVsPlain)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"street", "smoothed"})->Unit(benchmark::kMillisecond);

// The 3D view against the flat one, redrawn in turn in the same run, with
// the 3D settings of an opened sample city: roofs leaning at 80 degrees from
// its scale 100 on, so that the whole city stays flat and the street view
// raises its buildings. raised counts the buildings drawn with walls.
void BM_Redraw3DVsFlat(benchmark::State& state)
{
    const Window& w = window(int(state.range(0)));
    TGeovant& map = townMap(w, state.range(1) == 1);
    map.Options.SetMinScale3D(100);
    map.Options.SetView3DAngle(80);
    using clock = std::chrono::steady_clock;
    clock::duration flat{}, raised{};
    size_t buildings = 0;
    for (auto _ : state) {
        for (const bool view3D : {false, true}) {
            map.Options.SetView3D(view3D);
            const auto t0 = clock::now();
            map.NeedRedraw = true;
            map.Redraw();
            (view3D ? raised : flat) += clock::now() - t0;
        }
        buildings = 0;
        for (const auto& plane : std::as_const(map).Plane3DLists())
            buildings += plane.size();
        benchmark::DoNotOptimize(map.Picture().constBits());
    }
    map.Options.SetView3D(false);
    const double n = double(state.iterations());
    const double f = std::chrono::duration<double, std::milli>(flat).count() / n;
    const double r = std::chrono::duration<double, std::milli>(raised).count() / n;
    state.counters["flat_ms"] = f;
    state.counters["view3d_ms"] = r;
    state.counters["ratio"] = r / f;
    state.counters["raised"] = double(buildings);
}
BENCHMARK(BM_Redraw3DVsFlat)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"street", "smoothed"})->Unit(benchmark::kMillisecond);

// The collection alone for the view: the index's candidates judged by the
// clip, the type filter and the size rules into the plane lists.
void BM_Collect(benchmark::State& state)
{
    const Window& w = window(int(state.range(0)));
    TGeovant* map = &townMap(w, false);
    const TSingleRect c = map->ClipRect();
    TZybMapRenderer::TPlaneLists lists, raised;
    for (auto _ : state)
        map->CollectVisible(lists, true, c.X1, c.Y1, c.X2, c.Y2, TGeovant::PlaneCount - 1, raised);
    size_t n = 0;
    for (const auto& l : lists)
        n += l.size();
    state.counters["objects"] = double(n);
}
BENCHMARK(BM_Collect)->Arg(0)->Arg(1)->ArgName("street")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    gMap.reset();
    gIcons.reset();
    return 0;
}
