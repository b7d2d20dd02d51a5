// draw-map [folder]: a generated sample town drawn by the map control's
// redraw: the whole town and a street-level view, each in the classic and the
// smoothed mode.
#include "map/control/Geovant.h"
#include "map/render/ZybIcon.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"

#include <QApplication>
#include <QDir>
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

struct View {
    const char* name;
    double scale;
    float xWind;
    float yWind;
};

QImage drawTown(TGeovant& map, const View& v, int mode)
{
    map.Options.SetUseGDIPlus(mode == 1);
    map.Options.SetAntiAliasing(mode == 1 ? zybSmoothingModeAntiAlias : zybSmoothingModeDefault);
    map.BeginUpdate();
    map.SetScale(v.scale);
    map.SetXWind(v.xWind);
    map.SetYWind(v.yWind);
    map.EndUpdate();
    return map.Picture().copy();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    TZybSampleMapOptions sample;
    sample.Objects = 1500;
    const TZybMapContent content = MakeSampleMap(sample);
    TGeovant map;
    map.resize(kWidth, kHeight);
    map.SetBackgroundColor(RGBColor(236, 232, 222));
    map.Options.SetFontSystem(QStringLiteral("Arial Cyr"));
    map.Options.SetFontSystem1(QStringLiteral("Times New Roman Cyr"));
    map.Options.SetmpNumberDom(true);
    map.SetZybMapIcon(&townIcons());
    map.SetUseIndex(true);
    map.LoadFromStream(WriteMapStream(content, 14));

    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const auto& o : content.Objects)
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
