// What the overlays draw over the map picture: the measure line with its text
// or tags, the guide lines with their labels, and the sign of the middle-button
// pan. Read from the shown window's pixels.
#include "map/control/Geovant.h"

#include "map/overlays/MeasureOverlay.h"
#include "map/tools/MeasureInstrument.h"
#include "map/MapColor.h"
#include "tests/map/tools/GestureTestUtil.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Checks what the overlays add over the map picture by grabbing the shown widget and counting
// pixels: the measure polyline with its text or distance tags, the guide lines with their
// coordinate labels, and the sign shown during a middle-button pan. Every map starts from
// plainMap, with guide lines off and a navy background, so any pixel that is not navy was drawn by
// an overlay. navy is the opaque value that the clNavy background reads back as.
constexpr QRgb navy = qRgb(0, 0, 128);

std::unique_ptr<TGeovant> plainMap(int w = 200, int h = 100)
{
    // toolMap makes the measure instrument current, and the measure overlay draws only while it
    // is.
    auto m = toolMap(iMeasure, w, h);
    m->Options.SetmpGuideLines(false);
    m->SetBackgroundColor(clNavy);
    return m;
}

// Counts the pixels in area, edges included, whose value equals colour exactly; qRgb values carry
// full alpha, matching what the grabbed pixels read.
int countColour(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

int countNot(const QImage& image, const QRect& area, QRgb colour)
{
    // The area's pixel count less the matches: for QRect(0, 0, 200, 100), 20000 less the navy
    // pixels.
    return area.width() * area.height() - countColour(image, area, colour);
}

} // namespace

TEST(MeasureOverlay, ThePolylineIsDrawnFromTwoPointsOn)
{
    auto m = plainMap();
    // With the measure text off, only the line is drawn, so the pixel checks see the line alone.
    m->Options.SetShowMeasure(false);
    m->MeasurePoints = {{20, 50}};
    EXPECT_EQ(countNot(m->grab().toImage(), QRect(0, 0, 200, 100), navy), 0) << "a single point draws nothing";

    // The segments before the last take the measure colour and the last one yellow, each over a
    // wider black line; at y 52 the black still shows, at y 54 only the background.
    m->MeasurePoints = {{20, 50}, {100, 50}, {180, 50}};
    const QImage shot = m->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 50), ToQColor(m->Options.MeasureColor()));
    EXPECT_EQ(shot.pixelColor(140, 50), QColor(Qt::yellow)) << "the last segment";
    EXPECT_EQ(shot.pixelColor(60, 52), QColor(Qt::black)) << "the wide black line beneath";
    EXPECT_EQ(shot.pixel(60, 54), navy);

    // Only while the measure instrument is the current one.
    m->SetInstrument(iDragMap);
    m->MeasurePoints = {{20, 50}, {100, 50}};
    EXPECT_EQ(countNot(m->grab().toImage(), QRect(0, 0, 200, 100), navy), 0);
}

TEST(MeasureOverlay, TheTextStaysUprightAndInTheWindow)
{
    // A segment and the same one drawn back: both are written the same way up.
    auto m = plainMap(300, 200);
    m->Options.SetShowMeasure(false);
    m->MeasurePoints = {{40, 160}, {260, 40}};
    // bare is the same line without text, the base that the written text must differ from.
    const QImage bare = m->grab().toImage();
    m->Options.SetShowMeasure(true);
    play(*m, QStringLiteral("M 10,10"));
    m->MeasurePoints = {{40, 160}, {260, 40}};
    // The dynamic_cast to a reference throws std::bad_cast if the current instrument is not the
    // measure one.
    dynamic_cast<TMeasureInstrument&>(m->CurrentInstrument()).DoMeasure();
    const QImage forward = m->grab().toImage();
    m->MeasurePoints = {{260, 40}, {40, 160}};
    const QImage back = m->grab().toImage();
    EXPECT_NE(forward, bare) << "the text is written";
    // Equal counts of white pixels, then equal images, show that the text is turned upright and
    // placed alike whichever end comes first.
    EXPECT_EQ(countColour(forward, forward.rect(), qRgb(255, 255, 255)),
              countColour(back, back.rect(), qRgb(255, 255, 255)));
    EXPECT_EQ(forward, back);

    // The end far off the window: the text is written on the part inside.
    m->MeasurePoints = {{100, 100}, {30000, 100}};
    EXPECT_GT(countColour(m->grab().toImage(), QRect(100, 60, 200, 80), qRgb(255, 255, 255)), 20);
}

TEST(MeasureOverlay, TagsTellTheDistanceFromTheStart)
{
    // 999 stays in metres, while 1234.5 becomes kilometres with two decimals, 1.23.
    EXPECT_EQ(TMeasureOverlay::TagText(0), QStringLiteral("0 m."));
    EXPECT_EQ(TMeasureOverlay::TagText(999), QStringLiteral("999 m."));
    EXPECT_EQ(TMeasureOverlay::TagText(1234.5), QStringLiteral("1.23 km."));

    auto m = plainMap(300, 200);
    m->Options.SetMeasureType(zybMeasureHint);
    m->Options.SetMeasureHintColor(0x00FFFF); // yellow in BGR
    m->MeasurePoints = {{50, 150}, {250, 150}};
    const QImage shot = m->grab().toImage();
    // A tag stands above each point, filled with the hint colour.
    for (int x : {50, 250})
        EXPECT_GT(countColour(shot, QRect(x - 15, 100, 30, 40), qRgb(255, 255, 0)), 20) << x;
    // The strip 120..179 between the two tags holds none of their fill, so the tags stand only at
    // the points.
    EXPECT_EQ(countColour(shot, QRect(120, 100, 60, 40), qRgb(255, 255, 0)), 0);
}

TEST(GuidesOverlay, LinesEveryStepLabelledAboveTwentyPixels)
{
    auto m = plainMap(200, 100);
    m->Options.SetmpGuideLines(true);
    m->SetGuideColor(clRed);
    const QRgb red = qRgb(255, 0, 0);
    // The cell 3..18 x 1..12 next to the origin is where a label for the line at 0 would appear.
    const QRect firstCell(3, 1, 16, 12);
    m->SetGuideStepX(20);
    m->SetGuideStepY(50);
    QImage shot = m->grab().toImage();
    // Lines lie at multiples of the step: x 40 carries a vertical line, and 41..49 in the upper
    // half holds none.
    EXPECT_GT(countColour(shot, QRect(40, 0, 1, 100), red), 10) << "a vertical line at 40";
    EXPECT_EQ(countColour(shot, QRect(41, 0, 9, 49), red), 0);
    EXPECT_GT(countColour(shot, QRect(0, 50, 200, 1), red), 50) << "a horizontal line at 50";
    // The top row has only the crossings of the vertical lines every 20 pixels, about ten of them,
    // so no horizontal line is drawn at 0.
    EXPECT_LT(countColour(shot, QRect(0, 0, 200, 1), red), 20) << "none at 0";
    EXPECT_EQ(countNot(shot, firstCell, navy), 0) << "a step of 20 has no labels";

    // A step of 21 passes the twenty-pixel threshold, so the line at 0 gets its label in the first
    // cell.
    m->SetGuideStepX(21);
    shot = m->grab().toImage();
    EXPECT_GT(countNot(shot, firstCell, navy), 3) << "the map X of the line at 0";

    // Steps of 0 or less draw nothing on their axis.
    m->SetGuideStepX(0);
    m->SetGuideStepY(-5);
    EXPECT_EQ(countColour(m->grab().toImage(), QRect(0, 0, 200, 100), red), 0);
}

TEST(GuidesOverlay, ThePanSignShowsOnItsAnchorWhileThePanRuns)
{
    auto m = plainMap(200, 100);
    // SetDelayScroll paces the pan so that it is still running when the 30 ms timer fires.
    m->Options.SetDelayScroll(5);
    QImage during;
    TGeovant* map = m.get();
    // The press keeps the pan running until the release, so the screenshot and the release must
    // come from a timer queued before the press; capturing during by reference is sound because
    // the pan ends inside this scope.
    QTimer::singleShot(30, map, [map, &during] {
        during = map->grab().toImage();
        sendMouse(*map, QEvent::MouseButtonRelease, {100, 50}, Qt::MiddleButton, Qt::NoButton);
    });
    sendMouse(*m, QEvent::MouseButtonPress, {100, 50}, Qt::MiddleButton, Qt::MiddleButton);
    ASSERT_FALSE(m->Panning());
    ASSERT_FALSE(during.isNull());
    // The 20 x 20 square around the press point (100, 50) must show the sign, while the strip
    // 0..59 on the left stays navy.
    EXPECT_GT(countNot(during, QRect(90, 40, 20, 20), navy), 20);
    EXPECT_EQ(countNot(during, QRect(0, 0, 60, 100), navy), 0) << "only at the anchor";
    EXPECT_EQ(countNot(m->grab().toImage(), QRect(0, 0, 200, 100), navy), 0) << "gone after the release";
}
