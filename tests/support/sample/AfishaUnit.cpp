/*
 * Writes a city's events guide, afisha.db, and the guide's background picture in the program
 * folder. writeCity skips the region base, creates afisha.db and opens the city's info.db
 * read-only when it exists. It then calls writeGuide, which fills every table inside one
 * transaction and commits only at the end. The tables are the type list, the venues, the events
 * with their JPEG posters, their runs and session times, and one compiled TV programme help file.
 * All random values come from one SampleRandom stream named after the city's folder, drawn in a
 * fixed order. Any DbError from these steps makes writeCity return false with a message.
 */
#include "tests/support/sample/AfishaUnit.h"

#include "directory/Records.h"
#include "platform/Cp1251.h"
#include "platform/DateUtil.h"
#include "tests/support/ChmWriter.h"
#include "tests/support/sample/SampleDb.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/SampleStreets.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <vector>

namespace sample {
namespace {

// The value stored for a true flag in place.logo and measure.id_pict; false is stored as 0.
constexpr int JetTrue = -1;

// "desc" is quoted because DESC is an SQL keyword. The indexes serve lookups of runs by date range
// and of sessions by their ID_measure column.
const char* const Schema = R"(
CREATE TABLE Options (Version INTEGER);
CREATE TABLE sprav (id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE measure (id INTEGER PRIMARY KEY, Name TEXT, "desc" TEXT, id_pict INTEGER, type INTEGER, file BLOB);
CREATE TABLE place (Id INTEGER PRIMARY KEY, Id_main INTEGER, title TEXT, descr TEXT, logo INTEGER, file BLOB);
CREATE TABLE measure_place (id INTEGER PRIMARY KEY, ID_measure INTEGER, ID_place INTEGER, DateStart REAL, DateEnd REAL);
CREATE TABLE seans (id INTEGER PRIMARY KEY, ID_measure INTEGER, timeStart REAL);
CREATE TABLE tv (id INTEGER PRIMARY KEY, file BLOB);
CREATE INDEX measure_place_dates ON measure_place (DateStart, DateEnd);
CREATE INDEX seans_run ON seans (ID_measure);
)";

// Numbering starts at 1 so that a Type is also its sprav id. TypeNames and TypeColours are indexed
// by type - 1.
enum Type { Cinema = 1, Theatre, Concert, Exhibition, Circus };

const char* const TypeNames[] = {"Кино", "Театр", "Концерты", "Выставки", "Цирк"};

// Each Venue value is written as the place table's Id and referenced from measure_place.ID_place.
enum Venue { Rodina = 1, Oktyabr, Drama, Tyuz, Philharmonic, Metallurg, Museum, Gallery };

// logo decides both the stored flag and whether a logo bitmap is drawn and stored in place.file.
struct PlaceText {
    Venue id;
    const char* title;
    const char* about;
    bool logo;
};

// Titles with a name in «» give that name as the logo's brand. The others give their first word,
// e.g. "Краеведческий".
const PlaceText Places[] = {
    {Rodina, "Кинотеатр «Родина»", "Три зала, один из них — с объёмным звуком. Буфет, детская комната.", true},
    {Oktyabr, "Кинотеатр «Октябрь»", "Старейший кинотеатр города, после обновления — два уютных зала.", true},
    {Drama, "Драматический театр им. А. Н. Островского",
     "Классика и современная драматургия. Касса работает ежедневно с 10:00 до 19:00.", true},
    {Tyuz, "Театр юного зрителя «Золотой ключик»", "Спектакли для детей и всей семьи.", false},
    {Philharmonic, "Городской концертный зал", "Зал на 600 мест, камерная сцена, гастроли артистов филармонии.", true},
    {Metallurg, "Дворец культуры «Металлург»", "Концерты, фестивали и творческие вечера.", false},
    {Museum, "Краеведческий музей", "История края от древности до наших дней. Выходной — понедельник.", true},
    {Gallery, "Выставочный зал «Галерея на Набережной»", "Выставки живописи, графики и фотографии.", false},
};

// from and to are added to the sample day's day number, so -5..-5 is a single day five days back.
// An empty times list gives a run with no sessions, as the exhibitions have.
struct Run {
    Venue place;
    int from; // days from the sample's day
    int to;
    std::initializer_list<double> times; // hours
};

// A zero width means no poster: id_pict is stored as 0 and file as null.
struct Event {
    Type type;
    const char* name;
    const char* desc;
    int width; // of the picture; 0: none
    int height;
    std::initializer_list<Run> runs;
};

// Hours may carry fractions of an hour: 21.333333333333333 is 21:20 and 0 is midnight. Each run
// becomes one measure_place row and each hour one seans row.
const Event Events[] = {
    {Cinema, "Северное сияние",
     "Полярная станция, долгая зима и письмо, которое шло к адресату сорок лет. Лирическая драма о верности и о "
     "людях, которые не бросают своих. В главных ролях — артисты областного драматического театра.",
     200, 280,
     {{Rodina, -6, 8, {10.5, 13.25, 18, 21.333333333333333}}, {Oktyabr, -3, 4, {12, 19.666666666666667}}}},
    {Cinema, "Капитан Лесков", "Приключенческий фильм о речниках и большой воде.", 200, 280,
     {{Rodina, -12, -2, {16}}}},
    {Cinema, "Тайна старого маяка",
     "Семейная комедия: каникулы у бабушки на взморье оборачиваются настоящим расследованием.", 200, 280,
     {{Oktyabr, 0, 6, {11, 14.5}}, {Oktyabr, 10, 16, {17}}}},
    {Cinema, "Дорога домой", "Военная драма по повести уральского писателя.", 200, 280,
     {{Rodina, 3, 17, {15, 20}}}},
    {Cinema, "Весенний вальс", "Музыкальная мелодрама. Поздний сеанс в 22:30.", 0, 0,
     {{Oktyabr, -8, 1, {0, 22.5}}}},
    {Theatre, "Вишнёвый сад",
     "А. П. Чехов. Комедия в четырёх действиях. Постановка заслуженного артиста России; спектакль идёт с одним "
     "антрактом, продолжительность — три часа.",
     240, 320,
     {{Drama, -5, -5, {19}}, {Drama, 1, 1, {19}}, {Drama, 8, 8, {19}}}},
    {Theatre, "Ревизор", "Н. В. Гоголь. Комедия в пяти действиях.", 240, 320,
     {{Drama, 0, 0, {18.5}}, {Drama, 14, 14, {18.5}}}},
    {Theatre, "Гроза", "А. Н. Островский. Драма. Премьера сезона.", 240, 320, {{Drama, 21, 21, {19}}}},
    {Theatre, "Снежная королева", "Сказка в двух действиях для зрителей от пяти лет.", 240, 320,
     {{Tyuz, 2, 3, {11, 14}}}},
    {Concert, "Вечер русского романса", "Солисты филармонии, партия фортепиано — Ирина Соколова.", 360, 240,
     {{Philharmonic, 4, 4, {19}}}},
    {Concert, "Джазовая весна",
     "Фестиваль джазовой музыки: три вечера, шесть коллективов из городов области и гости из столицы.", 360, 240,
     {{Metallurg, 9, 9, {18}}, {Philharmonic, 11, 11, {19}}}},
    {Concert, "Симфонический оркестр. П. И. Чайковский",
     "Первый концерт для фортепиано с оркестром и Пятая симфония. Дирижёр — Алексей Миронов.", 360, 240,
     {{Philharmonic, 0, 0, {19}}}},
    {Concert, "Ансамбль «Озёрные зори»", "Народные песни и пляски нашего края.", 360, 240,
     {{Metallurg, -4, -4, {17}}}},
    {Exhibition, "Пейзажи родного края",
     "Живопись художников области за полвека: реки, леса, старые улицы и сёла. Экскурсии для групп по записи.",
     420, 300, {{Museum, -20, 25, {}}}},
    {Exhibition, "Старинная фотография", "Городские виды и семейные портреты конца XIX — начала XX века.", 420, 300,
     {{Gallery, -2, 12, {}}}},
    {Exhibition, "Народные промыслы", "Роспись, резьба по дереву, ткачество и гончарное дело.", 420, 300,
     {{Museum, 5, 30, {}}}},
    {Exhibition, "Мастера акварели", "Работы членов Союза художников.", 420, 300, {{Gallery, -30, -10, {}}}},
};

// One colour per Type in enum order, from Cinema to Circus.
const QColor TypeColours[] = {QColor(40, 60, 110), QColor(120, 20, 30), QColor(20, 90, 80), QColor(150, 100, 30),
                              QColor(90, 40, 120)};

// Sizes are set in pixels so the drawn bitmaps do not depend on screen resolution. The SansSerif
// hint picks a fallback when DejaVu Sans is absent.
QFont font(int pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// What a poster of the type shows above its title.
void drawEmblem(QPainter& p, Type type, const QRectF& box, const QColor& ink)
{
    // Every emblem is outlined in a 3-px pen of the ink colour, unfilled unless a case sets a
    // brush.
    p.setPen(QPen(ink, 3));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    // The radius is half the box's shorter side less 4, keeping the pen inside. For a 200×280
    // poster the box is 200×126, so r = 59.
    const double r = std::min(box.width(), box.height()) / 2 - 4;
    switch (type) {
    case Cinema: {
        // A film reel.
        p.drawEllipse(c, r, r);
        for (int i = 0; i < 6; ++i) {
            // Six holes at 60° steps, each centred 0.55 r from the middle with radius 0.2 r.
            const double a = i * M_PI / 3;
            p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * r * 0.55, r * 0.2, r * 0.2);
        }
        break;
    }
    case Theatre: {
        // Two masks.
        p.drawEllipse(QRectF(c.x() - r, c.y() - r * 0.6, r, r * 1.2));
        p.drawEllipse(QRectF(c.x(), c.y() - r * 0.6, r, r * 1.2));
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from 3 o'clock. Starting
        // at 180° for 180° draws a lower half, the smiling mask; the next arc, from 0°, draws an
        // upper half, the frowning one.
        p.drawArc(QRectF(c.x() - r * 0.75, c.y(), r * 0.5, r * 0.3), 180 * 16, 180 * 16);
        p.drawArc(QRectF(c.x() + r * 0.25, c.y() + r * 0.15, r * 0.5, r * 0.3), 0, 180 * 16);
        break;
    }
    case Concert: {
        // Two joined notes.
        p.setBrush(ink);
        p.drawEllipse(QRectF(c.x() - r * 0.8, c.y() + r * 0.3, r * 0.5, r * 0.35));
        p.drawEllipse(QRectF(c.x() + r * 0.2, c.y() + r * 0.1, r * 0.5, r * 0.35));
        p.drawLine(QPointF(c.x() - r * 0.32, c.y() + r * 0.45), QPointF(c.x() - r * 0.32, c.y() - r * 0.7));
        p.drawLine(QPointF(c.x() + r * 0.68, c.y() + r * 0.25), QPointF(c.x() + r * 0.68, c.y() - r * 0.9));
        p.drawLine(QPointF(c.x() - r * 0.32, c.y() - r * 0.7), QPointF(c.x() + r * 0.68, c.y() - r * 0.9));
        break;
    }
    // Circus has no emblem of its own and shares the framed landscape.
    case Exhibition:
    case Circus: {
        // A framed landscape.
        const QRectF frame(c.x() - r * 1.3, c.y() - r * 0.8, r * 2.6, r * 1.6);
        p.drawRect(frame);
        QPainterPath hills;
        hills.moveTo(frame.left(), frame.bottom() - r * 0.3);
        hills.quadTo(frame.left() + r * 0.8, frame.top() + r * 0.2, frame.center().x(), frame.bottom() - r * 0.4);
        hills.quadTo(frame.right() - r * 0.6, frame.top() + r * 0.4, frame.right(), frame.bottom() - r * 0.5);
        p.drawPath(hills);
        p.drawEllipse(QPointF(frame.right() - r * 0.5, frame.top() + r * 0.4), r * 0.18, r * 0.18);
        break;
    }
    }
}

// number shades the gradient's top: lighter(160), (170) or (180) by number % 3. Neighbouring
// posters of one type therefore differ slightly.
QImage poster(const Event& e, int number)
{
    // An opaque format, as the picture is stored as JPEG.
    QImage img(e.width, e.height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = TypeColours[e.type - 1];
    QLinearGradient g(0, 0, 0, e.height);
    g.setColorAt(0, base.lighter(160 + 10 * (number % 3)));
    g.setColorAt(1, base);
    p.fillRect(img.rect(), g);
    const QColor ink(255, 250, 235);
    // The emblem takes the band from 8% to 53% of the height, the title 58% to 88%, and the
    // upper-cased type name the last tenth.
    drawEmblem(p, e.type, QRectF(0, e.height * 0.08, e.width, e.height * 0.45), ink);
    p.setPen(ink);
    // For a 200-px-wide poster the title font is 18 px (200 / 11). The type-name font is 10 px,
    // raised from 9 to the minimum.
    p.setFont(font(std::max(14, e.width / 11), true));
    p.drawText(QRectF(10, e.height * 0.58, e.width - 20, e.height * 0.3), Qt::AlignCenter | Qt::TextWordWrap,
               QString::fromUtf8(e.name));
    p.setFont(font(std::max(10, e.width / 22), false));
    p.drawText(QRectF(10, e.height * 0.88, e.width - 20, e.height * 0.1), Qt::AlignCenter,
               QString::fromUtf8(TypeNames[e.type - 1]).toUpper());
    return img;
}

// A 160×100 cream card with a rounded frame, the brand in large bold type and the rest of the
// title beneath it.
QImage logo(const PlaceText& place)
{
    QImage img(160, 100, QImage::Format_RGB32);
    img.fill(QColor(250, 246, 236));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(128, 0, 0);
    p.setPen(QPen(ink, 3));
    p.drawRoundedRect(QRectF(3, 3, 154, 94), 10, 10);
    QString title = QString::fromUtf8(place.title);
    const qsizetype open = title.indexOf(u'«');
    // chopped(1) removes the character closing the name, so "Кинотеатр «Родина»" gives "Родина"
    // with "Кинотеатр" beneath it. Without «, "Драматический театр им. …" gives "Драматический"
    // with the remaining words beneath it.
    const QString brand = open >= 0 ? title.mid(open + 1).chopped(1) : title.section(u' ', 0, 0);
    p.setFont(font(20, true));
    QFont f = font(20, true);
    // Each test uses the size set on the previous step, so the loop shrinks the font one pixel at
    // a time until the brand fits 140 px. It stops at 10 px, so a long brand can still overflow.
    for (int px = 20; px > 9 && QFontMetricsF(f).horizontalAdvance(brand) > 140; --px)
        f.setPixelSize(px);
    p.setFont(f);
    p.drawText(QRectF(8, 18, 144, 40), Qt::AlignCenter, brand);
    p.setFont(font(10, false));
    p.drawText(QRectF(8, 60, 144, 30), Qt::AlignCenter | Qt::TextWordWrap,
               open >= 0 ? title.left(open).trimmed() : title.section(u' ', 1));
    return img;
}

// The guide's background: a light paper with a faint diagonal grid.
QImage background()
{
    // A 64×64 tile with diagonals every 16 px both ways. Starting at k = -64 covers the tile's
    // corners.
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(QColor(255, 248, 226));
    QPainter p(&img);
    p.setPen(QColor(244, 232, 200));
    for (int k = -64; k < 64; k += 16) {
        p.drawLine(k, 0, k + 64, 64);
        p.drawLine(k + 64, 0, k, 64);
    }
    return img;
}

// The streets of the city with houses, so that venues stand at real addresses.
QStringList addresses(const SampleRegion& region, const SampleCity& city, SampleRandom& random)
{
    // One address per street that has houses, with a random house number. A city with no such
    // streets gives an empty list.
    QStringList out;
    for (const SampleStreet& s : planStreets(region, city).streets)
        if (!s.houses.empty())
            out << s.name + QStringLiteral(", ") + s.houses[size_t(random.between(0, int(s.houses.size()) - 1))].number;
    return out;
}

// A channel's shows by time slot, each slot with the shows that fit its hour
// (the morning programme in the morning, the films and concerts at night);
// the days take their turns.
constexpr std::size_t SlotCount = 8;
// Row labels of each day's table, one per slot of Channel::shows.
const char* const Slots[SlotCount] = {"07:00", "09:00", "11:30", "13:00", "17:00", "19:00", "21:00", "23:30"};

// Day d shows entry (d + c) % size of each slot's list for channel c, so the channels rotate out
// of step.
struct Channel {
    const char* name;
    // Per slot, the shows the days take in turn.
    std::array<std::vector<const char*>, SlotCount> shows;
};

// Every slot list here has at least one show, which the modulo in tvProgramme needs. For example,
// day 2, channel 1, slot 2 gives (2 + 1) % 2 = 1, "Городской совет: прямой эфир".
const Channel Channels[] = {
    {"Первый областной",
     {{{"Доброе утро, край!"},
       {"Новости области"},
       {"Сельский час", "Здоровье", "Дачный сезон"},
       {"Художественный фильм", "Сериал «Участок»"},
       {"Новости области"},
       {"Спортивная неделя", "Хоккей. Чемпионат края"},
       {"Вечерний выпуск"},
       {"Ночной концерт", "Ночное кино"}}}},
    {"Озёрье-24",
     {{{"Утренние новости"},
       {"Погода"},
       {"Кухня по-домашнему", "Городской совет: прямой эфир"},
       {"Документальный фильм", "Городские истории"},
       {"Новости"},
       {"Актуальное интервью", "Городские истории"},
       {"Новости"},
       {"Кино на ночь"}}}},
    {"Культура края",
     {{{"Музыкальная пауза"},
       {"Легенды музеев", "Книжная полка"},
       {"Театральная гостиная", "Песни нашего края"},
       {"Классика кино"},
       {"Книжная полка", "Легенды музеев", "Песни нашего края"},
       {"Песни нашего края", "Театральная гостиная", "Книжная полка"},
       {"Концерт филармонии", "Классика кино"},
       {"Ночной джаз"}}}},
};

// Monday first, matching QDate::dayOfWeek() - 1.
const char* const DayNames[] = {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"};

// The page declares windows-1251 because its text is converted with toCp1251 before it is stored.
// The title fills both the <title> and the heading.
QString htmlPage(const QString& title, const QString& body)
{
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                          "<title>%1</title></head><body bgcolor=\"#FFF8E2\"><h2>%1</h2>%2</body></html>")
        .arg(title, body);
}

// A week of TV programme from the sample's day as a compiled help file: a
// contents page and one page a day, in the Windows code page as help files are.
QByteArray tvProgramme(const SampleRegion& region, const SampleCity& city)
{
    // Pages day1.html to day7.html start at the sample's day. index collects a link per day for
    // the contents page.
    std::vector<ChmFile> files;
    QString index;
    for (int d = 0; d < 7; ++d) {
        const QDate day = region.today.addDays(d);
        const QString page = QStringLiteral("day%1.html").arg(d + 1);
        const QString caption = QStringLiteral("%1, %2").arg(QString::fromUtf8(DayNames[day.dayOfWeek() - 1]),
                                                             day.toString(QStringLiteral("dd.MM.yyyy")));
        index += QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(page, caption);
        QString body;
        for (int c = 0; c < int(std::size(Channels)); ++c) {
            body += QStringLiteral("<h3>%1</h3><table>").arg(QString::fromUtf8(Channels[c].name));
            for (std::size_t s = 0; s < SlotCount; ++s) {
                const std::vector<const char*>& shows = Channels[c].shows[s];
                body += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                            .arg(QString::fromLatin1(Slots[s]),
                                 QString::fromUtf8(shows[std::size_t(d + c) % shows.size()]));
            }
            body += QStringLiteral("</table>");
        }
        // Help file paths start with '/'. Each page has one table per channel with a row per slot.
        files.push_back({QStringLiteral("/") + page, platform::toCp1251(htmlPage(caption, body)), caption});
    }
    const QString title = QStringLiteral("Телепрограмма. %1").arg(city.name);
    // The contents page is inserted first and named as the file's default page.
    files.insert(files.begin(), {QStringLiteral("/index.html"), platform::toCp1251(htmlPage(title, index)), title});
    return writeChm(files, title, QStringLiteral("/index.html"), {.compressed = true});
}

// An organisation of the city's directory by its title: its id (0: none),
// main address and first town telephone as the cards show them.
struct DirectoryEntry {
    // id stays 0 when no info.db is open or no organisation has that exact title.
    int id = 0;
    QString address;
    QString phone;
};

// Takes the organisation with the given title and the lowest Main.Id, with its address of lowest
// Range. The phone is that address's first 'т' phone by Range. The inner joins skip organisations
// with no address or street.
DirectoryEntry directoryEntry(platform::DbConnection& directory, const QString& title)
{
    DirectoryEntry e;
    if (!directory.isOpen())
        return e;
    const platform::DbDataset rows = directory.query(
        QStringLiteral("SELECT Main.Id AS id, Streets.Name || ', ' || Adr.Number AS address, "
                       "(SELECT Phone FROM Phones WHERE Phones.Id_Adr = Adr.Id AND Kind = 'т' ORDER BY \"Range\" LIMIT 1) AS phone "
                       "FROM Main JOIN Adr ON Adr.Id_Main = Main.Id JOIN Streets ON Streets.id = Adr.Id_Street "
                       "WHERE Main.Title = ? ORDER BY Main.Id, Adr.\"Range\" LIMIT 1"),
        {title});
    if (rows.isEmpty())
        return e;
    e.id = rows.field(QStringLiteral("id")).asInt();
    e.address = rows.field(QStringLiteral("address")).asText();
    // The raw phone goes through FormatPhone, so it reads as on the cards.
    e.phone = FormatPhone(rows.field(QStringLiteral("phone")).asText(), QStringLiteral("т")).trimmed();
    return e;
}

void writeGuide(platform::DbConnection& db, platform::DbConnection& directory, const SampleRegion& region,
                const SampleCity& city)
{
    // The stream is named per city, so each city of a region gets its own addresses, phones and
    // logos draw.
    SampleRandom random(region.seed, QStringLiteral("Afisha") + city.folder);
    // Everything below goes into one transaction; the commit at the end is its only commit.
    platform::DbTransaction transaction(db);
    createAfishaTables(db);
    db.exec(QStringLiteral("INSERT INTO Options (Version) VALUES (?)"), {SampleAfishaVersion});
    {
        // Each brace block ends its inserter before the next table is written.
        SampleInserter types(db, QStringLiteral("sprav"), {QStringLiteral("id"), QStringLiteral("name")});
        for (int t = 0; t < int(std::size(TypeNames)); ++t)
            types.add({t + 1, QString::fromUtf8(TypeNames[t])});
    }
    {
        const QStringList streets = addresses(region, city, random);
        SampleInserter places(db, QStringLiteral("place"),
                              {QStringLiteral("Id"), QStringLiteral("Id_main"), QStringLiteral("title"),
                               QStringLiteral("descr"), QStringLiteral("logo"), QStringLiteral("file")});
        for (const PlaceText& p : Places) {
            // The address and phone are drawn even for venues the directory overrides, so the
            // later draws do not depend on whether info.db lists them.
            QString address = streets.isEmpty() ? QString() : streets[random.between(0, int(streets.size()) - 1)];
            QString phone = QStringLiteral("%1-%2-%3")
                                .arg(random.between(20, 79))
                                .arg(random.between(10, 99))
                                .arg(random.between(10, 99));
            // A venue the directory lists is where and as the directory has it.
            const DirectoryEntry listed = directoryEntry(directory, QString::fromUtf8(p.title));
            // A listed venue keeps its random phone only when the directory has no town phone for
            // it.
            if (listed.id > 0) {
                address = listed.address;
                if (!listed.phone.isEmpty())
                    phone = listed.phone;
            }
            const QString descr = QStringLiteral("Адрес: %1. Телефон для справок: %2. %3")
                                      .arg(address, phone, QString::fromUtf8(p.about));
            // Id_main is the directory id or 0. A logo venue gets JetTrue with the JPEG card; the
            // others get 0 and null.
            places.add({int(p.id), listed.id, QString::fromUtf8(p.title), descr, p.logo ? JetTrue : 0,
                        p.logo ? platform::DbValue(jpegBytes(logo(p))) : platform::DbValue()});
        }
    }
    SampleInserter measures(db, QStringLiteral("measure"),
                            {QStringLiteral("id"), QStringLiteral("Name"), QStringLiteral("desc"),
                             QStringLiteral("id_pict"), QStringLiteral("type"), QStringLiteral("file")});
    SampleInserter runs(db, QStringLiteral("measure_place"),
                        {QStringLiteral("id"), QStringLiteral("ID_measure"), QStringLiteral("ID_place"),
                         QStringLiteral("DateStart"), QStringLiteral("DateEnd")});
    SampleInserter shows(db, QStringLiteral("seans"), {QStringLiteral("ID_measure"), QStringLiteral("timeStart")});
    // Run dates are stored as day numbers: today plus each run's offsets.
    const double today = platform::toDayNumber(region.today);
    int id = 1;
    int runId = 1;
    for (const Event& e : Events) {
        // Event ids run from 1 in array order; the id also picks the poster's shading.
        measures.add({id, QString::fromUtf8(e.name), QString::fromUtf8(e.desc), e.width > 0 ? JetTrue : 0, int(e.type),
                      e.width > 0 ? platform::DbValue(jpegBytes(poster(e, id))) : platform::DbValue()});
        for (const Run& r : e.runs) {
            // runId counts across all events, so every measure_place row has its own id.
            runs.add({runId, id, int(r.place), today + r.from, today + r.to});
            for (const double hour : r.times)
                shows.add({runId, hour / 24.0});
            ++runId;
        }
        ++id;
    }
    // A single tv row holds the week's compiled programme.
    db.exec(QStringLiteral("INSERT INTO tv (file) VALUES (?)"), {tvProgramme(region, city)});
    transaction.commit();
}

} // namespace

// The schema runs as one script and must meet a database with none of these tables.
void createAfishaTables(platform::DbConnection& db)
{
    db.execScript(QString::fromUtf8(Schema));
}

// Encoded in memory at quality 88; posters and logos are stored this way in the file columns.
QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

// The region is unused. The folder "afisha" is created if needed and the background saved in it as
// 124.jpg at quality 92.
bool AfishaUnit::writeProgramFolder(const SampleRegion&, const QString& programFolder, QString* error)
{
    const QDir folder(programFolder);
    if (!folder.mkpath(QStringLiteral("afisha")) || !background().save(folder.filePath(QStringLiteral("afisha/124.jpg")), "JPEG", 92)) {
        if (error)
            *error = QStringLiteral("cannot write the guide's background in %1").arg(programFolder);
        return false;
    }
    return true;
}

bool AfishaUnit::writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error)
{
    // The region base has no guide, which counts as success.
    if (city.region)
        return true;
    try {
        platform::DbConnection db;
        createSampleDatabase(db, QDir(cityFolder).filePath(QStringLiteral("afisha.db")));
        platform::DbConnection directory;
        // Without info.db the directory stays closed, and directoryEntry then leaves every venue
        // at its random address.
        if (const QString info = QDir(cityFolder).filePath(QStringLiteral("info.db")); QFileInfo::exists(info))
            directory.open(info, platform::DbMode::Read);
        writeGuide(db, directory, region, city);
    } catch (const platform::DbError& e) {
        if (error)
            *error = QStringLiteral("cannot write afisha.db of %1: %2").arg(city.name, e.message());
        return false;
    }
    return true;
}

} // namespace sample
