/*
 * Draws an old-style paper plan of the region's first non-region city and saves it as
 * "scan/plan.jpg" in the city's folder, with a tile index that places it over the map area.
 * drawScanPlan rebuilds the city's sample map with the directory's options and takes the union of
 * the objects' frames as the town. It widens that by Margin on every side to get the sheet and
 * sizes the picture from the sheet, capped at MaxSide pixels. PlanPainter then draws the map in
 * layers, and ageSheet yellows and grains the result. One SampleRandom, seeded from the region and
 * the unit name plus the city folder, feeds both stages in that order, so reordering any random
 * draw changes every later one.
 */
#include "tests/support/sample/ScanPlanUnit.h"

#include "map/print/ScanMapFile.h"
#include "platform/Xml.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/SampleStreets.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sample {
namespace {

// The type codes of the sample map's objects.
constexpr int StreetType = 10, RiverType = 20, RailType = 40, BuildingType = 100, ParkType = 200;
// Map units of paper around the town: its fields and woods.
constexpr double Margin = 420;
// Pixels per map unit of the scan, less for a town too large for one picture.
constexpr double PixelsPerUnit = 1.0;
// The longest side of the picture, in pixels. drawScanPlan lowers the scale below PixelsPerUnit
// until the longer side of the sheet fits: a sheet 8000 units wide gets 5000 / 8000 = 0.625 pixels
// per unit.
constexpr int MaxSide = 5000;

// Paper is both the sheet's fill and the colour drawn over the middle of streets and railways,
// leaving only their edges or rails in ink.
const QColor Paper(236, 225, 196);
const QColor Ink(74, 52, 36);
const QColor Wash(120, 140, 90);
const QColor Water(110, 135, 150);

QPointF pt(const TZybMapPoint& p) { return {p.X, p.Y}; }

// The points are read as a start point followed by groups of three: two control points, then the
// end of the curve. A trailing group of fewer than three points is left out. For example, 6 points
// give one curve through p[1], p[2] and p[3], and p[4] and p[5] are dropped.
QPainterPath bezierPath(const TZybPoints& p)
{
    QPainterPath path;
    if (p.empty())
        return path;
    path.moveTo(pt(p[0]));
    for (size_t i = 1; i + 2 < p.size(); i += 3)
        path.cubicTo(pt(p[i]), pt(p[i + 1]), pt(p[i + 2]));
    return path;
}

QPolygonF polygon(const TZybPoints& p)
{
    QPolygonF poly;
    for (const TZybMapPoint& q : p)
        poly << pt(q);
    return poly;
}

// The size is in points and is scaled with the painter, like everything else on the sheet. The
// style hint lets font matching fall back to another serif face.
QFont planFont(double size, bool italic, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(size);
    f.setItalic(italic);
    f.setBold(bold);
    return f;
}

// The streets named after the revolution had other names on a plan of 1912:
// the modern name (as after "ул." and as after the other kinds) and the old one.
struct OldName {
    const char* street;
    const char* other;
    const char* oldStreet;
    const char* oldOther;
};
// Each row holds a modern name in two forms and the old name in the same two forms. oldStreetName
// tries the first form before the second, and the first row that matches wins.
const OldName OldNames[] = {
    {"Ленина", "Ленина", "Дворянская", "Дворянский"},       {"Советская", "Советский", "Соборная", "Соборный"},
    {"Мира", "Мира", "Церковная", "Церковный"},             {"Гагарина", "Гагарина", "Полицейская", "Полицейский"},
    {"Кирова", "Кирова", "Купеческая", "Купеческий"},       {"Октябрьская", "Октябрьский", "Покровская", "Покровский"},
    {"Первомайская", "Первомайский", "Троицкая", "Троицкий"}, {"Комсомольская", "Комсомольский", "Ямская", "Ямской"},
    {"Победы", "Победы", "Сенная", "Сенной"},               {"Горького", "Горького", "Богоявленская", "Богоявленский"},
    {"Маяковского", "Маяковского", "Петровская", "Петровский"}, {"Молодёжная", "Молодёжный", "Слободская", "Слободской"},
    {"Центральная", "Центральный", "Большая", "Большой"},   {"Строителей", "Строителей", "Кузнечная", "Кузнечный"},
    {"Свердлова", "Свердлова", "Никольская", "Никольский"}, {"Калинина", "Калинина", "Мещанская", "Мещанский"},
    {"Фрунзе", "Фрунзе", "Казанская", "Казанский"},         {"Чапаева", "Чапаева", "Песочная", "Песочный"},
    {"Куйбышева", "Куйбышева", "Ильинская", "Ильинский"},   {"Рабочая", "Рабочий", "Фабричная", "Фабричный"},
};

// The street's name as the plan of 1912 writes it.
QString oldStreetName(const QString& name)
{
    for (const OldName& n : OldNames) {
        // The match is on the end of the full name after a space, so the kind in front is kept.
        // For "ул. Ленина" the tail " Ленина" has 7 characters, and chopped(6) removes "Ленина".
        // That leaves "ул. ", to which "Дворянская" is added.
        for (const auto& [now, then] : {std::pair{n.street, n.oldStreet}, std::pair{n.other, n.oldOther}}) {
            const QString tail = u' ' + QString::fromUtf8(now);
            if (name.endsWith(tail))
                return name.chopped(tail.size() - 1) + QString::fromUtf8(then);
        }
    }
    // Names with no match in the table are written unchanged.
    return name;
}

// Holds references to the map and to the random stream, so both must outlive it. drawScanPlan uses
// it only as a temporary inside its painter's scope.
class PlanPainter {
public:
    PlanPainter(const TZybMapContent& map, const QRectF& area, const QString& townName, SampleRandom& random)
        : map_(map), area_(area), town_(townName), random_(random)
    {
    }

    // Layers go from bottom to top, so each later one covers the earlier ones. The order also
    // fixes the sequence of random draws, so moving a step changes every random choice after it.
    void paint(QPainter& p)
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        outskirts(p);
        // Parks and rivers share one pass in map order, so where they overlap the later object in
        // the list lies on top.
        for (const TZYBMapObjectMem& o : map_.Objects) {
            if (o.TypeCode == ParkType)
                park(p, o);
            else if (o.TypeCode == RiverType && o.Points)
                river(p, *o.Points);
        }
        for (const TZYBMapObjectMem& o : map_.Objects)
            if (o.TypeCode == BuildingType && o.Points)
                building(p, *o.Points);
        for (const TZYBMapObjectMem& o : map_.Objects)
            if (o.TypeCode == StreetType && o.Points)
                street(p, *o.Points);
        for (const TZYBMapObjectMem& o : map_.Objects)
            if (o.TypeCode == RailType && o.Points)
                railway(p, *o.Points);
        streetNames(p);
        cartouche(p);
        northArrow(p);
        border(p);
    }

private:
    // A random offset between -r and r.
    double jitter(double r) { return random_.real(-r, r); }

    // Fields in strips, a wood and the roads out of town on the paper around it.
    void outskirts(QPainter& p)
    {
        const QRectF town = townRect();
        p.setPen(QPen(Ink, 0.8));
        // This makes up to 90 attempts. A field is skipped when it comes within 30 units of the
        // town, so the number drawn depends on the draws; its size and place are drawn even when
        // it is skipped. real(left, right - w) needs the sheet wider than the field, and the 2 ×
        // Margin of paper (840 units) keeps it so.
        for (int k = 0; k < 90; ++k) {
            const double w = random_.real(160, 320), h = random_.real(120, 260);
            QRectF field(random_.real(area_.left(), area_.right() - w), random_.real(area_.top(), area_.bottom() - h), w, h);
            if (field.intersects(town.adjusted(-30, -30, 30, 30)))
                continue;
            p.save();
            // The clip keeps the jittered strip lines inside the field, and restore drops the clip
            // before the next field.
            p.setClipRect(field);
            p.drawRect(field);
            // Each field's strips run either across or down, chosen by between(0, 1), and are
            // spaced 9 to 14 units apart.
            const bool across = random_.between(0, 1) == 0;
            for (double s = 0; s < (across ? h : w); s += random_.real(9, 14)) {
                if (across)
                    p.drawLine(QPointF(field.left(), field.top() + s), QPointF(field.right(), field.top() + s + jitter(2)));
                else
                    p.drawLine(QPointF(field.left() + s, field.top()), QPointF(field.left() + s + jitter(2), field.bottom()));
            }
            p.restore();
        }
        // A wood beyond the south-east corner of the town.
        p.setPen(QPen(Ink, 0.9));
        // With Margin 420, the wood's centre is 231 units right of the town. Trees spread up to
        // 168 units either way, so they stay between 63 and 399 units beyond the town, inside the
        // paper margin.
        const QPointF wood(town.right() + Margin * 0.55, town.bottom() - Margin * 0.2);
        for (int k = 0; k < 140; ++k) {
            const QPointF c = wood + QPointF(jitter(Margin * 0.4), jitter(Margin * 0.6));
            p.drawEllipse(c, 5.0, 5.0);
            p.drawLine(c + QPointF(0, 5), c + QPointF(0, 9));
        }
        // The main streets run on as roads to the edge of the sheet.
        p.setPen(QPen(Ink, 1.2));
        const double left = area_.left() + 24, right = area_.right() - 24, top = area_.top() + 24;
        for (double y = town.top() + 2 * 130; y < town.bottom() - 100; y += 4 * 130) {
            for (const double off : {-6.0, 6.0}) {
                p.drawLine(QPointF(left, y + off + jitter(8)), QPointF(town.left(), y + off));
                p.drawLine(QPointF(town.right(), y + off), QPointF(right, y + off + jitter(8)));
            }
        }
        for (double x = town.left() + 3 * 180; x < town.right() - 100; x += 5 * 180)
            for (const double off : {-6.0, 6.0})
                p.drawLine(QPointF(x + off + jitter(8), top), QPointF(x + off, town.top()));
        p.setFont(planFont(11, true));
        // The two road labels sit 14 units above the first road row (2 × 130) and the second (6 ×
        // 130).
        p.drawText(QPointF(left + 30, town.top() + 2 * 130 - 14), QStringLiteral("Почтовый тракт"));
        p.drawText(QPointF(town.right() + 40, town.top() + 6 * 130 - 14), QStringLiteral("Дорога к станции"));
        p.drawText(QPointF(town.right() + Margin * 0.3, town.bottom() - Margin * 0.85), QStringLiteral("Казённый лес"));
    }

    void park(QPainter& p, const TZYBMapObjectMem& park)
    {
        // A park with no children draws nothing. Only polygon children that have points are drawn,
        // each as one lawn.
        if (!park.Children)
            return;
        for (const TZYBMapObjectMem& c : *park.Children) {
            if (c.Kind != cPolygon || !c.Points)
                continue;
            const QPolygonF lawn = polygon(*c.Points);
            QColor wash = Wash;
            wash.setAlpha(70);
            p.setPen(QPen(Ink, 1.0));
            p.setBrush(wash);
            p.drawPolygon(lawn);
            p.setBrush(Qt::NoBrush);
            const QRectF r = lawn.boundingRect();
            // Trees sit on a 16-unit grid inside the lawn's bounding box, starting 10 units in
            // from the left and top edges and stopping 6 units short of the right and bottom
            // edges.
            for (double x = r.left() + 10; x < r.right() - 6; x += 16)
                for (double y = r.top() + 10; y < r.bottom() - 6; y += 16)
                    p.drawEllipse(QPointF(x + jitter(3), y + jitter(3)), 3.5, 3.5);
            p.setFont(planFont(8, true));
            p.drawText(r.adjusted(0, 0, 0, -4), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Сквер"));
        }
    }

    void river(QPainter& p, const TZybPoints& points)
    {
        // The band from bezierPath is filled as a closed shape with translucent water.
        const QPainterPath band = bezierPath(points);
        QColor water = Water;
        water.setAlpha(80);
        p.setPen(QPen(Ink, 1.4));
        p.setBrush(water);
        p.drawPath(band);
        p.save();
        p.setClipPath(band);
        p.setPen(QPen(Water.darker(130), 0.7));
        const QRectF r = band.boundingRect();
        for (double y = r.top(); y < r.bottom(); y += 7) {
            QPainterPath ripple;
            ripple.moveTo(r.left(), y);
            for (double x = r.left(); x < r.right(); x += 40) {
                ripple.quadTo(x + 10, y - 2.5, x + 20, y);
                ripple.quadTo(x + 30, y + 2.5, x + 40, y);
            }
            p.drawPath(ripple);
        }
        p.restore();
        p.setFont(planFont(14, true));
        p.drawText(QPointF(r.center().x() - 60, r.center().y() + 5), QStringLiteral("р. Озёрная"));
    }

    void building(QPainter& p, const TZybPoints& points)
    {
        QColor hatch = Ink;
        hatch.setAlpha(150);
        QBrush brush(hatch, Qt::BDiagPattern);
        // The hatch of the pattern is drawn in device pixels: a fine line, as on paper.
        p.setPen(QPen(Ink, 1.1));
        p.setBrush(brush);
        p.drawPolygon(polygon(points));
        p.setBrush(Qt::NoBrush);
    }

    // A street as the two lines of its edges.
    void street(QPainter& p, const TZybPoints& points)
    {
        QPainterPath path;
        // The street needs at least one point. Straight segments join its points.
        path.moveTo(pt(points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(pt(points[i]));
        p.setBrush(Qt::NoBrush);
        // A 15-unit ink line overdrawn by a 12.4-unit paper line leaves two edges (15 - 12.4) / 2
        // = 1.3 units wide. FlatCap ends both lines exactly at the street's end points.
        p.setPen(QPen(Ink, 15, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(path);
        p.setPen(QPen(Paper, 12.4, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(path);
    }

    void railway(QPainter& p, const TZybPoints& points)
    {
        const QPainterPath path = bezierPath(points);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Ink, 6, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(path);
        QPen dashes(Paper, 3.6, Qt::CustomDashLine, Qt::FlatCap);
        // Qt measures the dash pattern in pen widths, so each dash and gap is 4 × 3.6 = 14.4
        // units. This leaves 1.2-unit rails on each side of the paper dashes.
        dashes.setDashPattern({4, 4});
        p.setPen(dashes);
        p.drawPath(path);
    }

    void streetNames(QPainter& p)
    {
        p.setPen(Ink);
        p.setFont(planFont(7.5, true));
        int k = 0;
        for (const TZYBMapObjectMem& o : map_.Objects) {
            if (o.TypeCode != StreetType || !o.Points || o.Points->size() < 2 || !o.Address)
                continue;
            // A negative StreetId becomes a huge size_t and fails the bound check below.
            const auto id = size_t(o.Address->StreetId);
            // k counts only streets whose street index is valid, since the || skips k++ otherwise.
            // Only the first, third and fifth of these (and so on) are labelled.
            if (id >= map_.Streets.size() || k++ % 2 == 1)
                continue;
            const QString name = oldStreetName(map_.Streets[id].Name);
            const QPointF a = pt(o.Points->front()), b = pt(o.Points->back());
            // A street counts as running across when its ends differ more in x than in y. Other
            // street names are rotated 90°, so they read from top to bottom.
            const bool across = std::abs(b.x() - a.x()) > std::abs(b.y() - a.y());
            // Half way along the second block of the street.
            const QPointF at = across ? QPointF(a.x() + 180 * 1.5 + 20, a.y()) : QPointF(a.x(), a.y() + 130 * 1.5 + 20);
            // save and restore undo the translation and rotation before the next name.
            p.save();
            p.translate(at);
            if (!across)
                p.rotate(90);
            p.drawText(QPointF(0, 3), name);
            p.restore();
        }
    }

    void cartouche(QPainter& p)
    {
        // The box is fixed to the sheet's top-left corner. Its bottom, 280 units down, stays
        // inside the 420-unit margin above the town.
        const QRectF box(area_.left() + 60, area_.top() + 50, 560, 230);
        p.setPen(QPen(Ink, 2.2));
        p.setBrush(Paper);
        p.drawRect(box);
        p.setPen(QPen(Ink, 0.8));
        p.drawRect(box.adjusted(8, 8, -8, -8));
        p.setFont(planFont(30, false, true));
        p.drawText(box.adjusted(0, 18, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("ПЛАН"));
        p.setFont(planFont(20, true));
        p.drawText(box.adjusted(0, 78, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("г. ") + town_);
        p.setFont(planFont(10, true));
        p.drawText(box.adjusted(0, 128, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("снят губернской чертёжной в 1912 году"));
        // The scale bar: five parts of fifty sazhens.
        const double x0 = box.left() + 110, y0 = box.top() + 182;
        // Five 68-unit cells alternate ink and paper, starting with ink. The end label is set 30
        // units back from the bar's end at 340.
        for (int i = 0; i < 5; ++i) {
            p.setBrush(i % 2 == 0 ? QBrush(Ink) : QBrush(Paper));
            p.drawRect(QRectF(x0 + i * 68, y0, 68, 9));
        }
        p.setFont(planFont(8, true));
        p.drawText(QPointF(x0 - 2, y0 + 26), QStringLiteral("0"));
        p.drawText(QPointF(x0 + 5 * 68 - 30, y0 + 26), QStringLiteral("250 саж."));
        p.drawText(QPointF(x0 + 110, y0 - 8), QStringLiteral("Масштаб"));
    }

    void northArrow(QPainter& p)
    {
        const QPointF c(area_.right() - 150, area_.top() + 170);
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Ink);
        // The two half-arrows share the tip 90 units above c and a notch 12 units above it; one is
        // filled with ink and the other with paper. The ring is centred 40 units above c, and the
        // letter sits in a box above the tip.
        p.drawPolygon(QPolygonF{c + QPointF(0, -90), c + QPointF(16, 0), c + QPointF(0, -12)});
        p.setBrush(Paper);
        p.drawPolygon(QPolygonF{c + QPointF(0, -90), c + QPointF(-16, 0), c + QPointF(0, -12)});
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c + QPointF(0, -40), 44, 44);
        p.setFont(planFont(16, false, true));
        p.drawText(QRectF(c.x() - 30, c.y() - 136, 60, 30), Qt::AlignCenter, QStringLiteral("С"));
    }

    void border(QPainter& p)
    {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Ink, 4));
        p.drawRect(area_.adjusted(14, 14, -14, -14));
        p.setPen(QPen(Ink, 1));
        const QRectF inner = area_.adjusted(26, 26, -26, -26);
        p.drawRect(inner);
        // Ticks fall every 100 units from inner.left(). A tick is long (10) where int(x) / 100 is
        // a multiple of 5, using the absolute coordinate: x = 554 gives 5, so that tick is long.
        for (double x = inner.left(); x < inner.right(); x += 100)
            p.drawLine(QPointF(x, inner.top()), QPointF(x, inner.top() + (int(x) / 100 % 5 == 0 ? 10 : 5)));
        for (double y = inner.top(); y < inner.bottom(); y += 100)
            p.drawLine(QPointF(inner.left(), y), QPointF(inner.left() + (int(y) / 100 % 5 == 0 ? 10 : 5), y));
    }

    // This reverses drawScanPlan's widening: the sheet less Margin on every side is the union of
    // the objects' frames.
    QRectF townRect() const { return area_.adjusted(Margin, Margin, -Margin, -Margin); }

    const TZybMapContent& map_;
    QRectF area_;
    QString town_;
    SampleRandom& random_;
};

// The look of a scan: yellowing towards the edges, grain, the folds of the
// sheet and spots of age.
void ageSheet(QImage& img, SampleRandom& random)
{
    {
        // The painter lives in an inner scope, so the spots and folds are finished on the image
        // before the pixel loop below reads scanLine.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Makes 60 spots in picture pixels, each a radial gradient. The centre's alpha is from 25
        // to 60, fading to clear at a radius of 4 to 46.
        for (int k = 0; k < 60; ++k) {
            const QPointF c(random.real(0, img.width()), random.real(0, img.height()));
            const double r = random.real(4, 46);
            QRadialGradient g(c, r);
            g.setColorAt(0, QColor(150, 110, 60, random.between(25, 60)));
            g.setColorAt(1, QColor(150, 110, 60, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(c, r, r);
        }
        // Two folds: a dark crease with a lighter band beside it.
        const int fx = img.width() / 2 + random.between(-20, 20), fy = img.height() / 2 + random.between(-20, 20);
        p.setPen(QPen(QColor(110, 90, 60, 90), 2));
        p.drawLine(fx, 0, fx + random.between(-6, 6), img.height());
        p.drawLine(0, fy, img.width(), fy + random.between(-6, 6));
        // The light band runs straight, 5 pixels beside each crease's start, while the crease
        // itself leans by up to 6 pixels.
        p.setPen(QPen(QColor(255, 250, 235, 70), 6));
        p.drawLine(fx + 5, 0, fx + 5, img.height());
        p.drawLine(0, fy + 5, img.width(), fy + 5);
    }
    // edge is half the squared normalised distance from the centre, capped at 1. It is 0 at the
    // centre, 0.5 at the middle of a side and 1 at the corners. Blue darkens most (28% at a
    // corner) and red least (10%), which browns the paper toward the edges.
    const double cx = img.width() / 2.0, cy = img.height() / 2.0;
    for (int y = 0; y < img.height(); ++y) {
        // Each pixel is read as a 32-bit QRgb, which needs a 32-bit format such as the
        // Format_RGB32 that drawScanPlan creates.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double dx = (x - cx) / cx, dy = (y - cy) / cy;
            const double edge = std::min(1.0, 0.5 * (dx * dx + dy * dy));
            // The grain runs from -7 to 7 (next() % 15 - 7). It is added after the darkening and
            // clamped to 0–255, and it takes one random draw per pixel.
            const int grain = int(random.next() % 15) - 7;
            const QRgb c = line[x];
            const auto tone = [&](int v, double darken) { return std::clamp(int(v * (1 - darken * edge)) + grain, 0, 255); };
            line[x] = qRgb(tone(qRed(c), 0.10), tone(qGreen(c), 0.16), tone(qBlue(c), 0.28));
        }
    }
}

// Lets callers return its result directly. error may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool hasScanPlan(const SampleRegion& region, const SampleCity& city)
{
    // The plan goes to the first city that is not the region base, matched by folder. A region
    // with no such city gets no plan.
    const auto first = std::find_if(region.cities.begin(), region.cities.end(), [](const SampleCity& c) { return !c.region; });
    return first != region.cities.end() && first->folder == city.folder;
}

ScanPlan drawScanPlan(const SampleRegion& region, const SampleCity& city)
{
    const TZybMapContent map = MakeSampleMap(sampleMapOptions(region, city));
    QRectF town;
    for (const TZYBMapObjectMem& o : map.Objects)
        town |= QRectF(pt(o.Frame[0]), pt(o.Frame[2])).normalized();
    ScanPlan plan;
    plan.mapRect = town.adjusted(-Margin, -Margin, Margin, Margin);
    // A 3000 × 2000 sheet gives min(1, 5000 / 3000) = 1. A 10000 × 6000 sheet gives 0.5 and a 5000
    // × 3000 picture; int() truncates any fraction of a pixel.
    const double ppu = std::min(PixelsPerUnit, MaxSide / std::max(plan.mapRect.width(), plan.mapRect.height()));
    plan.picture = QImage(int(plan.mapRect.width() * ppu), int(plan.mapRect.height() * ppu), QImage::Format_RGB32);
    plan.picture.fill(Paper);
    // The stream's name is the unit's name() plus the city folder, as SampleUnit asks.
    SampleRandom random(region.seed, QStringLiteral("scan plan") + city.folder);
    {
        // Scaling and then translating maps the sheet's top-left map point to pixel (0, 0), so a
        // point x lands at (x - left) × ppu. The painter ends before ageSheet touches the pixels.
        QPainter p(&plan.picture);
        p.scale(ppu, ppu);
        p.translate(-plan.mapRect.topLeft());
        PlanPainter(map, plan.mapRect, city.name, random).paint(p);
    }
    ageSheet(plan.picture, random);
    return plan;
}

bool ScanPlanUnit::writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error)
{
    // Cities without a plan succeed without writing anything.
    if (!hasScanPlan(region, city))
        return true;
    const ScanPlan plan = drawScanPlan(region, city);
    const QDir folder(cityFolder);
    // mkpath also succeeds when "scan" already exists. The picture is saved as JPEG at quality 82.
    if (!folder.mkpath(QStringLiteral("scan")) || !plan.picture.save(folder.filePath(QStringLiteral("scan/plan.jpg")), "JPG", 82))
        return fail(error, QStringLiteral("cannot write the scanned plan of %1").arg(city.name));
    namespace xml = platform::xml;
    xml::Document doc;
    doc.root = xml::Element(QStringLiteral("ScanMap"));
    doc.root.setAttribute(QStringLiteral("Enabled"), QStringLiteral("True"));
    doc.root.setAttribute(QStringLiteral("LayerType"), QStringLiteral("Back"));
    doc.root.setAttribute(QStringLiteral("AlphaBlending"), QStringLiteral("255"));
    // The tile's text is its caption. Its File is given relative to the city folder, where the
    // index is saved.
    xml::Element& tile = doc.root.addChild(QStringLiteral("Tile"),
                                           QStringLiteral("План г. ") + city.name + QStringLiteral(", 1912 г."));
    tile.setAttribute(QStringLiteral("File"), QStringLiteral("scan/plan.jpg"));
    // The bounds are the sheet's map units rather than pixels, so the picture covers exactly the
    // area it was drawn for, whatever the value of ppu.
    tile.setAttribute(QStringLiteral("Left"), QString::number(plan.mapRect.left()));
    tile.setAttribute(QStringLiteral("Top"), QString::number(plan.mapRect.top()));
    tile.setAttribute(QStringLiteral("Right"), QString::number(plan.mapRect.right()));
    tile.setAttribute(QStringLiteral("Bottom"), QString::number(plan.mapRect.bottom()));
    QString why;
    // The index takes the file name that ScanMapFile.h declares.
    if (!doc.save(folder.filePath(QLatin1String(ScanMapFileName)), &why))
        return fail(error, QStringLiteral("cannot write the tile index of %1: %2").arg(city.name, why));
    return true;
}

} // namespace sample
