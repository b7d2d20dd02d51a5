/*
 * Draws the updater's badge icons in code: a disc with a white downward arrow, optionally with one
 * yellow dot at a turned position. drawBadge paints one size on a 32-unit grid scaled to the
 * pixmap, and badgeIcon gathers four sizes into one icon. TrayImage and MenuImage choose the disc
 * colour and the turn.
 */
#include "updater/ui/UpdaterPictures.h"

#include "platform/TextUtil.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

// A disc with a downward arrow; `turn` rotates the ring of dots around it.
QPixmap drawBadge(int size, const QColor& disc, int turn)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    p.scale(s, s);
    p.setPen(QPen(disc.darker(140), 1.5));
    p.setBrush(disc);
    p.drawEllipse(QRectF(3, 3, 26, 26));

    QPainterPath arrow;
    arrow.moveTo(13, 8);
    arrow.lineTo(19, 8);
    arrow.lineTo(19, 16);
    arrow.lineTo(23, 16);
    arrow.lineTo(16, 24);
    arrow.lineTo(9, 16);
    arrow.lineTo(13, 16);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);

    // A negative turn draws no dot, as for the menu pictures. Each step of turn moves the dot 120
    // degrees around the centre, 13 units out from it.
    if (turn >= 0) {
        p.translate(16, 16);
        p.rotate(turn * 120.0);
        p.setBrush(QColor(255, 200, 40));
        p.drawEllipse(QPointF(0, -13), 2.6, 2.6);
    }
    return pm;
}

QIcon badgeIcon(const QColor& disc, int turn)
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48})
        icon.addPixmap(drawBadge(size, disc, turn));
    return icon;
}

} // namespace

QIcon TrayImage(int Frame)
{
    // Brings any frame, negative ones too, into 0..2: Frame -1 gives ((-1 % 3) + 3) % 3 = 2.
    return badgeIcon(QColor(0, 120, 200), ((Frame % TrayFrameCount) + TrayFrameCount) % TrayFrameCount);
}

QIcon MenuImage(int Edition)
{
    static const std::array<QColor, 3> colours = {QColor(0, 120, 200), QColor(40, 140, 60), QColor(200, 90, 20)};
    // An edition outside 0..2 falls back to the first colour.
    return badgeIcon(colours[size_t(Edition >= 0 && Edition < 3 ? Edition : 0)], -1);
}

int MenuImageIndex(const QString& ProgramName)
{
    if (platform::sameText(ProgramName, QStringLiteral("КвилоБУР")))
        return 1;
    if (platform::sameText(ProgramName, QStringLiteral("вексаЛОТА")))
        return 2;
    return 0;
}
