/*
 * Draws the four module pictures as vector shapes on a transparent 72-pixel pixmap, each wrapped
 * in a QIcon. Every drawing function writes in 24-unit coordinates; drawn scales the painter so
 * these fill the pixmap, runs the function and ends painting before making the icon.
 * ModulePictures returns them in the order that the TModulePicture indices name.
 */
#include "ui/directorypanel/ModulePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

#include <functional>

namespace {

// Drawn on a grid of 24 units, large enough to stay sharp at any icon size.
constexpr int kUnits = 24;
// Three pixels per unit: a painter scaled by 72/24 puts the unit point (12, 12) at pixel (36, 36),
// the pixmap's centre.
constexpr int kPixels = 72;

QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(kPixels, kPixels);
    // The pixmap's content is undefined until filled, so the transparent fill is what lets the
    // corners around each shape show through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Computed in double so a size that does not divide evenly still gives the exact factor.
    p.scale(double(kPixels) / kUnits, double(kPixels) / kUnits);
    draw(p);
    // Painting must end before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pixmap);
}

void discount(QPainter& p)
{
    p.setPen(QPen(QColor(0x8c, 0x10, 0x10), 1));
    p.setBrush(QColor(0xe0, 0x26, 0x26));
    // A round badge with a serrated edge.
    QPainterPath badge;
    constexpr int teeth = 12;
    // 24 vertices, 15 degrees apart (pi/12), alternate radius 11 at even i and 9 at odd i, giving
    // 12 teeth; i = 0 gives (23, 12).
    for (int i = 0; i < 2 * teeth; ++i) {
        const double r = i % 2 ? 9.0 : 11.0;
        const double a = i * 3.14159265358979 / teeth;
        const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
        // The first vertex starts the path, and each later one draws a line to it; closeSubpath
        // then joins the last vertex, at 345 degrees, back to the first.
        i ? badge.lineTo(pt) : badge.moveTo(pt);
    }
    badge.closeSubpath();
    p.drawPath(badge);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    // The slash, with the two rings drawn next at its ends, makes the "%" on the badge.
    p.drawLine(QPointF(8.5, 15.5), QPointF(15.5, 8.5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.4));
    p.drawEllipse(QPointF(8.8, 8.8), 1.7, 1.7);
    p.drawEllipse(QPointF(15.2, 15.2), 1.7, 1.7);
}

void timetable(QPainter& p)
{
    // A bus from the side, and the clock of its timetable.
    p.setPen(QPen(QColor(0x0b, 0x3d, 0x7a), 1));
    p.setBrush(QColor(0x2b, 0x78, 0xd0));
    p.drawRoundedRect(QRectF(1.5, 6.5, 19, 11), 2.5, 2.5);
    p.setBrush(QColor(0xd8, 0xec, 0xff));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(3.5 + i * 4.5, 8.5, 3.5, 3.5));
    p.drawRect(QRectF(17, 8.5, 2.5, 6));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawEllipse(QPointF(6, 18), 2.2, 2.2);
    p.drawEllipse(QPointF(16, 18), 2.2, 2.2);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 0.8));
    p.setBrush(Qt::white);
    // The clock face sits at the upper right over the bus's roof corner; the two hands run from
    // its centre.
    p.drawEllipse(QPointF(18.5, 5.5), 4.5, 4.5);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18.5, 5.5), QPointF(18.5, 2.6));
    p.drawLine(QPointF(18.5, 5.5), QPointF(20.6, 6.6));
}

void events(QPainter& p)
{
    // A ticket with notched ends and a star.
    QPainterPath ticket;
    ticket.addRoundedRect(QRectF(1.5, 5.5, 21, 13), 1.5, 1.5);
    QPainterPath notches;
    notches.addEllipse(QPointF(1.5, 12), 2.5, 2.5);
    notches.addEllipse(QPointF(22.5, 12), 2.5, 2.5);
    // Each circle is centred on a short edge at the ticket's mid-height (12, halfway between 5.5
    // and 18.5), so the subtraction cuts a half-round notch into each end.
    ticket = ticket.subtracted(notches);
    p.setPen(QPen(QColor(0x9a, 0x4a, 0x00), 1));
    p.setBrush(QColor(0xf5, 0x9b, 0x1c));
    p.drawPath(ticket);
    p.setPen(QPen(QColor(0x9a, 0x4a, 0x00), 0.8, Qt::DashLine));
    p.drawLine(QPointF(7, 6.5), QPointF(7, 17.5));
    QPolygonF star;
    // Ten vertices, 36 degrees apart, alternate radius 5 and 2.2; the start at -90 degrees puts
    // the first tip straight up, because y grows downward.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 2.2 : 5.0;
        const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
        star << QPointF(14.5 + r * std::cos(a), 12.3 + r * std::sin(a));
    }
    p.setPen(QPen(QColor(0x9a, 0x4a, 0x00), 0.6));
    p.setBrush(QColor(0xff, 0xf3, 0x8a));
    p.drawPolygon(star);
}

void tv(QPainter& p)
{
    // A television set with its aerial.
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 7), QPointF(7.5, 1.5));
    p.drawLine(QPointF(12, 7), QPointF(16.5, 1.5));
    p.setPen(QPen(QColor(0x22, 0x22, 0x22), 1));
    p.setBrush(QColor(0x6b, 0x4a, 0x2e));
    p.drawRoundedRect(QRectF(1.5, 6.5, 21, 14), 2, 2);
    // The gradient runs across the screen from its upper left to its lower right.
    QLinearGradient screen(QPointF(3, 8), QPointF(17, 19));
    screen.setColorAt(0, QColor(0x9f, 0xe0, 0xff));
    screen.setColorAt(1, QColor(0x1c, 0x6e, 0xa8));
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(3.5, 8.5, 14, 10), 1.5, 1.5);
    p.setBrush(QColor(0xd0, 0xd0, 0xd0));
    p.drawEllipse(QPointF(20, 11), 1.1, 1.1);
    p.drawEllipse(QPointF(20, 15), 1.1, 1.1);
}

} // namespace

QList<QIcon> ModulePictures()
{
    // The order must match TModulePicture: 0 discount, 1 timetable, 2 events, 3 TV. Each call
    // draws new pixmaps.
    return {drawn(discount), drawn(timetable), drawn(events), drawn(tv)};
}
