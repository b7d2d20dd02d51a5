/*
 * Draws the card icons with QPainter into small transparent images on demand and keeps each one
 * for reuse. Each helper paints one shape in a 16-unit coordinate space, mostly with the shared
 * round pen style. drawCardIcon picks the helpers for an index, and CardIcon stores the result in
 * a static slot, so later calls return the stored image instead of drawing again. AddCardIcon
 * hands that image, with its index, to a rich-content cell.
 */
#include "ui/cards/CardIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <optional>

namespace {

const QColor ink(60, 60, 60);
const QColor blue(40, 100, 200);
const QColor green(30, 140, 60);
const QColor orange(230, 130, 20);

// Round caps and joins keep the short strokes of a 16-pixel picture from ending in square corners;
// the width defaults to 1.2 units.
QPen pen(const QColor& c, double w = 1.2)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A receiver curve 3 units wide runs from (3,4) to (12,13), with a filled rounded square over each
// end; the brush stays set to `c` afterwards.
void handset(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.moveTo(3, 4);
    path.cubicTo(3, 10, 6, 13, 12, 13);
    p.setPen(pen(c, 3));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1.5, 2, 4, 4), 1, 1);
    p.drawRoundedRect(QRectF(10, 10.5, 4, 4), 1, 1);
}

void envelope(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
}

// The sheet is always outlined in ink. The `lines` rules in colour `c` start at y 4.5 and step
// 2.5, so 4 lines sit at 4.5, 7, 9.5 and 12, inside the sheet's bottom edge at 14.5.
void sheet(QPainter& p, const QColor& c, int lines)
{
    p.setPen(pen(ink));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.setPen(pen(c, 1));
    for (int i = 0; i < lines; ++i)
        p.drawLine(QPointF(5.5, 4.5 + 2.5 * i), QPointF(10.5, 4.5 + 2.5 * i));
}

void globe(QPainter& p)
{
    p.setPen(pen(blue));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

// The outline starts at the tip (8,15), curves up the left side to (3,6), arcs over the top of a
// 10-unit circle from 180° through 0° to (13,6), then curves back down to the tip.
void pin(QPainter& p)
{
    QPainterPath path;
    path.moveTo(8, 15);
    path.cubicTo(3, 9, 3, 7.5, 3, 6);
    path.arcTo(QRectF(3, 1, 10, 10), 180, -180);
    path.cubicTo(13, 7.5, 13, 9, 8, 15);
    p.setPen(pen(QColor(160, 30, 30)));
    p.setBrush(QColor(220, 60, 50));
    p.drawPath(path);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8, 6), 2, 2);
}

void bubble(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 2, 13, 9), 3, 3);
    path.moveTo(4, 10.5);
    path.lineTo(3.5, 14.5);
    path.lineTo(8, 10.5);
    p.setPen(pen(c));
    p.setBrush(QColor(255, 250, 210));
    // simplified() unites the tail triangle with the rounded box, so the outline is drawn as one
    // shape with no seam where they overlap.
    p.drawPath(path.simplified());
    p.setPen(pen(c, 1));
    p.drawLine(QPointF(4.5, 5.5), QPointF(11.5, 5.5));
    p.drawLine(QPointF(4.5, 8), QPointF(9.5, 8));
}

void mobile(QPainter& p)
{
    p.setPen(pen(ink));
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(4.5, 1, 7, 14), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 210, 255));
    p.drawRect(QRectF(5.75, 2.75, 4.5, 8));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 13), 0.9, 0.9);
}

void flower(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    // Each petal is drawn after moving the origin to the centre and turning a further 72°, so five
    // turns cover 360°. save/restore resets the transform, so the rotations do not add up.
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.translate(8, 8);
        p.rotate(72 * i);
        p.drawEllipse(QPointF(0, -4), 2.6, 3.4);
        p.restore();
    }
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QPointF(8, 8), 2.3, 2.3);
}

void callBadge(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 160, 230));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("S"));
}

void clock(QPainter& p)
{
    p.setPen(pen(blue, 1.4));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(pen(ink, 1.4));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void cup(QPainter& p)
{
    p.setPen(pen(orange));
    p.setBrush(Qt::white);
    QPainterPath body;
    body.moveTo(2.5, 6);
    body.lineTo(11.5, 6);
    body.lineTo(11.5, 9);
    body.cubicTo(11.5, 12.5, 9, 13.5, 7, 13.5);
    body.cubicTo(5, 13.5, 2.5, 12.5, 2.5, 9);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: starting at 90° and sweeping -180° draws the
    // right half of the ellipse as the handle.
    p.drawArc(QRectF(9.5, 6.5, 5, 4.5), 90 * 16, -180 * 16);
    p.setPen(pen(QColor(150, 150, 150), 1));
    p.drawLine(QPointF(5, 2), QPointF(5, 4.5));
    p.drawLine(QPointF(8, 1.5), QPointF(8, 4.5));
    p.drawLine(QPointF(1.5, 15), QPointF(14.5, 15));
}

} // namespace

namespace {

// Every icon is a kCardIconSize square, filled transparent and antialiased. Case 3 draws the sheet
// first, so the handset lies on top of it.
QImage drawCardIcon(int index)
{
    QImage img(kCardIconSize, kCardIconSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 2: handset(p, green); break;
    case 3:
        sheet(p, ink, 2);
        handset(p, blue);
        break;
    case 4: envelope(p, blue); break;
    case 5: sheet(p, blue, 4); break;
    case 8: globe(p); break;
    case 9: pin(p); break;
    case 10: sheet(p, orange, 4); break;
    case 11: bubble(p, orange); break;
    case 12: mobile(p); break;
    case 13: flower(p); break;
    case 14: callBadge(p); break;
    case 15: clock(p); break;
    case 16: cup(p); break;
    // An index with no picture ends the painter before the image goes out of scope and returns a
    // null image.
    default:
        p.end();
        return {};
    }
    return img;
}

} // namespace

QImage CardIcon(int index)
{
    // Drawn once: a list of thousands of cards shows the same few pictures,
    // and one image per icon lets the views share it.
    static std::array<std::optional<QImage>, 17> drawn;
    // Out-of-range indices return a null image without touching the cache. In-range indices
    // without a picture store their null result too, so they are not drawn again.
    if (index < 0 || std::size_t(index) >= drawn.size())
        return {};
    std::optional<QImage>& icon = drawn[std::size_t(index)];
    if (!icon)
        icon = drawCardIcon(index);
    return *icon;
}

platform::RichItem& AddCardIcon(platform::RichContent& cell, int index, int paraStyle, int tag)
{
    return cell.addIcon(CardIcon(index), index, paraStyle, tag);
}
