// The raster layer: composing tiles for a window, the cache of the composed
// picture, the layer under or over the map's objects, and the link between
// the layer and its maps.
#include "map/print/ScanMapFile.h"
#include "tests/map/print/PrintMapFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace printfixture;

namespace {

// Checks TZybHugeBitmap, the tiled raster layer. Compose draws its enabled tiles into a picture
// for a window and scale, and keeps that picture until something that affects it changes. A map
// set with SetScanMap draws the layer under or over its objects, and the layer and its maps drop
// their links when either one is destroyed. The fixture part checks LoadScanMap, which reads a
// layer from an XML index file and leaves out tiles it cannot draw or whose picture lies outside
// the index's folder. The colours are far apart, so a single pixel tells the tile halves, the
// object and the background apart.
const QColor kRed(220, 30, 30);
const QColor kBlue(30, 30, 220);
constexpr TColor kObject = 0x00C000; // green in 0x00BBGGRR

// A layer with one tile over map units 0..100 x 0..100, red left, blue right.
std::unique_ptr<TZybHugeBitmap> redBlueLayer()
{
    auto layer = std::make_unique<TZybHugeBitmap>();
    layer->AddTile(tile(0, 0, 100, 100, kRed, kBlue));
    // A layer starts disabled, and while disabled Compose returns null, so it is switched on after
    // the tile is added.
    layer->SetEnabled(true);
    return layer;
}

// A brush with only a colour fills the background plainly; setting its Bitmap makes it a texture
// brush, which counts as a different background.
TBrush plain(TColor c)
{
    TBrush b;
    b.Color = c;
    return b;
}

} // namespace

TEST(HugeBitmapTest, ComposesEnabledTilesIntoTheWindowAtTheScale)
{
    TZybHugeBitmap layer;
    // Compose takes the picture size, the background brush, the window's map corners x1, y1, x2,
    // y2 and k pixels per map unit, and returns null while there is nothing to draw.
    EXPECT_EQ(layer.Compose({50, 50}, plain(kBackground), 0, 0, 50, 50, 1), nullptr) << "no tiles";
    layer.AddTile(tile(0, 0, 100, 100, kRed, kBlue));
    EXPECT_FALSE(layer.Enabled());
    EXPECT_EQ(layer.Compose({50, 50}, plain(kBackground), 0, 0, 50, 50, 1), nullptr) << "disabled";
    layer.SetEnabled(true);

    // Window 25..125 x 50..100 at 2 pixels per map unit: the tile's left half
    // (x < 50) lands on pixels 0..49, its right half on 50..149, and the
    // window beyond the tile keeps the background.
    const QImage* p = layer.Compose({220, 100}, plain(kBackground), 25, 50, 135, 100, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size(), QSize(220, 100));
    EXPECT_EQ(pixel(*p, 10, 10), kRed.rgb());
    EXPECT_EQ(pixel(*p, 48, 90), kRed.rgb());
    EXPECT_EQ(pixel(*p, 52, 10), kBlue.rgb());
    EXPECT_EQ(pixel(*p, 148, 90), kBlue.rgb());
    // Pixel 152 maps back to 25 + 152 / 2 = 101, past the tile's right edge at 100, so the
    // background shows.
    EXPECT_EQ(pixel(*p, 152, 10), rgbOf(kBackground));

    // A tile switched off, and one wholly beyond the window, draw nothing.
    TZybHugeBitmap other;
    TZybHugeTile off = tile(0, 0, 100, 100, kRed, kRed);
    // A tile's Enabled is an int flag; 0 leaves the tile out even though the layer is on.
    off.Enabled = 0;
    other.AddTile(off);
    other.AddTile(tile(500, 500, 600, 600, kBlue, kBlue));
    other.SetEnabled(true);
    const QImage* q = other.Compose({50, 50}, plain(kBackground), 0, 0, 50, 50, 1);
    ASSERT_NE(q, nullptr);
    // A picture is still returned when no tile draws, filled with the background only.
    EXPECT_EQ(pixel(*q, 25, 25), rgbOf(kBackground));
}

TEST(HugeBitmapTest, KeepsThePictureUntilWindowScaleSizeBrushOrTilesChange)
{
    TZybHugeBitmap layer;
    layer.AddTile(tile(0, 0, 100, 100, kRed, kBlue));
    layer.SetEnabled(true);
    // The window is always 50 map units wide from x1, so each call changes only the argument under
    // test.
    const auto compose = [&](QSize size, TColor brush, float x1, double k) {
        return layer.Compose(size, plain(brush), x1, 0, x1 + 50, 50, k);
    };
    // Compositions counts actual compositions, so a repeated call with equal arguments reuses the
    // kept picture.
    compose({50, 50}, kBackground, 0, 1);
    compose({50, 50}, kBackground, 0, 1);
    EXPECT_EQ(layer.Compositions(), 1) << "the same window again";
    // A shift of a single map unit is enough to compose again.
    compose({50, 50}, kBackground, 1, 1);
    EXPECT_EQ(layer.Compositions(), 2) << "scrolled by a map unit";
    compose({50, 50}, 0x112233, 1, 1);
    EXPECT_EQ(layer.Compositions(), 3) << "another background colour";
    compose({50, 50}, 0x112233, 1, 2);
    EXPECT_EQ(layer.Compositions(), 4) << "another scale";
    compose({80, 50}, 0x112233, 1, 2);
    EXPECT_EQ(layer.Compositions(), 5) << "another picture size";
    TBrush textured = plain(0x112233);
    textured.Bitmap = QImage(4, 4, QImage::Format_RGB32);
    textured.Bitmap.fill(Qt::yellow);
    // The colour and size match the previous call, but a Bitmap on the brush counts as a change.
    layer.Compose({80, 50}, textured, 1, 0, 51, 50, 2);
    EXPECT_EQ(layer.Compositions(), 6) << "the texture brush";

    // Changing the tiles draws them anew at the same window.
    layer.ClearTiles();
    EXPECT_EQ(layer.Compose({80, 50}, textured, 1, 0, 51, 50, 2), nullptr);
    layer.AddTile(tile(0, 0, 100, 100, kBlue, kBlue));
    const QImage* p = layer.Compose({80, 50}, textured, 1, 0, 51, 50, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(layer.Compositions(), 7);
    EXPECT_EQ(pixel(*p, 10, 10), kBlue.rgb());
}

TEST(HugeBitmapTest, BackLayerLiesUnderTheObjectsAndFrontLayerOverThem)
{
    auto m = makeMap();
    load(*m, {box(1, 10, 10, 40, 40, 0, kObject)});
    auto layer = redBlueLayer();
    // NeedRedraw is set before each Redraw so that the picture is drawn anew with the current
    // layer settings.
    m->SetScanMap(layer.get());
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_EQ(pixel(m->Picture(), 20, 20), rgbOf(kObject)) << "the object over the layer";
    EXPECT_EQ(pixel(m->Picture(), 5, 5), kRed.rgb()) << "the layer where no object is";
    EXPECT_EQ(pixel(m->Picture(), 150, 5), rgbOf(kBackground)) << "beyond the tile";

    // Over the objects: opaque in the classic mode, translucent in the other.
    layer->LayerType = zybFront;
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_EQ(pixel(m->Picture(), 20, 20), kRed.rgb());
    EXPECT_EQ(pixel(m->Picture(), 150, 5), rgbOf(kBackground)) << "the layer's picture starts as the background";
    m->Options.SetUseGDIPlus(true);
    // With alpha 128, red over green mixes to about half of each channel: red (220 + 0) / 2 = 110
    // and green (30 + 192) / 2 = 111, each within 3.
    layer->SetAlphaBlending(128);
    m->NeedRedraw = true;
    m->Redraw();
    const QColor mixed = QColor::fromRgb(pixel(m->Picture(), 20, 20));
    EXPECT_NEAR(mixed.red(), (220 + 0) / 2, 3);
    EXPECT_NEAR(mixed.green(), (30 + 0xC0) / 2, 3);

}

TEST(HugeBitmapTest, StripsUncoveredByScrollingTakeTheLayer)
{
    auto m = makeMap();
    TZybHugeBitmap layer;
    layer.AddTile(tile(0, 0, 400, 150, kRed, kBlue)); // blue from x = 200, just beyond the window
    layer.SetEnabled(true);
    m->SetScanMap(&layer);
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_EQ(pixel(m->Picture(), 195, 5), kRed.rgb());
    // After the scroll, 195 shows the blue from beyond x 200, while 185 keeps the red shifted over
    // from before: the strip uncovered at the right edge is filled from the layer, not left blank.
    m->ScrollBy(2, 10, 0);
    EXPECT_EQ(pixel(m->Picture(), 195, 5), kBlue.rgb());
    EXPECT_EQ(pixel(m->Picture(), 185, 5), kRed.rgb());
}

TEST(HugeBitmapTest, RedrawRecomposesOnlyWhenTheWindowChanges)
{
    auto m = makeMap();
    auto layer = redBlueLayer();
    m->SetScanMap(layer.get());
    m->NeedRedraw = true;
    m->Redraw();
    // The count after the first redraw is the base, and a second redraw of the same view must not
    // add to it.
    const int first = layer->Compositions();
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_EQ(layer->Compositions(), first);
    // SetXWind redraws on its own: the count rises without an explicit Redraw.
    m->SetXWind(1);
    EXPECT_EQ(layer->Compositions(), first + 1) << "scrolled by a pixel";
    // A new background colour changes the brush, which forces a new composition, and the area
    // beyond the tile takes the new colour.
    m->SetBackgroundColor(0x445566);
    EXPECT_EQ(layer->Compositions(), first + 2) << "a new background colour";
    EXPECT_EQ(pixel(m->Picture(), 150, 5), rgbOf(0x445566));
}

TEST(HugeBitmapTest, PaintBackgroundHandlerTakesThePlaceOfTheBackLayer)
{
    auto m = makeMap();
    auto layer = redBlueLayer();
    m->SetScanMap(layer.get());
    int calls = 0;
    // With an OnPaintBackground handler set, the handler runs once per redraw in place of the back
    // layer, which is never composed, so 5, 5 keeps the background.
    m->OnPaintBackground = [&calls](TCanvas&, float, float, float, float) { ++calls; };
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pixel(m->Picture(), 5, 5), rgbOf(kBackground));
    EXPECT_EQ(layer->Compositions(), 0);
}

TEST(HugeBitmapTest, LayerAndMapsLetGoOfEachOther)
{
    auto a = makeMap();
    auto b = makeMap();
    auto layer = redBlueLayer();
    a->SetScanMap(layer.get());
    // Setting the same layer a second time leaves a single entry for the map.
    a->SetScanMap(layer.get());
    b->SetScanMap(layer.get());
    EXPECT_EQ(layer->Maps(), (std::vector<TGeovant*>{a.get(), b.get()})) << "each map once";

    // A new layer takes the map from the old one.
    auto second = redBlueLayer();
    b->SetScanMap(second.get());
    EXPECT_EQ(layer->Maps(), std::vector<TGeovant*>{a.get()});
    EXPECT_EQ(second->Maps(), std::vector<TGeovant*>{b.get()});

    // Switching the layer off redraws its maps.
    a->NeedRedraw = true;
    a->Redraw();
    EXPECT_EQ(pixel(a->Picture(), 5, 5), kRed.rgb());
    // SetEnabled(false) redraws the linked map itself, so its picture changes without a Redraw
    // call.
    layer->SetEnabled(false);
    EXPECT_EQ(pixel(a->Picture(), 5, 5), rgbOf(kBackground));

    // A map that goes leaves the layer; a layer that goes leaves its maps without one.
    b.reset();
    EXPECT_TRUE(second->Maps().empty());
    // Destroying the layer clears a's ScanMap, and the Redraw that follows must then draw without
    // any layer.
    layer.reset();
    EXPECT_EQ(a->ScanMap(), nullptr);
    a->NeedRedraw = true;
    a->Redraw();
}

TEST(HugeBitmapTest, TileTextIsCutTo255Characters)
{
    TZybHugeBitmap layer;
    TZybHugeTile t = tile(0, 0, 10, 10, kRed, kRed);
    // 300 copies of one character; AddTile keeps only the first 255.
    t.Text = QString(300, u'я');
    layer.AddTile(t);
    EXPECT_EQ(layer.Tiles().front().Text.size(), 255);
}

// ---- the tile index file ---------------------------------------------------------------

class ScanMapFileTest : public ::testing::Test {
protected:
    // Writes plan.png inside city/scan and outside.png one level above city, so tiles can name a
    // picture inside or outside the index's folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("city/scan"));
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(kRed);
        ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("city/scan/plan.png"))));
        ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("outside.png"))));
    }
    // Writes the XML as the index file in city/, truncating earlier content so each case starts
    // afresh, and returns the path for LoadScanMap.
    QString write(const QByteArray& xml)
    {
        const QString path = dir.filePath(QStringLiteral("city/") + QLatin1String(ScanMapFileName));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
        return path;
    }
    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(ScanMapFileTest, ReadsTheLayerAndItsTiles)
{
    const QString path = write(R"(<?xml version="1.0" encoding="utf-8"?>
<ScanMap Enabled="True" LayerType="Front" AlphaBlending="160">
  <Tile File="scan/plan.png" Left="-100" Top="50" Right="300" Bottom="250">План 1914 года</Tile>
  <Tile File="scan/plan.png" Left="300" Top="50" Right="700" Bottom="250" Enabled="0"/>
</ScanMap>)");
    const std::unique_ptr<TZybHugeBitmap> layer = LoadScanMap(path);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->Enabled());
    EXPECT_EQ(layer->LayerType, zybFront);
    EXPECT_EQ(layer->AlphaBlending(), 160);
    ASSERT_EQ(layer->Tiles().size(), 2u);
    const TZybHugeTile& t = layer->Tiles()[0];
    EXPECT_EQ(t.Text, QStringLiteral("План 1914 года"));
    EXPECT_FLOAT_EQ(t.Left, -100);
    EXPECT_FLOAT_EQ(t.Bottom, 250);
    // ScaleX and ScaleY are picture pixels per map unit: the 40-pixel width over Left -100 to
    // Right 300 gives 40 / 400, and the 20-pixel height over Top 50 to Bottom 250 gives 20 / 200.
    EXPECT_FLOAT_EQ(t.ScaleX, 40.0f / 400);
    EXPECT_FLOAT_EQ(t.ScaleY, 20.0f / 200);
    EXPECT_EQ(t.Enabled, 1);
    // A tile with Enabled="0" is still loaded, only switched off.
    EXPECT_EQ(layer->Tiles()[1].Enabled, 0);
}

TEST_F(ScanMapFileTest, LeavesOutTilesThatCannotBeDrawnOrLieOutsideTheFolder)
{
    struct Case {
        const char* what;
        QByteArray xml;
        bool layer;
    };
    // Each case has a single tile, so a refused tile means no layer at all: a file whose tiles are
    // all left out gives null.
    const Case cases[] = {
        {"defaults: back, opaque, on", R"(<ScanMap><Tile File="scan/plan.png" Left="0" Top="0" Right="1" Bottom="1"/></ScanMap>)",
         true},
        {"a picture outside the folder", R"(<ScanMap><Tile File="../outside.png" Left="0" Top="0" Right="1" Bottom="1"/></ScanMap>)",
         false},
        {"an absolute path", QByteArray(R"(<ScanMap><Tile File=")") + dir.filePath("outside.png").toUtf8() +
                                 R"(" Left="0" Top="0" Right="1" Bottom="1"/></ScanMap>)",
         false},
        {"a missing picture", R"(<ScanMap><Tile File="scan/none.png" Left="0" Top="0" Right="1" Bottom="1"/></ScanMap>)",
         false},
        {"an empty rectangle", R"(<ScanMap><Tile File="scan/plan.png" Left="5" Top="0" Right="5" Bottom="1"/></ScanMap>)",
         false},
        {"a number that is none", R"(<ScanMap><Tile File="scan/plan.png" Left="x" Top="0" Right="5" Bottom="1"/></ScanMap>)",
         false},
        {"an infinite edge", R"(<ScanMap><Tile File="scan/plan.png" Left="0" Top="0" Right="inf" Bottom="1"/></ScanMap>)",
         false},
        {"another document", R"(<Other><Tile File="scan/plan.png" Left="0" Top="0" Right="1" Bottom="1"/></Other>)", false},
        {"not XML", "<ScanMap", false},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TZybHugeBitmap> layer = LoadScanMap(write(c.xml));
        // A layer with no LayerType, AlphaBlending or Enabled attributes comes back as back, alpha
        // 255 and on.
        EXPECT_EQ(layer != nullptr, c.layer) << c.what;
        if (layer) {
            EXPECT_EQ(layer->LayerType, zybBack) << c.what;
            EXPECT_EQ(layer->AlphaBlending(), 255) << c.what;
            EXPECT_TRUE(layer->Enabled()) << c.what;
        }
    }
    // A missing index file also gives null.
    EXPECT_EQ(LoadScanMap(dir.filePath(QStringLiteral("city/none.xml"))), nullptr);
}

TEST_F(ScanMapFileTest, TilesOfOnePictureShareItAndAPlanBeyond64MpxIsLeftOut)
{
    QByteArray xml = "<ScanMap>";
    for (int i = 0; i < 40; ++i)
        xml += QStringLiteral(R"(<Tile File="scan/plan.png" Left="%1" Top="0" Right="%2" Bottom="100"/>)")
                   .arg(i * 100)
                   .arg(i * 100 + 100)
                   .toUtf8();
    xml += "</ScanMap>";
    {
        const std::unique_ptr<TZybHugeBitmap> layer = LoadScanMap(write(xml));
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->Tiles().size(), 40u);
        for (const TZybHugeTile& t : layer->Tiles())
            EXPECT_EQ(t.Bitmap.cacheKey(), layer->Tiles().front().Bitmap.cacheKey()) << "decoded once";
    }
    // Eight different pictures of 3000 x 3000 pixels are 72 Mpx.
    QImage big(3000, 3000, QImage::Format_RGB32);
    big.fill(kRed);
    const QString first = dir.filePath(QStringLiteral("city/scan/big0.png"));
    ASSERT_TRUE(big.save(first));
    xml = "<ScanMap>";
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("scan/big%1.png").arg(i);
        if (i > 0) {
            // The copies are separate files, so each one counts toward the bound, unlike the 40
            // tiles that share plan.png.
            ASSERT_TRUE(QFile::copy(first, dir.filePath(QStringLiteral("city/") + name)));
        }
        xml += QStringLiteral(R"(<Tile File="%1" Left="%2" Top="0" Right="%3" Bottom="100"/>)")
                   .arg(name)
                   .arg(i * 100)
                   .arg(i * 100 + 100)
                   .toUtf8();
        // The check runs after the seventh tile is appended; the closing tag goes on a temporary,
        // which leaves xml open for the eighth.
        if (i == 6) {
            // Seven are 63 Mpx, within the bound.
            const std::unique_ptr<TZybHugeBitmap> layer = LoadScanMap(write(xml + "</ScanMap>"));
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->Tiles().size(), 7u);
        }
    }
    // The eighth picture brings 72 Mpx, and the whole plan is refused rather than cut to the first
    // seven.
    EXPECT_EQ(LoadScanMap(write(xml + "</ScanMap>")), nullptr);
}

TEST_F(ScanMapFileTest, AnythingButARegularFileCountsAsMissing)
{
    const QString fifo = dir.filePath(QStringLiteral("city/scan/pipe.png"));
    // A FIFO named like a picture: opening it for reading would block with no writer, so it has to
    // be refused by its file type.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A folder named like a picture file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("city/scan/folder.png")));
    const std::unique_ptr<TZybHugeBitmap> layer = LoadScanMap(write(R"(<ScanMap>
  <Tile File="scan/pipe.png" Left="0" Top="0" Right="1" Bottom="1"/>
  <Tile File="scan/folder.png" Left="0" Top="0" Right="1" Bottom="1"/>
  <Tile File="scan/plan.png" Left="0" Top="0" Right="1" Bottom="1"/>
</ScanMap>)"));
    ASSERT_NE(layer, nullptr);
    // Only plan.png stays; the pipe and the folder are dropped, yet the layer still loads.
    EXPECT_EQ(layer->Tiles().size(), 1u);
    // The index itself as a FIFO: no plan.
    const QString index = dir.filePath(QStringLiteral("pipe.xml"));
    ASSERT_EQ(mkfifo(QFile::encodeName(index).constData(), 0600), 0);
    EXPECT_EQ(LoadScanMap(index), nullptr);
}
