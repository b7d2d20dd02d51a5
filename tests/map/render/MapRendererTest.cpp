// The map renderer on its own: a view of a scene drawn onto a plain picture,
// with no control anywhere.
#include "map/render/MapRenderer.h"
#include "tests/map/MapDrawFixture.h"
#include "map/MapOptions.h"
#include "map/SpatialIndex.h"
#include "map/TypeSet.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using mapdraw::kBackground;

// The renderer is driven without the control, which frames what it loads:
// these objects come framed.
TZYBMapObjectMem framed(TZYBMapObjectMem o)
{
    TZybTextMeasure measure;
    CalcObjectFrame(o, measure);
    return o;
}

TZYBMapObjectMem box(qint32 id, float x1, float y1, float x2, float y2, qint32 plane = 0)
{
    return framed(mapdraw::box(id, x1, y1, x2, y2, plane));
}

TZYBMapObjectMem road(qint32 id, TSinglePoint a, TSinglePoint b) { return framed(mapdraw::road(id, a, b)); }

TZYBMapObjectMem haloText(qint32 id, float x, float y)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.TypeCode = id;
    o.Kind = cText;
    o.Pen = {0x000000, 0, 1, 2};
    o.Text = std::make_shared<TZYBMapText>(TZYBMapText{x, y, 0, 0, 12.0f, QStringLiteral("ул. Мира")});
    TZybTextMeasure measure;
    CalcObjectFrame(o, measure);
    return o;
}

// A 200 x 150 picture of the scene's objects at scale 100 from (0, 0).
struct Picture {
    Picture() : image(200, 150, QImage::Format_RGB32), canvas(&image), renderer(96)
    {
        view.Width = image.width();
        view.Height = image.height();
        renderer.SetView(view);
        TZybMapScene scene;
        scene.Objects = [this]() -> const TZybMapList& { return objects; };
        scene.Options = &options;
        scene.Background = kBackground;
        renderer.SetScene(std::move(scene));
        renderer.Painter().OnPaintObject = [this](const TZYBMapObjectMem&, const TZYBMapObjectMem& o, quint8&, TPen&,
                                                  TBrush&, bool casing) { log.emplace_back(o.ID, casing); };
    }
    void scene(const std::function<void(TZybMapScene&)>& change)
    {
        TZybMapScene s = renderer.Scene();
        change(s);
        renderer.SetScene(std::move(s));
    }
    TColor at(int x, int y)
    {
        canvas.End();
        return FromQColor(QColor(image.pixel(x, y)));
    }

    TZybMapList objects;
    TZybMapOptions options;
    TZybMapView view;
    QImage image;
    TCanvas canvas;
    TZybMapRenderer renderer;
    // (object id, casing flag) per OnPaintObject, in firing order.
    std::vector<std::pair<int, bool>> log;
};

using TLog = std::vector<std::pair<int, bool>>;

} // namespace

TEST(MapRenderer, DrawsAViewOnAPlainPicture)
{
    Picture p;
    p.objects = {box(1, 10, 10, 40, 40, 64), box(2, 20, 20, 60, 60, -64), road(3, {0, 80}, {190, 80}),
                 road(4, {100, 0}, {100, 140}), box(5, 120, 10, 150, 40)};
    std::vector<std::string> steps;
    p.renderer.OnBeforeDraw = [&](TCanvas&) { steps.push_back("before"); };
    p.renderer.OnPaintBackground = [&](TCanvas&, float x1, float y1, float x2, float y2) {
        steps.push_back("underlay");
        EXPECT_EQ((TSingleRect{x1, y1, x2, y2}), (TSingleRect{0, 0, 200, 150}));
    };
    p.renderer.OnAfterDraw = [&](TCanvas&) { steps.push_back("after"); };
    p.renderer.DrawView(p.canvas);
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "underlay", "after"}));
    // Lower planes first; in a plane both casings before both inner lines.
    EXPECT_EQ(p.log, (TLog{{2, false}, {3, true}, {4, true}, {5, false}, {3, false}, {4, false}, {1, false}}));
    EXPECT_EQ(p.at(100, 80), TColor(0xFFFFFF));
    EXPECT_EQ(p.at(190, 140), kBackground);
    EXPECT_EQ(p.renderer.PlaneLists()[size_t(TZybMapRenderer::PlaneSlot(0))], (std::vector<int>{2, 3, 4}));
}

TEST(MapRenderer, SecondPassRules)
{
    struct Case {
        const char* name;
        TZybSecondPass second;
        TLog want;
    };
    // Road 3 lies outside the clip, which only a pass without frame test
    // ignores; the second pass draws the inner lines, without the casing flag.
    const Case cases[] = {
        {"framed", TZybSecondPass::Framed, {{2, false}}},
        {"unframed", TZybSecondPass::Unframed, {{2, false}, {3, false}}},
        {"with texts", TZybSecondPass::WithTexts, {{1, false}, {2, false}}},
    };
    for (const Case& c : cases) {
        Picture p;
        p.objects = {haloText(1, 20, 20), road(2, {0, 100}, {190, 100}), road(3, {500, 10}, {600, 10})};
        p.renderer.SetClip({0, 0, 200, 150});
        p.renderer.SecondPass(p.canvas, {0, 1, 2}, c.second);
        EXPECT_EQ(p.log, c.want) << c.name;
    }
}

TEST(MapRenderer, EverywhereTakesEveryObjectOnceThroughItsFilter)
{
    Picture p;
    p.objects = {box(1, 10, 10, 40, 40), box(2, 5000, 5000, 5100, 5100), box(3, 50, 10, 90, 40)};
    int asked = 0;
    p.renderer.OnFilteredObject = [&](const TZYBMapObjectMem& o, bool& visible) {
        ++asked;
        visible = o.ID != 3;
    };
    // Filtering on without a type set: only the event decides.
    p.scene([](TZybMapScene& s) { s.Filter = true; });
    p.renderer.DrawView(p.canvas, TZybMapRenderer::Everywhere);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(p.log, (TLog{{1, false}, {2, false}}));
    EXPECT_EQ(p.renderer.Clip(), TZybMapRenderer::Everywhere);

    // The window alone leaves the far box out before the filter is asked.
    p.log.clear();
    asked = 0;
    p.renderer.DrawView(p.canvas);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(p.log, (TLog{{1, false}}));
}

TEST(MapRenderer, TypeSetAndIndexChooseTheCandidates)
{
    Picture p;
    for (int i = 0; i < 40; ++i)
        p.objects.push_back(box(i, float(i * 30), 10, float(i * 30 + 20), 30));
    TZybMapIndex index({[&p] { return int(p.objects.size()); },
                        [&p](int i) {
                            TZybFrame f;
                            for (size_t c = 0; c < 4; ++c)
                                f.P[c] = {double(p.objects[size_t(i)].Frame[c].X),
                                          double(p.objects[size_t(i)].Frame[c].Y)};
                            return f;
                        },
                        {}});
    index.SetActive(true);
    TZybTypeSet types;
    types.Fill(true);
    types.Set(3, false);
    p.scene([&](TZybMapScene& s) {
        s.Index = &index;
        s.Filter = true;
        s.FilterSet = &types;
    });
    p.renderer.DrawView(p.canvas);
    std::vector<int> drawn;
    for (const auto& [id, casing] : p.log)
        drawn.push_back(id);
    // The window shows boxes 0 to 6; type 3 is filtered out.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 4, 5, 6}));
}

// A view over the whole indexed map judges the index's sizes and rules before
// its entries; it must choose exactly the objects that the records' own test
// chooses, at the limits too: sides and pen widths that meet a limit exactly,
// zero and NaN sides, lines without a pen width, notes, frames partly outside
// the clip, the type filter and polygons raised in 3D.
TEST(MapRenderer, WholeMapThroughTheIndexChoosesAsTheRecordsDo)
{
    const float sides[] = {0, 0.1f, 1, 2.9f, 3, 3.1f, 5.9f, 6, 6.1f, 30, 300, 1001, std::nanf("")};
    const float pens[] = {0, -1, 0.0001f, 0.1f, 0.5f, 2, std::nanf("")};
    const quint8 kinds[] = {cPolygon, cLine, cText, cZametka, cEllipse};
    // A NaN corner puts its object in a border cell of the grid, which only a
    // clip over the whole grid covers; the small clip cuts frames at its edges.
    const double half = TZybMapIndex::WorldSize / 2.0;
    const TSingleRect world{float(-half), float(-half), float(half), float(half)};
    for (const auto& [clip, nan] : {std::pair(TSingleRect{0, 0, 3000, 3000}, false), std::pair(world, true)}) {
        TZybMapList objects;
        int n = 0;
        for (const float w : sides)
            for (const float h : sides)
                for (const quint8 kind : kinds) {
                    if (!nan && (std::isnan(w) || std::isnan(h)))
                        continue;
                    TZYBMapObjectMem o;
                    o.ID = n;
                    o.Kind = kind;
                    o.TypeCode = n % 7;
                    o.Plane = n % 5 - 2;
                    o.Height = float(n % 3);
                    o.Pen.Width = pens[size_t(n) % std::size(pens)];
                    // Spread over the small clip and past its edges, within a cell of it.
                    const float x = float(n % 30) * 100 - 200, y = float(n % 29) * 100 - 200;
                    o.Frame = {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
                    objects.push_back(o);
                    ++n;
                }
        TZybMapIndex index({[&] { return int(objects.size()); },
                            [&](int i) {
                                TZybFrame f;
                                for (size_t c = 0; c < 4; ++c)
                                    f.P[c] = {double(objects[size_t(i)].Frame[c].X),
                                              double(objects[size_t(i)].Frame[c].Y)};
                                return f;
                            },
                            [&](int i) { return TZybMapRenderer::CollectEntry(objects[size_t(i)]); }});
        index.SetActive(true);
        ASSERT_TRUE(index.CoversAll(clip.X1, clip.Y1, clip.X2, clip.Y2));
        TZybTypeSet types;
        types.Set(3, false);

        TZybMapOptions options;
        options.SetMinScaleIcon(100);
        options.SetMinScale3D(0);
        TZybMapRenderer renderer(96);
        const auto collect = [&](TZybMapIndex* through, double zoom, bool filter) {
            TZybMapView view;
            view.Width = 300;
            view.Height = 300;
            view.Scale = zoom > 0 ? zoom * 100 : 100;
            view.Zoom = zoom;
            renderer.SetView(view);
            TZybMapScene scene;
            scene.Objects = [&]() -> const TZybMapList& { return objects; };
            scene.Index = through;
            scene.Options = &options;
            scene.Filter = filter;
            scene.FilterSet = &types;
            renderer.SetScene(std::move(scene));
            TZybMapRenderer::TPlaneLists lists, raised;
            renderer.Collect(lists, true, clip, TZybMapRenderer::PlaneCount - 1, raised);
            return std::pair(lists, raised);
        };
        int chosen = 0, cases = 0;
        for (const int objectView : {3, 0, -1})
            for (const float lineMin : {0.0001f, 1.0f})
                for (const double zoom : {0.0, 0.001, 0.3, 0.5, 1.0, 2.5, 1e9})
                    for (const bool filter : {false, true})
                        for (const bool view3D : {false, true}) {
                            options.SetObjectView(objectView);
                            options.SetmpLineWidthMin(lineMin);
                            options.SetView3D(view3D);
                            const auto want = collect(nullptr, zoom, filter);
                            EXPECT_EQ(collect(&index, zoom, filter), want)
                                << "view " << objectView << " line " << lineMin << " zoom " << zoom << " filter "
                                << filter << " 3D " << view3D << " NaN " << nan;
                            for (const auto& l : want.first)
                                chosen += int(l.size());
                            ++cases;
                        }
        // The cases choose some objects and leave out others.
        EXPECT_GT(chosen, 0);
        EXPECT_LT(chosen, n * cases);
    }
}
