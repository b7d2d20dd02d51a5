/*
 * Adds advertising to a sample city's info.db inside addToInfoDb. AdvertsUnit::writeCity picks
 * organisations outside the Public sector, draws a banner or panel picture for each into new
 * banner and panel tables, then stores a one-page help-file article in Main's File and fileB
 * columns for the advertised ones, those a splash picture opens, and a share of the rest. Next, a
 * few organisations with neither a note nor a file get a PDF price list. Last, the Town table's
 * help organisation gets the compressed city help file. Every text is drawn through the text
 * helper, which shrinks the font until the text fits its box.
 */
#include "tests/support/sample/AdvertsUnit.h"

#include "directory/Records.h"
#include "platform/Cp1251.h"
#include "tests/support/ChmWriter.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tests/support/sample/SampleDb.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>

#include <algorithm>

namespace sample {
namespace {

// One organisation chosen for a banner or panel; sector picks the panel's wording.
struct Advertised {
    int id = 0;
    QString title;
    QString address;
    QString phone;
    SampleSector sector = SampleSector::Public;
};

// The organisation's main rubric: the first it is listed in.
const char* const RubricOfMain = "(SELECT Topics.Name FROM Jumps JOIN Topics ON Topics.id = Jumps.Id_Topic "
                                 "WHERE Jumps.Id_Main = Main.Id ORDER BY Jumps.Id LIMIT 1)";

// The first telephone of the address, a town or mobile number before the
// others, as the cards show it.
const char* const PhoneOfAdr = "(SELECT Phones.Kind || ' ' || Phones.Phone FROM Phones WHERE Phones.Id_Adr = Adr.Id "
                               "ORDER BY Phones.Kind NOT IN ('т', 'м'), Phones.\"Range\" LIMIT 1)";

// Splits the "kind number" text built by PhoneOfAdr at its first blank and formats the number with
// its kind; text without a blank, an empty one included, shows no phone.
QString shownPhone(const QString& kindAndNumber)
{
    const qsizetype blank = kindAndNumber.indexOf(u' ');
    return blank < 0 ? QString() : FormatPhone(kindAndNumber.mid(blank + 1), kindAndNumber.left(blank)).trimmed();
}

// Organisations with an address, spread over the directory, of the rubrics that advertise.
std::vector<Advertised> advertised(platform::DbConnection& db, int count)
{
    // Only each organisation's first address (Range 1) and ids with remainder 3 by 7 (3, 10, 17,
    // …) are candidates; ordering by id makes the same directory always yield the same picks.
    const platform::DbDataset rows = db.query(
        QStringLiteral("SELECT Main.Id AS id, Main.Title AS title, Streets.Name AS street, Adr.Number AS number, "
                       "%1 AS phone, %2 AS rubric "
                       "FROM Main JOIN Adr ON Adr.Id_Main = Main.Id JOIN Streets ON Streets.id = Adr.Id_Street "
                       "WHERE Adr.\"Range\" = 1 AND Main.Id % 7 = 3 ORDER BY Main.Id")
            .arg(QString::fromUtf8(PhoneOfAdr), QLatin1String(RubricOfMain)));
    std::vector<Advertised> out;
    // Rows whose rubric falls in the Public sector are skipped, so fewer than count come back when
    // too few candidates remain.
    for (int i = 0; i < rows.recordCount() && int(out.size()) < count; ++i) {
        const platform::DbRow r = rows.row(i);
        const SampleSector sector = sampleSectorOf(r.field(QStringLiteral("rubric")).asText());
        if (sector == SampleSector::Public)
            continue;
        out.push_back({r.field(QStringLiteral("id")).asInt(), r.field(QStringLiteral("title")).asText(),
                       r.field(QStringLiteral("street")).asText() + QStringLiteral(", ") +
                           r.field(QStringLiteral("number")).asText(),
                       shownPhone(r.field(QStringLiteral("phone")).asText()), sector});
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
    // The wrapped text must fit the box's width, with one pixel of height allowed for rounding.
    auto fits = [&] {
        const QRectF need = QFontMetricsF(f).boundingRect(box, flags, s);
        return need.width() <= box.width() && need.height() <= box.height() + 1;
    };
    // The font loses one pixel at a time; at 7 pixels it is drawn even if it still overflows.
    while (f.pixelSize() > 7 && !fits())
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(box, flags, s);
}

// Each scheme holds a dark colour, a lighter colour that ends the banner's gradient, and an
// accent; callers index it modulo 3.
const QColor Schemes[][3] = {
    {QColor(20, 70, 140), QColor(60, 130, 210), QColor(255, 210, 60)},
    {QColor(130, 20, 40), QColor(200, 60, 70), QColor(255, 240, 200)},
    {QColor(20, 100, 50), QColor(70, 170, 90), QColor(255, 255, 255)},
};

QImage drawBanner(const Advertised& a, int scheme)
{
    // Banners cycle through the schemes, so banners 0, 1, 2 and 3 use schemes 0, 1, 2 and 0.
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
    // The accent disc at the left holds a "%" in the dark colour; the three text lines share a
    // 244-pixel column starting at x 62.
    p.drawEllipse(QPointF(30, 30), 22, 22);
    text(p, {8, 8, 44, 44}, QStringLiteral("%"), 26, true, c[0], Qt::AlignCenter);
    text(p, {62, 4, 244, 24}, a.title, 16, true, Qt::white);
    text(p, {62, 28, 244, 14}, a.address, 11, false, c[2]);
    // With no phone the last line is a greeting instead of "Тел. ".
    text(p, {62, 42, 244, 14}, a.phone.isEmpty() ? QStringLiteral("Ждём вас!") : QStringLiteral("Тел. ") + a.phone, 11,
         true, Qt::white);
    return image;
}

// The panel's call and its line, by what the organisation does.
struct PanelText {
    const char* call;
    const char* line;
};

PanelText panelText(SampleSector sector, int scheme)
{
    switch (sector) {
    case SampleSector::Trade:
        // Only Trade depends on the scheme: scheme 0 gets the discount call, every other scheme
        // the novelty call.
        return scheme == 0 ? PanelText{"СКИДКИ", "до 30% всю неделю"} : PanelText{"НОВИНКА", "уже в продаже"};
    case SampleSector::Food:
        return {"НОВОЕ МЕНЮ", "бизнес-ланч с 12 до 15"};
    case SampleSector::Service:
        return {"СКИДКИ", "до 20% по будням"};
    case SampleSector::Medicine:
        return {"ЗАПИСЬ", "по телефону"};
    case SampleSector::Leisure:
    case SampleSector::Night:
        return {"АКЦИЯ", "каждые выходные"};
    case SampleSector::Transport:
        return {"ЗВОНИТЕ", "подача за 10 минут"};
    case SampleSector::Office:
    // Office and Public leave the switch and get the default call below.
    case SampleSector::Public:
        break;
    }
    return {"ЗВОНИТЕ", "консультация бесплатно"};
}

QImage drawPanelPicture(const Advertised& a, int scheme)
{
    const PanelText says = panelText(a.sector, scheme);
    // The colours are shifted by one scheme from the banners, while panelText gets the unshifted
    // number, so the first panel of a Trade organisation pairs the discount call with scheme 1's
    // colours.
    const QColor* c = Schemes[(scheme + 1) % 3];
    QImage image(PanelPictureWidth, PanelPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), c[2]);
    p.setPen(QPen(c[0], 3));
    // The frame is inset by half the 3-pixel pen so the whole stroke stays inside the image.
    p.drawRect(QRectF(1.5, 1.5, PanelPictureWidth - 3, PanelPictureHeight - 3));
    text(p, {6, 4, 98, 18}, QString::fromUtf8(says.call), 14, true, c[0], Qt::AlignCenter);
    text(p, {4, 21, 102, 19}, a.title, 11, true, Qt::black, Qt::AlignCenter);
    text(p, {6, 40, 98, 13}, QString::fromUtf8(says.line), 10, false, c[0], Qt::AlignCenter);
    return image;
}

// A help file of one page in the Windows code page, as help files are. Its
// page is stored: a compressed section is padded to whole 64 KB of stored
// blocks, too much for an article of every twentieth organisation (the city
// help, the TV programme and the timetable are compressed).
QByteArray helpFile(const QString& title, const QStringList& paragraphs)
{
    // The page declares windows-1251 because it is encoded with toCp1251 below; the escaped title
    // fills both the title tag and the heading.
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                  "charset=windows-1251\"><title>%1</title></head><body><h1>%1</h1>")
                       .arg(title.toHtmlEscaped());
    for (const QString& p : paragraphs)
        html += QStringLiteral("<p>") + p.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("</body></html>");
    // The single page is both the file's only entry and its start page.
    return writeStoredChm({{QStringLiteral("/index.html"), platform::toCp1251(html), title}}, title,
                          QStringLiteral("/index.html"));
}

// What an organisation's article tells of it.
struct ArticleText {
    QString title;
    QString about;   // the directory's line on what it does
    QString address;
    QString phone; // as the cards show it
    QString site;
    bool advertises = true; // a firm's own words; else the directory's note on a public office
};

QByteArray article(const ArticleText& a)
{
    // The opening line speaks as the firm when it advertises and as the directory otherwise; empty
    // about, phone or site leave their paragraphs out, and an empty address becomes "уточняйте по
    // телефону".
    QStringList paragraphs{a.advertises ? QStringLiteral("%1 работает в городе много лет и ценит каждого клиента.").arg(a.title)
                                        : QStringLiteral("%1: адрес, телефоны и часы приёма.").arg(a.title)};
    if (!a.about.isEmpty())
        paragraphs << (a.advertises ? QStringLiteral("Чем мы занимаемся: %1") : QStringLiteral("Чем занимается: %1")).arg(a.about);
    paragraphs << QStringLiteral("Адрес: %1.").arg(a.address.isEmpty() ? QStringLiteral("уточняйте по телефону") : a.address);
    if (!a.phone.isEmpty())
        paragraphs << QStringLiteral("Телефон для справок: %1.").arg(a.phone);
    if (!a.site.isEmpty())
        paragraphs << (a.advertises ? QStringLiteral("Подробности и новости на нашем сайте %1.")
                                    : QStringLiteral("Сайт: %1.")).arg(a.site);
    if (a.advertises)
        paragraphs << QStringLiteral("Будем рады видеть вас! Скажите, что нашли нас в справочнике.");
    return helpFile(a.title, paragraphs);
}

// The emblem on the help file's first page.
QByteArray helpEmblem()
{
    QImage image(240, 72, QImage::Format_RGB32);
    image.fill(QColor(236, 244, 252));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 70, 140), 3));
    p.setBrush(QColor(255, 210, 60));
    p.drawEllipse(QPointF(36, 36), 24, 24);
    // The two lines cross the disc through its centre at (36, 36).
    p.drawLine(QPointF(36, 14), QPointF(36, 58));
    p.drawLine(QPointF(14, 36), QPointF(58, 36));
    text(p, {70, 8, 166, 30}, QStringLiteral("Справочник"), 20, true, QColor(20, 70, 140));
    text(p, {70, 38, 166, 24}, QStringLiteral("и карта города"), 14, false, QColor(60, 130, 210));
    // The painter is ended before the image is encoded, so it is no longer drawing on it.
    p.end();
    return imageBlob(image, "PNG");
}

// The rubrics whose organisations publish price lists, with what the lists
// name and the price it starts from in roubles.
const char* const PriceLists[][2] = {
    {"Автосервисы", "Замена масла:500|Шиномонтаж, комплект:1600|Диагностика ходовой части:700|Развал-схождение:1200|"
                    "Замена тормозных колодок:900"},
    {"Автомойки", "Мойка кузова:400|Комплексная мойка:900|Химчистка салона:3500|Полировка кузова:4000"},
    {"Химчистки", "Чистка пальто:900|Чистка костюма:750|Чистка ковра, за кв. м:250|Стирка пледа:450"},
    {"Парикмахерские", "Стрижка мужская:400|Стрижка женская:600|Стрижка детская:300|Окрашивание:1500|Укладка:500"},
    {"Салоны красоты", "Маникюр:700|Педикюр:1200|Массаж лица:1000|Оформление бровей:400"},
    {"Типографии", "Визитки, 100 шт.:600|Листовки А5, 1000 шт.:3500|Баннер, за кв. м:450|Ламинирование А4:40"},
    {"Ремонт бытовой техники", "Диагностика:500|Выезд мастера:400|Замена ТЭНа:1800|Ремонт телевизора:1500"},
    {"Грузоперевозки", "Грузовое такси по городу, час:700|Грузчик, час:400|Переезд квартиры:5000|Вывоз мусора:2500"},
};

QStringList priceItems(const QString& rubric)
{
    // The rubric must match a listed name exactly; any other rubric gets an empty list, which
    // makes writeCity pass the organisation by.
    for (const auto& list : PriceLists)
        if (rubric == QString::fromUtf8(list[0]))
            return QString::fromUtf8(list[1]).split(u'|');
    return {};
}

// An organisation's price list as a one-page PDF document.
QByteArray priceList(const QString& title, int id, const QStringList& items)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 150 dpi the pixel font sizes and the 56-pixel row step below are laid out in device
    // pixels of an A4 page.
    writer.setResolution(150);
    writer.setTitle(QStringLiteral("Прайс-лист: %1").arg(title));
    QPainter p(&writer);
    const qreal width = writer.width();
    text(p, {0, 0, width, 80}, QStringLiteral("Прайс-лист"), 40, true, QColor(20, 70, 140));
    text(p, {0, 90, width, 60}, title, 26, true, Qt::black);
    qreal y = 190;
    for (int i = 0; i < int(items.size()); ++i, y += 56) {
        // The item's name is left of its last colon and the base price right of it.
        const qsizetype colon = items[i].lastIndexOf(u':');
        // Each organisation asks up to half as much again.
        const int price = (items[i].mid(colon + 1).toInt() * (10 + (id + i) % 6) / 10 + 5) / 10 * 10;
        text(p, {0, y, width * 0.7, 50}, items[i].left(colon), 22, false, Qt::black);
        text(p, {width * 0.7, y, width * 0.3, 50}, QStringLiteral("%1 руб.").arg(price), 22, true, Qt::black,
             Qt::AlignRight | Qt::AlignVCenter);
    }
    // After the loop y is one row step past the last item, so the footer sits 40 pixels further
    // down.
    text(p, {0, y + 40, width, 50}, QStringLiteral("Цены действительны до конца года."), 18, false, QColor(90, 90, 90));
    // Ending the painter finishes the PDF in the buffer; before that pdf is not a complete
    // document.
    p.end();
    return pdf;
}

} // namespace

QByteArray cityHelpFile(const QString& cityName)
{
    // One help page: its file name in the help file, its heading and its paragraphs.
    struct Page {
        const char* file;
        const char* title;
        std::vector<const char*> paragraphs;
    };
    const std::vector<Page> pages = {
        {"poisk.html", "Поиск организаций",
         {"На вкладке «Поиск» введите слово из названия, рубрику, улицу и дом или номер телефона и нажмите «Найти».",
          "Карточка организации раскрывается щелчком: адреса, телефоны, часы работы, сайт и электронная почта.",
          "Правый щелчок по карточке позволяет добавить свой комментарий."}},
        {"karta.html", "Карта города",
         {"Щелчок по адресу в карточке показывает дом на карте, он мигает.",
          "Щелчок по дому на карте открывает список организаций в нём.",
          "Колесо мыши и ползунок на краю карты меняют масштаб, кнопка «Псевдо3D» поднимает дома."}},
        {"zakladki.html", "Закладки и транспорт",
         {"На вкладке «Закладки на карте» сохраняйте любимые места города.",
          "Кнопка «Транспорт» находит прямые маршруты между двумя остановками."}},
    };
    // The body goes in unescaped, so callers escape their own text; the title is escaped here.
    const auto page = [](const QString& title, const QString& body) {
        return platform::toCp1251(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                                 "charset=windows-1251\"><title>%1</title></head><body>%2</body></html>")
                                      .arg(title.toHtmlEscaped(), body));
    };
    const QString title = QStringLiteral("Справка: %1").arg(cityName);
    QString index = QStringLiteral("<p><img src=\"images/emblem.png\" alt=\"\"></p><h1>%1</h1>"
                                   "<p>Справочник организаций и карта города %2.</p><ul>")
                        .arg(title.toHtmlEscaped(), cityName.toHtmlEscaped());
    std::vector<ChmFile> files;
    for (const Page& pg : pages) {
        const QString name = QString::fromUtf8(pg.title);
        // The contents links use the bare file names, relative to the index, while the entries are
        // stored under "/" plus that name.
        index += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(QString::fromLatin1(pg.file), name.toHtmlEscaped());
        QString body = QStringLiteral("<h2>%1</h2>").arg(name.toHtmlEscaped());
        for (const char* line : pg.paragraphs)
            body += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(line).toHtmlEscaped());
        body += QStringLiteral("<p><a href=\"index.html\">К содержанию</a></p>");
        files.push_back({QStringLiteral("/") + QString::fromLatin1(pg.file), page(name, body), name});
    }
    index += QStringLiteral("</ul>");
    // The index is finished only after every page has added its link, so it is inserted at the
    // front afterwards, as the first entry and the start page.
    files.insert(files.begin(), {QStringLiteral("/index.html"), page(title, index), title});
    // The emblem sits where the index's relative "images/emblem.png" points.
    files.push_back({QStringLiteral("/images/emblem.png"), helpEmblem()});
    // Unlike the one-page articles, this file is compressed.
    return writeChm(files, title, QStringLiteral("/index.html"), {.compressed = true});
}

bool AdvertsUnit::writeCity(const SampleRegion&, const SampleCity& city, const QString& cityFolder, QString* error)
{
    return addToInfoDb(cityFolder, city.name, QStringLiteral("the advertising"), error, [&](platform::DbConnection& db) {
        // The first SampleBannerCount picks become banners and up to two more become panel
        // pictures; with fewer candidates panels, then banners, run short.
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
        // Without a splash table no organisation counts as splashed; only positive id_main values
        // are taken.
        if (db.tableExists(QStringLiteral("splash"))) {
            const platform::DbDataset rows = db.query(QStringLiteral("SELECT id_main FROM splash WHERE id_main > 0"));
            for (int i = 0; i < rows.recordCount(); ++i)
                splashed.insert(rows.row(i).field(QStringLiteral("id_main")).asInt());
        }
        // File holds the document's name and the new fileB column its bytes.
        db.exec(QStringLiteral("ALTER TABLE Main ADD COLUMN fileB BLOB"));
        // Address and phone both come from the organisation's address with the lowest Range, and
        // the rubric from its first listing.
        const platform::DbDataset mains = db.query(
            QStringLiteral("SELECT Main.Id AS id, Main.Title AS title, Main.Memo AS about, Main.www AS site, %1 AS rubric, "
                           "(SELECT Streets.Name || ', ' || Adr.Number FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street "
                           " WHERE Adr.Id_Main = Main.Id ORDER BY Adr.\"Range\" LIMIT 1) AS address, "
                           "(SELECT %2 FROM Adr WHERE Adr.Id_Main = Main.Id ORDER BY Adr.\"Range\" LIMIT 1) AS phone "
                           "FROM Main ORDER BY Id")
                .arg(QLatin1String(RubricOfMain), QString::fromUtf8(PhoneOfAdr)));
        for (int i = 0; i < mains.recordCount(); ++i) {
            const platform::DbRow r = mains.row(i);
            const int id = r.field(QStringLiteral("id")).asInt();
            const auto ad = std::find_if(ads.begin(), ads.end(), [id](const Advertised& a) { return a.id == id; });
            // An organisation gets an article when it advertises, when a splash picture opens it,
            // or when its id leaves remainder 5 by SampleArticleEvery.
            if (ad == ads.end() && id % SampleArticleEvery != 5 && !splashed.contains(id))
                continue;
            // This lambda hides the text drawing helper for the rest of the loop body.
            const auto text = [&r](const char* column) { return r.field(QString::fromLatin1(column)).asText(); };
            // The article speaks as the firm unless the rubric's sector is Public.
            db.exec(QStringLiteral("UPDATE Main SET File = ?, fileB = ? WHERE Id = ?"),
                    {QStringLiteral("statya%1.chm").arg(id),
                     article({text("title"), text("about"), text("address"), shownPhone(text("phone")), text("site"),
                              sampleSectorOf(text("rubric")) != SampleSector::Public}),
                     id});
        }

        // The help file: the article of the Town table's help organisation.
        const int helpId = db.query(QStringLiteral("SELECT help FROM Town")).field(QStringLiteral("help")).asInt();

        // A few services without a note publish a price list as a PDF
        // document, which their cards offer as a report.
        const platform::DbDataset reports = db.query(
            QStringLiteral("SELECT Id AS id, Title AS title, %1 AS rubric FROM Main WHERE (Memo IS NULL OR Memo = '') "
                           "AND (File IS NULL OR File = '') AND Id <> ? ORDER BY Id")
                .arg(QLatin1String(RubricOfMain)),
            {helpId});
        // Rows already holding an article are excluded by the query, as is the help organisation,
        // whose file is set last; written counts only rows whose rubric has a price list, so the
        // loop stops at SamplePdfReports documents or the end of the rows.
        for (int i = 0, written = 0; i < reports.recordCount() && written < SamplePdfReports; ++i) {
            const platform::DbRow r = reports.row(i);
            const QStringList items = priceItems(r.field(QStringLiteral("rubric")).asText());
            if (items.isEmpty())
                continue;
            const int id = r.field(QStringLiteral("id")).asInt();
            db.exec(QStringLiteral("UPDATE Main SET File = ?, fileB = ? WHERE Id = ?"),
                    {QStringLiteral("price%1.pdf").arg(id), priceList(r.field(QStringLiteral("title")).asText(), id, items), id});
            ++written;
        }

        // This runs last, so the help organisation's help file replaces any article the loop above
        // gave it.
        db.exec(QStringLiteral("UPDATE Main SET File = ?, fileB = ? WHERE Id = ?"),
                {QStringLiteral("help.chm"), cityHelpFile(city.name), helpId});
    });
}

} // namespace sample
