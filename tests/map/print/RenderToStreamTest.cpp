// Rendering a map rectangle at any scale into a picture: the same objects as
// the window, the window's view and lists untouched, no events of the
// window's drawing, sizes refused above the budget, and the BMP stream.
#include "tests/map/print/PrintMapFixture.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace printfixture;

namespace {

// Checks RenderImage and RenderToStream, which draw a rectangle of map units at a given scale into
// a new picture. For the window's own view the result matches the window's picture. The window's
// scale, position, buffer, lists and clip come back unchanged, even when a handler throws, and its
// scale, scroll and drawing events never fire. Sizes that are empty, not finite or over the budget
// give a null image or false, with nothing written. cityMap loads three boxes near the origin and
// one note at 500, 500.
constexpr TColor kOrange = 0x0080FF;
constexpr TColor kTeal = 0x808000;

std::unique_ptr<TGeovant> cityMap()
{
    auto m = makeMap();
    load(*m, {box(1, 10, 10, 60, 40, 0, kOrange), box(2, 100, 60, 180, 140, 5, kTeal), box(3, 150, 20, 190, 50, -3, kOrange),
              note(4, 500, 500)});
    return m;
}

} // namespace

TEST(RenderToStreamTest, TheWindowAtItsScaleGivesTheWindowsPicture)
{
    auto m = cityMap();
    // Overlays are drawn over a copy of the buffer, never into the buffer
    // the render is compared with.
    m->MeasurePoints = {{10, 10}, {150, 100}};
    // At scale 100 a map unit is one pixel, so 200 x 150 units give the window's 200 x 150
    // picture, converted to RGB32 for the compare.
    const QImage render = m->RenderImage(QImage::Format_RGB32, m->Scale(), 0, 0, 200, 150);
    ASSERT_EQ(render.size(), QSize(200, 150));
    EXPECT_EQ(render, m->Picture().convertToFormat(QImage::Format_RGB32));
}

TEST(RenderToStreamTest, DrawsAtTheRequestedScaleFromTheFirstCorner)
{
    auto m = cityMap();
    // Map units 10..110 x 10..60 at scale 200: 200 x 100 pixels.
    const QImage a = m->RenderImage(QImage::Format_RGB32, 200, 10, 10, 110, 60);
    ASSERT_EQ(a.size(), QSize(200, 100));
    EXPECT_EQ(pixel(a, 2, 2), rgbOf(kOrange)) << "box 1 begins at the corner";
    EXPECT_EQ(pixel(a, 97, 57), rgbOf(kOrange)) << "and ends 50 map units = 100 pixels on";
    EXPECT_EQ(pixel(a, 102, 62), rgbOf(kBackground));

    // Corners given right to left or bottom to top: the same size, drawn from X1, Y1.
    const QImage reversed = m->RenderImage(QImage::Format_RGB32, 200, 10, 10, -90, -40);
    EXPECT_EQ(reversed, a);
    // Sizes round as the absolute differences do.
    EXPECT_EQ(m->RenderImage(QImage::Format_RGB32, 150, 0, 0, 33, 21).size(), QSize(50, 32));
}

TEST(RenderToStreamTest, LeavesTheWindowItsViewListsAndBufferWithoutEvents)
{
    auto m = cityMap();
    // The window is moved off its defaults so that any leak of the render's view back into it
    // would show.
    m->SetScale(120);
    m->SetXWind(5);
    m->SetYWind(7);
    const QImage buffer = m->Picture().copy();
    const auto lists = m->PlaneLists();
    const auto lists3D = m->Plane3DLists();
    const TSingleRect clip = m->ClipRect();
    int events = 0;
    // Each handler counts a call, and the render must fire none of them.
    m->OnChangeScale = [&events](TGeovant&) { ++events; };
    m->OnBeforeChangeScale = [&events](double&) { ++events; };
    m->OnBeforeScroll = [&events](TGeovant&) { ++events; };
    m->OnAfterScroll = [&events](TGeovant&) { ++events; };
    m->OnBeforeRisovan = [&events](TCanvas&) { ++events; };
    m->OnAfterRisovan = [&events](TCanvas&) { ++events; };
    // Handlers that run while the render draws read the render's view.
    double seenScale = 0;
    float seenX = 0;
    // Read inside the handler, the map reports the render's scale 300 and X -20, not the window's
    // 120 and 5, so the view is switched while the render draws.
    m->OnPaintObject = [&](const TZYBMapObjectMem&, const TZYBMapObjectMem&, quint8&, TPen&, TBrush&, bool) {
        seenScale = m->Scale();
        seenX = m->XWind();
    };

    const QImage render = m->RenderImage(QImage::Format_RGB16, 300, -20, 0, 180, 100);
    // 200 x 100 units at scale 300 make 600 x 300 pixels.
    EXPECT_EQ(render.size(), QSize(600, 300));
    EXPECT_EQ(render.format(), QImage::Format_RGB16);
    EXPECT_EQ(seenScale, 300);
    EXPECT_EQ(seenX, -20);

    EXPECT_EQ(events, 0);
    EXPECT_EQ(m->Scale(), 120);
    EXPECT_EQ(m->XWind(), 5);
    EXPECT_EQ(m->YWind(), 7);
    // ZoomFactor follows the scale: 120 gives 1.2.
    EXPECT_DOUBLE_EQ(m->ZoomFactor(), 1.2);
    EXPECT_EQ(m->Picture(), buffer);
    EXPECT_EQ(m->PlaneLists(), lists);
    EXPECT_EQ(m->Plane3DLists(), lists3D);
    EXPECT_EQ(m->ClipRect(), clip);

    // The window still draws its own view afterwards.
    m->OnPaintObject = nullptr;
    m->NeedRedraw = true;
    m->Redraw();
    // The redraw equals the buffer saved before the render, so the render left no trace in the
    // window's view.
    EXPECT_EQ(m->Picture(), buffer);
}

TEST(RenderToStreamTest, NotesOutsideTheRectangleAndBlinkingAreLeftOut)
{
    auto m = cityMap();
    std::vector<int> painted;
    m->OnPaintObject = [&painted](const TZYBMapObjectMem&, const TZYBMapObjectMem& o, quint8&, TPen&, TBrush&,
                                  bool) { painted.push_back(o.ID); };
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_NE(std::find(painted.begin(), painted.end(), 4), painted.end()) << "the window offers every note";

    // StartBlink gets a one-element list holding 0, and one timer step turns the blink phase on
    // before rendering.
    const int first = 0;
    m->StartBlink({&first, 1});
    m->BlinkTimer();
    ASSERT_TRUE(m->BlinkPhase());
    painted.clear();
    // The rectangle is 0..200 x 0..150 at scale 100, so the note at 500, 500 lies outside it and
    // is never offered to the handler.
    const QImage render = m->RenderImage(QImage::Format_RGB32, 100, 0, 0, 200, 150);
    EXPECT_EQ(std::find(painted.begin(), painted.end(), 4), painted.end());
    EXPECT_EQ(pixel(render, 20, 20), rgbOf(kOrange)) << "the blinking object as it is";
    EXPECT_NE(std::find(painted.begin(), painted.end(), 1), painted.end()) << "no blink copy skips the event";
}

TEST(RenderToStreamTest, RefusesSizesOfNothingOrBeyondTheBudget)
{
    auto m = cityMap();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        double scale;
        float x1, y1, x2, y2;
    };
    // Each case must give a null image and leave the stream empty: 0.4 units at scale 100 are 0.4
    // pixel, which rounds to none, and 10000 x 10000 units make 10000 x 10000 pixels, past the
    // budget.
    const Case cases[] = {
        {"no width", 100, 10, 10, 10, 50},
        {"less than half a pixel high", 100, 0, 0, 50, 0.4f},
        {"a scale of 0", 0, 0, 0, 50, 50},
        {"a negative scale", -100, 0, 0, 50, 50},
        {"no scale at all", std::nan(""), 0, 0, 50, 50},
        {"an infinite corner", 100, 0, 0, inf, 50},
        {"wider than a picture may be", 100, 0, 0, float(TGeovant::MaxRenderSide + 1), 10},
        {"more pixels than the budget", 100, 0, 0, 10000, 10000},
        {"far beyond every budget", 1e12, 0, 0, 1000, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(m->RenderImage(QImage::Format_RGB32, c.scale, c.x1, c.y1, c.x2, c.y2).isNull()) << c.what;
        QBuffer stream;
        stream.open(QIODevice::WriteOnly);
        EXPECT_FALSE(m->RenderToStream(QImage::Format_RGB32, stream, c.scale, c.x1, c.y1, c.x2, c.y2)) << c.what;
        EXPECT_EQ(stream.size(), 0) << c.what;
    }
    // MaxRenderSide units at scale 100 are exactly MaxRenderSide pixels, and that width is
    // accepted, so the limit itself is allowed.
    EXPECT_FALSE(m->RenderImage(QImage::Format_RGB32, 100, 0, 0, float(TGeovant::MaxRenderSide), 2).isNull());
}

TEST(RenderToStreamTest, WritesABmpAtTheStreamsPosition)
{
    auto m = cityMap();
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // The bytes already in the stream stay, and the BMP begins right after them, with its BM
    // signature at offset 4.
    stream.write("head");
    ASSERT_TRUE(m->RenderToStream(QImage::Format_RGB32, stream, 100, 0, 0, 120, 80));
    const QByteArray bytes = stream.data();
    ASSERT_TRUE(bytes.startsWith("headBM"));
    QImage read;
    // Read back from offset 4, the BMP has the rendered size: 120 x 80 units at scale 100.
    ASSERT_TRUE(read.loadFromData(bytes.mid(4), "BMP"));
    EXPECT_EQ(read.size(), QSize(120, 80));
    EXPECT_EQ(pixel(read, 20, 20), rgbOf(kOrange));
}

TEST(RenderToStreamTest, AFailingHandlerLeavesTheViewAsItWas)
{
    auto m = cityMap();
    m->OnPaintObject = [](const TZYBMapObjectMem&, const TZYBMapObjectMem&, quint8&, TPen&, TBrush&, bool) {
        throw std::runtime_error("handler");
    };
    // The exception from the handler reaches the caller, and the scale, X and zoom are back to
    // 100, 0 and 1 afterwards.
    EXPECT_THROW(m->RenderImage(QImage::Format_RGB32, 400, 0, 0, 100, 100), std::runtime_error);
    EXPECT_EQ(m->Scale(), 100);
    EXPECT_EQ(m->XWind(), 0);
    EXPECT_DOUBLE_EQ(m->ZoomFactor(), 1);
    m->OnPaintObject = nullptr;
    // A later render of the window's view still equals its buffer.
    EXPECT_EQ(m->RenderImage(QImage::Format_RGB32, 100, 0, 0, 200, 150), m->Picture());
}

TEST(RenderToStreamTest, TheRasterLayerIsComposedAtTheRendersScale)
{
    auto m = makeMap();
    TZybHugeBitmap layer;
    layer.AddTile(tile(0, 0, 100, 100, QColor(220, 30, 30), QColor(30, 30, 220)));
    layer.SetEnabled(true);
    layer.LayerType = zybFront; // drawn under the objects all the same
    load(*m, {box(1, 0, 0, 10, 10, 0, kOrange)});
    m->SetScanMap(&layer);
    m->NeedRedraw = true;
    m->Redraw();
    // The window's picture is kept; the render must not take it.
    const QImage render = m->RenderImage(QImage::Format_RGB32, 200, 0, 0, 100, 100);
    ASSERT_EQ(render.size(), QSize(200, 200));
    EXPECT_EQ(pixel(render, 5, 5), rgbOf(kOrange)) << "the object over the layer";
    // 100 units at scale 200 are 200 pixels, so the tile's halves meet at pixel 100: 90 is red and
    // 110 is blue.
    EXPECT_EQ(pixel(render, 90, 150), qRgb(220, 30, 30));
    EXPECT_EQ(pixel(render, 110, 150), qRgb(30, 30, 220));
    // The window, in front mode, paints the layer over its object, while the render drew the
    // object above the layer.
    EXPECT_EQ(pixel(m->Picture(), 5, 5), qRgb(220, 30, 30)) << "the window's front layer covers its object";
}
