// draw-map [folder]: a generated sample town drawn by the map control's
// redraw: the whole town and a street-level view, each in the classic and the
// smoothed mode; the street view also raised in 3D, scrolled (only the
// uncovered strips drawn anew), blinking and filtered; the window with a
// selected building and a region; and the mini preview of the town with the
// frame of the street view.
#include "map/control/Geovant.h"
#include "map/control/MiniPreview.h"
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

// The built-in library, and the town library "mirv-tl" whose "shop" is the
// built-in shop picture, as a city's own icon file would bring it.
TZybIcon& townIcons()
{
    static TZybIcon icons;
    if (icons.LibraryCount() == 0) {
        TZybIconList& builtIn = icons.AddDefaultLibrary();
        TZybIconList& city = icons.AddEmptyLibrary(QStringLiteral("mirv-tl"));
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

// The buildings the last redraw drew, every `step`th of them.
std::vector<int> drawnBuildings(const TGeovant& map, size_t step)
{
    std::vector<int> out;
    size_t n = 0;
    for (const std::vector<int>& plane : map.PlaneLists())
        for (int i : plane)
            if (map.Objects()[size_t(i)].Kind == cPolygon && n++ % step == 0)
                out.push_back(i);
    return out;
}

// The street view in variations of the redraw, each as a named picture.
std::vector<std::pair<QString, QImage>> streetVariations(TGeovant& map, const View& v, int mode)
{
    std::vector<std::pair<QString, QImage>> out;
    map.Options.SetNotify(false);
    map.Options.SetView3D(true);
    map.Options.SetMinScale3D(200);
    // The roofs lean as an opened city shows them.
    map.Options.SetView3DAngle(80);
    map.Options.SetNotify(true);
    out.emplace_back(QStringLiteral("3d"), drawTown(map, v, mode));
    map.Options.SetView3D(false);

    // Scrolled right and down, then left: the strips are drawn over the shifted picture.
    drawTown(map, v, mode);
    map.ScrollBy(6, 37, 23);
    map.ScrollBy(0, 51, 0);
    out.emplace_back(QStringLiteral("scrolled"), map.Picture().copy());

    drawTown(map, v, mode);
    map.SetBlinkObjects(drawnBuildings(map, 3));
    map.BlinkTimer();
    out.emplace_back(QStringLiteral("blink"), map.Picture().copy());
    map.BlinkTimer(); // the phase off again
    map.StopBlink();

    // The street names and the railway hidden by the set, every fifth object by the event.
    map.SetFilter(true);
    map.SetFilterType(30, false);
    map.SetFilterType(40, false);
    map.OnFilteredObject = [](const TZYBMapObjectMem& o, bool& visible) { visible = o.ID % 5 != 0; };
    out.emplace_back(QStringLiteral("filtered"), drawTown(map, v, mode));
    map.OnFilteredObject = nullptr;
    map.SetFilter(false);
    return out;
}

// The window as shown: a selected building with its handles over a region
// of several objects.
QImage selectedWindow(TGeovant& map, const View& v)
{
    drawTown(map, v, 0);
    const std::vector<int> buildings = drawnBuildings(map, 5);
    map.Options.SetShowRegion(true);
    map.SelectedObjects.assign(buildings.begin() + 2, buildings.begin() + 6);
    map.Buffer = map.Objects()[size_t(buildings.back())];
    map.SelectedObject = true;
    map.SetTypeOperand(0);
    const QImage shot = map.grab().toImage();
    map.SelectedObject = false;
    map.SelectedObjects.clear();
    return shot;
}

QImage miniPreview(TGeovant& map, const View& v)
{
    drawTown(map, v, 0);
    TSmallPreView preview;
    preview.resize(240, 180);
    SetSmallView(map, &preview);
    DrawSmallView(map);
    const QImage shot = preview.Picture().copy();
    SetSmallView(map, nullptr);
    return shot;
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
    const auto save = [&](const QImage& picture, const QString& name) {
        const QString file = QDir(folder).filePath(QStringLiteral("town-%1.png").arg(name));
        if (!picture.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
        std::printf("%s\n", qPrintable(file));
        return true;
    };
    const auto modeName = [](int mode) { return mode == 0 ? QStringLiteral("classic") : QStringLiteral("smoothed"); };
    for (const View& v : views)
        for (int mode : {0, 1})
            if (!save(drawTown(map, v, mode), QStringLiteral("%1-%2").arg(QLatin1String(v.name), modeName(mode))))
                return 1;
    for (int mode : {0, 1})
        for (const auto& [name, picture] : streetVariations(map, views[1], mode))
            if (!save(picture, QStringLiteral("street-%1-%2").arg(name, modeName(mode))))
                return 1;
    if (!save(selectedWindow(map, views[1]), QStringLiteral("street-selected")) ||
        !save(miniPreview(map, views[1]), QStringLiteral("mini")))
        return 1;
    return 0;
}
