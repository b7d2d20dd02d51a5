// draw-map [folder]: a generated sample town drawn plane by plane with the
// object painter, as the map control draws its window: the whole town and a
// street-level view, each in the classic and the smoothed mode.
#include "map/MapOptions.h"
#include "map/MapRound.h"
#include "map/ObjectPainter.h"
#include "map/ZybIcon.h"
#include "tests/support/SampleMap.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 820;

// The built-in library, and a town library "city" whose "shop" is the
// built-in shop picture, as a city's own icon file would bring it.
TZybIcon& townIcons()
{
    static TZybIcon icons;
    if (icons.LibraryCount() == 0) {
        TZybIconList& builtIn = icons.AddDefaultLibrary();
        TZybIconList& city = icons.AddEmptyLibrary(QStringLiteral("city"));
        if (builtIn.Count() > 0) {
            TZybIconLibEntry shop = builtIn.Entry(0);
            shop.Name = QStringLiteral("shop");
            city.AddEntry(shop);
        }
    }
    return icons;
}

bool frameMeets(const TZYBMapObjectMem& o, const TSingleRect& clip)
{
    const auto& f = o.Frame;
    return !((OutCode(clip, f[0]) & OutCode(clip, f[2])) && (OutCode(clip, f[1]) & OutCode(clip, f[3])));
}

struct View {
    const char* name;
    double scale;
    float xWind;
    float yWind;
};

QImage drawTown(const TZybMapContent& map, const View& v, int mode)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 222));
    TCanvas canvas(&image);
    TDrawObject draw(96);
    draw.SetGDIPlus(mode);
    draw.SetSmoothing(mode == 1 ? zybSmoothingModeAntiAlias : zybSmoothingModeDefault);
    draw.SetCanvas(&canvas);

    TZybMapOptions options;
    options.SetFontSystem(QStringLiteral("Arial Cyr"));
    options.SetFontSystem1(QStringLiteral("Times New Roman Cyr"));
    options.SetmpNumberDom(true);
    options.SetUseGDIPlus(mode == 1);

    TZybPainterView view;
    view.Scale = v.scale;
    view.XWind = v.xWind;
    view.YWind = v.yWind;
    view.Options = &options;
    view.ClipRect = {v.xWind, v.yWind, float(v.xWind + kWidth * 100 / v.scale), float(v.yWind + kHeight * 100 / v.scale)};
    view.IconLookup = [](const QString& library, const QString& icon) {
        // The library's pictures carry their transparency as alpha.
        return TBitmap(townIcons().GetIcon(library, icon));
    };
    TZybObjectPainter painter(draw, view);

    // The visible objects by plane, with the window's size rules.
    const double k = v.scale * 0.01;
    std::vector<std::vector<int>> planes(129);
    for (int i = 0; i < int(map.Objects.size()); ++i) {
        const TZYBMapObjectMem& o = map.Objects[size_t(i)];
        if (o.Kind != cZametka && !frameMeets(o, view.ClipRect))
            continue;
        if (o.Kind == cLine && o.Pen.Width > 0) {
            if (o.Pen.Width * k < options.mpLineWidthMin())
                continue;
        } else if (o.Kind == cZametka) {
            if (v.scale < options.MinScaleIcon())
                continue;
        } else if (std::fabs(o.Frame[2].X - o.Frame[0].X) * k <= options.ObjectView() &&
                   std::fabs(o.Frame[2].Y - o.Frame[0].Y) * k <= options.ObjectView()) {
            continue;
        }
        planes[size_t(std::clamp(o.Plane, -64, 64) + 64)].push_back(i);
    }
    for (const auto& plane : planes) {
        for (int i : plane)
            painter.PaintObject(map.Objects[size_t(i)], canvas, false);
        for (int i : plane) {
            const TZYBMapObjectMem& o = map.Objects[size_t(i)];
            if ((o.Pen.Flags & 2) && o.Kind != cText && frameMeets(o, view.ClipRect))
                painter.PaintObject(o, canvas, true);
        }
    }
    canvas.End();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    TZybSampleMapOptions sample;
    sample.Objects = 1500;
    const TZybMapContent map = MakeSampleMap(sample);

    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const auto& o : map.Objects)
        for (const auto& p : o.Frame) {
            minX = std::min(minX, p.X);
            minY = std::min(minY, p.Y);
            maxX = std::max(maxX, p.X);
            maxY = std::max(maxY, p.Y);
        }
    const double fit = 0.95 * std::min(kWidth / double(maxX - minX), kHeight / double(maxY - minY)) * 100;
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const double street = 320;
    const View views[] = {
        {"whole", fit, float(cx - kWidth * 50 / fit), float(cy - kHeight * 50 / fit)},
        {"street", street, float(cx - kWidth * 50 / street), float(cy - kHeight * 50 / street)},
    };
    for (const View& v : views)
        for (int mode : {0, 1}) {
            const QString file = QDir(folder).filePath(QStringLiteral("town-%1-%2.png")
                                                           .arg(QLatin1String(v.name),
                                                                mode == 0 ? QStringLiteral("classic")
                                                                          : QStringLiteral("smoothed")));
            if (!drawTown(map, v, mode).save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
        }
    return 0;
}
