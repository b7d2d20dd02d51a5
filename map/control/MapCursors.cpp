/*
 * Draws the map's own cursors in code as 32 x 32 transparent images with hot spots and hands them
 * out together with Qt's standard shapes for the platform cursor numbers. draw() picks the drawing
 * function from the id's range, entry() keeps each picture once it has been drawn, and Cursor()
 * builds a QCursor from that entry and keeps it in a second cache that is emptied when the
 * application shuts down. The public functions test IsMapCursor before indexing any table by id −
 * First. ScrollSign and ErrorPicture draw a new image on every call.
 */
#include "map/control/MapCursors.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Side of every cursor picture in pixels.
constexpr int kSize = 32;
// 1020 − 1000 + 1 = 21 map cursors; kNames and both caches have exactly this many slots.
constexpr int kCount = TZybMapCursors::Last - TZybMapCursors::First + 1;

// Indexed by id − First, so the order must follow the enum, e.g. Linza (1008) is index 8.
const std::array<const char*, kCount> kNames = {
    "ZYBLEFT",      "ZYBUP",         "ZYBRight",       "ZYBDown",        "ZYBLeftUp",     "ZYBRightUp",
    "ZYBRightDown", "ZYBLeftDown",   "Linza",          "Rotate",         "MovePixel",     "ZYBSCRLEFT",
    "ZYBSCRUP",     "ZYBSCRRIGHT",   "ZYBSCRDOWN",     "ZYBSCRLEFTUP",   "ZYBSCRRIGHTUP", "ZYBSCRRIGHTDOWN",
    "ZYBSCRLEFTDOWN", "EYEDROPPER",  "ZYBHAND",
};

// Screen angle (clockwise, y down) of each direction in the order left, up,
// right, down, left-up, right-up, right-down, left-down.
constexpr std::array<double, 8> kDirection = {180, 270, 0, 90, 225, 315, 45, 135};

// Centre of the 32 x 32 square; the directional pictures and arrowheads are turned about this
// point.
const QPointF kCentre(16, 16);

// Starts fully transparent so only the drawn shape shows in the cursor.
QImage blank()
{
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A point mapped through this turns about kCentre; with y pointing down a positive angle turns
// clockwise, so 90° takes (28, 16) to (16, 28), which points down as kDirection expects.
QTransform turnAboutCentre(double degrees)
{
    return QTransform().translate(kCentre.x(), kCentre.y()).rotate(degrees).translate(-kCentre.x(), -kCentre.y());
}

// Rounds to the nearest pixel and clamps to 0..31 so the hot spot lies inside the picture, e.g.
// (27.6, −0.4) becomes (28, 0).
QPoint toPixel(QPointF p)
{
    return QPoint(std::clamp(int(std::lround(p.x())), 0, kSize - 1), std::clamp(int(std::lround(p.y())), 0, kSize - 1));
}

// White shape with a black outline: readable on light and dark map colours.
void outlined(QPainter& p, const QPainterPath& path, qreal width = 1.5)
{
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// A black line on a white halo.
void haloLine(QPainter& p, const QPainterPath& path, qreal width)
{
    p.setBrush(Qt::NoBrush);
    // The white pen is 2.5 wider than the black one drawn over it, leaving a 1.25-pixel white rim
    // on each side.
    p.setPen(QPen(Qt::white, width + 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// Scroll zone: a block arrow pointing to the edge; the hot spot is its tip.
QImage zoneArrow(double angle, QPoint& hot)
{
    // Drawn pointing right (angle 0) with its tip at (28, 16), then turned to its direction.
    QPolygonF arrow;
    arrow << QPointF(5, 12.5) << QPointF(17, 12.5) << QPointF(17, 6) << QPointF(28, 16) << QPointF(17, 26)
          << QPointF(17, 19.5) << QPointF(5, 19.5);
    const QTransform t = turnAboutCentre(angle);
    QPainterPath path;
    path.addPolygon(t.map(arrow));
    path.closeSubpath();
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    outlined(p, path);
    // One pixel behind the tip, turned with the arrow: for left (180°) (27, 16) becomes (5, 16).
    hot = toPixel(t.map(QPointF(27, 16)));
    return img;
}

// Middle-button pan: the pan origin as a small ring with an arrowhead in the
// direction of travel; the hot spot is the ring's centre.
QImage panArrow(double angle, QPoint& hot)
{
    const QTransform t = turnAboutCentre(angle);
    QPolygonF head;
    // The head points right before turning; the ring stays at the centre whatever the angle.
    head << QPointF(21, 9) << QPointF(30, 16) << QPointF(21, 23);
    QPainterPath headPath;
    headPath.addPolygon(t.map(head));
    headPath.closeSubpath();
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    ring.addEllipse(kCentre, 5, 5);
    outlined(p, ring);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(kCentre, 1.6, 1.6);
    // The 3-pixel white stroke leaves a 1.5-pixel rim outside the head once fillPath paints its
    // inside black.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(headPath);
    p.fillPath(headPath, Qt::black);
    hot = toPixel(kCentre);
    return img;
}

// Lens: a magnifying glass with a plus; the hot spot is the middle of the glass.
QImage lens(QPoint& hot)
{
    const QPointF c(12.5, 12.5);
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath handle;
    handle.moveTo(19.5, 19.5);
    handle.lineTo(28, 28);
    // Drawn before the glass so the circles paint over it where they overlap.
    haloLine(p, handle, 4.5);
    p.setPen(QPen(Qt::black, 2.2));
    p.setBrush(QColor(225, 238, 255));
    p.drawEllipse(c, 8.5, 8.5);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    // A white ring just outside the black rim (8.5 plus half of the 2.2 pen) separates the glass
    // from dark map colours.
    p.drawEllipse(c, 10, 10);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(c.x() - 4.5, c.y()), QPointF(c.x() + 4.5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 4.5), QPointF(c.x(), c.y() + 4.5));
    // (12.5, 12.5) rounds to (13, 13), since lround rounds halves away from zero.
    hot = toPixel(c);
    return img;
}

// Rotation handle: a circular arrow turning clockwise around the hot spot.
QImage rotate(QPoint& hot)
{
    const double r = 9;
    // Qt's arc angles are counter-clockwise with y up, so 90 is the top of the circle and a sweep
    // of −290 ends at −200°, at the left just above the centre.
    const double startDeg = 90;    // counter-clockwise from the positive x axis, y up
    const double sweep = -290;     // clockwise
    QPainterPath arc;
    arc.arcMoveTo(QRectF(kCentre.x() - r, kCentre.y() - r, 2 * r, 2 * r), startDeg);
    arc.arcTo(QRectF(kCentre.x() - r, kCentre.y() - r, 2 * r, 2 * r), startDeg, sweep);
    const double end = (startDeg + sweep) * std::numbers::pi / 180;
    const QPointF e = arc.currentPosition();
    // A point at angle θ sits at (cx + r·cosθ, cy − r·sinθ) on screen; moving with falling θ gives
    // the direction (sinθ, cosθ), at −200° about (0.34, −0.94), upwards.
    const QPointF dir(std::sin(end), std::cos(end));   // travel direction of a clockwise turn
    const QPointF side(-dir.y(), dir.x());
    QPainterPath head;
    // A triangle whose tip is 6 pixels ahead of the arc's end and whose base is 10 pixels wide
    // across it.
    head.moveTo(e + dir * 6);
    head.lineTo(e + side * 5);
    head.lineTo(e - side * 5);
    head.closeSubpath();
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    haloLine(p, arc, 2.6);
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(head);
    p.fillPath(head, Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(kCentre, 1.5, 1.5);
    hot = toPixel(kCentre);
    return img;
}

// Vertex handle: a small square on a four-way cross with arrowheads.
QImage movePixel(QPoint& hot)
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath cross;
    cross.moveTo(16, 4);
    cross.lineTo(16, 28);
    cross.moveTo(4, 16);
    cross.lineTo(28, 16);
    haloLine(p, cross, 1.5);
    for (int k = 0; k < 4; ++k) {
        QPolygonF head;
        head << QPointF(25, 12) << QPointF(30.5, 16) << QPointF(25, 20);
        QPainterPath path;
        // One head pointing right, turned 0, 90, 180 and 270 degrees about the centre for the four
        // arms.
        path.addPolygon(turnAboutCentre(90.0 * k).map(head));
        path.closeSubpath();
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.fillPath(path, Qt::black);
    }
    // Without antialiasing the 8 x 8 square's 1-pixel edges fall on whole pixels around the
    // centre.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(12, 12, 8, 8);
    hot = toPixel(kCentre);
    return img;
}

// Eyedropper: a pipette leaning up to the right; the hot spot is its tip.
QImage eyeDropper(QPoint& hot)
{
    const QPointF tip(3, 28);
    // The pipette is built along +x from its tip at the origin, then placed at (3, 28) and turned
    // −45° (counter-clockwise on screen) so it leans up to the right; the bulb's far end lands
    // near (27, 4), inside the picture.
    const QTransform t = QTransform().translate(tip.x(), tip.y()).rotate(-45);
    QPainterPath tube;
    tube.moveTo(0, 0);
    tube.lineTo(4, -1.6);
    tube.lineTo(20, -1.6);
    tube.lineTo(20, 1.6);
    tube.lineTo(4, 1.6);
    tube.closeSubpath();
    QPainterPath collar;
    collar.addRoundedRect(QRectF(19, -4.5, 4, 9), 1, 1);
    QPainterPath bulb;
    bulb.addRoundedRect(QRectF(22.5, -3.6, 11, 7.2), 3.5, 3.5);
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    outlined(p, tube, 1.3);
    p.setPen(QPen(Qt::black, 1.3));
    p.setBrush(QColor(60, 60, 60));
    p.drawPath(bulb);
    p.setBrush(QColor(170, 170, 170));
    // The collar is drawn last so it covers the joints of tube and bulb.
    p.drawPath(collar);
    // The hot spot is given in picture coordinates, without the pipette's transform.
    p.resetTransform();
    hot = toPixel(tip);
    return img;
}

// Open hand for dragging the map; the hot spot is the palm.
QImage hand(QPoint& hot)
{
    struct Finger {
        double x, top;
    };
    const std::array<Finger, 4> fingers = {{{10, 6}, {14, 3.5}, {18, 4.5}, {22, 7.5}}};
    QPainterPath shape;
    for (const Finger& f : fingers) {
        QPainterPath finger;
        finger.addRoundedRect(QRectF(f.x, f.top, 4, 20 - f.top), 2, 2);
        // The fingers, palm and thumb are united into one path so outlined() draws a single
        // contour with no inner edges.
        shape = shape.united(finger);
    }
    QPainterPath palm;
    palm.addRoundedRect(QRectF(10, 13, 16, 16), 5, 5);
    shape = shape.united(palm);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-2.25, -9, 4.5, 12), 2.25, 2.25);
    // The thumb is built centred on the origin, turned −40° and moved to (11.5, 23).
    shape = shape.united(QTransform().translate(11.5, 23).rotate(-40).map(thumb));
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    outlined(p, shape, 1.4);
    p.setPen(QPen(Qt::black, 1.1, Qt::SolidLine, Qt::RoundCap));
    // Creases at the left edge of fingers 2..4, from 3 pixels below the lower of the two
    // neighbouring tops down to 16; for the second finger max(3.5, 6) + 3 = 9.
    for (std::size_t k = 1; k < fingers.size(); ++k)
        p.drawLine(QPointF(fingers[k].x, std::max(fingers[k].top, fingers[k - 1].top) + 3), QPointF(fingers[k].x, 16));
    // A fixed point that lies inside the picture, so it is not passed through toPixel.
    hot = QPoint(17, 17);
    return img;
}

struct Entry {
    QImage Picture;
    QPoint Hot;
};

// Relies on the enum order: ids up to ZybLeftDown take kDirection[id − First], the pan ids reuse
// the same table from their own start (ZybScrDown 1014 → index 3 → 90°), and any other id gets the
// hand.
Entry draw(int id)
{
    Entry e;
    const int k = id - TZybMapCursors::First;
    if (id <= TZybMapCursors::ZybLeftDown)
        e.Picture = zoneArrow(kDirection[k], e.Hot);
    else if (id >= TZybMapCursors::ZybScrLeft && id <= TZybMapCursors::ZybScrLeftDown)
        e.Picture = panArrow(kDirection[id - TZybMapCursors::ZybScrLeft], e.Hot);
    else if (id == TZybMapCursors::Linza)
        e.Picture = lens(e.Hot);
    else if (id == TZybMapCursors::Rotate)
        e.Picture = rotate(e.Hot);
    else if (id == TZybMapCursors::MovePixel)
        e.Picture = movePixel(e.Hot);
    else if (id == TZybMapCursors::EyeDropper)
        e.Picture = eyeDropper(e.Hot);
    else
        e.Picture = hand(e.Hot);
    return e;
}

// Draws a picture on its first request and returns the stored one afterwards; callers check the
// id's range first.
const Entry& entry(int id)
{
    static std::array<std::optional<Entry>, kCount> pictures;
    auto& slot = pictures[static_cast<std::size_t>(id - TZybMapCursors::First)];
    if (!slot)
        slot = draw(id);
    return *slot;
}

// Cursors hold pixmaps, which must go before the application does.
std::array<std::optional<QCursor>, kCount>& cursorCache()
{
    static std::array<std::optional<QCursor>, kCount> cache;
    // The post routine is registered once, on the first call; qAddPostRoutine runs it while the
    // QCoreApplication is being destroyed, emptying every cached cursor before the application
    // goes.
    static const bool registered = [] {
        qAddPostRoutine([] {
            for (auto& c : cursorCache())
                c.reset();
        });
        return true;
    }();
    (void)registered;
    return cache;
}

} // namespace

QString TZybMapCursors::Name(int id)
{
    // Ids outside 1000..1020 give an empty string.
    return IsMapCursor(id) ? QString::fromLatin1(kNames[static_cast<std::size_t>(id - First)]) : QString();
}

QImage TZybMapCursors::Picture(int id)
{
    return IsMapCursor(id) ? entry(id).Picture : QImage();
}

QPoint TZybMapCursors::HotSpot(int id)
{
    return IsMapCursor(id) ? entry(id).Hot : QPoint();
}

QCursor TZybMapCursors::Cursor(int id)
{
    if (IsMapCursor(id)) {
        // A map cursor is built from its picture and hot spot once and copied from the cache
        // afterwards.
        auto& slot = cursorCache()[static_cast<std::size_t>(id - First)];
        if (!slot) {
            const Entry& e = entry(id);
            slot = QCursor(QPixmap::fromImage(e.Picture), e.Hot.x(), e.Hot.y());
        }
        return *slot;
    }
    // Standard numbers map to Qt shapes and are built on each call; crDefault, crArrow and unknown
    // numbers fall to the arrow.
    switch (id) {
    case crCross:
        return QCursor(Qt::CrossCursor);
    case crSizeNESW:
        return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS:
        return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE:
        return QCursor(Qt::SizeHorCursor);
    case crHourGlass:
        return QCursor(Qt::WaitCursor);
    case crHandPoint:
        return QCursor(Qt::PointingHandCursor);
    case crSizeAll:
        return QCursor(Qt::SizeAllCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

QImage TZybMapCursors::ScrollSign()
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    // A nearly opaque white disc (alpha 230) of radius 14 with a black rim fills almost the whole
    // 32-pixel square.
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(kCentre, 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Four arrowheads pointing outwards, one turned 0, 90, 180 and 270 degrees about the centre.
    for (int k = 0; k < 4; ++k) {
        QPolygonF head;
        head << QPointF(22, 11.5) << QPointF(27.5, 16) << QPointF(22, 20.5);
        p.drawPolygon(turnAboutCentre(90.0 * k).map(head));
    }
    p.drawEllipse(kCentre, 2.2, 2.2);
    return img;
}

QImage TZybMapCursors::ErrorPicture()
{
    // Opaque RGB32: unlike the cursors this picture has no transparency.
    QImage img(kSize, kSize, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    QPainter p(&img);
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    // With a 1-pixel pen the white frame covers the outer pixel ring 0..31 and the black one the
    // ring just inside it.
    p.drawRect(0, 0, kSize - 1, kSize - 1);
    p.setPen(Qt::black);
    p.drawRect(1, 1, kSize - 3, kSize - 3);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    const QString text = QStringLiteral("Error!");
    // Where Arial is missing the stand-in face may be wider: narrow it to fit the frame.
    const qreal room = kSize - 3 - 3; // up to the column before the inner frame's neighbour
    const qreal width = QFontMetricsF(font, &img).horizontalAdvance(text);
    // The stretch shrinks the text in proportion, at least to 50 %: text measuring 33 pixels
    // against a room of 26 gets stretch 78.
    if (width > room)
        font.setStretch(std::max(50, int(100 * room / width)));
    p.setFont(font);
    p.setPen(QColor(255, 255, 0));
    // The text box starts at (3, 4), inside both frames.
    p.drawText(QRect(3, 4, kSize - 5, kSize - 6), Qt::AlignLeft | Qt::AlignTop, text);
    return img;
}
