// The object painter and the map control's redraw on the 300,000-object city:
// every visible object of a window painted in both passes, at a scale showing
// the whole city and at street level, in both drawing modes, beside drawing
// the same shapes with plain QPainter calls.
#include "map/Geovant.h"
#include "map/MapOptions.h"
#include "map/ObjectPainter.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"

#include <QFontMetrics>
#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <span>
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

void BM_Painter(benchmark::State& state)
{
    const Window& w = window(int(state.range(0)));
    const int mode = int(state.range(1));
    const TZybMapContent& map = city();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TDrawObject draw(96);
    draw.SetGDIPlus(mode);
    draw.SetSmoothing(mode == 1 ? zybSmoothingModeAntiAlias : zybSmoothingModeDefault);
    draw.SetCanvas(&canvas);
    TZybMapOptions options;
    options.SetFontSystem(QStringLiteral("Arial Cyr"));
    options.SetmpNumberDom(true);
    TZybPainterView view;
    view.Scale = w.Scale;
    view.XWind = w.X;
    view.YWind = w.Y;
    view.Options = &options;
    view.IconLookup = [](const QString&, const QString&) {
        QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::blue);
        return TBitmap(icon);
    };
    TZybObjectPainter painter(draw, view);
    for (auto _ : state) {
        image.fill(Qt::white);
        for (int i : w.Visible)
            painter.PaintObject(map.Objects[size_t(i)], canvas, false);
        for (int i : w.Visible) {
            const auto& o = map.Objects[size_t(i)];
            if ((o.Pen.Flags & 2) && o.Kind != cText)
                painter.PaintObject(o, canvas, true);
        }
        canvas.End();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = double(w.Visible.size());
}
BENCHMARK(BM_Painter)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"street", "smoothed"})->Unit(benchmark::kMillisecond);

// The same shapes with plain QPainter calls: polygons, lines, texts, house
// numbers and icons, no caches, no events.
void plainDraw(QImage& image, const TZybMapList& objects, std::span<const int> visible, double scale, float x0,
               float y0, bool smooth)
{
    static const QImage icon = [] {
        QImage i(32, 32, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::blue);
        return i;
    }();
    const float k = float(scale * 0.01);
    const auto colour = [](qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    QFont number(QStringLiteral("Arial"));
    number.setPixelSize(11);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.setRenderHint(QPainter::TextAntialiasing, smooth);
    QPolygon poly;
    const auto toScreen = [&](const TZybPoints& pts) {
        poly.resize(int(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            poly.setPoint(int(i), int(std::lround((pts[i].X - x0) * k)), int(std::lround((pts[i].Y - y0) * k)));
    };
    for (int i : visible) {
        const auto& o = objects[size_t(i)];
        switch (o.Kind) {
        case cPolygon:
            toScreen(*o.Points);
            p.setPen(QPen(colour(o.Pen.Color), std::max(1, int(std::lround(o.Pen.Width * k)))));
            p.setBrush(colour(o.Brush.Color));
            p.drawPolygon(poly);
            if (scale > 299 && o.Address) {
                p.setFont(number);
                const QString text = o.Address->House.Text();
                const QFontMetrics fm(number);
                const QPoint c((o.Frame[0].X + o.Frame[2].X) / 2 * k - x0 * k, (o.Frame[0].Y + o.Frame[2].Y) / 2 * k - y0 * k);
                p.setPen(Qt::black);
                p.drawText(c - QPoint(fm.horizontalAdvance(text) / 2, -fm.ascent() / 2), text);
            }
            break;
        case cLine:
        case cBezier:
            toScreen(*o.Points);
            p.setPen(QPen(colour(o.Pen.Color), std::max(1, int(std::lround(o.Pen.Width * k)))));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(poly);
            break;
        case cText:
            if (o.Text->FontSize * k > 4) {
                QFont f(QStringLiteral("Arial"));
                f.setPixelSize(std::max(1, int(std::lround(o.Text->FontSize * k))));
                p.setFont(f);
                p.setPen(colour(o.Pen.Color));
                p.save();
                p.translate((o.Text->X - x0) * k, (o.Text->Y - y0) * k);
                p.rotate(-o.Text->Angle / 10.0);
                p.drawText(0, 0, o.Text->Text);
                p.restore();
            }
            break;
        case cZametka:
            p.drawImage(QPoint(int((o.Note->X - x0) * k) - 16, int((o.Note->Y - y0) * k) - 16), icon);
            break;
        default:
            break;
        }
    }
}

void BM_PlainQPainter(benchmark::State& state)
{
    const Window& w = window(int(state.range(0)));
    const bool smooth = state.range(1) == 1;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        plainDraw(image, city().Objects, w.Visible, w.Scale, w.X, w.Y, smooth);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = double(w.Visible.size());
}
BENCHMARK(BM_PlainQPainter)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"street", "smoothed"})->Unit(benchmark::kMillisecond);

// The map control's whole rebuild (collection through the spatial index,
// size rules, planes, both passes, events unset) against plain QPainter
// drawing of the very objects it collected, and against the object painter
// drawing them without the pipeline, timed in the same run.
// Made on first use, released in main while the application still exists.
std::unique_ptr<TGeovant> gMap;

void BM_RedrawVsPlain(benchmark::State& state)
{
    if (!gMap) {
        gMap = std::make_unique<TGeovant>();
        gMap->resize(kWidth, kHeight);
        gMap->Options.SetFontSystem(QStringLiteral("Arial Cyr"));
        gMap->Options.SetmpNumberDom(true);
        gMap->SetUseIndex(true);
        gMap->LoadFromStream(WriteMapStream(city(), 14));
    }
    TGeovant* map = gMap.get();
    const Window& w = window(int(state.range(0)));
    const bool smooth = state.range(1) == 1;
    map->BeginUpdate();
    map->Options.SetUseGDIPlus(smooth);
    map->Options.SetAntiAliasing(smooth ? zybSmoothingModeAntiAlias : zybSmoothingModeDefault);
    map->SetScale(w.Scale);
    map->SetXWind(w.X);
    map->SetYWind(w.Y);
    map->EndUpdate();
    std::vector<int> visible;
    for (const auto& plane : std::as_const(*map).PlaneLists())
        visible.insert(visible.end(), plane.begin(), plane.end());
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    using clock = std::chrono::steady_clock;
    clock::duration redraw{}, plain{}, painter{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        map->NeedRedraw = true;
        map->Redraw();
        const auto t1 = clock::now();
        image.fill(Qt::white);
        plainDraw(image, map->Objects(), visible, w.Scale, w.X, w.Y, smooth);
        const auto t2 = clock::now();
        // The same objects through the painter alone, both passes, no collection.
        for (int i : visible)
            map->Painter().PaintObject(map->Objects()[size_t(i)], map->BufferCanvas(), false);
        for (int i : visible) {
            const auto& o = map->Objects()[size_t(i)];
            if ((o.Pen.Flags & 2) && o.Kind != cText)
                map->Painter().PaintObject(o, map->BufferCanvas(), true);
        }
        const auto t3 = clock::now();
        redraw += t1 - t0;
        plain += t2 - t1;
        painter += t3 - t2;
        benchmark::DoNotOptimize(image.constBits());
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gMap.reset();
    return 0;
}
