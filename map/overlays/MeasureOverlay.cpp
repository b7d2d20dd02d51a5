/*
 * Draws the measurement while the measure instrument is current. DrawMeasure clips each segment to
 * the slightly enlarged window and strokes the polyline twice for an outline. It then hands the
 * readout to DrawText, which writes the instrument's text along the last segment, or to DrawTags,
 * which marks every point with the running distance. Both read Map.MeasurePoints and rely on
 * DrawMeasure having found at least two points.
 */
#include "map/overlays/MeasureOverlay.h"

#include "map/control/Geovant.h"
#include "map/render/Canvas.h"
#include "map/tools/MeasureInstrument.h"
#include "map/MapColor.h"
#include "map/MapRound.h"
#include "platform/TextUtil.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {

// Cuts the segment to the rectangle (Liang-Barsky); false when none of it lies inside.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    // Each index stands for one edge (left, right, top, bottom): a negative p enters across that
    // edge and raises t0, a positive p leaves it and lowers t1.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to an edge is rejected when it lies outside it (q < 0); otherwise
        // that edge sets no limit.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Clipping a (-10, 0) to b (10, 0) against a rectangle from 0 to 20 gives t0 = 0.5 and t1 = 1,
    // so a becomes (0, 0) and b stays.
    const QPointF start = a;
    a = start + QPointF(dx, dy) * t0;
    b = start + QPointF(dx, dy) * t1;
    return true;
}

// A font size in points as pixels of the screen.
int pointsToPixels(int points, int ppi)
{
    // For example, 10 points at 96 pixels per inch is 13.33, rounded to 13 pixels, and never less
    // than 1.
    return std::max(1, MapRound(points * double(ppi) / 72));
}

} // namespace

QString TMeasureOverlay::TagText(double distance)
{
    // The test uses the unrounded distance, so 999.6 is still written in metres.
    if (distance >= 1000)
        return platform::formatFixed(distance / 1000, 2) + QStringLiteral(" km.");
    return platform::formatFixed(distance, 0) + QStringLiteral(" m.");
}

void TMeasureOverlay::DrawMeasure(QImage& screen)
{
    const auto* measure = dynamic_cast<const TMeasureInstrument*>(&Map.CurrentInstrument());
    const std::vector<TSinglePoint>& points = Map.MeasurePoints;
    // Another instrument, or fewer than two points, draws nothing; DrawText reads the last two
    // points on this guarantee.
    if (!measure || points.size() < 2)
        return;
    QPainter p(&screen);
    p.setRenderHint(QPainter::Antialiasing, Map.Options.UseGDIPlus());
    // Segments are cut to a little more than the window, so that points far
    // off draw no huge lines.
    const QRectF window = QRectF(screen.rect()).adjusted(-10, -10, 10, 10);
    // Each segment is clipped and drawn with its own pen, so the last one alone can turn yellow.
    const auto polyline = [&](const QColor& colour, int width, bool lastYellow) {
        for (size_t i = 1; i < points.size(); ++i) {
            QPointF a = WindowPoint(points[i - 1]), b = WindowPoint(points[i]);
            if (!clipSegment(a, b, window))
                continue;
            const bool last = i + 1 == points.size();
            p.setPen(QPen(last && lastYellow ? QColor(Qt::yellow) : colour, width, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.drawLine(a, b);
        }
    };
    // The 3-pixel coloured pass over the 5-pixel black one leaves a 1-pixel black border on each
    // side.
    polyline(Qt::black, 5, false);
    polyline(ToQColor(Map.Options.MeasureColor()), 3, true);
    // The polyline is drawn even when the readout is switched off.
    if (!Map.Options.ShowMeasure())
        return;
    if (Map.Options.MeasureType() == zybMeasureHint)
        DrawTags(p);
    else
        DrawText(p, measure->MeasureText());
}

void TMeasureOverlay::DrawText(QPainter& p, const QString& text)
{
    const std::vector<TSinglePoint>& points = Map.MeasurePoints;
    const TSinglePoint from = points[points.size() - 2], to = points.back();
    // Upright: a segment pointing left is written from its end.
    float angle = VectorAngle(from, to);
    // The sign later moves the text's start back by half its width along the way it is written,
    // which centres it on the visible part.
    int sign = -1;
    // For angles in (90, 270] the text turns by a further half turn, for example 180 becomes 360
    // with sign 1; 45 keeps sign -1.
    if (angle > 90 && angle <= 270) {
        sign = 1;
        angle += 180;
    }
    // The text goes on the part of the segment that lies in the window.
    QPointF a = WindowPoint(from), b = WindowPoint(to);
    // This clip is to the exact window, and a last segment with nothing in view gets no text.
    if (!clipSegment(a, b, QRectF(0, 0, p.device()->width(), p.device()->height())))
        return;
    RegisterMapFontSubstitutes();
    QFont font(Map.Options.FontSystem());
    font.setPixelSize(std::max(1, Map.Options.MeasureFontSize()));
    const QFontMetricsF metrics(font, p.device());
    const double width = metrics.horizontalAdvance(text);
    QPointF position = (a + b) / 2;
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // When the visible part has no length, there is no direction to shift along, so the text
    // starts at the point itself.
    if (length > 0)
        position += d / length * (width * sign / 2);
    const auto state = SavedState(p);
    // After the move the painter turns by the angle rounded to a tenth, for example 33.27 becomes
    // -33.3.
    p.translate(position);
    // Angles count counter-clockwise, the painter turns clockwise.
    p.rotate(-MapRound(angle * 10) / 10.0);
    QPainterPath path;
    // The baseline goes at the ascent, so the text's top lies on the segment.
    path.addText(0, metrics.ascent(), font, text);
    // The 4-pixel black stroke under a white fill outlines the letters.
    p.strokePath(path, QPen(Qt::black, 4));
    p.fillPath(path, Qt::white);
}

void TMeasureOverlay::DrawTags(QPainter& p)
{
    const std::vector<TSinglePoint>& points = Map.MeasurePoints;
    const QColor hint = ToQColor(Map.Options.MeasureHintColor());
    RegisterMapFontSubstitutes();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pointsToPixels(10, Map.ScreenPixelsPerInch()));
    p.setFont(font);
    const QFontMetrics metrics(font, p.device());
    const QRect window(0, 0, p.device()->width(), p.device()->height());
    // The distance adds up the straight lengths between points in map units, so the first tag
    // reads 0 m.
    double distance = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            distance += std::hypot(double(points[i].X) - points[i - 1].X, double(points[i].Y) - points[i - 1].Y);
        const QString text = TagText(distance);
        const int w = metrics.horizontalAdvance(text), h = metrics.height();
        const QPointF c = WindowPoint(points[i]);
        const int x = MapRound(c.x()), y = MapRound(c.y());
        // A tag is skipped when its point lies outside the window widened by the text width and
        // margins, with extra room below because the tag sits above its point.
        if (!window.adjusted(-w - 10, -10, w + 10, h + 30).contains(x, y))
            continue;
        // Each tag is drawn twice: black 5 wide, then in the hint colour 3 wide. The e of 1 makes
        // the black box one pixel larger to the right and below.
        for (const auto& [colour, width, e] : {std::tuple{QColor(Qt::black), 5, 1}, std::tuple{hint, 3, 0}}) {
            p.setPen(QPen(colour, width));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(x, y), 6, 6);
            p.drawLine(x, y - 6, x, y - 16);
            p.setBrush(colour);
            // The box spans from y - h - 18 down to y - 14, just above the stem that runs from y -
            // 6 up to y - 16.
            p.drawRoundedRect(QRectF(QPointF(x - w / 2 - 2, y - h - 18), QPointF(x + w / 2 + e + 2, y + e - 14)), 2.5,
                              2.5);
        }
        p.setPen(Qt::black);
        // An opaque background fills the text cell with the hint colour; transparent mode comes
        // back afterwards for later drawing.
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(hint);
        p.drawText(QRect(x - w / 2, y - h - 16, w, h), Qt::AlignLeft | Qt::AlignTop, text);
        p.setBackgroundMode(Qt::TransparentMode);
    }
}
