// The mini preview: its scale and origin, the picture it renders of the whole
// map, the frame of the map's window, dragging in it, and its links.
#include "map/control/Geovant.h"
#include "map/control/MiniPreview.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SampleMap.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct PreviewedMap : ::testing::Test {
    void SetUp() override
    {
        TZybMapContent content = MakeSampleMap({.Objects = 600, .Seed = 3, .TownName = QStringLiteral("Новоградск")});
        map = std::make_unique<TGeovant>();
        map->resize(400, 300);
        map->SetBackgroundColor(0xEEEEEE);
        ASSERT_TRUE(map->LoadFromStream(WriteMapStream(content, 14)));
        // The window shows about a third of the map's width, from its upper left quarter.
        const double ew = map->MapMaxX() - map->MapMinX();
        const double eh = map->MapMaxY() - map->MapMinY();
        map->SetScale(400 * 100.0 / (ew / 3));
        map->SetXWind(float(map->MapMinX() + ew / 4));
        map->SetYWind(float(map->MapMinY() + eh / 4));
        preview = std::make_unique<TSmallPreView>();
        preview->setObjectName(QStringLiteral("SmallPreView"));
        preview->resize(172, 199);
    }
    std::unique_ptr<TGeovant> map;
    std::unique_ptr<TSmallPreView> preview;
};

} // namespace

TEST(MiniPreviewPlace, TheWholeExtentFitsCentredInThePreview)
{
    TSmallPreView::TPlacement p;
    // Limited by the width: 4000 units into 200 pixels.
    ASSERT_TRUE(TSmallPreView::Place(100, 50, 4100, 1050, {200, 100}, p));
    EXPECT_DOUBLE_EQ(p.Scale, 5.0);
    EXPECT_DOUBLE_EQ(p.X0, 100.0);
    EXPECT_DOUBLE_EQ(p.Y0, 50.0 + 500.0 - 1000.0); // centred vertically
    // Limited by the height.
    ASSERT_TRUE(TSmallPreView::Place(0, 0, 1000, 4000, {200, 100}, p));
    EXPECT_DOUBLE_EQ(p.Scale, 2.5);
    EXPECT_DOUBLE_EQ(p.Y0, 0.0);
    // An empty extent has no placement; a size of 0 counts as one pixel.
    EXPECT_FALSE(TSmallPreView::Place(10, 0, 10, 100, {200, 100}, p));
    EXPECT_FALSE(TSmallPreView::Place(0, 5, 100, 5, {200, 100}, p));
    ASSERT_TRUE(TSmallPreView::Place(0, 0, 100, 100, {0, 0}, p));
    EXPECT_DOUBLE_EQ(p.Scale, 1.0);
}

TEST(MiniPreviewNotes, NotesFollowTheIconScaleAtThePreviewsOwnScale)
{
    // A large map: the preview's own scale (0.172) is far below MinScaleIcon (1).
    // Notes are drawn at their full size whatever the scale, so they would
    // cover a small preview; whatever scale the map itself shows.
    TGeovant map;
    map.resize(400, 300);
    map.SetBackgroundColor(clWhite);
    for (float at : {0.0f, 100000.0f}) {
        TZYBMapObjectMem corner;
        corner.Kind = cPixel;
        corner.Points = std::make_shared<TZybPoints>(TZybPoints{{at, at}});
        corner.Size = 1;
        map.CalcObjectFrame(corner);
        map.Objects().push_back(corner);
    }
    TZYBMapObjectMem note;
    note.Kind = cZametka;
    note.Note = std::make_shared<TZYBMapZametka>();
    note.Note->X = note.Note->Y = 50000;
    note.Note->LibName = QStringLiteral("Default");
    map.CalcObjectFrame(note);
    map.Objects().push_back(note);
    map.ComputeExtent();
    TSmallPreView preview;
    preview.resize(172, 172);
    ASSERT_TRUE(SetSmallView(map, &preview));
    const auto notePixels = [&] {
        int n = 0;
        const QImage& r = preview.Rendered();
        for (int y = 66; y < 106; ++y)
            for (int x = 66; x < 106; ++x)
                n += r.pixelColor(x, y) != Qt::white;
        return n;
    };
    for (double mapScale : {100.0, 0.5}) {
        map.SetScale(mapScale);
        DrawSmallView(map);
        EXPECT_EQ(notePixels(), 0) << mapScale;
    }
    map.Options.SetMinScaleIcon(0.1);
    for (double mapScale : {100.0, 0.05}) {
        map.SetScale(mapScale);
        DrawSmallView(map);
        EXPECT_GT(notePixels(), 100) << mapScale;
    }
    SetSmallView(map, nullptr);
}

TEST_F(PreviewedMap, RendersTheWholeMapAndFramesTheWindow)
{
    ASSERT_TRUE(SetSmallView(*map, preview.get()));
    EXPECT_EQ(SmallView(*map), preview.get());
    EXPECT_TRUE(preview->Rendered().isNull()); // linking alone does not render
    DrawSmallView(*map);
    const QImage& rendered = preview->Rendered();
    ASSERT_EQ(rendered.size(), QSize(172, 199));
    // Objects were drawn over the background.
    int drawn = 0;
    for (int y = 0; y < rendered.height(); y += 3)
        for (int x = 0; x < rendered.width(); x += 3)
            drawn += rendered.pixelColor(x, y) != QColor(0xEE, 0xEE, 0xEE);
    EXPECT_GT(drawn, 50);

    // The frame: black outside, navy, then the preview's colour, around the
    // part of the map the window shows.
    TSmallPreView::TPlacement p;
    ASSERT_TRUE(TSmallPreView::Place(map->MapMinX(), map->MapMinY(), map->MapMaxX(), map->MapMaxY(), preview->size(), p));
    const double f = p.Scale * 0.01;
    const int left = int(std::lrint(std::lrint(map->XWind() - p.X0) * f));
    const int top = int(std::lrint(std::lrint(map->YWind() - p.Y0) * f));
    const int right = int(std::lrint(f * std::lrint(map->XWind() + map->width() * 100.0 / map->Scale() - p.X0)));
    const QImage shown = preview->Picture();
    const int midY = top + 5;
    ASSERT_GT(right - left, 6);
    const bool white = shown.pixelColor(left - 1, midY) == Qt::white || shown.pixelColor(left, midY) == Qt::white ||
                       shown.pixelColor(left + 1, midY) == Qt::white;
    EXPECT_TRUE(white);
    bool navy = false;
    for (int x = left - 2; x <= left + 2; ++x)
        navy = navy || shown.pixelColor(x, midY) == QColor(0, 0, 0x80);
    EXPECT_TRUE(navy);
    EXPECT_NE(shown, rendered);

    // A move of the map's window moves the frame once the map repaints.
    const QImage before = preview->Picture().copy();
    map->SetXWind(map->XWind() + 300);
    QPixmap sink(map->size());
    map->render(&sink);
    EXPECT_NE(preview->Picture(), before);
}

TEST_F(PreviewedMap, RenderingLeavesTheMapOptionsAsTheyWereAndSilent)
{
    map->Options.SetShowPointsObject(true);
    map->Options.SetmpNumberDom(true);
    map->Options.SetView3D(true);
    map->Options.SetObjectView(3);
    int changes = 0;
    map->Options.OnChange = [&] { ++changes; };
    preview->SetObjectView(1);
    preview->SetObjectView(-5); // ignored
    EXPECT_EQ(preview->ObjectView(), 1);
    ASSERT_TRUE(SetSmallView(*map, preview.get()));
    DrawSmallView(*map);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(map->Options.ShowPointsObject());
    EXPECT_TRUE(map->Options.mpNumberDom());
    EXPECT_TRUE(map->Options.View3D());
    EXPECT_EQ(map->Options.ObjectView(), 3);
    EXPECT_TRUE(map->Options.Notify());
}

TEST_F(PreviewedMap, DraggingCentresTheMapOnThePointUnderThePointer)
{
    ASSERT_TRUE(SetSmallView(*map, preview.get()));
    DrawSmallView(*map);
    TSmallPreView::TPlacement p;
    ASSERT_TRUE(TSmallPreView::Place(map->MapMinX(), map->MapMinY(), map->MapMaxX(), map->MapMaxY(), preview->size(), p));
    const double scale = map->Scale();
    // The corner: the point may lie outside the map's extent, where a map that
    // keeps its window near the map would not follow.
    map->Options.SetLockScrollOutMap(false);
    preview->show();
    float cx = 0, cy = 0;
    // (0, 0) would mean the middle to the test helpers: one pixel in.
    QTest::mousePress(preview.get(), Qt::LeftButton, {}, QPoint(1, 1));
    map->GetViewCenter(cx, cy);
    EXPECT_NEAR(cx, 100.0 / p.Scale + p.X0, 2.0);
    EXPECT_NEAR(cy, 100.0 / p.Scale + p.Y0, 2.0);
    EXPECT_LT(std::min(cx - map->MapMinX(), cy - map->MapMinY()), 0.0); // outside the extent
    EXPECT_DOUBLE_EQ(map->Scale(), scale);
    QTest::mouseMove(preview.get(), QPoint(86, 100));
    QTest::mouseRelease(preview.get(), Qt::LeftButton, {}, QPoint(86, 100));
    map->GetViewCenter(cx, cy);
    EXPECT_NEAR(cx, 86 * 100.0 / p.Scale + p.X0, 2.0);
    EXPECT_NEAR(cy, 100 * 100.0 / p.Scale + p.Y0, 2.0);
    // After the release, moving over the preview moves nothing.
    QTest::mouseMove(preview.get(), QPoint(10, 10));
    float ax = 0, ay = 0;
    map->GetViewCenter(ax, ay);
    EXPECT_FLOAT_EQ(ax, cx);
}

TEST_F(PreviewedMap, APreviewOfAnotherMapIsRefusedAndEitherSideMayGoFirst)
{
    TGeovant other;
    ASSERT_TRUE(SetSmallView(*map, preview.get()));
    {
        MessageRecorder messages;
        EXPECT_FALSE(SetSmallView(other, preview.get()));
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0],
                  QStringLiteral("Ошибка! С компонентом SmallPreView уже связан другой компонент Geovant"));
    }
    EXPECT_EQ(preview->Map(), map.get());
    EXPECT_EQ(SmallView(other), nullptr);
    // Unlinked, it may go to the other map.
    ASSERT_TRUE(SetSmallView(*map, nullptr));
    EXPECT_EQ(preview->Map(), nullptr);
    ASSERT_TRUE(SetSmallView(other, preview.get()));
    // The preview goes first: the map has none; the map goes first: the preview is unlinked.
    preview.reset();
    EXPECT_EQ(SmallView(other), nullptr);
    auto second = std::make_unique<TSmallPreView>();
    ASSERT_TRUE(SetSmallView(*map, second.get()));
    map.reset();
    EXPECT_EQ(second->Map(), nullptr);
    second->resize(50, 50);
    QPixmap sink(second->size());
    second->render(&sink); // paints green, does not touch the map
}
