/*
 * Draws the splash's artwork with QPainter: a logo with a town-plan tile, a map pin on it, and the
 * program's name and subtitle beside it; a frame image in which a dark blue rounded border
 * surrounds a light gradient panel; and a bitmap mask built from a picture's key-coloured pixels.
 * DrawSplashFrame and ShapeOutsideKeyColour work as a pair: the corners outside the frame's
 * rounded outline keep SplashKeyColour, and the mask is taken from exactly those pixels. The
 * helpers in the anonymous namespace draw the tile and the pin and choose font sizes.
 */
#include "ui/splash/SplashArt.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

const QColor Ink(0x1F, 0x4E, 0x8C);       // the program's dark blue
const QColor PinRed(0xD8, 0x3A, 0x2E);
const QColor Ground(0xF1, 0xEB, 0xDD);    // the map's ground
const QColor Block(0xE2, 0xD6, 0xBE);     // its built-up blocks
const QColor Park(0xC6, 0xE2, 0xB4);
const QColor Water(0x9C, 0xC8, 0xEC);

constexpr int FrameRadius = 14;
constexpr int FrameBorder = 2;

// The largest Arial up to `pixels` in which `text` fits `width`.
QFont fittingFont(const QString& text, int pixels, QFont::Weight weight, qreal width, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setWeight(weight);
    f.setItalic(italic);
    f.setPixelSize(pixels);
    // The size drops one pixel at a time and stops at the first size whose advance fits. At 6
    // pixels it stops anyway, so a long text may still be wider than `width`.
    while (f.pixelSize() > 6 && QFontMetricsF(f).horizontalAdvance(text) > width)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

// A square piece of a town plan: blocks between streets, a park and the river.
void drawPlan(QPainter& p, const QRectF& tile)
{
    QPainterPath outline;
    outline.addRoundedRect(tile, tile.width() * 0.18, tile.width() * 0.18);
    p.save();
    p.setClipPath(outline);
    p.fillRect(tile, Ground);
    // The plan is laid out in twelfths of the tile side. Blocks 2.8 units wide start at 0.6, 4.6
    // and 8.6, which leaves 1.2-unit streets between them. The last block ends at 11.4, leaving a
    // 0.6 margin on each side.
    const qreal u = tile.width() / 12;
    const auto at = [&](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(tile.left() + x * u, tile.top() + y * u, w * u, h * u);
    };
    // Blocks in the grid of streets; one of them is a park.
    const qreal cols[] = {0.6, 4.6, 8.6};
    const qreal rows[] = {0.6, 4.6, 8.6};
    p.setPen(Qt::NoPen);
    for (qreal y : rows)
        for (qreal x : cols) {
            // The park is the block in the last column of the first row. The exact comparison
            // holds because x and y are taken from the same arrays they are compared with.
            p.setBrush(x == cols[2] && y == rows[0] ? Park : Block);
            p.drawRoundedRect(at(x, y, 2.8, 2.8), u * 0.4, u * 0.4);
        }
    // The river across the lower left corner.
    QPainterPath river;
    // The river's and the avenue's end points lie at -1 or 13, outside the tile, so the clip cuts
    // their ends and no cap shows inside the tile.
    river.moveTo(at(-1, 8.2, 0, 0).topLeft());
    river.cubicTo(at(2.5, 9.0, 0, 0).topLeft(), at(3.5, 11.5, 0, 0).topLeft(), at(6.5, 13, 0, 0).topLeft());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Water, u * 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(river);
    // The avenue through the grid.
    p.setPen(QPen(Qt::white, u * 0.9, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(at(-1, 13, 0, 0).topLeft(), at(13, -1, 0, 0).topLeft());
    // Restoring drops the clip before the outline is stroked, so the border is drawn at its full
    // width instead of its inner half only.
    p.restore();
    p.setPen(QPen(Ink, std::max<qreal>(1.0, u * 0.25)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

// The pin standing on `tip`, `height` high: a drop with a white eye and its shadow.
void drawPin(QPainter& p, QPointF tip, qreal height)
{
    const qreal r = height * 0.3;
    // The head's centre lies height - r above the tip, so the top of the circle is exactly
    // `height` above the tip.
    const QPointF centre(tip.x(), tip.y() - height + r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QRectF(tip.x() - r * 0.7, tip.y() - r * 0.22, r * 1.4, r * 0.44));

    QPainterPath drop;
    drop.moveTo(tip);
    drop.cubicTo(QPointF(tip.x() - r * 0.35, tip.y() - r * 0.9), QPointF(centre.x() - r, centre.y() + r * 0.9),
                 QPointF(centre.x() - r, centre.y()));
    // The arc starts at 180 degrees, the head's left side, and sweeps -180 degrees over the top to
    // its right side.
    drop.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 180, -180);
    drop.cubicTo(QPointF(centre.x() + r, centre.y() + r * 0.9), QPointF(tip.x() + r * 0.35, tip.y() - r * 0.9), tip);
    QRadialGradient shade(centre - QPointF(r * 0.35, r * 0.35), r * 1.6);
    shade.setColorAt(0, PinRed.lighter(135));
    shade.setColorAt(1, PinRed.darker(125));
    p.setBrush(shade);
    p.setPen(QPen(PinRed.darker(160), std::max<qreal>(1.0, height * 0.03)));
    p.drawPath(drop);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, r * 0.42, r * 0.42);
}

} // namespace

QPixmap DrawSplashLogo(const QString& programName, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The tile is a square one pixel in from the top, left and bottom; a 60-pixel-high logo gets a
    // 58-pixel square at (1,1).
    const qreal side = size.height() - 2;
    const QRectF tile(1, 1, side, side);
    drawPlan(p, tile);
    // The tip stands 0.16 of the side above the tile's bottom and the pin is 0.72 of the side
    // tall, so its top lies 0.12 of the side below the tile's top.
    drawPin(p, QPointF(tile.center().x(), tile.bottom() - side * 0.16), side * 0.72);

    // The name beside the plan, and what the program is under it.
    const qreal left = tile.right() + side * 0.22;
    const qreal width = size.width() - left - 1;
    // With 10 pixels or less beside the tile, no text is drawn.
    if (width > 10) {
        const QFont name = fittingFont(programName, int(size.height() * 0.5), QFont::Bold, width);
        p.setFont(name);
        p.setPen(Ink);
        // The name sits on a line two thirds of the way down the height, and the subtitle fills
        // the space below it.
        const QRectF nameBox(left, 0, width, size.height() * 0.66);
        p.drawText(nameBox, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, programName);
        const QString line = QStringLiteral("справочник и карта города");
        p.setFont(fittingFont(line, int(size.height() * 0.24), QFont::Normal, width, true));
        p.setPen(PinRed.darker(115));
        p.drawText(QRectF(left, nameBox.bottom(), width, size.height() - nameBox.bottom()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
    }
    p.end();
    return QPixmap::fromImage(image);
}

QImage DrawSplashFrame(QSize size)
{
    // The image has no alpha channel, so any transparency can come only from the key-colour mask.
    QImage image(size, QImage::Format_RGB32);
    image.fill(SplashKeyColour);
    QPainter p(&image);
    // The outline without smoothing: a pixel is the window's or of the key
    // colour, never a blend of the two.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(image.rect()), FrameRadius, FrameRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawPath(outline);

    // Smoothing is switched on only after the outline is filled, so the panel's blended edge falls
    // on the border's blue and never on the key colour.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = QRectF(image.rect()).adjusted(FrameBorder, FrameBorder, -FrameBorder, -FrameBorder);
    QPainterPath panel;
    // The radius shrinks by the border width, so the border stays an even 2 pixels wide around the
    // corners.
    panel.addRoundedRect(inner, FrameRadius - FrameBorder, FrameRadius - FrameBorder);
    QLinearGradient light(0, 0, 0, size.height());
    light.setColorAt(0, QColor(0xDC, 0xE8, 0xF6));
    light.setColorAt(0.16, QColor(0xFA, 0xFC, 0xFF));
    light.setColorAt(1, QColor(0xE8, 0xEF, 0xF8));
    p.setBrush(light);
    p.drawPath(panel);
    p.end();
    return image;
}

QBitmap ShapeOutsideKeyColour(const QImage& picture)
{
    // Only pixels exactly equal to SplashKeyColour are marked, so a blended edge pixel would not
    // count. This is why the outer outline is drawn without smoothing.
    return QBitmap::fromImage(picture.createMaskFromColor(SplashKeyColour, Qt::MaskInColor));
}
