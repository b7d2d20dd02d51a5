#include "tests/support/sample/AdvertsUnit.h"

#include "platform/Cp1251.h"
#include "tests/support/ChmWriter.h"
#include "tests/support/sample/SampleDb.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace sample {
namespace {

struct Advertised {
    int id = 0;
    QString title;
    QString address;
    QString phone;
};

// Organisations with an address, spread over the directory.
std::vector<Advertised> advertised(platform::DbConnection& db, int count)
{
    const platform::DbDataset rows = db.query(
        QStringLiteral("SELECT Main.Id AS id, Main.Title AS title, Streets.Name AS street, Adr.Number AS number, "
                       "(SELECT Phone FROM Phones WHERE Phones.Id_Adr = Adr.Id ORDER BY \"Range\" LIMIT 1) AS phone "
                       "FROM Main JOIN Adr ON Adr.Id_Main = Main.Id JOIN Streets ON Streets.id = Adr.Id_Street "
                       "WHERE Adr.\"Range\" = 1 AND Main.Id % 7 = 3 ORDER BY Main.Id LIMIT ?"),
        {count});
    std::vector<Advertised> out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        const platform::DbRow r = rows.row(i);
        out.push_back({r.field(QStringLiteral("id")).asInt(), r.field(QStringLiteral("title")).asText(),
                       r.field(QStringLiteral("street")).asText() + QStringLiteral(", ") +
                           r.field(QStringLiteral("number")).asText(),
                       r.field(QStringLiteral("phone")).asText()});
    }
    return out;
}


void text(QPainter& p, const QRectF& box, const QString& s, int pixels, bool bold, const QColor& colour,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    // Long names shrink to fit, on two lines where one is not enough.
    const int flags = int(align) | Qt::TextWordWrap;
    auto fits = [&] {
        const QRectF need = QFontMetricsF(f).boundingRect(box, flags, s);
        return need.width() <= box.width() && need.height() <= box.height() + 1;
    };
    while (f.pixelSize() > 7 && !fits())
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(box, flags, s);
}

const QColor Schemes[][3] = {
    {QColor(20, 70, 140), QColor(60, 130, 210), QColor(255, 210, 60)},
    {QColor(130, 20, 40), QColor(200, 60, 70), QColor(255, 240, 200)},
    {QColor(20, 100, 50), QColor(70, 170, 90), QColor(255, 255, 255)},
};

QImage drawBanner(const Advertised& a, int scheme)
{
    const QColor* c = Schemes[scheme % 3];
    QImage image(BannerWidth, BannerHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, BannerWidth, 0);
    g.setColorAt(0, c[0]);
    g.setColorAt(1, c[1]);
    p.fillRect(image.rect(), g);
    p.setBrush(c[2]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(30, 30), 22, 22);
    text(p, {8, 8, 44, 44}, QStringLiteral("%"), 26, true, c[0], Qt::AlignCenter);
    text(p, {62, 4, 244, 24}, a.title, 16, true, Qt::white);
    text(p, {62, 28, 244, 14}, a.address, 11, false, c[2]);
    text(p, {62, 42, 244, 14}, a.phone.isEmpty() ? QStringLiteral("Ждём вас каждый день!") : QStringLiteral("Тел. ") + a.phone,
         11, true, Qt::white);
    return image;
}

QImage drawPanelPicture(const Advertised& a, int scheme)
{
    const QColor* c = Schemes[(scheme + 1) % 3];
    QImage image(PanelPictureWidth, PanelPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), c[2]);
    p.setPen(QPen(c[0], 3));
    p.drawRect(QRectF(1.5, 1.5, PanelPictureWidth - 3, PanelPictureHeight - 3));
    text(p, {6, 4, 98, 18}, scheme == 0 ? QStringLiteral("СКИДКИ") : QStringLiteral("НОВИНКА"), 14, true, c[0],
         Qt::AlignCenter);
    text(p, {4, 21, 102, 19}, a.title, 11, true, Qt::black, Qt::AlignCenter);
    text(p, {6, 40, 98, 13}, scheme == 0 ? QStringLiteral("до 30% всю неделю") : QStringLiteral("уже в продаже"), 10,
         false, c[0], Qt::AlignCenter);
    return image;
}

// A help file of one page in the Windows code page, as help files are.
QByteArray helpFile(const QString& title, const QStringList& paragraphs)
{
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                  "charset=windows-1251\"><title>%1</title></head><body><h1>%1</h1>")
                       .arg(title.toHtmlEscaped());
    for (const QString& p : paragraphs)
        html += QStringLiteral("<p>") + p.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("</body></html>");
    return writeStoredChm({{QStringLiteral("/index.html"), platform::toCp1251(html), title}}, title,
                          QStringLiteral("/index.html"));
}

// What an organisation's article tells of it.
struct ArticleText {
    QString title;
    QString about;   // the directory's line on what it does
    QString address;
    QString phone;
    QString site;
};

QByteArray article(const ArticleText& a)
{
    QStringList paragraphs{QStringLiteral("%1 работает в городе много лет и ценит каждого клиента.").arg(a.title)};
    if (!a.about.isEmpty())
        paragraphs << QStringLiteral("Чем мы занимаемся: %1").arg(a.about);
    paragraphs << QStringLiteral("Адрес: %1.").arg(a.address.isEmpty() ? QStringLiteral("уточняйте по телефону") : a.address);
    paragraphs << (a.phone.isEmpty() ? QStringLiteral("Приходите, мы рады вам!")
                                     : QStringLiteral("Телефон для справок: %1.").arg(a.phone));
    if (!a.site.isEmpty())
        paragraphs << QStringLiteral("Подробности и новости на нашем сайте %1.").arg(a.site);
    paragraphs << QStringLiteral("Будем рады видеть вас! Скажите, что нашли нас в справочнике.");
    return helpFile(a.title, paragraphs);
}

} // namespace

bool AdvertsUnit::writeCity(const SampleRegion&, const SampleCity& city, const QString& cityFolder, QString* error)
{
    return addToInfoDb(cityFolder, city.name, QStringLiteral("the advertising"), error, [&](platform::DbConnection& db) {
        const std::vector<Advertised> ads = advertised(db, SampleBannerCount + 2);
        db.exec(QStringLiteral("CREATE TABLE banner (id INTEGER PRIMARY KEY, id_main INTEGER, file BLOB)"));
        db.exec(QStringLiteral("CREATE TABLE panel (id INTEGER PRIMARY KEY, id_main INTEGER, File BLOB)"));
        for (std::size_t i = 0; i < ads.size(); ++i) {
            const int n = static_cast<int>(i);
            if (n < SampleBannerCount)
                db.exec(QStringLiteral("INSERT INTO banner (id_main, file) VALUES (?, ?)"),
                        {ads[i].id, imageBlob(drawBanner(ads[i], n), "BMP")});
            else
                db.exec(QStringLiteral("INSERT INTO panel (id_main, File) VALUES (?, ?)"),
                        {ads[i].id, imageBlob(drawPanelPicture(ads[i], n - SampleBannerCount), "BMP")});
        }

        // The articles: every advertised organisation (banners, panel and the
        // splash pictures, which open them) and a share of the others.
        QSet<int> splashed;
        if (db.tableExists(QStringLiteral("splash"))) {
            const platform::DbDataset rows = db.query(QStringLiteral("SELECT id_main FROM splash WHERE id_main > 0"));
            for (int i = 0; i < rows.recordCount(); ++i)
                splashed.insert(rows.row(i).field(QStringLiteral("id_main")).asInt());
        }
        db.exec(QStringLiteral("ALTER TABLE Main ADD COLUMN fileB BLOB"));
        const platform::DbDataset mains = db.query(QStringLiteral(
            "SELECT Main.Id AS id, Main.Title AS title, Main.Memo AS about, Main.www AS site, "
            "(SELECT Streets.Name || ', ' || Adr.Number FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street "
            " WHERE Adr.Id_Main = Main.Id ORDER BY Adr.\"Range\" LIMIT 1) AS address, "
            "(SELECT Phones.Phone FROM Adr JOIN Phones ON Phones.Id_Adr = Adr.Id WHERE Adr.Id_Main = Main.Id "
            " ORDER BY Adr.\"Range\", Phones.\"Range\" LIMIT 1) AS phone FROM Main ORDER BY Id"));
        for (int i = 0; i < mains.recordCount(); ++i) {
            const platform::DbRow r = mains.row(i);
            const int id = r.field(QStringLiteral("id")).asInt();
            const auto ad = std::find_if(ads.begin(), ads.end(), [id](const Advertised& a) { return a.id == id; });
            if (ad == ads.end() && id % SampleArticleEvery != 5 && !splashed.contains(id))
                continue;
            const auto text = [&r](const char* column) { return r.field(QString::fromLatin1(column)).asText(); };
            db.exec(QStringLiteral("UPDATE Main SET File = ?, fileB = ? WHERE Id = ?"),
                    {QStringLiteral("statya%1.chm").arg(id),
                     article({text("title"), text("about"), text("address"), text("phone"), text("site")}), id});
        }

        // The help file: the article of the Town table's help organisation.
        const int helpId = db.query(QStringLiteral("SELECT help FROM Town")).field(QStringLiteral("help")).asInt();
        db.exec(QStringLiteral("UPDATE Main SET File = ?, fileB = ? WHERE Id = ?"),
                {QStringLiteral("help.chm"),
                 helpFile(QStringLiteral("Справка: %1").arg(city.name),
                          {QStringLiteral("Справочник организаций и карта города %1.").arg(city.name),
                           QStringLiteral("Найдите организацию по названию, рубрике или адресу на вкладке «Поиск»."),
                           QStringLiteral("Правый щелчок по карточке позволяет добавить свой комментарий."),
                           QStringLiteral("На вкладке «Закладки» сохраняйте любимые места города.")}),
                 helpId});
    });
}

} // namespace sample
