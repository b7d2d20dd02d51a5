/*
 * Draws the pictures of the program's own icon library with QPainter: map pins, round logo emblems
 * and logo plates. Each picture starts as an RGB32 image filled with a transparent key colour.
 * Outer shapes are drawn without antialiasing so no edge pixel blends with the key, and the white
 * detail inside is antialiased. pinPictureNames lists each row of the Pins table with its "-B"
 * twin, and drawPinPicture matches a name back to its row. Logo pictures take their text from
 * logoBrand and their colour from a hue.
 */
#include "tools/make-icons/TownPictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

constexpr int Size = 32;

// The key is stored as 0x00BBGGRR, so the low byte is red: 0x00FFFF00 gives red 0, green 255, blue
// 255.
QColor fromBgr(unsigned bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// A picture of the transparent colour `key` (0x00BBGGRR) to draw on.
QImage keyedPicture(int width, int height, unsigned key)
{
    // RGB32 has no alpha, so transparency comes only from the key colour.
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(fromBgr(key));
    return img;
}

// The bold face every picture writes with, at a size in pixels.
QFont pictureFont(int pixels)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

struct PinLook {
    const char* name;
    QColor head;
    QChar sign; // none for the plain pin
};

const PinLook Pins[] = {
    {"F-1", QColor(0x1E, 0x6F, 0xD0), QChar()},
    {"!-1", QColor(0xE0, 0x7B, 0x00), QChar(u'!')},
    {"I-1", QColor(0x2E, 0x8B, 0x3A), QChar(u'i')},
};

// The pin's head over the upper half, its tip at the centre: the lower half
// stays transparent, so that the pin stands on the point it marks.
void drawPin(QPainter& p, const QColor& head, QChar sign, bool selected)
{
    // A selected pin is red whatever its row's head colour.
    const QColor body = selected ? QColor(0xD3, 0x2F, 0x2F) : head;
    p.setRenderHint(QPainter::Antialiasing, false);
    if (selected) {
        // A ring round the head marks the chosen pin.
        p.setPen(QPen(QColor(0xFF, 0xD5, 0x4F), 2));
        p.setBrush(Qt::NoBrush);
        // The ring's box runs from -1.5 to 17.5, so its top is clipped at the picture's edge.
        p.drawEllipse(QRectF(6.5, -1.5, 19, 19));
    }
    QPainterPath round;
    round.addEllipse(QPointF(16, 8), 7.5, 7.5);
    QPainterPath tip;
    tip.addPolygon(QPolygonF({QPointF(10.5, 11), QPointF(21.5, 11), QPointF(16, 16)}));
    tip.closeSubpath();
    // Joining the circle and triangle lets the outline go once round the whole shape instead of
    // across their overlap.
    const QPainterPath shape = round.united(tip);
    p.setPen(QPen(body.darker(150), 1));
    p.setBrush(body);
    p.drawPath(shape);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A pin without a sign gets a white dot instead of a letter.
    if (sign.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 8), 3, 3);
        return;
    }
    p.setFont(pictureFont(12));
    p.setPen(Qt::white);
    p.drawText(QRectF(8, 0, 16, 16), Qt::AlignCenter, QString(sign));
}

// Takes the upper-cased first letter or digit of up to two words: "Pizza Hut" gives "PH". An empty
// brand gives an empty string.
QString initials(const QString& brand)
{
    QString letters;
    for (const QString& word : brand.split(u' ', Qt::SkipEmptyParts))
        if (letters.size() < 2 && word.front().isLetterOrNumber())
            letters += word.front().toUpper();
    // A single initial is followed by the brand's second character, lower-cased, if it is a
    // letter: "Mir" gives "Mi".
    if (letters.size() == 1 && brand.size() > 1 && brand[1].isLetter())
        letters += brand[1].toLower();
    return letters;
}

} // namespace

QStringList pinPictureNames()
{
    QStringList names;
    for (const PinLook& pin : Pins)
        names << QString::fromLatin1(pin.name) << QString::fromLatin1(pin.name) + QStringLiteral("-B");
    return names;
}

QImage drawPinPicture(const QString& name)
{
    for (const PinLook& pin : Pins) {
        const QString plain = QString::fromLatin1(pin.name);
        // Only the plain name or the plain name plus "-B" matches, and the "-B" form is the
        // selected pin.
        if (name != plain && name != plain + QStringLiteral("-B"))
            continue;
        QImage img = keyedPicture(Size, Size, TownIconTransparent);
        QPainter p(&img);
        drawPin(p, pin.head, pin.sign, name != plain);
        return img;
    }
    // A name in no row gives a null image.
    return {};
}

QString logoBrand(const QString& title)
{
    const qsizetype open = title.indexOf(u'«');
    // Without «, open is -1 and the search starts at 0, but the check below still rejects it.
    // Empty «» also falls back to the whole title.
    const qsizetype close = title.indexOf(u'»', open + 1);
    if (open >= 0 && close > open + 1)
        return title.mid(open + 1, close - open - 1);
    return title;
}

QImage drawLogoIcon(const QString& brand, int hue)
{
    QImage img = keyedPicture(Size, Size, TownIconTransparent);
    QPainter p(&img);
    // The hue wraps at 360, so 400 gives 40.
    const QColor colour = QColor::fromHsv(hue % 360, 200, 190);
    // A hard outer edge: blended pixels would keep a tint of the key colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawEllipse(QRect(1, 1, 29, 29));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4.5, 4.5, 22, 22));
    p.setFont(pictureFont(11));
    p.drawText(QRectF(3, 3, 25, 25), Qt::AlignCenter, initials(brand));
    return img;
}

QImage drawLogoPlate(const QString& brand, int hue, int width, int height)
{
    QImage img = keyedPicture(width, height, LogoPictureTransparent);
    QPainter p(&img);
    const QColor colour = QColor::fromHsv(hue % 360, 170, 200);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRect(0, 0, width - 1, height - 1), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // A coloured stripe four pixels high runs along the bottom, inside the border.
    p.drawRect(QRect(1, height - 6, width - 2, 4));
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont f = pictureFont(height / 2);
    // The largest size at which the brand fits across the plate.
    for (int px = height / 2; px >= 6; --px) {
        f.setPixelSize(px);
        if (QFontMetricsF(f).horizontalAdvance(brand) <= width - 6)
            break;
    }
    p.setFont(f);
    p.setPen(colour.darker(140));
    p.drawText(QRectF(3, 1, width - 6, height - 7), Qt::AlignCenter, brand);
    return img;
}
