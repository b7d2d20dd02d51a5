/*
 * Checks the map geometry helpers against fixed cases. It covers rounding and truncation to 32-bit
 * integers, angles and rotations in screen coordinates where Y grows downward, segment crossing,
 * point-in-polygon and rectangle tests, distances, fitting, sorting, hashing, BMP header reading,
 * and conversion of map points to screen pixels with clipping. Most tests are tables of inputs and
 * expected results walked in a loop, with the input streamed into the failure message so a failing
 * row can be told apart. The BMP test writes an image to an in-memory QBuffer and reads it back,
 * without touching the file system.
 */
#include "map/Geometry.h"
#include "map/MapRound.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// MapRound rounds halves to the even neighbour (0.5 to 0, 1.5 and 2.5 to 2), while MapTrunc drops
// the fraction toward zero. Both clamp out-of-range values to INT32_MIN or INT32_MAX and turn NaN
// into 0, as the last rows show.
TEST(MapRound, HalfToEvenAndSaturation)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double v;
        int32_t round, trunc;
    } cases[] = {
        {0.5, 0, 0},       {1.5, 2, 1},        {2.5, 2, 2},     {-0.5, 0, 0},
        {-1.5, -2, -1},    {-2.7, -3, -2},     {1.9, 2, 1},     {1e300, INT32_MAX, INT32_MAX},
        {-1e300, INT32_MIN, INT32_MIN},        {nan, 0, 0},     {2147483647.6, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapRound(c.v), c.round) << c.v;
        EXPECT_EQ(MapTrunc(c.v), c.trunc) << c.v;
    }
}

// MulDiv rounds halves away from zero: 3*1/2 = 1.5 gives 2 and -3*1/2 gives -2. A zero divisor and
// a quotient beyond int32 (INT32_MAX*2/1) both yield -1. INT32_MAX*72/96 = 1610612735 shows the
// product is formed wider than 32 bits before dividing.
TEST(MapRound, MulDivRoundsHalfAwayFromZero)
{
    const struct {
        int32_t a, b, c, want;
    } cases[] = {
        {12, 96, 72, 16}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {5, 1, 4, 1}, {7, 1, 4, 2},
        {1, 1, 0, -1}, {INT32_MAX, 2, 1, -1}, {INT32_MAX, 72, 96, 1610612735},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

// Angles are in degrees, counter-clockwise on a Y-down screen, so a target above the origin
// (negative Y) is 90 and one below is 270. A zero-length vector gives 270 here. The last two
// checks show that only the difference between the two points matters.
TEST(Geometry, VectorAngle)
{
    const struct {
        TSinglePoint to;
        float angle;
    } cases[] = {
        {{1, 0}, 0}, {{0, -1}, 90}, {{-1, 0}, 180}, {{0, 1}, 270}, {{0, 0}, 270},
        {{1, -1}, 45}, {{-1, 1}, 225}, {{1, 1}, 315},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(VectorAngle({0, 0}, c.to), c.angle, 1e-4) << c.to.X << "," << c.to.Y;
    EXPECT_EQ(VectorAngle({5, 5}, {9, 5}), 0.0f);
    EXPECT_EQ(VectorAngle({5, 5}, {5, 1}), 90.0f);
}

// Rotating (10,0) by 90 degrees about the origin lands at (0,-10), which is upward on screen. The
// integer overload rounds its result: 45 degrees gives about 7.07 and -7.07, stored as 7 and -7.
TEST(Geometry, RotatePointTurnsCounterClockwiseOnScreen)
{
    const TSinglePoint up = RotatePoint(TSinglePoint{10, 0}, {0, 0}, 90);
    EXPECT_NEAR(up.X, 0, 1e-5);
    EXPECT_NEAR(up.Y, -10, 1e-5);
    const TExtPoint left = RotatePoint(TExtPoint{12, 5}, {2, 5}, 180);
    EXPECT_NEAR(left.X, -8, 1e-9);
    EXPECT_NEAR(left.Y, 5, 1e-9);
    EXPECT_EQ(RotatePoint(TPoint{10, 0}, {0, 0}, 45), (TPoint{7, -7}));
    EXPECT_EQ(RotatePoint(TPoint{110, 100}, {100, 100}, 0), (TPoint{110, 100}));
}

// Only a proper interior crossing counts; shared end points, a T-touch and parallel segments all
// return false. On a miss the output point is reset to 0,0 rather than left at its starting 99,99.
// On a hit it receives the crossing, 5,5 for the two diagonals.
TEST(Geometry, SegmentsCross)
{
    const struct {
        TSinglePoint a, b, c, d;
        bool cross;
        TSinglePoint at;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
        {{0, 0}, {10, 0}, {10, 0}, {10, 10}, false, {0, 0}}, // meeting at an end point
        {{0, 0}, {10, 0}, {5, 0}, {5, 10}, false, {0, 0}},   // touching from the side
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {0, 0}},   // parallel
        {{0, 0}, {10, 0}, {20, -5}, {20, 5}, false, {0, 0}}, // lines cross outside
    };
    for (const auto& c : cases) {
        TSinglePoint p{99, 99};
        EXPECT_EQ(SegmentsCross(c.a, c.b, c.c, c.d, p), c.cross);
        EXPECT_NEAR(p.X, c.at.X, 1e-5);
        EXPECT_NEAR(p.Y, c.at.Y, 1e-5);
    }
}

// The triangle and diamond rows put the test point level with a vertex, the case where a
// ray-crossing count can count a vertex twice. The expected answers require each such vertex to be
// counted consistently. An empty polygon contains nothing.
TEST(Geometry, PointInPolygon)
{
    const std::vector<TSinglePoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<TSinglePoint> triangle{{0, 0}, {10, 5}, {0, 10}};
    const std::vector<TSinglePoint> diamond{{0, 5}, {5, 0}, {10, 5}, {5, 10}};
    const struct {
        const std::vector<TSinglePoint>* poly;
        float x, y;
        bool inside;
    } cases[] = {
        {&square, 5, 5, true},
        {&square, 15, 5, false},
        {&square, -1, 5, false},
        {&triangle, 5, 5, true},
        // level with a vertex, right of the polygon: that vertex's edge must not count
        {&triangle, 20, 5, false},
        {&diamond, 5, 5, true},
        {&diamond, 12, 5, false},
        {&diamond, -2, 5, false},
        {&diamond, 5, 0.5f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInPolygon(*c.poly, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(PointInPolygon({}, 0, 0));
}

TEST(Geometry, DistancesAndNearness)
{
    EXPECT_TRUE(PointNearSegment({0, 0}, {10, 0}, {5, 1}, 2));
    EXPECT_FALSE(PointNearSegment({0, 0}, {10, 0}, {5, 2}, 2));
    EXPECT_FALSE(PointNearSegment({0, 0}, {10, 0}, {12, 0}, 2));
    EXPECT_TRUE(PointNearSegment({0, 0}, {10, 0}, {10.5f, 0}, 0));
    EXPECT_TRUE(PointNearSegment({3, 3}, {3, 3}, {3, 3}, 2));

    // The distance comes back as an integer rounded half to even, so 4.4 and 4.5 both give 4.
    EXPECT_EQ(PointLineDistance({0, 0}, {10, 0}, {3, 4.4}), 4);
    EXPECT_EQ(PointLineDistance({0, 0}, {10, 0}, {3, 4.5}), 4); // half to even
    EXPECT_EQ(PointLineDistance({0, 0}, {0, 0}, {0, 0}), 0);
    EXPECT_FLOAT_EQ(Distance({0, 0}, {3, 4}), 5);

    // PointAlong steps the given distance from the first point toward the second: 2.5 along the
    // 3-4-5 vector gives (1.5, 2).
    const TSinglePoint a = PointAlong({0, 0}, {3, 4}, 2.5);
    EXPECT_FLOAT_EQ(a.X, 1.5f);
    EXPECT_FLOAT_EQ(a.Y, 2.0f);
    const TSinglePoint b = PointAlong({0, 0}, {0, 2.4f}, 1); // length taken as 2
    EXPECT_FLOAT_EQ(b.Y, 0.5f * 2.4f);
    // A length of 0.2 rounds to zero, and the start point comes back unchanged.
    EXPECT_EQ(PointAlong({7, 7}, {7.2f, 7}, 5), (TSinglePoint{7, 7}));
}

// OutCode sets 1 for left of the rect, 2 for above, 4 for right and 8 for below, in the
// Cohen–Sutherland manner. Points on the border, such as (0,10), count as inside, and PointInRect
// agrees with a zero code.
TEST(Geometry, OutCodesAndRects)
{
    const TSingleRect r{0, 0, 10, 10};
    const struct {
        TSinglePoint p;
        uint8_t code;
    } cases[] = {
        {{5, 5}, 0}, {{0, 10}, 0}, {{-1, 5}, 1}, {{5, -1}, 2}, {{11, 5}, 4}, {{5, 11}, 8}, {{-1, -1}, 3}, {{11, 11}, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutCode(r, c.p), c.code);
        EXPECT_EQ(PointInRect(r, c.p), c.code == 0);
    }
    // Returns false when both ends share an outside bit, here both left of x=0. The last case
    // returns true although that segment passes above the rect (y is -3.4 at x=0 and -0.2 at
    // x=10), so true only means a crossing is possible.
    EXPECT_FALSE(SegmentMayCrossRect(r, {-5, 0}, {-1, 20}));
    EXPECT_TRUE(SegmentMayCrossRect(r, {-5, 5}, {15, 5}));
    EXPECT_TRUE(SegmentMayCrossRect(TRect{0, 0, 10, 10}, TPoint{-5, -5}, TPoint{20, 3}));

    // The union takes the least left and top and the greatest right and bottom; an empty list
    // gives a default rect.
    const std::vector<TRect> rects{{5, 5, 10, 10}, {-2, 7, 3, 30}, {0, 0, 1, 1}};
    EXPECT_EQ(UnionRects(rects), (TRect{-2, 0, 10, 30}));
    EXPECT_EQ(UnionRects({}), TRect{});

    // MinMax leaves lo and hi untouched for an empty list.
    float lo = 42, hi = 42;
    MinMax({}, lo, hi);
    EXPECT_EQ(lo, 42);
    const std::vector<float> values{3, -1.5f, 8, 0};
    MinMax(values, lo, hi);
    EXPECT_EQ(lo, -1.5f);
    EXPECT_EQ(hi, 8);
}

// The graphic is scaled into the box keeping its aspect ratio and centred: 200x100 in 100x100
// becomes 100x50 at top 25. A smaller graphic keeps its size unless the flag is set, which
// enlarges 50x20 to 100x40. A zero-size graphic returns the box itself.
TEST(Geometry, FitGraphic)
{
    const TRect box{0, 0, 100, 100};
    EXPECT_EQ(FitGraphic(box, {200, 100}, false), (TRect{0, 25, 100, 75}));
    EXPECT_EQ(FitGraphic(box, {50, 20}, false), (TRect{25, 40, 75, 60}));
    EXPECT_EQ(FitGraphic(box, {50, 20}, true), (TRect{0, 30, 100, 70}));
    EXPECT_EQ(FitGraphic(box, {}, true), box);
}

// Both bounds are inclusive: sorting 1..3 of {9,5,3,7,1} orders only 5,3,7. An upper bound past
// the end is clamped to the last element, and a wholly negative range leaves the vector alone.
TEST(Geometry, SortIntegersSortsTheGivenRange)
{
    std::vector<int32_t> v{9, 5, 3, 7, 1};
    SortIntegers(v, 1, 3);
    EXPECT_EQ(v, (std::vector<int32_t>{9, 3, 5, 7, 1}));
    SortIntegers(v, 0, 99);
    EXPECT_EQ(v, (std::vector<int32_t>{1, 3, 5, 7, 9}));
    SortIntegers(v, -5, -1);
    EXPECT_EQ(v, (std::vector<int32_t>{1, 3, 5, 7, 9}));
}

// Hashes are pinned to fixed values for one and two bytes, and a null pointer with zero length
// gives 0. The a/b pair differs only after the third byte, so equal hashes show nothing past the
// given length is read.
TEST(Geometry, HashBytesReadsOnlyTheKey)
{
    const uint8_t one[] = {1};
    const uint8_t two[] = {1, 2};
    EXPECT_EQ(HashBytes(one, 1), 1u);
    EXPECT_EQ(HashBytes(two, 2), 0x4022u);
    EXPECT_EQ(HashBytes(nullptr, 0), 0u);
    // The bytes after the key never change its hash.
    uint8_t a[8] = {7, 8, 9, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    uint8_t b[8] = {7, 8, 9, 0, 0, 0, 0, 0};
    EXPECT_EQ(HashBytes(a, 3), HashBytes(b, 3));
}

// A 7x3 image saved as BMP must give a 40-byte info header with width, height and one plane read
// back.
TEST(Geometry, ReadBmpInfo)
{
    QImage img(7, 3, QImage::Format_RGB888);
    img.fill(Qt::red);
    QByteArray bmp;
    {
        QBuffer out(&bmp);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&out, "BMP"));
    }
    QBuffer in(&bmp);
    in.open(QIODevice::ReadOnly);
    const auto info = ReadBmpInfo(in);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Size, 40u);
    EXPECT_EQ(info->Width, 7);
    EXPECT_EQ(info->Height, 3);
    EXPECT_EQ(info->Planes, 1);

    // A stream cut to 57 bytes, and a buffer that was never opened, both make the reader return an
    // empty result.
    QByteArray shortStream = bmp.left(57);
    QBuffer cut(&shortStream);
    cut.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ReadBmpInfo(cut));
    QBuffer closed(&bmp);
    EXPECT_FALSE(ReadBmpInfo(closed));
}

// Each point maps as (x - x0) * k, rounded half to even: (10.25 - 10) * 2 = 0.5 gives 0, and y = 0
// with origin 20 gives -40. Huge values saturate and NaN becomes 0, as MapRound does.
TEST(Geometry, MapToScreen)
{
    const std::vector<TSinglePoint> pts{{10, 20}, {10.25f, 20}, {1e30f, -1e30f}, {std::nanf(""), 0}};
    std::vector<TPoint> px(pts.size());
    PointsToScreen(pts, 10, 20, 2, px);
    EXPECT_EQ(px[0], (TPoint{0, 0}));
    EXPECT_EQ(px[1], (TPoint{0, 0})); // 0.5 rounds to even
    EXPECT_EQ(px[2], (TPoint{INT32_MAX, INT32_MIN}));
    EXPECT_EQ(px[3], (TPoint{0, -40}));

    // From 11 points on, points within one pixel of the last kept one are dropped.
    std::vector<TSinglePoint> huddle(12, TSinglePoint{5, 5});
    // After the first point, x alternates between 6 and 5, always within one pixel of (5,5). With
    // 12 points only the first survives, while the first 10 are all kept because dropping starts
    // at 11.
    for (size_t i = 1; i < huddle.size(); ++i)
        huddle[i] = {5.0f + float(i % 2), 5};
    std::vector<TPoint> out(huddle.size());
    EXPECT_EQ(PolyToScreen(huddle, 0, 0, 1, out), 1);
    EXPECT_EQ(out[0], (TPoint{5, 5}));
    EXPECT_EQ(PolyToScreen(std::span(huddle).first(10), 0, 0, 1, out), 10);

    // Points 3 pixels apart are never within one pixel of each other, so all 12 are kept.
    std::vector<TSinglePoint> line;
    for (int i = 0; i < 12; ++i)
        line.push_back({float(i * 3), 0});
    EXPECT_EQ(PolyToScreen(line, 0, 0, 1, out), 12);
}

// Parts of the polyline inside 0,0..10,10 are written as runs, with each cut end placed on the
// border, and one count per run. A line leaving and re-entering splits into two runs, one lying on
// the border is kept, and a single point gives no run.
TEST(Geometry, ClipPolylineKeepsThePartsInside)
{
    const struct {
        const char* name;
        std::vector<TPoint> line;
        std::vector<std::vector<TExtPoint>> runs;
    } cases[] = {
        {"inside", {{1, 1}, {5, 5}, {9, 1}}, {{{1, 1}, {5, 5}, {9, 1}}}},
        {"across", {{-10, 5}, {5, 5}, {20, 5}}, {{{0, 5}, {5, 5}, {10, 5}}}},
        {"out and back", {{2, 2}, {2, 30}, {8, 30}, {8, 2}}, {{{2, 2}, {2, 10}}, {{8, 10}, {8, 2}}}},
        {"beyond one side", {{-5, -5}, {-5, 20}, {-1, 3}}, {}},
        {"diagonal through", {{-10, -10}, {20, 20}}, {{{0, 0}, {10, 10}}}},
        {"on the edge", {{0, -5}, {0, 15}}, {{{0, 0}, {0, 10}}}},
        {"one point", {{3, 3}}, {}},
    };
    for (const auto& c : cases) {
        // The stale point and count put in before each call must be gone afterwards, so the
        // outputs are replaced, not appended to.
        std::vector<TExtPoint> points{{99, 99}};
        std::vector<int> counts{7};
        ClipPolyline(c.line, 0, 0, 10, 10, points, counts);
        ASSERT_EQ(counts.size(), c.runs.size()) << c.name;
        size_t at = 0;
        for (size_t r = 0; r < c.runs.size(); ++r) {
            ASSERT_EQ(size_t(counts[r]), c.runs[r].size()) << c.name << " run " << r;
            for (const TExtPoint& p : c.runs[r]) {
                EXPECT_DOUBLE_EQ(points[at].X, p.X) << c.name << " run " << r;
                EXPECT_DOUBLE_EQ(points[at].Y, p.Y) << c.name << " run " << r;
                ++at;
            }
        }
        // Every returned point belongs to some run, with none left over after the last.
        EXPECT_EQ(at, points.size()) << c.name;
    }
}
