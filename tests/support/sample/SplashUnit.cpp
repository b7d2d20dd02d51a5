/*
 * Makes four advert pictures for a city: a pharmacy, a taxi, a furniture salon and a cafe.
 * findAdvert takes the lowest-id organisation whose title starts with the kind's word, with its
 * first address and phone, or falls back to a fixed name. drawSplashAdvert paints a fixed layout
 * for each kind, with the brand taken from inside the title's quotes. writeCity does this inside
 * addToInfoDb's callback. It reads all four adverts first, then creates the splash table and
 * inserts each picture as a PNG blob with its organisation's id, in the order of Kinds.
 */
#include "tests/support/sample/SplashUnit.h"

#include "directory/Records.h"
#include "platform/Db.h"
#include "tests/support/sample/SampleDb.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <iterator>

namespace sample {
namespace {

using Kind = SplashAdvert::Kind;

struct KindText {
    Kind kind;
    const char* titleStart; // how the directory's titles of the kind begin
    const char* fallback;   // the panel's name when the city has none of the kind
};

// In the order the panels fill the frames: top left, top right, bottom left, bottom right.
constexpr KindText Kinds[] = {
    {Kind::Pharmacy, "Аптека", "Аптека «Здоровье»"},
    {Kind::Taxi, "Такси", "Такси «Лидер»"},
    {Kind::Furniture, "Мебельный салон", "Мебельный салон «Уют»"},
    {Kind::Cafe, "Кафе", "Кафе «Оазис»"},
};

// The name inside the quotes, or the whole title.
QString brandOf(const QString& title)
{
    // Uses the first « and the last » and needs at least one character between them. "Аптека
    // «Здоровье»" gives "Здоровье"; "Кафе «»" or a title without quotes comes back whole.
    const qsizetype open = title.indexOf(u'«');
    const qsizetype close = title.lastIndexOf(u'»');
    return open >= 0 && close > open + 1 ? title.mid(open + 1, close - open - 1) : title;
}

QFont panelFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Draws one line of text in `box`, the font made smaller until the line fits.
void fitText(QPainter& p, const QRectF& box, const QString& text, int pixels, bool bold, const QColor& colour,
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QFont f = panelFont(pixels, bold);
    // The font shrinks one pixel at a time while the line is wider than the box. It stops at 7
    // pixels even if the line still does not fit.
    while (pixels > 7 && QFontMetricsF(f).horizontalAdvance(text) > box.width()) {
        f.setPixelSize(--pixels);
    }
    p.setFont(f);
    p.setPen(colour);
    p.drawText(box, int(align) | Qt::TextSingleLine, text);
}

QString addressLine(const SplashAdvert& a)
{
    // Address and phone are joined when both exist. Either one alone is written on its own, and
    // neither gives an empty line.
    if (a.address.isEmpty())
        return a.phone.isEmpty() ? QString() : QStringLiteral("тел. ") + a.phone;
    return a.phone.isEmpty() ? a.address : a.address + QStringLiteral(", тел. ") + a.phone;
}

void drawPharmacy(QPainter& p, const SplashAdvert& a)
{
    const QColor green(0, 140, 70);
    p.fillRect(0, 0, SplashPictureWidth, SplashPictureHeight, Qt::white);
    // The green cross in a ring.
    p.setPen(QPen(green, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(12, 14, 64, 64));
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawRect(QRectF(36, 24, 16, 44));
    p.drawRect(QRectF(22, 38, 44, 16));
    fitText(p, {86, 12, 166, 32}, QStringLiteral("АПТЕКА"), 28, true, green);
    fitText(p, {86, 44, 166, 22}, QStringLiteral("«%1»").arg(brandOf(a.title)), 18, true, QColor(40, 40, 40));
    fitText(p, {86, 66, 166, 16}, QStringLiteral("Лекарства и товары для здоровья"), 11, false, QColor(80, 80, 80));
    p.fillRect(QRectF(0, 90, SplashPictureWidth, 30), green);
    fitText(p, {8, 90, 244, 30}, addressLine(a), 13, true, Qt::white, Qt::AlignCenter);
    p.setPen(QPen(green, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, SplashPictureWidth - 3, SplashPictureHeight - 3));
}

void drawTaxi(QPainter& p, const SplashAdvert& a)
{
    const QColor yellow(255, 204, 0);
    p.fillRect(0, 0, SplashPictureWidth, SplashPictureHeight, yellow);
    // Two rows of chequers along the top.
    for (int x = 0; x < SplashPictureWidth; x += 10)
        for (int row = 0; row < 2; ++row)
            if ((x / 10 + row) % 2 == 0)
                p.fillRect(x, row * 10, 10, 10, Qt::black);
    fitText(p, {12, 26, 150, 44}, QStringLiteral("ТАКСИ"), 40, true, Qt::black);
    fitText(p, {12, 70, 150, 20}, QStringLiteral("«%1»").arg(brandOf(a.title)), 17, true, QColor(40, 40, 40));
    // A car seen from the side, on the right.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPainterPath car;
    car.moveTo(168, 70);
    car.lineTo(182, 70);
    car.lineTo(194, 52);
    car.lineTo(224, 52);
    car.lineTo(238, 70);
    car.lineTo(250, 72);
    car.lineTo(250, 84);
    car.lineTo(168, 84);
    car.closeSubpath();
    p.drawPath(car);
    p.setBrush(yellow);
    p.drawRect(QRectF(195, 57, 12, 12));
    p.drawRect(QRectF(211, 57, 12, 12));
    p.setBrush(QColor(60, 60, 60));
    p.setPen(QPen(yellow, 2));
    p.drawEllipse(QRectF(176, 76, 16, 16));
    p.drawEllipse(QRectF(226, 76, 16, 16));
    p.fillRect(QRectF(0, 96, SplashPictureWidth, 24), Qt::black);
    // Without a phone, only "круглосуточно" is shown.
    const QString phone = a.phone.isEmpty() ? QStringLiteral("круглосуточно") : QStringLiteral("тел. ") + a.phone + QStringLiteral(", круглосуточно");
    fitText(p, {8, 96, 244, 24}, phone, 15, true, yellow, Qt::AlignCenter);
}

void drawFurniture(QPainter& p, const SplashAdvert& a)
{
    const QColor brown(110, 65, 35);
    p.fillRect(0, 0, SplashPictureWidth, SplashPictureHeight, QColor(246, 236, 218));
    fitText(p, {12, 10, 150, 30}, QStringLiteral("МЕБЕЛЬ"), 28, true, brown);
    fitText(p, {12, 42, 150, 20}, QStringLiteral("«%1»").arg(brandOf(a.title)), 17, true, QColor(50, 40, 30));
    fitText(p, {12, 64, 150, 16}, QStringLiteral("Кухни и шкафы на заказ"), 12, false, QColor(90, 70, 50));
    // A sofa: back, seat, two arms and legs.
    p.setPen(QPen(brown.darker(130), 1.5));
    p.setBrush(QColor(190, 90, 60));
    p.drawRoundedRect(QRectF(176, 30, 66, 30), 6, 6);
    p.drawRoundedRect(QRectF(170, 54, 78, 18), 4, 4);
    p.drawRoundedRect(QRectF(164, 44, 14, 32), 5, 5);
    p.drawRoundedRect(QRectF(240, 44, 14, 32), 5, 5);
    p.setBrush(brown.darker(130));
    p.drawRect(QRectF(170, 76, 5, 7));
    p.drawRect(QRectF(243, 76, 5, 7));
    p.fillRect(QRectF(0, 92, SplashPictureWidth, 28), brown);
    fitText(p, {8, 92, 244, 28}, addressLine(a), 13, true, QColor(255, 240, 210), Qt::AlignCenter);
}

void drawCafe(QPainter& p, const SplashAdvert& a)
{
    const QColor cream(255, 236, 200), orange(255, 160, 60);
    p.fillRect(0, 0, SplashPictureWidth, SplashPictureHeight, QColor(72, 36, 24));
    // A steaming cup on its saucer.
    p.setPen(Qt::NoPen);
    p.setBrush(cream);
    p.drawEllipse(QRectF(12, 72, 70, 12));
    p.drawRoundedRect(QRectF(22, 42, 44, 36), 6, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(cream, 5));
    p.drawEllipse(QRectF(60, 50, 16, 16));
    p.setPen(QPen(cream, 2.5));
    for (int i = 0; i < 3; ++i) {
        QPainterPath steam;
        const double x = 32 + i * 12;
        steam.moveTo(x, 38);
        steam.cubicTo(x - 6, 30, x + 6, 24, x, 14);
        p.drawPath(steam);
    }
    fitText(p, {94, 10, 158, 32}, QStringLiteral("КАФЕ"), 30, true, cream);
    fitText(p, {94, 42, 158, 22}, QStringLiteral("«%1»").arg(brandOf(a.title)), 18, true, orange);
    fitText(p, {94, 66, 158, 16}, QStringLiteral("Бизнес-ланч с 12 до 15"), 12, false, cream);
    p.fillRect(QRectF(0, 92, SplashPictureWidth, 28), orange);
    fitText(p, {8, 92, 244, 28}, addressLine(a), 13, true, QColor(60, 25, 15), Qt::AlignCenter);
}


// The first organisation of the kind in the directory, with its main address
// and telephone.
SplashAdvert findAdvert(platform::DbConnection& db, const KindText& k)
{
    SplashAdvert a;
    a.kind = k.kind;
    const QString start = QString::fromUtf8(k.titleStart);
    // substr compares the first n characters of Title with the kind's word, where n is the word's
    // QString length. This is a prefix match, and the lowest Id wins.
    platform::DbDataset main = db.query(
        QStringLiteral("SELECT Id, Title FROM Main WHERE substr(Title, 1, ?) = ? ORDER BY Id LIMIT 1"),
        {int(start.size()), start});
    // The fallback advert has only the fixed title, and keeps SplashAdvert's default idMain,
    // address and phone.
    if (main.isEmpty()) {
        a.title = QString::fromUtf8(k.fallback);
        return a;
    }
    a.idMain = main.field(QStringLiteral("Id")).asInt();
    a.title = main.field(QStringLiteral("Title")).asText();
    // The address with the lowest Range is taken. The inner JOIN drops addresses with no matching
    // street, so such an organisation keeps only its title and id.
    platform::DbDataset adr = db.query(QStringLiteral("SELECT Adr.Id AS id, Streets.Name AS street, Adr.Number AS number "
                                                      "FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street "
                                                      "WHERE Adr.Id_Main = ? ORDER BY Adr.\"Range\" LIMIT 1"),
                                       {a.idMain});
    if (adr.isEmpty())
        return a;
    a.address = adr.field(QStringLiteral("street")).asText() + QStringLiteral(", ") + adr.field(QStringLiteral("number")).asText();
    // Only phones of the two listed kinds are considered, the lowest Range first.
    platform::DbDataset phone =
        db.query(QStringLiteral("SELECT Kind, Phone FROM Phones WHERE Id_Adr = ? AND Kind IN ('т', 'м') ORDER BY \"Range\" LIMIT 1"),
                 {adr.field(QStringLiteral("id")).asInt()});
    // Written as the cards write it.
    if (!phone.isEmpty())
        a.phone = FormatPhone(phone.field(QStringLiteral("Phone")).asText(), phone.field(QStringLiteral("Kind")).asText()).trimmed();
    return a;
}

} // namespace

QImage drawSplashAdvert(const SplashAdvert& advert)
{
    // The image is not cleared here, because each draw function fills the whole picture first.
    QImage image(SplashPictureWidth, SplashPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    switch (advert.kind) {
    case Kind::Pharmacy:
        drawPharmacy(p, advert);
        break;
    case Kind::Taxi:
        drawTaxi(p, advert);
        break;
    case Kind::Furniture:
        drawFurniture(p, advert);
        break;
    case Kind::Cafe:
        drawCafe(p, advert);
        break;
    }
    return image;
}

bool SplashUnit::writeCity(const SampleRegion&, const SampleCity& city, const QString& cityFolder, QString* error)
{
    return addToInfoDb(cityFolder, city.name, QStringLiteral("the splash pictures"), error, [&](platform::DbConnection& db) {
        // All four lookups finish before the splash table is created and filled.
        std::array<SplashAdvert, std::size(Kinds)> adverts;
        for (std::size_t i = 0; i < adverts.size(); ++i)
            adverts[i] = findAdvert(db, Kinds[i]);
        db.exec(QStringLiteral("CREATE TABLE splash (File BLOB, id_main INTEGER)"));
        for (const SplashAdvert& a : adverts)
            db.exec(QStringLiteral("INSERT INTO splash (File, id_main) VALUES (?, ?)"),
                    {imageBlob(drawSplashAdvert(a), "PNG"), a.idMain});
    });
}

} // namespace sample
