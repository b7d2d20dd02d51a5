#pragma once
// Plain geometry of the map component: points and rectangles in map units
// (Single) and in pixels (integer), distances, angles, rotation, clipping codes,
// crossings, point-in-polygon and the map-to-screen conversions.
#include <QSize>
#include <QIODevice>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSinglePoint {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TSinglePoint&, const TSinglePoint&) = default;
};

// Extended-precision point: depth keys and far points of the 3D view.
struct TExtPoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TExtPoint&, const TExtPoint&) = default;
};

// Right and Bottom lie just outside the rectangle, as window rectangles go.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    // Saturated, so a rectangle spanning the whole int32 range stays valid.
    int32_t Width() const { return saturated(int64_t(Right) - Left); }
    int32_t Height() const { return saturated(int64_t(Bottom) - Top); }
    friend bool operator==(const TRect&, const TRect&) = default;

private:
    static int32_t saturated(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
};

// A rectangle in map units, edges inclusive.
struct TSingleRect {
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    friend bool operator==(const TSingleRect&, const TSingleRect&) = default;
};

bool PointNearSegment(TSinglePoint P1, TSinglePoint P2, TSinglePoint P, float Tolerance);
double PointLineDistance(TExtPoint A, TExtPoint B, TExtPoint P);
TRect UnionRects(std::span<const TRect> rects);

// The bitmap information header of a BMP stream and the 4 bytes after it.
struct TBmpInfo {
    uint32_t Size = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t SizeImage = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
    uint32_t Following = 0;
};
// Empty when the stream cannot hold the file header and the 44 bytes.
std::optional<TBmpInfo> ReadBmpInfo(QIODevice& stream);

uint32_t HashBytes(const void* data, size_t n);
void MinMax(std::span<const float> values, float& Min, float& Max);
TRect FitGraphic(const TRect& Rect, QSize graphic, bool Stretch);

uint8_t OutCode(const TRect& Rect, TPoint P);
uint8_t OutCode(const TSingleRect& Rect, TSinglePoint P);
bool PointInRect(const TRect& Rect, TPoint P);
bool PointInRect(const TSingleRect& Rect, TSinglePoint P);
bool SegmentMayCrossRect(const TRect& Rect, TPoint P1, TPoint P2);
bool SegmentMayCrossRect(const TSingleRect& Rect, TSinglePoint P1, TSinglePoint P2);

float VectorAngle(TSinglePoint P1, TSinglePoint P2);
TSinglePoint RotatePoint(TSinglePoint P, TSinglePoint Centre, double Angle);
TExtPoint RotatePoint(TExtPoint P, TExtPoint Centre, double Angle);
TPoint RotatePoint(TPoint P, TPoint Centre, double Angle);

// Sorts values[low..high] ascending; indexes outside the array are ignored.
void SortIntegers(std::span<int32_t> values, int low, int high);
TSinglePoint PointAlong(TSinglePoint P1, TSinglePoint P2, double Distance);
float Distance(TSinglePoint P1, TSinglePoint P2);
bool SegmentsCross(TSinglePoint P1, TSinglePoint P2, TSinglePoint P3, TSinglePoint P4, TSinglePoint& P);

// Even-odd crossing rule with half-open edges: an edge counts when the point's
// Y lies above its lower end and at most at its upper end, and the point lies
// left of or on the edge at that Y.
bool PointInPolygon(std::span<const TSinglePoint> points, float X, float Y);

// Map to window pixels: x' = (X - XWind) * k, y' = (Y - YWind) * k, rounded.
// Every conversion saturates, so far-away or damaged points cannot overflow.
void PointsToScreen(std::span<const TSinglePoint> points, float XWind, float YWind, float k,
                    std::span<TPoint> out);
// As PointsToScreen, but from 11 points on a point within one pixel
// (|dx| + |dy| <= 1) of the previously kept one is dropped; the first point is
// always kept. Returns the number of pixels written.
int PolyToScreen(std::span<const TSinglePoint> points, float XWind, float YWind, float k,
                 std::span<TPoint> out);

// The parts of a polyline inside a rectangle (X1, Y1, X2, Y2 inclusive), for
// drawing lines far longer than the window: segments are cut where they cross
// the edges and vertices inside are kept exactly. The runs go one after
// another into `points`, their lengths into `counts`; both are cleared first.
void ClipPolyline(std::span<const TPoint> line, double X1, double Y1, double X2, double Y2,
                  std::vector<TExtPoint>& points, std::vector<int>& counts);
