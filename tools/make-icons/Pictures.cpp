/*
 * Draws the pictures of an icon set, one per index: a white or dark symbol on a rounded badge
 * coloured by kind of place, over a cyan background that stands for transparency. The pictures
 * table pairs each index with its title, badge colour and drawing function, and iconPictureTitle
 * and drawIconPicture both look it up and treat any index outside it as empty. drawIconPicture
 * paints the background and badge, then passes the painter and an Ink to the drawing function,
 * which works in fixed coordinates with antialiasing on. Drawing functions switch between fill and
 * stroke before each change of style, and make holes by painting the badge colour over the symbol
 * rather than erasing.
 */
#include "tools/make-icons/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace {

// Colours of the badge by kind of place.
constexpr QRgb Shop = 0xE08A00;
constexpr QRgb Food = 0xC0561E;
constexpr QRgb Health = 0xD32F2F;
constexpr QRgb Pharmacy = 0x2E8B3A;
constexpr QRgb Transport = 0x1565C0;
constexpr QRgb Education = 0x3949AB;
constexpr QRgb Finance = 0x00796B;
constexpr QRgb Culture = 0x8E24AA;
constexpr QRgb Faith = 0x795548;
constexpr QRgb Nature = 0x388E3C;
constexpr QRgb Service = 0x546E7A;
constexpr QRgb Public = 0x263238;
constexpr QRgb Safety = 0x283593;
constexpr QRgb Fire = 0xE64A19;
// Taxi is also compared by value in drawIconPicture: any picture whose badge equals it gets dark
// ink instead of white.
constexpr QRgb Taxi = 0xF2B705;
constexpr QRgb Sport = 0x00897B;

// Built once per picture in drawIconPicture; bg is always the badge colour itself, so shapes
// filled with it read as holes cut into the symbol.
struct Ink {
    QColor fg; // the symbol
    QColor bg; // the badge, for cut-outs inside the symbol
};

// No pen means the shape's edge is exactly its geometry, with no outline widening it. Both
// settings stay in force until the next fill or stroke call, so each drawing function calls one of
// them before every change of style.
void fill(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
}

// Clearing the brush makes closed shapes drawn after this (ellipses, polygons, paths) show only
// their outline, as the scissors rings and the hanger triangle do.
void stroke(QPainter& p, const QColor& c, qreal w, Qt::PenCapStyle cap = Qt::RoundCap,
            Qt::PenJoinStyle join = Qt::RoundJoin)
{
    p.setPen(QPen(c, w, Qt::SolidLine, cap, join));
    p.setBrush(Qt::NoBrush);
}

// Lets drawing functions write a shape as an inline braced list of points.
QPolygonF poly(std::initializer_list<QPointF> pts) { return QPolygonF(QList<QPointF>(pts)); }

// Ten vertices alternating between radius r and 0.45 r, starting straight up at -π/2 and stepping
// 36°; for r = 6 at (16, 15), vertex 0 is (16, 9) and vertex 1 lies 2.7 from the centre. Uses
// whatever pen and brush the caller set.
void star(QPainter& p, QPointF c, qreal r)
{
    QPolygonF s;
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal rr = i % 2 ? r * 0.45 : r;
        s << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    }
    p.drawPolygon(s);
}

// Leaves the fg fill in force, which train relies on for its third wheel and which taxiCar
// overrides for its hubs.
void wheels(QPainter& p, const Ink& k, qreal y, qreal x1, qreal x2, qreal r)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(x1, y), r, r);
    p.drawEllipse(QPointF(x2, y), r, r);
}

// A filled trapezoid body, then a handle stroked as an arc.
void shopBag(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPolygon(poly({{8, 13}, {24, 13}, {25, 26}, {7, 26}}));
    stroke(p, k.fg, 2);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock, so 0 with
    // a span of 180·16 draws only the upper half of the ellipse.
    p.drawArc(QRectF(11.5, 6.5, 9, 11), 0, 180 * 16);
}

// The handle polyline is stroked before the basket, so the basket fill covers the part of the
// handle that crosses it.
void cart(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 2);
    p.drawPolyline(poly({{5, 8}, {9, 8}, {12, 21}, {24, 21}}));
    fill(p, k.fg);
    p.drawPolygon(poly({{10, 11}, {27, 11}, {24.5, 18}, {11.5, 18}}));
    p.drawEllipse(QPointF(13, 25), 2.2, 2.2);
    p.drawEllipse(QPointF(22, 25), 2.2, 2.2);
}

// Two 7-wide bars of length 20 centred on (16, 16): 12.5 + 7/2 = 16 in each direction.
void greenCross(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(12.5, 6, 7, 20));
    p.drawRect(QRectF(6, 12.5, 20, 7));
}

// Body and feet, then windscreen, headlights and destination strip cut out in the badge colour.
void busFront(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(8, 5, 16, 20), 3, 3);
    p.drawRect(QRectF(9, 24, 3, 3.5));
    p.drawRect(QRectF(20, 24, 3, 3.5));
    // The cut-outs must come after the body; drawn first, the body fill would cover them.
    fill(p, k.bg);
    p.drawRect(QRectF(10, 9, 12, 7));
    p.drawEllipse(QPointF(11.5, 20.5), 1.5, 1.5);
    p.drawEllipse(QPointF(20.5, 20.5), 1.5, 1.5);
    p.drawRect(QRectF(12, 6.5, 8, 1.3));
}

// Pantograph stroked first, then body and rail filled, then windows and lights cut out.
void tram(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 1.5);
    p.drawPolyline(poly({{11, 4.5}, {16, 8.5}, {21, 4.5}}));
    p.drawLine(QPointF(9, 4.5), QPointF(23, 4.5));
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(8, 9, 16, 15), 2, 2);
    p.drawRect(QRectF(6, 26, 20, 1.5));
    fill(p, k.bg);
    p.drawRect(QRectF(10, 11.5, 5, 5));
    p.drawRect(QRectF(17, 11.5, 5, 5));
    p.drawEllipse(QPointF(12, 21), 1.3, 1.3);
    p.drawEllipse(QPointF(20, 21), 1.3, 1.3);
}

void trolleybus(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 1.5);
    p.drawLine(QPointF(11, 12), QPointF(21, 4));
    p.drawLine(QPointF(14, 12), QPointF(25, 5));
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(5, 12, 22, 10), 2.5, 2.5);
    fill(p, k.bg);
    // Four windows at x 7, 12, 17 and 22, each 3.5 wide with 1.5 between.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(7 + i * 5, 14, 3.5, 3.5));
    wheels(p, k, 23, 10, 22, 2.6);
}

// Drawn upright around the origin and turned 45° about the image centre; save and restore keep the
// turn from reaching any later drawing on the same painter.
void pencil(QPainter& p, const Ink& k)
{
    p.save();
    // Translating before rotating means each local point is rotated about the origin first and
    // then moved to (16, 16).
    p.translate(16, 16);
    p.rotate(45);
    fill(p, k.fg);
    p.drawRect(QRectF(-3.5, -11, 7, 16));
    p.drawPolygon(poly({{-3.5, 6}, {3.5, 6}, {0, 12}}));
    fill(p, k.bg);
    p.drawRect(QRectF(-3.5, -8, 7, 1.3));
    p.drawPolygon(poly({{-1, 10.3}, {1, 10.3}, {0, 12}}));
    p.restore();
}

// A disc of radius 11 with a cross cut out, both bars centred on 16: 13.5 + 5/2 = 16.
void hospital(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(16, 16), 11, 11);
    fill(p, k.bg);
    p.drawRect(QRectF(13.5, 9, 5, 14));
    p.drawRect(QRectF(9, 13.5, 14, 5));
}

// Three coins drawn bottom to top at y 21, 16 and 11, so each upper coin covers the rim of the one
// below. Each is a side band, a lower half-ellipse rounding it, and a top face.
void coins(QPainter& p, const Ink& k)
{
    for (int i = 0; i < 3; ++i) {
        const qreal y = 21 - i * 5;
        fill(p, k.fg);
        p.drawRect(QRectF(8, y, 16, 3));
        p.drawEllipse(QRectF(8, y + 0.5, 16, 5));
        // stroke clears the brush, so it is set again to fill the top face in fg while the bg
        // outline parts it from the side.
        stroke(p, k.bg, 1);
        p.setBrush(k.fg);
        p.drawEllipse(QRectF(8, y - 2.5, 16, 5));
    }
}

// Card body with a full-width stripe, a chip and a text line cut out in bg.
void card(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(5, 9, 22, 15), 2, 2);
    fill(p, k.bg);
    p.drawRect(QRectF(5, 12, 22, 3));
    p.drawRect(QRectF(8, 18, 6, 3));
    p.drawRect(QRectF(17, 19, 7, 1.3));
}

// Trapezoid cup on a saucer bar, an arc for the handle, and two S-curves of steam.
void cup(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPolygon(poly({{7, 12}, {21, 12}, {19, 23}, {9, 23}}));
    p.drawRect(QRectF(5, 24, 18, 2));
    stroke(p, k.fg, 2);
    // A start of -90·16 with a span of 180·16 covers the right half of the ellipse, from six
    // o'clock through three to twelve.
    p.drawArc(QRectF(17, 13.5, 7, 6), -90 * 16, 180 * 16);
    stroke(p, k.fg, 1.3);
    QPainterPath s1(QPointF(11, 10));
    s1.cubicTo(QPointF(9, 8), QPointF(13, 7), QPointF(11, 4));
    QPainterPath s2(QPointF(16, 10));
    s2.cubicTo(QPointF(14, 8), QPointF(18, 7), QPointF(16, 4));
    p.drawPath(s1);
    p.drawPath(s2);
}

// Three tines joined by an arc, a thick handle, then a knife blade filled as a closed curved path
// above a thicker handle line.
void forkKnife(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 1.6);
    p.drawLine(QPointF(8, 6), QPointF(8, 12));
    p.drawLine(QPointF(11, 6), QPointF(11, 12));
    p.drawLine(QPointF(14, 6), QPointF(14, 12));
    // Starting at 180·16 and spanning 180·16 gives the lower half of the 6×6 ellipse, bowing below
    // the tines between x 8 and 14.
    p.drawArc(QRectF(8, 8, 6, 6), 180 * 16, 180 * 16);
    stroke(p, k.fg, 2.2);
    p.drawLine(QPointF(11, 14), QPointF(11, 26));
    fill(p, k.fg);
    QPainterPath blade(QPointF(20, 5));
    blade.cubicTo(QPointF(25, 8), QPointF(25, 14), QPointF(23, 17));
    blade.lineTo(QPointF(20, 17));
    blade.closeSubpath();
    p.drawPath(blade);
    stroke(p, k.fg, 2.4);
    p.drawLine(QPointF(21.2, 17), QPointF(21.2, 26));
}

// Pump body and base, a window cut out in bg, and the hose as a stroked polyline from the body's
// right side.
void fuel(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(7, 6, 12, 20), 1.5, 1.5);
    p.drawRect(QRectF(5, 25, 16, 2));
    fill(p, k.bg);
    p.drawRect(QRectF(9, 9, 8, 5));
    stroke(p, k.fg, 1.6);
    p.drawPolyline(poly({{19, 11}, {23, 13}, {23, 21}, {25, 22}, {26, 20}, {26, 11}, {24, 8}}));
}

// A filled rectangle with the flap drawn as a bg V from corner to centre to corner.
void envelope(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(5, 9, 22, 15));
    stroke(p, k.bg, 1.6);
    p.drawPolyline(poly({{5.5, 9.5}, {16, 18}, {26.5, 9.5}}));
}

// Flat caps and mitre joins keep the end of the stem and the corners of the P square.
void parking(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 4, Qt::FlatCap, Qt::MiterJoin);
    QPainterPath path(QPointF(12, 27));
    path.lineTo(QPointF(12, 7));
    path.lineTo(QPointF(17, 7));
    // The 10×10 rect is centred at (17, 12); the arc starts at 90°, the top point (17, 7) where
    // the line ended, and sweeps -180° round the right side to (17, 17), and the next line closes
    // the bowl back to the stem.
    path.arcTo(QRectF(12, 7, 10, 10), 90, -180);
    path.lineTo(QPointF(12, 17));
    p.drawPath(path);
}

// Headboard, frame and footboard, with a pillow and a blanket on top.
void bed(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(5, 8, 2.5, 18));
    p.drawRect(QRectF(5, 18, 22, 4));
    p.drawRect(QRectF(24.5, 18, 2.5, 8));
    p.drawRoundedRect(QRectF(9, 13.5, 6, 4), 1.5, 1.5);
    p.drawRoundedRect(QRectF(16, 14, 9, 4), 1, 1);
}

// Onion dome as two mirrored cubics meeting at (16, 7), a stroked cross above it, and an arched
// door cut into the base.
void church(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(10, 17, 12, 10));
    QPainterPath dome(QPointF(16, 7));
    dome.cubicTo(QPointF(17, 10), QPointF(23, 11), QPointF(21, 16));
    dome.lineTo(QPointF(11, 16));
    dome.cubicTo(QPointF(9, 11), QPointF(15, 10), QPointF(16, 7));
    p.drawPath(dome);
    stroke(p, k.fg, 1.5);
    p.drawLine(QPointF(16, 2.5), QPointF(16, 8));
    p.drawLine(QPointF(13.5, 4.5), QPointF(18.5, 4.5));
    fill(p, k.bg);
    p.drawRoundedRect(QRectF(14, 21, 4, 6), 2, 2);
}

// The back mask is filled in a fixed light grey, not taken from Ink, and drawn first so the front
// mask overlaps it.
void masks(QPainter& p, const Ink& k)
{
    fill(p, QColor(0xD0D0D0));
    p.drawEllipse(QRectF(13, 10, 13, 16));
    fill(p, k.fg);
    p.drawEllipse(QRectF(6, 5, 13, 16));
    fill(p, k.bg);
    p.drawEllipse(QRectF(8.5, 10, 3, 2.5));
    p.drawEllipse(QRectF(13.5, 10, 3, 2.5));
    p.drawEllipse(QRectF(16.5, 15, 3, 2.5));
    p.drawEllipse(QRectF(21.5, 15, 3, 2.5));
    stroke(p, k.bg, 1.4);
    // The first arc spans 200° to 340°, the lower part of its ellipse; the second spans 20° to
    // 160°, the upper part.
    p.drawArc(QRectF(9, 11, 7, 6), 200 * 16, 140 * 16);
    p.drawArc(QRectF(17, 20.5, 7, 5), 20 * 16, 140 * 16);
}

// Two reels with bg hubs above a body with a lens cone on its right.
void movieCamera(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(10, 9), 4, 4);
    p.drawEllipse(QPointF(19, 9), 4, 4);
    p.drawRoundedRect(QRectF(5, 14, 16, 10), 1.5, 1.5);
    p.drawPolygon(poly({{21, 19}, {27, 15}, {27, 23}}));
    fill(p, k.bg);
    p.drawEllipse(QPointF(10, 9), 1.3, 1.3);
    p.drawEllipse(QPointF(19, 9), 1.3, 1.3);
}

// A disc with a bg pentagon of radius 4 at its centre, and five bg lines running from each corner
// out to radius 9 along the same angle.
void ball(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(16, 16), 11, 11);
    fill(p, k.bg);
    QPolygonF pent;
    for (int i = 0; i < 5; ++i) {
        // Corners start straight up and step 72°, so i = 0 gives (16, 12).
        const qreal a = -M_PI / 2 + i * 2 * M_PI / 5;
        pent << QPointF(16 + 4 * std::cos(a), 16 + 4 * std::sin(a));
    }
    p.drawPolygon(pent);
    stroke(p, k.bg, 1.2);
    for (int i = 0; i < 5; ++i) {
        const qreal a = -M_PI / 2 + i * 2 * M_PI / 5;
        p.drawLine(QPointF(16 + 4 * std::cos(a), 16 + 4 * std::sin(a)),
                   QPointF(16 + 9 * std::cos(a), 16 + 9 * std::sin(a)));
    }
}

// Shield outline from two mirrored cubics meeting at the point (16, 28), with a star of radius 6
// cut out in bg.
void shield(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    QPainterPath s(QPointF(16, 4));
    s.lineTo(QPointF(26, 8));
    s.cubicTo(QPointF(26, 18), QPointF(21, 24), QPointF(16, 28));
    s.cubicTo(QPointF(11, 24), QPointF(6, 18), QPointF(6, 8));
    s.closeSubpath();
    p.drawPath(s);
    fill(p, k.bg);
    star(p, QPointF(16, 15), 6);
}

// Outer flame as six cubics closing at its tip (16, 3), with an inner flame filled in bg.
void flame(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    QPainterPath f(QPointF(16, 3));
    f.cubicTo(QPointF(19, 10), QPointF(26, 13), QPointF(24, 21));
    f.cubicTo(QPointF(23, 26), QPointF(19, 28), QPointF(16, 28));
    f.cubicTo(QPointF(12, 28), QPointF(8, 26), QPointF(8, 20));
    f.cubicTo(QPointF(8, 15), QPointF(12, 13), QPointF(12, 9));
    f.cubicTo(QPointF(14, 11), QPointF(15, 13), QPointF(14, 15));
    f.cubicTo(QPointF(17, 12), QPointF(17, 7), QPointF(16, 3));
    p.drawPath(f);
    fill(p, k.bg);
    QPainterPath in(QPointF(16, 15));
    in.cubicTo(QPointF(18, 19), QPointF(21, 20), QPointF(20, 24));
    in.cubicTo(QPointF(19, 27), QPointF(13, 27), QPointF(12, 24));
    in.cubicTo(QPointF(12, 21), QPointF(15, 19), QPointF(16, 15));
    p.drawPath(in);
}

// Ears first, then the head drawn over them, then eyes and nose in bg.
void teddy(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(9, 9), 4, 4);
    p.drawEllipse(QPointF(23, 9), 4, 4);
    p.drawEllipse(QPointF(16, 17), 10, 9.5);
    fill(p, k.bg);
    p.drawEllipse(QPointF(12.5, 15), 1.6, 1.6);
    p.drawEllipse(QPointF(19.5, 15), 1.6, 1.6);
    p.drawEllipse(QPointF(16, 20.5), 2.5, 2);
}

// Three upright books with bg bands, a fourth one leaning, all on a shelf bar.
void books(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(6, 8, 4, 17));
    p.drawRect(QRectF(11, 6, 4, 19));
    p.drawRect(QRectF(16, 10, 3.5, 15));
    p.drawPolygon(poly({{21, 11}, {24.5, 10}, {28, 24}, {24.5, 25}}));
    p.drawRect(QRectF(4, 25.5, 24, 2));
    fill(p, k.bg);
    p.drawRect(QRectF(6, 11, 4, 1.2));
    p.drawRect(QRectF(11, 9, 4, 1.2));
    p.drawRect(QRectF(16, 13, 3.5, 1.2));
}

// Pediment, lintel, four columns at x 7, 12.2, 17.4 and 22.6, and two steps.
void museum(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPolygon(poly({{16, 4}, {28, 11}, {4, 11}}));
    p.drawRect(QRectF(5, 11.5, 22, 2));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(7 + i * 5.2, 14.5, 2.6, 9));
    p.drawRect(QRectF(5, 24, 22, 2));
    p.drawRect(QRectF(3.5, 26.5, 25, 1.5));
}

// Body, cab, chimney and rail, with the cab window cut out in bg.
void train(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(5, 12, 15, 9));
    p.drawRect(QRectF(17, 7, 9, 14));
    p.drawRect(QRectF(8, 7, 3, 5));
    p.drawRect(QRectF(4, 25.5, 24, 1.5));
    fill(p, k.bg);
    p.drawRect(QRectF(19.5, 9.5, 4.5, 4));
    wheels(p, k, 22.5, 9, 16, 2.8);
    // The third wheel is drawn with the fg fill that wheels left in force.
    p.drawEllipse(QPointF(23, 22.5), 2.8, 2.8);
}

// Fuselage along the local y axis, wings and tail symmetric about x = 0, turned 45° about the
// centre as in pencil.
void plane(QPainter& p, const Ink& k)
{
    p.save();
    p.translate(16, 16);
    p.rotate(45);
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(-2, -13, 4, 26), 2, 2);
    p.drawPolygon(poly({{-1.5, -3}, {-13, 3}, {-13, 5.5}, {-1.5, 2.5}, {1.5, 2.5}, {13, 5.5}, {13, 3}, {1.5, -3}}));
    p.drawPolygon(poly({{-1, 8}, {-6, 12}, {-6, 13.5}, {0, 11.5}, {6, 13.5}, {6, 12}, {1, 8}}));
    p.restore();
}

// Body, windows cut out, wheels with bg hubs, and a checker sign on the roof.
void taxiCar(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPolygon(poly({{4, 16}, {8, 15}, {11, 10}, {21, 10}, {24, 15}, {28, 16.5}, {28, 22}, {4, 22}}));
    fill(p, k.bg);
    p.drawPolygon(poly({{12, 11.5}, {15.3, 11.5}, {15.3, 15}, {9.8, 15}}));
    p.drawPolygon(poly({{16.7, 11.5}, {20.2, 11.5}, {22.2, 15}, {16.7, 15}}));
    wheels(p, k, 22, 10, 22, 3);
    // wheels left the fg fill set, so bg is set again for the hubs, and fg again for the sign
    // after them.
    fill(p, k.bg);
    p.drawEllipse(QPointF(10, 22), 1.2, 1.2);
    p.drawEllipse(QPointF(22, 22), 1.2, 1.2);
    fill(p, k.fg);
    // Squares at x 12.5, 15 and 17.5; i % 2 puts the middle one 1.5 lower, at y 7, level with the
    // bar below.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(12.5 + i * 2.5, 5.5 + (i % 2) * 1.5, 1.5, 1.5));
    p.drawRect(QRectF(12.5, 7, 7, 1.5));
}

// Turned -45°: a rounded handle and a round head, with a bg notch cut down into the head to make
// the jaw.
void wrench(QPainter& p, const Ink& k)
{
    p.save();
    p.translate(16, 16);
    p.rotate(-45);
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(-2.2, -4, 4.4, 16), 2, 2);
    p.drawEllipse(QPointF(0, -7), 6, 6);
    fill(p, k.bg);
    // The notch runs from y -14 to -7, past the head's top at -13, so it opens the ring.
    p.drawRect(QRectF(-2, -14, 4, 7));
    p.restore();
}

// Rings are outlines only, since stroke clears the brush; then two crossing blades in a thicker
// pen.
void scissors(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 2);
    p.drawEllipse(QPointF(10, 22), 3.5, 3.5);
    p.drawEllipse(QPointF(22, 22), 3.5, 3.5);
    stroke(p, k.fg, 2.6);
    p.drawLine(QPointF(12.5, 19.5), QPointF(23, 5));
    p.drawLine(QPointF(19.5, 19.5), QPointF(9, 5));
}

// One closed path tracing the whole handset outline.
void handset(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    QPainterPath h;
    h.moveTo(8, 5);
    h.lineTo(13, 5);
    h.lineTo(14, 11);
    h.lineTo(11, 13);
    h.cubicTo(QPointF(12, 16), QPointF(15, 20), QPointF(19, 21));
    h.lineTo(21, 18);
    h.lineTo(27, 19);
    h.lineTo(27, 24);
    h.cubicTo(QPointF(25, 27), QPointF(19, 27), QPointF(14, 23));
    h.cubicTo(QPointF(9, 19), QPointF(5, 13), QPointF(6, 8));
    h.closeSubpath();
    p.drawPath(h);
}

// A figure with a round head and two legs, a figure with a triangular skirt, and a thin divider
// between.
void toilets(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(9.5, 7), 2.4, 2.4);
    p.drawRect(QRectF(7, 10.5, 5, 8));
    p.drawRect(QRectF(7.2, 18, 2, 8));
    p.drawRect(QRectF(9.8, 18, 2, 8));
    p.drawEllipse(QPointF(22.5, 7), 2.4, 2.4);
    p.drawPolygon(poly({{22.5, 10.5}, {27, 20}, {18, 20}}));
    p.drawRect(QRectF(20.2, 20, 2, 6));
    p.drawRect(QRectF(22.8, 20, 2, 6));
    stroke(p, k.fg, 1.2);
    p.drawLine(QPointF(16, 5), QPointF(16, 27));
}

// Trunk first, then four overlapping discs forming the crown over its top.
void tree(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(14.5, 18, 3, 9));
    p.drawEllipse(QPointF(16, 10), 6, 6);
    p.drawEllipse(QPointF(11, 15), 5, 5);
    p.drawEllipse(QPointF(21, 15), 5, 5);
    p.drawEllipse(QPointF(16, 16), 5, 4);
}

// Head, arm as a bent line, and two rows of waves.
void pool(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(21, 9), 3, 3);
    stroke(p, k.fg, 2.2);
    p.drawPolyline(poly({{7, 16}, {14, 11}, {19, 15}}));
    stroke(p, k.fg, 1.8);
    for (int row = 0; row < 2; ++row) {
        const qreal y = 20 + row * 5;
        QPainterPath w(QPointF(4, y));
        for (int i = 0; i < 4; ++i)
            w.quadTo(QPointF(7 + i * 6, y + (i % 2 ? 2.5 : -2.5)), QPointF(10 + i * 6, y));
        p.drawPath(w);
    }
}

// Awning with a scalloped edge and two stripes cut out, then posts, counter and three round goods
// on it.
void market(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPolygon(poly({{7, 4}, {25, 4}, {28, 10}, {4, 10}}));
    for (int i = 0; i < 4; ++i)
        p.drawChord(QRectF(4 + i * 6, 7, 6, 6), 180 * 16, 180 * 16);
    fill(p, k.bg);
    p.drawPolygon(poly({{11.5, 4}, {14, 4}, {13, 10}, {10, 10}}));
    p.drawPolygon(poly({{18, 4}, {20.5, 4}, {22, 10}, {19, 10}}));
    fill(p, k.fg);
    p.drawRect(QRectF(5, 13, 2, 14));
    p.drawRect(QRectF(25, 13, 2, 14));
    p.drawRect(QRectF(5, 21, 22, 3));
    p.drawEllipse(QPointF(11, 18.3), 2.4, 2.4);
    p.drawEllipse(QPointF(16, 18.3), 2.4, 2.4);
    p.drawEllipse(QPointF(21, 18.3), 2.4, 2.4);
}

// Dot, stem, serif and base of a lower-case i.
void info(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(16, 7.5), 2.8, 2.8);
    p.drawRect(QRectF(14, 12, 4, 12));
    p.drawRect(QRectF(11.5, 12, 4, 2));
    p.drawRect(QRectF(11.5, 24, 9, 2.5));
}

// A disc with a smaller offset bg disc biting into it to leave a crescent, then a star drawn back
// in fg over the bite.
void crescent(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(14, 16), 10, 10);
    fill(p, k.bg);
    p.drawEllipse(QPointF(18, 14), 8.5, 8.5);
    fill(p, k.fg);
    star(p, QPointF(21, 15), 4.5);
}

// Heart from four cubics, with a pulse line stroked across it in bg.
void heart(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    QPainterPath h(QPointF(16, 27));
    h.cubicTo(QPointF(7, 20), QPointF(3, 15), QPointF(5, 10));
    h.cubicTo(QPointF(7, 5), QPointF(13, 5), QPointF(16, 10));
    h.cubicTo(QPointF(19, 5), QPointF(25, 5), QPointF(27, 10));
    h.cubicTo(QPointF(29, 15), QPointF(25, 20), QPointF(16, 27));
    p.drawPath(h);
    stroke(p, k.bg, 1.8);
    p.drawPolyline(poly({{5, 15}, {11, 15}, {13, 11}, {16, 20}, {18, 13}, {20, 15}, {27, 15}}));
}

// One closed path: the crown and two roots meeting at the notch between y 19 and 24.
void tooth(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    QPainterPath t(QPointF(16, 8));
    t.cubicTo(QPointF(13, 5), QPointF(6, 5), QPointF(7, 12));
    t.cubicTo(QPointF(8, 17), QPointF(9, 20), QPointF(10, 26));
    t.cubicTo(QPointF(11, 28), QPointF(13, 27), QPointF(13.5, 24));
    t.lineTo(QPointF(14.5, 19));
    t.lineTo(QPointF(17.5, 19));
    t.lineTo(QPointF(18.5, 24));
    t.cubicTo(QPointF(19, 27), QPointF(21, 28), QPointF(22, 26));
    t.cubicTo(QPointF(23, 20), QPointF(24, 17), QPointF(25, 12));
    t.cubicTo(QPointF(26, 5), QPointF(19, 5), QPointF(16, 8));
    p.drawPath(t);
}

// A pad and four toes.
void paw(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(16, 21), 6.5, 5.5);
    p.drawEllipse(QPointF(7.5, 14), 2.6, 3.2);
    p.drawEllipse(QPointF(12, 8.5), 2.6, 3.2);
    p.drawEllipse(QPointF(20, 8.5), 2.6, 3.2);
    p.drawEllipse(QPointF(24.5, 14), 2.6, 3.2);
}

// Building, flag pole and flag, with two rows of four windows cut out at x 8, 12.4, 16.8 and 21.2.
void townHall(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(6, 14, 20, 13));
    p.drawRect(QRectF(15.2, 3, 1.6, 11));
    p.drawRect(QRectF(16.8, 3.5, 7, 4.5));
    fill(p, k.bg);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawRect(QRectF(8 + c * 4.4, 16.5 + r * 5, 2.4, 3));
}

// Board as a diamond, cap below it, and a tassel as a cord polyline ending in a short bar.
void mortarboard(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPolygon(poly({{16, 6}, {29, 12}, {16, 18}, {3, 12}}));
    p.drawPolygon(poly({{9, 15}, {16, 18.5}, {23, 15}, {23, 22}, {16, 25}, {9, 22}}));
    stroke(p, k.fg, 1.3);
    p.drawPolyline(poly({{16, 12}, {26, 13}, {26, 22}}));
    fill(p, k.fg);
    p.drawRect(QRectF(25, 21, 2, 4));
}

// A bar through two outer and two inner plates.
void dumbbell(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(4, 15, 24, 2.5));
    p.drawRoundedRect(QRectF(6, 9, 4, 14.5), 1, 1);
    p.drawRoundedRect(QRectF(22, 9, 4, 14.5), 1, 1);
    p.drawRoundedRect(QRectF(10.5, 11, 2.5, 10.5), 1, 1);
    p.drawRoundedRect(QRectF(19, 11, 2.5, 10.5), 1, 1);
}

// Canopy as the upper half-pie of a 22×18 ellipse, whose straight edge lies on y 14.
void umbrella(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPie(QRectF(5, 5, 22, 18), 0, 180 * 16);
    fill(p, k.bg);
    // Three bg ellipses centred at x 8.7, 16 and 23.3, each 7.3 wide, together span 5.05 to 26.95
    // along that edge and bite scallops into it.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(8.7 + i * 7.3, 14.2), 3.65, 1.8);
    stroke(p, k.fg, 1.8);
    p.drawLine(QPointF(16, 13), QPointF(16, 26));
    QPainterPath sand(QPointF(4, 27));
    sand.quadTo(QPointF(16, 23), QPointF(28, 27));
    p.drawPath(sand);
}

// Ring, shank, stock and arms stroked; fluke tips filled at each end.
void anchor(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 2.2);
    p.drawEllipse(QPointF(16, 6.5), 2.6, 2.6);
    p.drawLine(QPointF(16, 9), QPointF(16, 26));
    p.drawLine(QPointF(11, 13), QPointF(21, 13));
    // The arc spans 200° to 340°, the lower part of the ellipse, from the left arm round to the
    // right.
    p.drawArc(QRectF(6, 12, 20, 14), 200 * 16, 140 * 16);
    fill(p, k.fg);
    p.drawPolygon(poly({{4.5, 17}, {9, 18}, {6, 21.5}}));
    p.drawPolygon(poly({{27.5, 17}, {23, 18}, {26, 21.5}}));
}

// Round caps but mitre joins, so the ends stay rounded while the inner corners stay sharp; feet
// bars are added at each end.
void metro(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 3.2, Qt::RoundCap, Qt::MiterJoin);
    p.drawPolyline(poly({{6, 25}, {10, 7}, {16, 19}, {22, 7}, {26, 25}}));
    fill(p, k.fg);
    p.drawRect(QRectF(4, 24, 5, 2.5));
    p.drawRect(QRectF(23, 24, 5, 2.5));
}

// Two wheels, frame triangles, seat and handlebar, all stroked.
void bicycle(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 1.8);
    p.drawEllipse(QPointF(9, 20), 5, 5);
    p.drawEllipse(QPointF(23, 20), 5, 5);
    p.drawPolyline(poly({{9, 20}, {13, 12}, {21, 12}, {23, 20}}));
    p.drawPolyline(poly({{9, 20}, {16, 20}, {21, 12}}));
    p.drawLine(QPointF(16, 20), QPointF(13, 12));
    p.drawLine(QPointF(11.5, 10), QPointF(15, 10));
    p.drawPolyline(poly({{21, 12}, {20, 8}, {23, 8}}));
}

// Body and top, then a bg ring, an fg lens inside it, and a bg flash window.
void camera(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(4, 10, 24, 15), 2.5, 2.5);
    p.drawRect(QRectF(11, 7, 9, 4));
    fill(p, k.bg);
    p.drawEllipse(QPointF(16, 17.5), 5.2, 5.2);
    fill(p, k.fg);
    p.drawEllipse(QPointF(16, 17.5), 3.2, 3.2);
    fill(p, k.bg);
    p.drawRect(QRectF(22, 12, 3, 2));
}

// A dot with three arcs of radius 5.5, 11 and 16.5 centred on it, each the quarter from 45° to
// 135°, the part above the dot.
void signal(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(16, 24), 2.6, 2.6);
    stroke(p, k.fg, 2.4, Qt::FlatCap);
    for (int i = 1; i <= 3; ++i) {
        const qreal r = 5.5 * i;
        p.drawArc(QRectF(16 - r, 24 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
}

// Case, neck and stand, with the screen cut out in bg.
void monitor(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(4, 6, 24, 16), 1.5, 1.5);
    p.drawRect(QRectF(14, 22, 4, 3));
    p.drawRect(QRectF(10, 25, 12, 2));
    fill(p, k.bg);
    p.drawRect(QRectF(6.5, 8.5, 19, 11));
}

// One closed path, the collar a quadratic dip between the shoulders.
void tshirt(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    QPainterPath s(QPointF(12, 5));
    s.quadTo(QPointF(16, 9), QPointF(20, 5));
    s.lineTo(QPointF(28, 9));
    s.lineTo(QPointF(25, 15));
    s.lineTo(QPointF(22, 13.5));
    s.lineTo(QPointF(22, 27));
    s.lineTo(QPointF(10, 27));
    s.lineTo(QPointF(10, 13.5));
    s.lineTo(QPointF(7, 15));
    s.lineTo(QPointF(4, 9));
    s.closeSubpath();
    p.drawPath(s);
}

// Boot outline as a closed path, and a sole bar below it.
void boot(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    QPainterPath b(QPointF(9, 5));
    b.lineTo(QPointF(17, 5));
    b.lineTo(QPointF(17, 15));
    b.cubicTo(QPointF(21, 16), QPointF(28, 17), QPointF(28, 22));
    b.lineTo(QPointF(28, 24));
    b.lineTo(QPointF(7, 24));
    b.lineTo(QPointF(8, 15));
    b.closeSubpath();
    p.drawPath(b);
    p.drawRect(QRectF(7, 25, 21, 2));
}

// Gem outline with facet lines stroked over it in bg.
void diamond(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPolygon(poly({{10, 7}, {22, 7}, {28, 13}, {16, 27}, {4, 13}}));
    stroke(p, k.bg, 1);
    p.drawLine(QPointF(4.5, 13), QPointF(27.5, 13));
    p.drawPolyline(poly({{10, 7}, {12.5, 13}, {16, 26.5}, {19.5, 13}, {22, 7}}));
    p.drawPolyline(poly({{12.5, 13}, {16, 7}, {19.5, 13}}));
}

// Stem and leaf, five petals of radius 3.6 set 5.5 from the centre (16, 11), and a bg centre.
void flower(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 2);
    p.drawLine(QPointF(16, 16), QPointF(16, 28));
    fill(p, k.fg);
    p.drawEllipse(QRectF(16, 21, 7, 3.5));
    for (int i = 0; i < 5; ++i) {
        const qreal a = -M_PI / 2 + i * 2 * M_PI / 5;
        p.drawEllipse(QPointF(16 + 5.5 * std::cos(a), 11 + 5.5 * std::sin(a)), 3.6, 3.6);
    }
    fill(p, k.bg);
    p.drawEllipse(QPointF(16, 11), 2.6, 2.6);
}

// Back, arms, seat and legs, with a bg line parting the seat cushions.
void sofa(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRoundedRect(QRectF(7, 8, 18, 10), 2, 2);
    p.drawRoundedRect(QRectF(3, 13, 6, 11), 2, 2);
    p.drawRoundedRect(QRectF(23, 13, 6, 11), 2, 2);
    p.drawRect(QRectF(8, 18.5, 16, 5.5));
    p.drawRect(QRectF(5, 24, 2, 3));
    p.drawRect(QRectF(25, 24, 2, 3));
    fill(p, k.bg);
    p.drawRect(QRectF(15.5, 19, 1, 5));
}

// Face, hands stroked in bg, and four marks at 12, 3, 6 and 9 o'clock.
void clock(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawEllipse(QPointF(16, 16), 11, 11);
    stroke(p, k.bg, 2.2);
    p.drawLine(QPointF(16, 16), QPointF(16, 8.5));
    p.drawLine(QPointF(16, 16), QPointF(21.5, 19));
    fill(p, k.bg);
    for (int i = 0; i < 12; i += 3) {
        const qreal a = i * M_PI / 6;
        // i steps 0, 3, 6, 9, so a is 0°, 90°, 180° and 270°; x uses sin and y subtracts cos, so i
        // = 0 is the top mark at (16, 7) and i = 3 is (25, 16).
        p.drawEllipse(QPointF(16 + 9 * std::sin(a), 16 - 9 * std::cos(a)), 1, 1);
    }
}

// Hook as a stroked path, the body as an outlined triangle since stroke cleared the brush, and a
// filled bar below.
void hanger(QPainter& p, const Ink& k)
{
    stroke(p, k.fg, 2);
    QPainterPath h(QPointF(13, 9));
    h.cubicTo(QPointF(13, 5), QPointF(19, 5), QPointF(19, 8.5));
    h.cubicTo(QPointF(19, 11), QPointF(16, 11), QPointF(16, 13));
    p.drawPath(h);
    p.drawPolygon(poly({{16, 13}, {28, 22}, {4, 22}}));
    fill(p, k.fg);
    p.drawRect(QRectF(8, 23.5, 16, 3));
}

// Post, base and beam, pans as lower-half chords, and their strings stroked.
void scales(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(15, 5, 2, 20));
    p.drawRect(QRectF(10, 25, 12, 2.5));
    p.drawRect(QRectF(5, 7.5, 22, 2));
    p.drawChord(QRectF(3, 13, 10, 7), 180 * 16, 180 * 16);
    p.drawChord(QRectF(19, 13, 10, 7), 180 * 16, 180 * 16);
    stroke(p, k.fg, 1);
    p.drawPolyline(poly({{3.5, 16.5}, {8, 9}, {12.5, 16.5}}));
    p.drawPolyline(poly({{19.5, 16.5}, {24, 9}, {28.5, 16.5}}));
}

// Tub as a lower-half chord with a rim bar, and three S-shaped wisps rising from it.
void steam(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawChord(QRectF(5, 12, 22, 15), 180 * 16, 180 * 16);
    p.drawRect(QRectF(4, 18.5, 24, 1.5));
    stroke(p, k.fg, 1.8);
    for (int i = 0; i < 3; ++i) {
        const qreal x = 10 + i * 6;
        QPainterPath s(QPointF(x, 16));
        s.cubicTo(QPointF(x - 3, 13), QPointF(x + 3, 10), QPointF(x, 5));
        p.drawPath(s);
    }
}

// A tapered shaft on a two-step plinth.
void obelisk(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPolygon(poly({{16, 3}, {19, 7}, {18.5, 22}, {13.5, 22}, {13, 7}}));
    p.drawRect(QRectF(10, 22, 12, 3));
    p.drawRect(QRectF(7, 25, 18, 2.5));
}

// A block with bg mortar lines: three horizontal ones 4.75 apart, at y 11.75, 16.5 and 21.25.
void bricks(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawRect(QRectF(4, 7, 24, 19));
    stroke(p, k.bg, 1.2, Qt::FlatCap);
    for (int r = 1; r < 4; ++r)
        p.drawLine(QPointF(4, 7 + r * 4.75), QPointF(28, 7 + r * 4.75));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            // Joints at x 8, 16 and 24, shifted by 4 on odd rows; the shift makes the third joint
            // 28, the block's right edge, so the test drops it.
            const qreal x = 8 + c * 8 + (r % 2 ? 4 : 0);
            if (x < 28)
                p.drawLine(QPointF(x, 7 + r * 4.75), QPointF(x, 7 + (r + 1) * 4.75));
        }
}

void tent(QPainter& p, const Ink& k)
{
    fill(p, k.fg);
    p.drawPolygon(poly({{16, 5}, {29, 26}, {3, 26}}));
    fill(p, k.bg);
    p.drawPolygon(poly({{16, 12}, {21, 26}, {11, 26}}));
    stroke(p, k.fg, 1.5);
    p.drawLine(QPointF(16, 5), QPointF(16, 2.5));
}

// One entry of the table: a UTF-8 title, the badge colour, and the function that draws the symbol.
struct Picture {
    const char* title;
    QRgb badge;
    void (*draw)(QPainter&, const Ink&);
};

// Position in this table is the index that iconPictureTitle and drawIconPicture take; the size
// comes from IconPictureCount, so a list longer than that fails to compile.
const std::array<Picture, IconPictureCount> pictures{{
    {"Магазин", Shop, shopBag},
    {"Продукты", Shop, cart},
    {"Аптека", Pharmacy, greenCross},
    {"Автобусная остановка", Transport, busFront},
    {"Трамвай", Transport, tram},
    {"Троллейбус", Transport, trolleybus},
    {"Школа", Education, pencil},
    {"Больница", Health, hospital},
    {"Банк", Finance, coins},
    {"Банкомат", Finance, card},
    {"Кафе", Food, cup},
    {"Ресторан", Food, forkKnife},
    {"АЗС", Service, fuel},
    {"Почта", Public, envelope},
    {"Стоянка", Transport, parking},
    {"Гостиница", Service, bed},
    {"Храм", Faith, church},
    {"Театр", Culture, masks},
    {"Кинотеатр", Culture, movieCamera},
    {"Стадион", Sport, ball},
    {"Полиция", Safety, shield},
    {"Пожарная часть", Fire, flame},
    {"Детский сад", Education, teddy},
    {"Библиотека", Education, books},
    {"Музей", Culture, museum},
    {"Вокзал", Transport, train},
    {"Аэропорт", Transport, plane},
    {"Такси", Taxi, taxiCar},
    {"Автосервис", Service, wrench},
    {"Парикмахерская", Service, scissors},
    {"Телефон", Public, handset},
    {"Туалет", Public, toilets},
    {"Парк", Nature, tree},
    {"Бассейн", Sport, pool},
    {"Рынок", Shop, market},
    {"Справочная", Public, info},
    {"Мечеть", Faith, crescent},
    {"Поликлиника", Health, heart},
    {"Стоматология", Health, tooth},
    {"Ветеринарная клиника", Nature, paw},
    {"Администрация", Public, townHall},
    {"Университет", Education, mortarboard},
    {"Спортзал", Sport, dumbbell},
    {"Пляж", Nature, umbrella},
    {"Причал", Transport, anchor},
    {"Метро", Transport, metro},
    {"Прокат велосипедов", Sport, bicycle},
    {"Фотоуслуги", Service, camera},
    {"Связь", Public, signal},
    {"Компьютеры", Shop, monitor},
    {"Одежда", Shop, tshirt},
    {"Обувь", Shop, boot},
    {"Ювелирный магазин", Shop, diamond},
    {"Цветы", Shop, flower},
    {"Мебель", Shop, sofa},
    {"Ремонт часов", Service, clock},
    {"Химчистка", Service, hanger},
    {"Нотариус", Public, scales},
    {"Баня", Service, steam},
    {"Памятник", Culture, obelisk},
    {"Стройматериалы", Shop, bricks},
    {"Туризм", Nature, tent},
}};

} // namespace

// Title converted from its UTF-8 literal, or an empty string for any index outside the table.
QString iconPictureTitle(int index)
{
    return index >= 0 && index < IconPictureCount ? QString::fromUtf8(pictures[std::size_t(index)].title) : QString();
}

// Builds the picture of one index in three layers: key-colour background, badge, symbol.
QImage drawIconPicture(int index)
{
    // RGB32 has no alpha channel, so transparency is carried only by the key colour filled below.
    QImage img(IconPictureSize, IconPictureSize, QImage::Format_RGB32);
    // The transparent colour, 0x00BBGGRR $FFFF00, is cyan.
    img.fill(QColor(0, 255, 255));
    // An index outside the table gives the all-cyan image with no badge.
    if (index < 0 || index >= IconPictureCount)
        return img;
    const Picture& pic = pictures[std::size_t(index)];
    // A QColor built from a QRgb is opaque, so the zero top byte of the constants does not make
    // the badge transparent.
    const QColor badge(pic.badge);
    QPainter p(&img);
    // The badge's outer edge stays hard: blended edge pixels would keep a cyan
    // tint once the transparent colour is keyed out.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Outline is the badge colour with its value divided by 1.4.
    p.setPen(badge.darker(140));
    p.setBrush(badge);
    p.drawRoundedRect(QRect(1, 1, 29, 29), 5, 5);
    // Antialiasing is turned on only for the symbol, whose edges then blend with the badge colour.
    p.setRenderHint(QPainter::Antialiasing, true);
    // A badge equal to Taxi gets near-black ink; every other badge gets white.
    const Ink ink{pic.badge == Taxi ? QColor(0x20, 0x20, 0x20) : QColor(Qt::white), badge};
    // The painter still holds the badge pen and brush here; each drawing function sets its own
    // through fill or stroke before its first shape.
    pic.draw(p, ink);
    return img;
}
