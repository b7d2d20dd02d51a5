/*
 * Draws the sample icons of the city's icon library and writes them to pict.lib. samplePictLibIcon
 * paints one 32 x 32 icon on the transparent colour: a rounded badge coloured from kIcons and a
 * white glyph chosen by the icon name. samplePictLibBytes feeds these icons, the pin pictures and
 * one logo icon per organisation to an IconLibraryWriter. writeCity reads those organisations from
 * the city's info.db, so that file must exist first (sampleUnits runs InfoDbUnit before
 * PictLibUnit), and then saves the library bytes.
 */
#include "tests/support/sample/PictLibUnit.h"

#include "platform/Db.h"
#include "tests/support/IconLibraryWriter.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tools/make-icons/TownPictures.h"

#include <QDir>
#include <QSaveFile>
#include <QPainter>
#include <QPainterPath>

namespace sample {
namespace {

constexpr QRgb kTransparent = qRgb(0, 255, 255); // 0x00FFFF00 as the library stores it

struct IconLook {
    const char* name;
    QColor badge;
};

// The order here is the order in which the icons enter the library. A name missing from this table
// gets a grey badge, and it falls through to the shopping-bag glyph just as "shop" does.
const IconLook kIcons[] = {
    {"shop", QColor(230, 140, 20)},
    {"cafe", QColor(190, 80, 40)},
    {"pharmacy", QColor(40, 150, 70)},
    // A stop platform of the map, and the pins of a route's stops: tram,
    // trolleybus, bus and minibus.
    {"ost", QColor(30, 110, 200)},
    {"36", QColor(200, 40, 40)},
    {"37", QColor(40, 120, 200)},
    {"38", QColor(30, 150, 60)},
    // The pin of a real-estate offer.
    {"NDV", QColor(200, 60, 40)},
};

// The letter a transport sign carries.
QString transportLetter(const QString& iconName)
{
    // Any other name gives an empty string, and samplePictLibIcon then skips its letter branch.
    if (iconName == QLatin1String("36"))
        return QStringLiteral("Т");
    if (iconName == QLatin1String("37"))
        return QStringLiteral("Тб");
    if (iconName == QLatin1String("38"))
        return QStringLiteral("А");
    return {};
}

} // namespace

QImage samplePictLibIcon(const QString& iconName)
{
    // The format has no alpha channel, so every pixel still holding the fill colour marks
    // transparency.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(kTransparent);
    QColor badge(120, 120, 120);
    for (const IconLook& look : kIcons)
        if (iconName == QLatin1String(look.name))
            badge = look.badge;
    QPainter p(&img);
    // With antialiasing off, each edge pixel is either the fill colour or a drawn colour, never a
    // blend of the two.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(badge.darker(140), 1));
    p.setBrush(badge);
    // The half-pixel origin puts the 1-pixel outline on pixel centres, covering 2.5 to 29.5 on
    // each axis.
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (iconName == QLatin1String("ost")) {
        // A bus-stop sign: a disc on a post.
        p.drawRect(15, 16, 2, 11);
        p.drawEllipse(QRectF(9, 5, 14, 12));
        // A smaller disc in the badge colour, drawn over the white one, leaves a white ring.
        p.setBrush(badge);
        p.drawEllipse(QRectF(12, 8, 8, 6));
    } else if (const QString letter = transportLetter(iconName); !letter.isEmpty()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        // The two-letter "Тб" gets 11 pixels so it fits the badge; single letters get 15.
        font.setPixelSize(letter.size() > 1 ? 11 : 15);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, letter);
    } else if (iconName == QLatin1String("NDV")) {
        // A house: its roof, its walls and a window.
        p.drawPolygon(QPolygonF({QPointF(6, 16), QPointF(16, 6), QPointF(26, 16)}));
        p.drawRect(9, 15, 14, 11);
        p.setBrush(badge);
        p.drawRect(14, 18, 5, 5);
    } else if (iconName == QLatin1String("pharmacy")) {
        p.drawRect(13, 8, 6, 16);
        p.drawRect(8, 13, 16, 6);
    } else if (iconName == QLatin1String("cafe")) {
        p.drawRoundedRect(QRectF(8, 12, 13, 11), 2, 2);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(19, 14, 5, 5));
    } else {
        // A shopping bag: the body and its handle.
        p.drawRect(9, 13, 14, 12);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        // Qt measures arc angles in sixteenths of a degree, so 0 to 180 * 16 draws the upper half
        // of the ellipse as the handle.
        p.drawArc(QRectF(12, 7, 8, 10), 0, 180 * 16);
    }
    return img;
}

QByteArray samplePictLibBytes(const std::vector<SampleLogoIcon>& logos)
{
    IconLibraryWriter w;
    w.libraryName = QString::fromLatin1(TownLibraryName);
    w.label = QStringLiteral("Значки города");
    for (const IconLook& look : kIcons)
        w.addImage(QString::fromLatin1(look.name), samplePictLibIcon(QString::fromLatin1(look.name)), TownIconTransparent, true);
    for (const QString& pin : pinPictureNames())
        w.addImage(pin, drawPinPicture(pin), TownIconTransparent, true);
    for (const SampleLogoIcon& logo : logos)
        w.addImage(QStringLiteral("logo_") + QString::number(logo.idMain), drawLogoIcon(logo.brand, sampleLogoHue(logo.idMain)),
                   TownIconTransparent, true);
    return w.toBytes();
}

namespace {

// The organisations whose logos the city's info.db puts on the map as notes.
std::vector<SampleLogoIcon> logoIcons(const QString& cityFolder)
{
    platform::DbConnection db;
    // A DbError from opening or querying propagates to writeCity, which reports it.
    db.open(QDir(cityFolder).filePath(QStringLiteral("info.db")), platform::DbMode::Read);
    // The UNION drops ids that appear in both logo tables. ORDER BY Id keeps the icon order, and
    // so the library bytes, stable for the same info.db.
    const platform::DbDataset set = db.query(QStringLiteral(
        "SELECT Main.Id, Main.Title FROM Main WHERE Main.Id IN (SELECT icon FROM logo_p UNION SELECT icon FROM logo_r)"
        " ORDER BY Main.Id"));
    std::vector<SampleLogoIcon> logos;
    for (int r = 0; r < set.recordCount(); ++r)
        logos.push_back({set.row(r).field(0).asInt(), logoBrand(set.row(r).field(1).asText())});
    return logos;
}

} // namespace

// The region and city arguments are unused: the library depends only on the info.db already in the
// folder.
bool PictLibUnit::writeCity(const SampleRegion&, const SampleCity&, const QString& cityFolder, QString* error)
{
    const QString path = QDir(cityFolder).filePath(QStringLiteral("pict.lib"));
    std::vector<SampleLogoIcon> logos;
    try {
        logos = logoIcons(cityFolder);
    } catch (const platform::DbError& e) {
        if (error)
            *error = QStringLiteral("cannot read the logos of %1: %2").arg(cityFolder, e.message());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failure leaves
    // any earlier pict.lib untouched.
    QSaveFile file(path);
    const QByteArray bytes = samplePictLibBytes(logos);
    // A short write counts as a failure, just as a failed open or commit does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace sample
