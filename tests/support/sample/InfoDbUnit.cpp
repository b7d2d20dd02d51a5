#include "tests/support/sample/InfoDbUnit.h"

#include "tests/support/GifWriter.h"
#include "tests/support/IconLibraryWriter.h"
#include "tests/support/sample/SampleDb.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/SampleStreets.h"
#include "tools/make-icons/TownPictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <iterator>

namespace sample {
namespace {

using platform::DbValue;

struct Rubric {
    const char* name;
    const char* kind; // what the title begins with; nullptr: a company form
    const char* memo;
};

constexpr Rubric Rubrics[] = {
    {"Аптеки", "Аптека", "Лекарственные препараты, медицинская техника, товары для здоровья."},
    {"Банки", "Банк", "Вклады, кредиты, расчётно-кассовое обслуживание, банковские карты."},
    {"Автосервисы", "Автосервис", "Ремонт двигателей и ходовой части, диагностика, шиномонтаж."},
    {"Автозапчасти", "Магазин автозапчастей", "Запчасти для отечественных и иномарок, масла, аккумуляторы."},
    {"Кафе", "Кафе", "Европейская и русская кухня, бизнес-ланч, банкеты."},
    {"Рестораны", "Ресторан", "Банкетный зал, живая музыка, проведение свадеб и юбилеев."},
    {"Продукты питания", "Магазин", "Продукты питания, бакалея, молочная продукция, овощи и фрукты."},
    {"Парикмахерские", "Парикмахерская", "Стрижки мужские, женские и детские, окрашивание, укладки."},
    {"Стоматологии", "Стоматология", "Лечение и протезирование зубов, имплантация, отбеливание."},
    {"Больницы", "Больница", "Стационар, приёмный покой, хирургическое и терапевтическое отделения."},
    {"Поликлиники", "Поликлиника", "Приём терапевта и узких специалистов, анализы, медосмотры."},
    {"Школы", "Школа", "Среднее общее образование, кружки и секции."},
    {"Детские сады", "Детский сад", "Дошкольное образование, группы полного дня."},
    {"Гостиницы", "Гостиница", "Номера эконом и люкс, бронирование, завтрак включён."},
    {"Такси", "Такси", "Пассажирские перевозки по городу и области, доставка грузов."},
    {"Страхование", nullptr, "ОСАГО, КАСКО, страхование жизни и имущества."},
    {"Нотариусы", "Нотариус", "Удостоверение сделок, доверенности, наследственные дела."},
    {"Юридические услуги", nullptr, "Консультации, представительство в суде, регистрация предприятий."},
    {"Строительные материалы", nullptr, "Цемент, кирпич, пиломатериалы, сухие смеси, кровля."},
    {"Мебель", "Мебельный салон", "Мебель для дома и офиса, кухни на заказ."},
    {"Компьютеры", "Компьютерный центр", "Компьютеры, ноутбуки, комплектующие, ремонт и настройка."},
    {"Сотовая связь", "Салон связи", "Телефоны, аксессуары, подключение и тарифы."},
    {"Интернет-провайдеры", nullptr, "Подключение к сети интернет, цифровое телевидение."},
    {"Типографии", "Типография", "Визитки, буклеты, широкоформатная печать."},
    {"Фитнес-клубы", "Фитнес-клуб", "Тренажёрный зал, групповые программы, бассейн."},
    {"Бани и сауны", "Сауна", "Финская сауна, бассейн, комнаты отдыха."},
    {"Цветы", "Цветочный салон", "Букеты, композиции, доставка цветов."},
    {"Ювелирные изделия", "Ювелирный салон", "Золото, серебро, ремонт ювелирных изделий."},
    {"Одежда", "Магазин одежды", "Мужская, женская и детская одежда."},
    {"Обувь", "Обувной магазин", "Обувь для всей семьи, сумки, аксессуары."},
    {"Книги", "Книжный магазин", "Художественная и учебная литература, канцтовары."},
    {"Ветеринарные клиники", "Ветеринарная клиника", "Лечение и вакцинация животных, стрижка."},
    {"Химчистки", "Химчистка", "Чистка одежды, ковров и мебели, стирка."},
    {"Ремонт бытовой техники", "Сервисный центр", "Ремонт холодильников, стиральных машин, телевизоров."},
    {"Агентства недвижимости", "Агентство недвижимости", "Покупка, продажа и аренда квартир и домов."},
    {"Туристические агентства", "Турагентство", "Путёвки, авиабилеты, визы, горящие туры."},
    {"Автошколы", "Автошкола", "Подготовка водителей категорий A, B, C."},
    {"Кинотеатры", "Кинотеатр", "Показ фильмов в 3D, кафе, детские праздники."},
    {"Библиотеки", "Библиотека", "Абонемент, читальный зал, выставки."},
    {"Управляющие компании", nullptr, "Обслуживание жилого фонда, аварийная служба."},
    {"Грузоперевозки", nullptr, "Перевозка грузов, переезды, услуги грузчиков."},
    {"Оптика", "Салон оптики", "Проверка зрения, очки и контактные линзы."},
    {"Салоны красоты", "Салон красоты", "Маникюр, педикюр, косметология, массаж."},
    {"Автомойки", "Автомойка", "Мойка кузова и салона, полировка."},
    {"АЗС", "АЗС", "Бензин, дизельное топливо, сопутствующие товары."},
    {"Торговые центры", "Торговый центр", "Магазины, кафе, развлечения для всей семьи."},
    {"Ночные клубы", "Клуб", "Танцпол, бар, караоке, программы выходного дня."},
};

constexpr const char* Brands[] = {
    "Здоровье", "Радуга",   "Надежда",  "Восход",   "Уют",      "Лидер",    "Альфа",    "Вектор",   "Гарант",
    "Престиж",  "Стимул",   "Меридиан", "Фортуна",  "Виктория", "Оазис",    "Берёзка",  "Ромашка",  "Калинка",
    "Рябинка",  "Сибирь",   "Урал",     "Исток",    "Родник",   "Солнышко", "Мастер",   "Профи",    "Эксперт",
    "Партнёр",  "Союз",     "Статус",   "Олимп",    "Атлант",   "Импульс",  "Аврора",   "Заря",     "Янтарь",
    "Малахит",  "Изумруд",  "Кристалл", "Глобус",   "Орбита",   "Спектр",   "Эталон",   "Ёлочка",   "Эдельвейс",
    "Лотос",    "Бриз",     "Парус",    "Маяк",     "Палитра",  "Кедр",     "Тайга",    "Север",    "Ярмарка",
    "Хозяин",   "Семья",    "Дружба",   "Феникс",   "Волга",    "Иртыш",    "Lime",     "Nord Star", "Allegro",
    "City",     "Vega",     "Триумф",   "Апельсин", "Пчёлка",   "Светлана", "Жемчужина",
};

constexpr const char* Forms[] = {"ООО", "ЗАО", "ИП", "ОАО"};

constexpr const char* Headers[] = {
    "Работаем без выходных", "Доставка бесплатно", "Официальный дилер", "Скидки пенсионерам",
    "Принимаем банковские карты", "Круглосуточно",
};

constexpr const char* PhoneComments[] = {"приёмная", "бухгалтерия", "директор", "отдел продаж", "регистратура", "диспетчер"};
// The cards put " - " before the text after the house number and brackets round the one before the street.
// Each with the highest number it takes (a floor of the town's houses, an office or a pavilion).
struct AdrPost {
    const char* text;
    int most;
};
constexpr AdrPost AdrPosts[] = {{"офис %1", 40}, {"%1 этаж", 9}, {"вход со двора", 0}, {"павильон %1", 40}};

constexpr const char* Discounts[] = {"5%", "10%", "15%", "20%", "скидка 300 руб."};
constexpr const char* DiscountTexts[] = {
    "На все услуги при предъявлении купона.", "На первую покупку.", "В будние дни до 12:00.",
    "Для владельцев дисконтной карты.", "При заказе от 1000 руб.",
};

QString translit(const QString& s)
{
    static const char* const table[] = {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
                                        "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};
    QString out;
    for (const QChar c : s.toLower()) {
        const char16_t u = c.unicode();
        if (u >= u'а' && u <= u'я')
            out += QLatin1String(table[u - u'а']);
        else if (u == u'ё')
            out += u'e';
        else if (c.isLetterOrNumber() && u < 128)
            out += c;
        else if (u == u' ' || u == u'-')
            out += u'-';
    }
    return out;
}

double hours(double h) { return h / 24.0; } // a time of day as the day number of 1899-12-30

// One weekday of a schedule: active, start, end, lunch active, lunch start, lunch end.
struct Day {
    bool active;
    double start, end;
    bool lunch = false;
    double lunchStart = 0, lunchEnd = 0;
};

struct Schedule {
    bool allTime = false;
    std::array<Day, 7> days;
};

Schedule makeSchedule(int kind, double shift)
{
    const Day off{false, 0, 0};
    Schedule s;
    switch (kind) {
    case 0: // an office with lunch, weekend off
        for (int d = 0; d < 7; ++d)
            s.days[d] = d < 5 ? Day{true, hours(9 + shift), hours(18 + shift), true, hours(13), hours(14)} : off;
        break;
    case 1: // a shop: shorter Sunday
        for (int d = 0; d < 7; ++d)
            s.days[d] = Day{true, hours(9 + shift), d == 6 ? hours(18) : hours(20 + shift)};
        break;
    case 2: // a night club: evening to morning, Monday and Tuesday off
        for (int d = 0; d < 7; ++d)
            s.days[d] = d < 2 ? off : Day{true, hours(20 + shift), hours(6)};
        break;
    case 3: // day and night
        s.allTime = true;
        for (int d = 0; d < 7; ++d)
            s.days[d] = Day{true, 0, 0};
        break;
    case 4: // a clinic: short Saturday, Sunday off
        for (int d = 0; d < 7; ++d)
            s.days[d] = d < 5 ? Day{true, hours(8), hours(19 + shift)} : d == 5 ? Day{true, hours(9), hours(14)} : off;
        break;
    case 5: // a bank: lunch, short Friday
        for (int d = 0; d < 7; ++d)
            s.days[d] = d < 5 ? Day{true, hours(9), hours(d == 4 ? 16 : 17), true, hours(12.5), hours(13.5)} : off;
        break;
    default: // a cafe: late on Friday and Saturday, past midnight
        for (int d = 0; d < 7; ++d)
            s.days[d] = Day{true, hours(11 + shift), d == 4 || d == 5 ? hours(2) : hours(23)};
        break;
    }
    return s;
}

constexpr int ScheduleKinds = 7;
// The first id of the out-of-town addresses and their telephones.
constexpr int UnlistedRowIds = 5000000;

// The organisation's header strip: its name and its line of the day on a
// coloured ribbon with a row of stars, as a printed directory's box ad.
QByteArray headerPicture(SampleRandom& random, const QString& title, const QString& line)
{
    // From the left margin to the stars, whose points begin at 198.5.
    constexpr qreal TextWidth = 184;
    const QColor ground = QColor::fromHsv(random.between(0, 359), 90, 240);
    const QColor ink = QColor::fromHsv(random.between(0, 359), 200, 120);
    QImage image(240, 48, QImage::Format_RGB32);
    image.fill(ground);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2, 2, 236, 44), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int i = 0; i < 3; ++i) {
            QPolygonF star;
            for (int k = 0; k < 10; ++k) {
                const double a = -M_PI / 2 + k * M_PI / 5;
                const double r = k % 2 == 0 ? 6.5 : 2.8;
                star << QPointF(205 + r * std::cos(a), 10 + i * 14 + r * std::sin(a));
            }
            p.drawPolygon(star);
        }
        // Both texts keep to the left of the stars: a long one is set smaller.
        const auto fitted = [](QFont f, int pixels, const QString& text) {
            f.setPixelSize(pixels);
            while (f.pixelSize() > 8 && QFontMetricsF(f).horizontalAdvance(text) > TextWidth)
                f.setPixelSize(f.pixelSize() - 1);
            return f;
        };
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        p.setFont(fitted(f, 15, title));
        p.setPen(ink);
        const QRectF top(10, 4, TextWidth, line.isEmpty() ? 40 : 24);
        p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (!line.isEmpty()) {
            f.setBold(false);
            f.setItalic(true);
            p.setFont(fitted(f, 12, line));
            p.drawText(QRectF(10, 27, TextWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, line);
        }
    }
    // The cards read header pictures as GIF only.
    return writeGif(image);
}

QString digits(SampleRandom& random, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + random.between(i == 0 ? 1 : 0, 9));
    return s;
}

// A number of a kind, in the lengths the directory stores.
QString phoneNumber(SampleRandom& random, const QString& kind, const QString& areaCode)
{
    if (kind == u"м")
        return QStringLiteral("89") + digits(random, 9);
    if (kind == u"i")
        return QStringLiteral("8") + areaCode + digits(random, 6);
    if (kind == u"д")
        return digits(random, random.between(2, 3));
    const int v = random.between(0, 9);
    return digits(random, v == 0 ? 5 : v == 1 ? 7 : 6);
}

QString kindFor(SampleRandom& random)
{
    const int v = random.between(0, 99);
    const int k = v < 55 ? 0 : v < 70 ? 1 : v < 88 ? 2 : v < 95 ? 3 : 4;
    return QString::fromUtf16(SamplePhoneKinds[k]);
}

template <typename T, std::size_t N>
const T& pick(SampleRandom& random, const T (&items)[N])
{
    return items[static_cast<std::size_t>(random.between(0, static_cast<int>(N) - 1))];
}

const char* Schema = R"(
CREATE TABLE Main (Id INTEGER PRIMARY KEY, Title TEXT, Header TEXT, HeaderB BLOB, File TEXT, Memo TEXT,
                   Color INTEGER, ids TEXT, www TEXT, mail TEXT, AutoLoad INTEGER);
CREATE TABLE Topics (id INTEGER PRIMARY KEY, Name TEXT);
CREATE TABLE Jumps (Id INTEGER PRIMARY KEY, Id_Main INTEGER, Id_Topic INTEGER);
CREATE TABLE Streets (id INTEGER PRIMARY KEY, Name TEXT);
CREATE TABLE StreetMap (id INTEGER PRIMARY KEY, Id_Street INTEGER, Number TEXT, id_Map INTEGER);
CREATE TABLE Adr (Id INTEGER PRIMARY KEY, Id_Main INTEGER, Id_Street INTEGER, Number TEXT, Adr_Pre TEXT,
                  Adr_Post TEXT, id_Map INTEGER, id_worktime INTEGER, "Range" INTEGER);
CREATE TABLE Phones (Id INTEGER PRIMARY KEY, Id_Adr INTEGER, Kind TEXT, Phone TEXT, Comment TEXT, "Range" INTEGER);
CREATE TABLE discont (id INTEGER PRIMARY KEY, id_main INTEGER, disc TEXT, text TEXT);
CREATE TABLE logo (id INTEGER PRIMARY KEY, id_main INTEGER, file BLOB);
CREATE TABLE logo_kord (id INTEGER PRIMARY KEY, x1 INTEGER, y1 INTEGER, x2 INTEGER, y2 INTEGER, x0 INTEGER, y0 INTEGER,
                        x4 INTEGER, y4 INTEGER, id_logo INTEGER);
CREATE TABLE logo_p (id INTEGER PRIMARY KEY, x0 INTEGER, y0 INTEGER, x1 INTEGER, y1 INTEGER, icon INTEGER);
CREATE TABLE logo_r (id INTEGER PRIMARY KEY, icon INTEGER, x1 REAL, y1 REAL);
CREATE INDEX JumpsMain ON Jumps (Id_Main);
CREATE INDEX JumpsTopic ON Jumps (Id_Topic);
CREATE INDEX AdrMain ON Adr (Id_Main);
CREATE INDEX AdrStreet ON Adr (Id_Street);
CREATE INDEX PhonesAdr ON Phones (Id_Adr);
CREATE INDEX DiscontMain ON discont (id_main);
)";

constexpr const char* DayPrefixes[] = {"pn", "vt", "sr", "ch", "pt", "sb", "vs"};
constexpr const char* DayColumns[] = {"active", "start", "end", "obedactive", "obedstart", "obedend"};

QStringList workTimeColumns()
{
    QStringList columns{QStringLiteral("id"), QStringLiteral("alltime")};
    for (const char* p : DayPrefixes)
        for (const char* c : DayColumns)
            columns.push_back(QLatin1String(p) + QLatin1String(c));
    return columns;
}

void writeWorkTimes(platform::DbConnection& db, SampleRandom& random, int count)
{
    QStringList ddl;
    for (const QString& c : workTimeColumns())
        ddl.push_back(c + (c == u"id" ? QStringLiteral(" INTEGER PRIMARY KEY")
                           : c.endsWith(QStringLiteral("active")) || c == u"alltime" ? QStringLiteral(" INTEGER")
                                                                                        : QStringLiteral(" REAL")));
    db.exec(QStringLiteral("CREATE TABLE worktime (%1)").arg(ddl.join(QStringLiteral(", "))));
    SampleInserter insert(db, QStringLiteral("worktime"), workTimeColumns());
    for (int id = 1; id <= count; ++id) {
        // Every kind comes first once, so that even a small city has them all.
        const int kind = id <= ScheduleKinds ? id - 1 : random.between(0, ScheduleKinds - 1);
        const Schedule s = makeSchedule(kind, random.between(0, 2) * 0.5);
        // 44 values: the flat row of id, alltime and six per day.
        std::array<DbValue, 44> v;
        v[0] = id;
        v[1] = s.allTime ? 1 : 0;
        for (int d = 0; d < 7; ++d) {
            const Day& day = s.days[static_cast<std::size_t>(d)];
            const std::size_t at = 2 + static_cast<std::size_t>(d) * 6;
            v[at] = day.active ? 1 : 0;
            v[at + 1] = day.start;
            v[at + 2] = day.end;
            v[at + 3] = day.lunch ? 1 : 0;
            v[at + 4] = day.lunchStart;
            v[at + 5] = day.lunchEnd;
        }
        insert.addRow(v.data(), v.data() + v.size());
    }
}

struct SampleLogo {
    int idMain;
    QString brand;
    SampleHouse house;
};

// Of the organisations with a logo, the first three show it as a picture on
// the map, the next three as a note, the rest only while they are results.
enum class LogoPart { Picture, Note, Result, None };
constexpr int MaxLogos = 12;

LogoPart logoPart(std::size_t before)
{
    if (before < 3)
        return LogoPart::Picture;
    if (before < 6)
        return LogoPart::Note;
    return before < MaxLogos ? LogoPart::Result : LogoPart::None;
}

// The logo's rows, placed beside the organisation's first building (map y
// grows downwards), with a callout from the building to it: pictures above on
// the right, notes above on the left, result logos below on the left, so that
// logos of organisations in one building do not cover each other.
void writeLogo(platform::DbConnection& db, std::size_t number, const SampleLogo& logo, LogoPart part)
{
    const int x0 = qRound(logo.house.x), y0 = qRound(logo.house.y);
    const int n = static_cast<int>(number);
    switch (part) {
    case LogoPart::Picture: {
        const int x1 = x0 + 16, y1 = y0 - 52, x2 = x1 + 64, y2 = y1 + 28;
        const QImage plate = drawLogoPlate(logo.brand, sampleLogoHue(logo.idMain), 128, 56);
        db.exec(QStringLiteral("INSERT INTO logo (id, id_main, file) VALUES (?, ?, ?)"),
                {n, logo.idMain, IconLibraryWriter::encodeBmp(plate)});
        db.exec(QStringLiteral("INSERT INTO logo_kord (id, x1, y1, x2, y2, x0, y0, x4, y4, id_logo)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {n, x1, y1, x2, y2, x0, y0, x1, y2, n});
        break;
    }
    case LogoPart::Note:
        db.exec(QStringLiteral("INSERT INTO logo_p (id, x0, y0, x1, y1, icon) VALUES (?, ?, ?, ?, ?, ?)"),
                {n, x0, y0, x0 - 34, y0 - 34, logo.idMain});
        break;
    case LogoPart::Result:
        // The result logos' places are real numbers in the base, fractions included.
        db.exec(QStringLiteral("INSERT INTO logo_r (id, icon, x1, y1) VALUES (?, ?, ?, ?)"),
                {n, logo.idMain, double(logo.house.x) - 22.5, double(logo.house.y) + 22.25});
        break;
    case LogoPart::None:
        break;
    }
}

void writeDirectory(platform::DbConnection& db, const SampleRegion& region, const SampleCity& city)
{
    SampleRandom random(region.seed, QStringLiteral("info.db") + city.folder);
    const SampleStreetPlan plan = planStreets(region, city);
    const int organisations = organisationCount(region, city);
    const QString areaCode = QString::number(3400 + city.index % 600);
    const QString domainTail = QStringLiteral("-") + city.folder.toLower() + QStringLiteral(".ru");

    platform::DbTransaction transaction(db);
    db.execScript(QString::fromUtf8(Schema));

    {
        SampleInserter topics(db, QStringLiteral("Topics"), {QStringLiteral("id"), QStringLiteral("Name")});
        int id = 1;
        for (const Rubric& r : Rubrics)
            topics.add({id++, QString::fromUtf8(r.name)});
        topics.add({SampleDiscountRubricId, QStringLiteral("Скидки и акции")});
    }
    {
        SampleInserter streets(db, QStringLiteral("Streets"), {QStringLiteral("id"), QStringLiteral("Name")});
        SampleInserter map(db, QStringLiteral("StreetMap"),
                           {QStringLiteral("id"), QStringLiteral("Id_Street"), QStringLiteral("Number"), QStringLiteral("id_Map")});
        int row = 1;
        for (const SampleStreet& s : plan.streets) {
            streets.add({s.id, s.name});
            for (const SampleHouse& h : s.houses)
                map.add({row++, s.id, h.number, h.mapIndex});
        }
    }
    const int schedules = std::max(ScheduleKinds, std::min(400, organisations / 8));
    writeWorkTimes(db, random, schedules);

    SampleInserter mains(db, QStringLiteral("Main"),
                         {QStringLiteral("Id"), QStringLiteral("Title"), QStringLiteral("Header"), QStringLiteral("HeaderB"),
                          QStringLiteral("File"), QStringLiteral("Memo"), QStringLiteral("Color"), QStringLiteral("ids"),
                          QStringLiteral("www"), QStringLiteral("mail"), QStringLiteral("AutoLoad")});
    SampleInserter jumps(db, QStringLiteral("Jumps"), {QStringLiteral("Id"), QStringLiteral("Id_Main"), QStringLiteral("Id_Topic")});
    SampleInserter adrs(db, QStringLiteral("Adr"),
                        {QStringLiteral("Id"), QStringLiteral("Id_Main"), QStringLiteral("Id_Street"), QStringLiteral("Number"),
                         QStringLiteral("Adr_Pre"), QStringLiteral("Adr_Post"), QStringLiteral("id_Map"),
                         QStringLiteral("id_worktime"), QStringLiteral("Range")});
    SampleInserter phones(db, QStringLiteral("Phones"),
                          {QStringLiteral("Id"), QStringLiteral("Id_Adr"), QStringLiteral("Kind"), QStringLiteral("Phone"),
                           QStringLiteral("Comment"), QStringLiteral("Range")});
    SampleInserter disconts(db, QStringLiteral("discont"),
                            {QStringLiteral("id"), QStringLiteral("id_main"), QStringLiteral("disc"), QStringLiteral("text")});

    // Organisations sit in buildings: only streets that buildings face take addresses.
    std::vector<const SampleStreet*> faced;
    for (const SampleStreet& s : plan.streets)
        if (!s.houses.empty())
            faced.push_back(&s);
    if (faced.empty())
        throw platform::DbError(0, QStringLiteral("the map of %1 has no buildings").arg(city.name));

    constexpr int rubricCount = static_cast<int>(std::size(Rubrics));
    int jumpId = 1, adrId = 1, phoneId = 1, discontId = 1;
    std::vector<SampleLogo> logos;
    std::array<int, rubricCount> numbered{};
    for (int id = 1; id <= organisations; ++id) {
        const int rubric = random.between(0, rubricCount - 1);
        const Rubric& r = Rubrics[rubric];
        const QString brand = QString::fromUtf8(pick(random, Brands));
        QString title;
        if (!r.kind)
            title = QStringLiteral("%1 «%2»").arg(QString::fromUtf8(pick(random, Forms)), brand);
        else if (rubric == 11 || rubric == 12 || rubric == 10)
            title = QStringLiteral("%1 № %2").arg(QString::fromUtf8(r.kind)).arg(++numbered[static_cast<std::size_t>(rubric)]);
        else
            title = QStringLiteral("%1 «%2»").arg(QString::fromUtf8(r.kind), brand);

        const bool hasSite = random.between(0, 9) < 4;
        const bool hasMail = random.between(0, 9) < 5;
        const QString domain = translit(brand) + domainTail;
        const bool picture = random.between(0, 49) == 0;
        const QString headerLine = random.between(0, 9) == 0 ? QString::fromUtf8(pick(random, Headers)) : QString();
        DbValue header(headerLine);
        DbValue headerB = picture ? DbValue(headerPicture(random, title, headerLine)) : DbValue();
        const int colour = random.between(0, 9) == 0 ? random.between(1, 3) : 0;

        // A few organisations have no rubric: only the map and banners lead to them.
        if (random.between(0, 49) != 0) {
            jumps.add({jumpId++, id, rubric + 1});
            if (random.between(0, 9) < 3)
                jumps.add({jumpId++, id, random.between(1, rubricCount)});
        }

        const int addressCount = random.between(0, 9) < 7 ? 1 : random.between(2, 3);
        QString buildings;
        const SampleHouse* firstHouse = nullptr;
        // Ranges in a shuffled order, so that the main address is not always the first row.
        std::vector<int> ranges;
        for (int a = 1; a <= addressCount; ++a)
            ranges.push_back(a);
        for (std::size_t i = ranges.size(); i > 1; --i)
            std::swap(ranges[i - 1], ranges[static_cast<std::size_t>(random.between(0, static_cast<int>(i) - 1))]);
        for (int a = 0; a < addressCount; ++a) {
            const SampleStreet& street =
                *faced[static_cast<std::size_t>(random.between(0, static_cast<int>(faced.size()) - 1))];
            const SampleHouse& house = street.houses[static_cast<std::size_t>(random.between(0, static_cast<int>(street.houses.size()) - 1))];
            const int post = random.between(0, 11);
            QString adrPost;
            if (post < static_cast<int>(std::size(AdrPosts))) {
                const AdrPost& p = AdrPosts[post];
                adrPost = QString::fromUtf8(p.text);
                if (p.most > 0)
                    adrPost = adrPost.arg(random.between(1, p.most));
            }
            const QString adrPre = random.between(0, 29) == 0
                                       ? QStringLiteral("ТЦ «%1»").arg(QString::fromUtf8(pick(random, Brands)))
                                       : QString();
            const DbValue workTime = random.between(0, 99) < 85 ? DbValue(random.between(1, schedules)) : DbValue();
            adrs.add({adrId, id, street.id, house.number, adrPre, adrPost, house.mapIndex, workTime,
                      ranges[static_cast<std::size_t>(a)]});
            // The map objects of the organisation: the buildings of its addresses.
            buildings += QString::number(house.mapIndex) + u';';
            if (a == 0)
                firstHouse = &house;

            const int phoneCount = random.between(1, 4);
            for (int p = 1; p <= phoneCount; ++p) {
                const QString kind = kindFor(random);
                const QString comment =
                    random.between(0, 3) == 0 ? QString::fromUtf8(pick(random, PhoneComments)) : QString();
                phones.add({phoneId++, adrId, kind, phoneNumber(random, kind, areaCode), comment, p});
            }
            ++adrId;
        }

        // A warehouse out of town on a street the city's list lacks, as data
        // taken from another settlement's list come: the cards and the search
        // leave it out. Its rows are drawn and numbered apart, so that the
        // rest of the city stays as it was.
        if (id % 89 == 17) {
            SampleRandom outOfTown(region.seed + std::uint64_t(id), QStringLiteral("out of town ") + city.folder);
            const int row = UnlistedRowIds + id;
            adrs.add({row, id, SampleUnlistedStreetId, QString::number(outOfTown.between(1, 40)) + QStringLiteral("с"),
                      QStringLiteral("пос. Заводской,"), QStringLiteral("склад"), DbValue(), DbValue(), addressCount + 1});
            phones.add({row, row, QStringLiteral("т"), phoneNumber(outOfTown, QStringLiteral("т"), areaCode),
                        QStringLiteral("склад"), 1});
        }

        if (random.between(0, 15) == 0) {
            disconts.add({discontId++, id, QString::fromUtf8(pick(random, Discounts)),
                          QString::fromUtf8(pick(random, DiscountTexts))});
            jumps.add({jumpId++, id, SampleDiscountRubricId});
            // Most coupons show the organisation's header picture; drawn
            // from a stream of their own, so that the rest of the city stays
            // as it was.
            SampleRandom coupon(region.seed + std::uint64_t(id), QStringLiteral("coupon ") + city.folder);
            if (!picture && coupon.between(0, 2) != 0) {
                const QString line = QString::fromUtf8(pick(coupon, Headers));
                header = DbValue(line);
                headerB = DbValue(headerPicture(coupon, title, line));
            }
        }

        const LogoPart logo = logoPart(logos.size());
        const bool withLogo = logo != LogoPart::None && id % 23 == 3;
        const bool autoLoad = (withLogo && logo == LogoPart::Result) || id % 31 == 7;
        // Some organisations have no note: their pins on the map are the plain ones.
        const QString memo = id % 5 == 2 ? QString() : QString::fromUtf8(r.memo);
        mains.add({id, title, header, headerB, QString(), memo, colour, buildings,
                   hasSite ? DbValue(QStringLiteral("www.") + domain) : DbValue(QString()),
                   hasMail ? DbValue(QStringLiteral("info@") + domain) : DbValue(QString()),
                   autoLoad ? DbValue(1 + id % 4) : DbValue(0)});
        if (withLogo) {
            logos.push_back({id, logoBrand(title), *firstHouse});
            writeLogo(db, logos.size(), logos.back(), logo);
        }
    }
    transaction.commit();
}

} // namespace

bool InfoDbUnit::writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error)
{
    const QString path = QDir(cityFolder).filePath(QStringLiteral("info.db"));
    try {
        platform::DbConnection db;
        createSampleDatabase(db, path);
        writeDirectory(db, region, city);
        return true;
    } catch (const platform::DbError& e) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, e.message());
        return false;
    }
}

} // namespace sample
