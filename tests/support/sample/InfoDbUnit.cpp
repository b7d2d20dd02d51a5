/*
 * Writes one sample city's info.db from seeded random draws. writeCity opens the database and
 * calls writeDirectory. In one transaction, writeDirectory creates the schema, fills Topics from
 * Rubrics and Streets and StreetMap from the street plan, and writes the worktime rows. It then
 * draws each organisation in turn: a rubric by its share, a title and domain kept unique through
 * city-wide sets, hours, header, rubric links, addresses with telephones, and sometimes a
 * warehouse address, a coupon or a logo. The main stream is keyed by the region's seed and the
 * city's folder, so the order of draws fixes the output; warehouses and coupon pictures draw from
 * streams of their own.
 */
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
#include <numeric>
#include <set>
#include <tuple>
#include <vector>

namespace sample {
namespace {

using platform::DbValue;

// The kinds of working hours (makeSchedule); a rubric names those that fit it.
enum Hours : unsigned {
    OfficeHours,  // weekdays with lunch
    ShopHours,    // every day, a shorter Sunday
    NightHours,   // evening to morning, Monday and Tuesday off
    AllDay,       // day and night
    ClinicHours,  // a short Saturday, Sunday off
    BankHours,    // weekdays with lunch, a short Friday
    CafeHours,    // every day, past midnight on Friday and Saturday
    WeekdayHours, // a school or a kindergarten: weekdays, early to evening
    SportHours,   // every day, morning to late evening
    LibraryHours, // Monday off, a short Sunday
    // Not a kind but the count of kinds: it sizes the per-kind schedule id lists and bounds every
    // loop over kinds.
    HoursKinds
};
// Each kind is one bit, and the variadic overload ORs several together. For example,
// hoursOf(ShopHours, AllDay) = (1 << 1) | (1 << 3) = 10. A rubric fits a kind when its mask has
// that kind's bit.
constexpr unsigned hoursOf(Hours h) { return 1u << h; }
template <typename... H>
constexpr unsigned hoursOf(Hours h, H... more)
{
    return hoursOf(h) | hoursOf(more...);
}

// How an organisation of a rubric is named: "Kind «Brand»"; the same with
// the brands in turn, one organisation each (a town's cinemas); "Kind № N";
// "Kind № N «Brand»"; "Kind Surname I. O."; a company form with a brand.
enum class Naming { Brand, EachBrand, Number, NumberAndBrand, Person, Company };

// One line of the Rubrics table; its position plus one is its id in Topics and Jumps.
struct Rubric {
    // The Topics name; rubricId and sampleSectorOf look rubrics up by this exact text, so every
    // name in a related list must match one of these.
    const char* name;
    const char* kind; // what the title begins with (Company: unused)
    // Written as the organisation's Memo, except for every id with id % 5 == 2.
    const char* memo;
    // Chooses the telephone comments when comments is nullptr, the coupon texts, whether the
    // rubric may take mall pavilions, and whether the bank-card line is added to the header lines.
    SampleSector sector;
    Naming naming;
    // A mask built with hoursOf; each organisation draws one of the set kinds uniformly.
    unsigned hours;
    const char* brands;   // '|' between them; nullptr: the shared ones
    const char* lines;    // its own lines of the day for the header
    const char* related;  // rubrics an organisation of it may be listed in as well
    const char* comments; // of its telephones; nullptr: those of its sector
};

using S = SampleSector;

// The order is the rubrics' ids.
constexpr Rubric Rubrics[] = {
    {"Аптеки", "Аптека", "Лекарственные препараты, медицинская техника, товары для здоровья.", S::Trade, Naming::Brand,
     hoursOf(ShopHours, AllDay), "Здоровье|Фармация|Панацея|Живица|Витамин|Семейная|Добрая|Ваш доктор",
     "Доставка лекарств на дом|Скидки пенсионерам", nullptr, "справки о наличии|заведующая|бухгалтерия"},
    {"Банки", "Банк", "Вклады, кредиты, расчётно-кассовое обслуживание, банковские карты.", S::Office, Naming::Brand,
     hoursOf(BankHours), "Озёрский|Восход|Народный|Кедр|Северный кредит|Уралфинанс|Меридиан",
     "Вклады на выгодных условиях|Кредиты за один день", "Страхование", "справочная|кредитный отдел|операционный зал"},
    {"Автосервисы", "Автосервис", "Ремонт двигателей и ходовой части, диагностика, шиномонтаж.", S::Service,
     Naming::Brand, hoursOf(ShopHours), "Автомастер|Мотор|Форсаж|Гараж|Колесо|Автодоктор|Пит-стоп",
     "Шиномонтаж без записи|Гарантия на все работы", "Автозапчасти|Автомойки", "приём автомобилей|мастер|шиномонтаж"},
    {"Автозапчасти", "Магазин автозапчастей", "Запчасти для отечественных автомобилей и иномарок, масла, аккумуляторы.",
     S::Trade, Naming::Brand, hoursOf(ShopHours), "Автомир|Деталь|Мотор|Колесо|Гараж|Автодеталь|Поршень",
     "Официальный дилер|Запчасти на заказ за один день", "Автосервисы", nullptr},
    {"Кафе", "Кафе", "Европейская и русская кухня, бизнес-ланч, банкеты.", S::Food, Naming::Brand, hoursOf(CafeHours),
     "Уют|Встреча|Ласточка|Самовар|Каравай|Сказка|Апельсин|Оазис|Радуга|Виктория|Берёзка",
     "Бизнес-ланч с 12 до 15|Доставка бесплатно", "Рестораны", nullptr},
    {"Рестораны", "Ресторан", "Банкетный зал, живая музыка, проведение свадеб и юбилеев.", S::Food, Naming::Brand,
     hoursOf(CafeHours), "Гранд|Империал|Старый город|Русский двор|Волна|Палермо|Токио|Жемчужина",
     "Банкетный зал на 80 мест|Живая музыка по выходным", "Кафе", nullptr},
    {"Продукты питания", "Магазин", "Продукты питания, бакалея, молочная продукция, овощи и фрукты.", S::Trade,
     Naming::Brand, hoursOf(ShopHours, AllDay), "Продукты|Каравай|Удачный|Семейный|Берёзка|Колос|Ярмарка|Хозяин|Радуга",
     "Свежая выпечка каждый день|Доставка бесплатно", nullptr, nullptr},
    {"Парикмахерские", "Парикмахерская", "Стрижки мужские, женские и детские, окрашивание, укладки.", S::Service,
     Naming::Brand, hoursOf(ShopHours), "Локон|Стиль|Шарм|Очарование|Чародейка|Прима|Радуга|Виктория",
     "Запись по телефону|Скидки пенсионерам", "Салоны красоты", nullptr},
    {"Стоматологии", "Стоматология", "Лечение и протезирование зубов, имплантация, отбеливание.", S::Medicine,
     Naming::Brand, hoursOf(ClinicHours), "Улыбка|Дента|Дентал-Люкс|Жемчужина|Зубной доктор|Стома|Элита",
     "Лечение без боли|Скидки пенсионерам", nullptr, nullptr},
    {"Больницы", "Городская больница", "Стационар, приёмный покой, хирургическое и терапевтическое отделения.",
     S::Public, Naming::Number, hoursOf(AllDay), nullptr, nullptr, "Поликлиники",
     "справочная|приёмный покой|главный врач"},
    {"Поликлиники", "Городская поликлиника", "Приём терапевта и узких специалистов, анализы, медосмотры.", S::Public,
     Naming::Number, hoursOf(ClinicHours), nullptr, "Запись к врачу по телефону", nullptr,
     "регистратура|вызов врача на дом|главный врач"},
    {"Школы", "Школа", "Среднее общее образование, кружки и секции.", S::Public, Naming::Number, hoursOf(WeekdayHours),
     nullptr, "Набор в первые классы", nullptr, "приёмная|учительская|бухгалтерия"},
    {"Детские сады", "Детский сад", "Дошкольное образование, группы полного дня.", S::Public, Naming::NumberAndBrand,
     hoursOf(WeekdayHours), "Солнышко|Ромашка|Колокольчик|Теремок|Золотой ключик|Берёзка|Радуга|Сказка|Рябинка|Светлячок",
     "Группы с полутора лет", nullptr, "заведующая|методист|бухгалтерия"},
    {"Гостиницы", "Гостиница", "Номера эконом и люкс, бронирование, завтрак включён.", S::Leisure, Naming::Brand,
     hoursOf(AllDay), "Центральная|Озёрная|Турист|Северная|Волна|Уют|Меридиан|Берег",
     "Бронирование по телефону|Завтрак включён", "Рестораны|Бани и сауны", "администратор|бронирование|ресторан"},
    {"Такси", "Такси", "Пассажирские перевозки по городу и области, доставка грузов.", S::Transport, Naming::Brand,
     hoursOf(AllDay), "Лидер|Экспресс|Мигом|Город|Вояж|Форсаж|Шашечки|Блюз", "Подача за 10 минут|Поездки по области",
     "Грузоперевозки", nullptr},
    {"Страхование", nullptr, "ОСАГО, КАСКО, страхование жизни и имущества.", S::Office, Naming::Company,
     hoursOf(OfficeHours), "Гарант|Щит|Опора|Резерв|Надёжный полис|Страховой дом", "Оформление полиса за 15 минут",
     nullptr, nullptr},
    {"Нотариусы", "Нотариус", "Удостоверение сделок, доверенности, наследственные дела.", S::Public, Naming::Person,
     hoursOf(OfficeHours), nullptr, "Выезд на дом", "Юридические услуги", "приёмная|запись на приём"},
    {"Юридические услуги", nullptr, "Консультации, представительство в суде, регистрация предприятий.", S::Office,
     Naming::Company, hoursOf(OfficeHours), "Правовед|Фемида|Закон и право|Консалт-Центр|Юрист|Право",
     "Первая консультация бесплатно", "Агентства недвижимости", nullptr},
    {"Строительные материалы", nullptr, "Цемент, кирпич, пиломатериалы, сухие смеси, кровля.", S::Trade,
     Naming::Company, hoursOf(ShopHours), "Стройдвор|Кирпичный двор|Лесоторг|Стройматериалы|Мастер|Хозяин|Кедр",
     "Доставка бесплатно|Цены от производителя", "Грузоперевозки", nullptr},
    {"Мебель", "Мебельный салон", "Мебель для дома и офиса, кухни на заказ.", S::Trade, Naming::Brand,
     hoursOf(ShopHours), "Уют|Мебельград|Комфорт|Кедр|Берёзка|Хозяин|Мебель-Люкс|Дом", "Кухни на заказ|Доставка бесплатно",
     nullptr, nullptr},
    {"Компьютеры", "Компьютерный центр", "Компьютеры, ноутбуки, комплектующие, ремонт и настройка.", S::Trade,
     Naming::Brand, hoursOf(ShopHours), "Вектор|Спектр|Орбита|Импульс|Байт|Пиксель|Техно",
     "Официальный дилер|Ремонт за один день", "Сотовая связь|Ремонт бытовой техники", "отдел продаж|сервисный центр"},
    {"Сотовая связь", "Салон связи", "Телефоны, аксессуары, подключение и тарифы.", S::Trade, Naming::Brand,
     hoursOf(ShopHours), "Алло|Контакт|Сигнал|Волна|Мобайл|Связист", "Официальный дилер|Ремонт телефонов", "Компьютеры",
     nullptr},
    {"Интернет-провайдеры", nullptr, "Подключение к сети интернет, цифровое телевидение.", S::Office, Naming::Company,
     hoursOf(OfficeHours, ShopHours), "Телесеть|Сигнал|Линк-Сити|Город-Онлайн|Волна|Орбита",
     "Подключение за один день", "Компьютеры", "абонентский отдел|техподдержка|подключение"},
    {"Типографии", "Типография", "Визитки, буклеты, широкоформатная печать.", S::Service, Naming::Brand,
     hoursOf(OfficeHours), "Палитра|Формат|Оттиск|Печатный двор|Принт|Копир-Центр", "Визитки за один день", nullptr,
     "приём заказов|дизайнер|бухгалтерия"},
    {"Фитнес-клубы", "Фитнес-клуб", "Тренажёрный зал, групповые программы, бассейн.", S::Leisure, Naming::Brand,
     hoursOf(SportHours), "Олимп|Атлант|Форма|Энергия|Чемпион|Гармония", "Первое занятие бесплатно|Абонементы со скидкой",
     "Бани и сауны|Салоны красоты", "администратор|тренерская"},
    {"Бани и сауны", "Сауна", "Финская сауна, бассейн, комнаты отдыха.", S::Leisure, Naming::Brand,
     hoursOf(CafeHours, AllDay), "Лагуна|Лёгкий пар|Берёзка|Кедр|Нептун|Оазис", "Бронирование по телефону",
     "Гостиницы|Фитнес-клубы", "администратор|бронирование"},
    {"Цветы", "Цветочный салон", "Букеты, композиции, доставка цветов.", S::Trade, Naming::Brand,
     hoursOf(ShopHours, AllDay), "Ромашка|Флора|Букет|Орхидея|Лилия|Тюльпан|Эдельвейс", "Доставка цветов по городу",
     nullptr, "приём заказов|доставка"},
    {"Ювелирные изделия", "Ювелирный салон", "Золото, серебро, ремонт ювелирных изделий.", S::Trade, Naming::Brand,
     hoursOf(ShopHours), "Янтарь|Малахит|Изумруд|Кристалл|Жемчужина|Аметист|Золотой век",
     "Ремонт и чистка изделий|Обмен старого золота", nullptr, nullptr},
    {"Одежда", "Магазин одежды", "Мужская, женская и детская одежда.", S::Trade, Naming::Brand, hoursOf(ShopHours),
     "Стиль|Мода|Престиж|Виктория|Лидер|City|Allegro|Nord Star", "Новая коллекция|Скидки пенсионерам", "Обувь", nullptr},
    {"Обувь", "Обувной магазин", "Обувь для всей семьи, сумки, аксессуары.", S::Trade, Naming::Brand, hoursOf(ShopHours),
     "Башмачок|Шаг|Каблучок|Престиж|Lime|Vega", "Новая коллекция|Ремонт обуви", "Одежда", nullptr},
    {"Книги", "Книжный магазин", "Художественная и учебная литература, канцтовары.", S::Trade, Naming::Brand,
     hoursOf(ShopHours), "Глобус|Букварь|Книжный мир|Эрудит|Знание|Грамотей", "Учебники и канцтовары к школе", nullptr,
     nullptr},
    {"Ветеринарные клиники", "Ветеринарная клиника", "Лечение и вакцинация животных, стрижка.", S::Medicine,
     Naming::Brand, hoursOf(ClinicHours, ShopHours), "Айболит|Зоодоктор|Верный друг|Ветеринар|Четыре лапы|Пёс и кот",
     "Вызов врача на дом", nullptr, nullptr},
    {"Химчистки", "Химчистка", "Чистка одежды, ковров и мебели, стирка.", S::Service, Naming::Brand,
     hoursOf(ShopHours, OfficeHours), "Чистюля|Блеск|Снежинка|Диана|Свежесть", "Срочная чистка за сутки", nullptr,
     nullptr},
    {"Ремонт бытовой техники", "Сервисный центр", "Ремонт холодильников, стиральных машин, телевизоров.", S::Service,
     Naming::Brand, hoursOf(OfficeHours, ShopHours), "Мастер|Профи|Эксперт|Техносервис|Электрон|Гарант",
     "Выезд мастера на дом|Гарантия на ремонт", "Компьютеры", nullptr},
    {"Агентства недвижимости", "Агентство недвижимости", "Покупка, продажа и аренда квартир и домов.", S::Office,
     Naming::Brand, hoursOf(OfficeHours), "Новосёл|Квадратный метр|Ключ|Домострой|Уютный дом|Новый адрес|Жилфонд",
     "Подбор квартиры бесплатно|Помощь с ипотекой", "Юридические услуги", nullptr},
    {"Туристические агентства", "Турагентство", "Путёвки, авиабилеты, визы, горящие туры.", S::Office, Naming::Brand,
     hoursOf(OfficeHours, ShopHours), "Вояж|Горизонт|Глобус|Путешественник|Пассат|Мир путешествий|Круиз",
     "Горящие туры|Отдых в рассрочку", "Страхование", nullptr},
    {"Автошколы", "Автошкола", "Подготовка водителей категорий A, B, C.", S::Office, Naming::Brand,
     hoursOf(OfficeHours), "За рулём|Светофор|Драйв|Автолидер|Старт|Зелёная улица", "Набор в группы каждый месяц",
     nullptr, "запись на обучение|учебная часть"},
    {"Кинотеатры", "Кинотеатр", "Показ фильмов в 3D, кафе, детские праздники.", S::Leisure, Naming::EachBrand,
     hoursOf(CafeHours), "Родина|Октябрь|Мир|Победа|Космос|Юность", "Премьеры каждую неделю", "Кафе",
     "касса|администратор|бронирование"},
    {"Библиотеки", "Библиотека", "Абонемент, читальный зал, выставки.", S::Public, Naming::Number,
     hoursOf(LibraryHours), nullptr, "Вход свободный", nullptr, "абонемент|читальный зал|директор"},
    {"Управляющие компании", nullptr, "Обслуживание жилого фонда, аварийная служба.", S::Public, Naming::Company,
     hoursOf(OfficeHours), "Жилсервис|Управдом|Наш дом|Жилфонд|Комфорт|Домовой", "Аварийная служба круглосуточно",
     nullptr, "диспетчер|аварийная служба|бухгалтерия|паспортный стол"},
    {"Грузоперевозки", nullptr, "Перевозка грузов, переезды, услуги грузчиков.", S::Transport, Naming::Company,
     hoursOf(ShopHours, AllDay), "Грузовичок|Переезд|Трансавто|Магистраль|Попутный груз|Тягач",
     "Грузчики и упаковка|Переезды под ключ", "Такси", nullptr},
    {"Оптика", "Салон оптики", "Проверка зрения, очки и контактные линзы.", S::Trade, Naming::Brand, hoursOf(ShopHours),
     "Зоркий глаз|Линза|Взгляд|Эталон|Оптика-Люкс|Очки для вас", "Проверка зрения бесплатно", nullptr, nullptr},
    {"Салоны красоты", "Салон красоты", "Маникюр, педикюр, косметология, массаж.", S::Service, Naming::Brand,
     hoursOf(ShopHours), "Шарм|Афродита|Клеопатра|Элегия|Виктория|Эдельвейс|Лотос",
     "Запись по телефону|Подарочные сертификаты", "Парикмахерские", nullptr},
    {"Автомойки", "Автомойка", "Мойка кузова и салона, полировка.", S::Service, Naming::Brand,
     hoursOf(ShopHours, AllDay), "Блеск|Капля|Чистое авто|Аквамарин|Пена|Лагуна", "Мойка за 20 минут", "Автосервисы",
     "администратор|запись"},
    {"АЗС", "АЗС", "Бензин, дизельное топливо, сопутствующие товары.", S::Trade, Naming::Brand, hoursOf(AllDay),
     "Озёрнефть|Трасса|Северная|Магистраль|Нефтепродукт|Петрол", "Магазин и кафе на заправке", "Автомойки",
     "оператор|администратор"},
    {"Торговые центры", "Торговый центр", "Магазины, кафе, развлечения для всей семьи.", S::Trade, Naming::Brand,
     hoursOf(ShopHours), "Глобус|Меридиан|Пассаж|Галерея|Центральный|Европа|Ярмарка",
     "Магазины, кафе и детская комната|Бесплатная парковка", nullptr, "администрация|аренда площадей|охрана"},
    {"Ночные клубы", "Ночной клуб", "Танцпол, бар, караоке, программы выходного дня.", S::Night, Naming::Brand,
     hoursOf(NightHours), "Неон|Ритм|Галактика|Полночь|Фабрика|Бункер|Метро",
     "Вечеринки каждую пятницу|Вход с 18 лет", "Рестораны", "администратор|бронирование столов"},
};

// How many organisations of each rubric a town has, in the rubrics' order:
// many shops and cafes, few hospitals and cinemas.
constexpr int Shares[] = {4, 2, 4, 3, 5, 2, 8, 4, 2, 1, 1, 2, 2, 1, 2, 2, 1, 2, 3, 3, 2, 3, 1, 1,
                          1, 1, 2, 1, 5, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 2, 2, 3, 2, 1, 1, 1};
// pickRubric walks Shares by rubric index, so the two tables must stay the same length.
static_assert(std::size(Shares) == std::size(Rubrics));

// A rubric as often as its share says.
int pickRubric(SampleRandom& random)
{
    // Computed once: the shares add up to 98, so at is drawn from 0 to 97.
    static const int total = std::accumulate(std::begin(Shares), std::end(Shares), 0);
    int at = random.between(0, total - 1);
    int rubric = 0;
    // Subtracts shares until at falls inside one. With at = 5, it passes Аптеки (4) leaving 1,
    // which is below Банки's 2, so rubric 1 is returned. A rubric with share 8 is thus eight times
    // as likely as one with share 1.
    while (at >= Shares[rubric])
        at -= Shares[rubric++];
    return rubric;
}

// The names of the rubrics that name theirs: a name that fits anything a town sells or serves.
constexpr const char* SharedBrands =
    "Радуга|Надежда|Восход|Лидер|Альфа|Вектор|Гарант|Престиж|Меридиан|Фортуна|Виктория|Оазис|Сибирь|Урал|Исток|"
    "Родник|Партнёр|Союз|Статус|Атлант|Импульс|Аврора|Заря|Янтарь|Кристалл|Глобус|Орбита|Спектр|Эталон|Лотос|Парус|"
    "Маяк|Север|Феникс|Триумф";

// Appended after a hyphen when the plain brands are taken, giving names such as Оазис-Плюс.
constexpr const char* NameTails[] = {"Плюс", "Сервис", "Люкс", "Центр", "Стиль", "Мастер", "Трейд", "Лайн"};

// The notaries and the sole traders: a surname, as a man's and as a woman's,
// and initials.
constexpr const char* Surnames[][2] = {
    {"Иванов", "Иванова"},   {"Смирнов", "Смирнова"}, {"Кузнецов", "Кузнецова"}, {"Попов", "Попова"},
    {"Васильев", "Васильева"}, {"Морозов", "Морозова"}, {"Новиков", "Новикова"},   {"Фёдоров", "Фёдорова"},
    {"Егоров", "Егорова"},   {"Соколов", "Соколова"}, {"Лебедев", "Лебедева"},   {"Козлов", "Козлова"},
    {"Волков", "Волкова"},   {"Зайцев", "Зайцева"},   {"Павлов", "Павлова"},     {"Семёнов", "Семёнова"},
};
// The literal ends with a terminating zero. person therefore draws indices only up to size minus
// two, which is 0 to 16 for the 17 letters.
constexpr char16_t Initials[] = u"АБВГДЕИКЛМНОПРСТЮ";


// Indexed by the sector's integer value, in the order the trailing notes give. These are used for
// telephone comments when a rubric has none of its own.
constexpr const char* SectorComments[] = {
    "отдел продаж|склад|бухгалтерия|директор",   // Trade
    "заказ столиков|доставка|администратор",     // Food
    "администратор|приём заказов|мастер",        // Service
    "приёмная|бухгалтерия|директор|консультации", // Office
    "регистратура|администратор|главный врач",   // Medicine
    "администратор|касса|бронирование",          // Leisure
    "администратор|бронирование столов",         // Night
    "диспетчер|заказ|бухгалтерия",               // Transport
    "приёмная|бухгалтерия",                      // Public
};

// What a coupon of the sector is given for; none for offices and the public ones.
constexpr const char* SectorDiscounts[] = {
    "На первую покупку.|Для владельцев дисконтной карты.|При покупке от 3000 руб.",
    "На всё меню в будние дни до 16:00.|На банкеты от десяти человек.|Именинникам в день рождения.",
    "На все услуги при предъявлении купона.|В будние дни до 12:00.|Пенсионерам и студентам.",
    nullptr,
    "На первичный приём.|Пенсионерам в будние дни.",
    "По купону при первом посещении.|В будние дни до 16:00.|Именинникам в день рождения.",
    "На вход до 23:00.|Именинникам в день рождения.",
    "На первую поездку.|На заказ от 1000 руб.|Пенсионерам в будние дни.",
    nullptr,
};

// The coupon's disc value, picked uniformly; the coupon's text comes from SectorDiscounts.
constexpr const char* Discounts[] = {"5%", "10%", "15%", "20%", "скидка 300 руб."};

// What comes after the house number. A pavilion is in a shopping centre only.
enum class Post { Office, Floor, Yard, None };

// A nullptr gives an empty list, so rubrics without brands, lines, related rubrics or comments all
// read as empty; "a|b" gives two items.
QStringList split(const char* list) { return list ? QString::fromUtf8(list).split(u'|') : QStringList(); }

template <typename T, std::size_t N>
const T& pick(SampleRandom& random, const T (&items)[N])
{
    // Draws an index from 0 to N - 1, each item equally likely.
    return items[static_cast<std::size_t>(random.between(0, static_cast<int>(N) - 1))];
}

QString pick(SampleRandom& random, const QStringList& items)
{
    // The list must not be empty, since with size 0 the bounds become 0 and -1. Callers check
    // lines and related for emptiness before picking from them.
    return items[random.between(0, static_cast<int>(items.size()) - 1)];
}

// A person no other organisation of the city is named after, while there are any.
QString person(SampleRandom& random, std::set<QString>& named)
{
    QString name;
    // Makes up to 20 draws for a name the city has not used; insert both checks and records it. If
    // all 20 collide, the last drawn name is returned anyway, so a repeat is possible once names
    // run short.
    for (int tries = 0; tries < 20; ++tries) {
        const auto& surname = pick(random, Surnames);
        const int letters = static_cast<int>(std::size(Initials)) - 2;
        // Picks the surname's man's or woman's form at random, then two initials drawn
        // independently, each followed by a dot. The two initials may be the same letter.
        name = QStringLiteral("%1 %2. %3.")
                   .arg(QString::fromUtf8(surname[random.between(0, 1)]), QChar(Initials[random.between(0, letters)]),
                        QChar(Initials[random.between(0, letters)]));
        if (named.insert(name).second)
            break;
    }
    return name;
}

QString translit(const QString& s)
{
    // Covers lower-case Cyrillic а to я in alphabet order, 32 entries, each reached by its offset
    // from а. Two entries map to nothing, so those letters vanish.
    static const char* const table[] = {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
                                        "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};
    QString out;
    // Works on the lower-cased text. Cyrillic letters are spelled out, ё becomes e, and ASCII
    // letters and digits are kept. A space or hyphen becomes one hyphen, never at the start and
    // never doubled. Anything else, such as dots, quotes or №, is dropped. For example, "Старый
    // город" gives "staryy-gorod".
    for (const QChar c : s.toLower()) {
        const char16_t u = c.unicode();
        if (u >= u'а' && u <= u'я')
            out += QLatin1String(table[u - u'а']);
        else if (u == u'ё')
            out += u'e';
        else if (c.isLetterOrNumber() && u < 128)
            out += c;
        else if ((u == u' ' || u == u'-') && !out.isEmpty() && !out.endsWith(u'-'))
            out += u'-';
    }
    // A trailing space or hyphen would leave a hyphen at the end; it is removed so domain names
    // never end in one. "Пит-стоп" stays "pit-stop".
    while (out.endsWith(u'-'))
        out.chop(1);
    return out;
}

// Returns a fraction of a day: 13 gives 13 / 24 ≈ 0.5417, and 12.5 gives ≈ 0.5208.
double hours(double h) { return h / 24.0; } // a time of day as the day number of 1899-12-30

// One weekday of a schedule: active, start, end, lunch active, lunch start, lunch end.
struct Day {
    // A closed day keeps active false and zero times.
    bool active;
    // Fractions of a day from hours(). An end smaller than the start means the day closes after
    // midnight.
    double start, end;
    bool lunch = false;
    double lunchStart = 0, lunchEnd = 0;
};

// allTime is set only by AllDay, whose days are active with zero start and end.
struct Schedule {
    bool allTime = false;
    std::array<Day, 7> days;
};

// Builds seven days, index 0 to 6 in the order of DayPrefixes. Indices 0 to 4 are weekdays, 4 is
// Friday, 5 Saturday and 6 Sunday, matching the Hours notes. shift is 0, 0.5 or 1 hour, added to
// some times so that schedules of one kind differ. ShopHours with shift 0.5 opens at 9.5 / 24 ≈
// 0.396 and closes at 20.5 / 24 ≈ 0.854.
Schedule makeSchedule(Hours kind, double shift)
{
    const Day off{false, 0, 0};
    Schedule s;
    for (int d = 0; d < 7; ++d) {
        const bool weekday = d < 5;
        switch (kind) {
        case OfficeHours:
            s.days[d] = weekday ? Day{true, hours(9 + shift), hours(18 + shift), true, hours(13), hours(14)} : off;
            break;
        case ShopHours:
            // Sunday closes at 18 without the shift, which makes it the shorter day.
            s.days[d] = Day{true, hours(9 + shift), d == 6 ? hours(18) : hours(20 + shift)};
            break;
        case NightHours:
            // Days 0 and 1 are off. The others end at 6, smaller than the start, so the night runs
            // past midnight.
            s.days[d] = d < 2 ? off : Day{true, hours(21 + shift), hours(6)};
            break;
        case AllDay:
            s.allTime = true;
            // Start and end stay zero; the allTime flag carries the meaning.
            s.days[d] = Day{true, 0, 0};
            break;
        case ClinicHours:
            // Saturday (5) runs from 9 to 14 and Sunday (6) is off; weekdays end at 19 plus the
            // shift.
            s.days[d] = weekday ? Day{true, hours(8), hours(19 + shift)} : d == 5 ? Day{true, hours(9), hours(14)} : off;
            break;
        case BankHours:
            // The lunch break is fixed at 12.5 to 13.5 and ignores the shift; Friday (4) closes at
            // 16.
            s.days[d] = weekday ? Day{true, hours(9), hours(d == 4 ? 16 : 17), true, hours(12.5), hours(13.5)} : off;
            break;
        case CafeHours:
            // Friday and Saturday close at 2, past midnight; the other days close at 23.
            s.days[d] = Day{true, hours(11 + shift), d == 4 || d == 5 ? hours(2) : hours(23)};
            break;
        case WeekdayHours:
            s.days[d] = weekday ? Day{true, hours(7 + shift), hours(19)} : off;
            break;
        case SportHours:
            s.days[d] = Day{true, hours(7 + shift), hours(22 + shift)};
            break;
        case LibraryHours:
            // Day 0 is off, Sunday runs until 17 and the rest until 19; the shift is not used.
            s.days[d] = d == 0 ? off : Day{true, hours(10), d == 6 ? hours(17) : hours(19)};
            break;
        // Leaves the days untouched; writeWorkTimes only passes the real kinds, 0 to HoursKinds -
        // 1.
        case HoursKinds:
            break;
        }
    }
    return s;
}

// Open on every day of the week, so that "Работаем без выходных" is true.
bool everyDay(Hours h) { return h == ShopHours || h == CafeHours || h == SportHours; }

// The lines of the day that are true of an organisation of the rubric with these hours.
QStringList headerLines(const Rubric& r, Hours h)
{
    // The rubric's own lines come first. The hours add at most one line, and every sector but
    // Public adds the bank-card line. A library with LibraryHours therefore gets only its own
    // line.
    QStringList lines = split(r.lines);
    if (h == AllDay)
        lines << QStringLiteral("Круглосуточно");
    else if (everyDay(h))
        lines << QStringLiteral("Работаем без выходных");
    if (r.sector != S::Public)
        lines << QStringLiteral("Принимаем банковские карты");
    return lines;
}

// The first id of the out-of-town addresses and their telephones.
constexpr int UnlistedRowIds = 5000000;

// The organisation's header strip: its name and its line of the day on a
// coloured ribbon with a row of stars, as a printed directory's box ad.
QByteArray headerPicture(SampleRandom& random, const QString& title, const QString& line)
{
    // From the left margin to the stars, whose points begin at 198.5.
    constexpr qreal TextWidth = 184;
    // Uses a light ground and a darker ink, each at a random hue. These two draws advance whatever
    // stream the caller passes in.
    const QColor ground = QColor::fromHsv(random.between(0, 359), 90, 240);
    const QColor ink = QColor::fromHsv(random.between(0, 359), 200, 120);
    // The image is 240 by 48 pixels; the rounded frame below sits 2 pixels in from each edge.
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
                // Ten points at 36° steps starting straight up; even points sit on radius 6.5 and
                // odd ones on 2.8, which gives a five-pointed star.
                const double a = -M_PI / 2 + k * M_PI / 5;
                const double r = k % 2 == 0 ? 6.5 : 2.8;
                // Stars are centred at x 205 and y 10, 24 and 38. With radius 6.5 their left
                // points reach 198.5, right of the text's edge at 10 + 184 = 194.
                star << QPointF(205 + r * std::cos(a), 10 + i * 14 + r * std::sin(a));
            }
            p.drawPolygon(star);
        }
        // Both texts keep to the left of the stars: a long one is set smaller.
        const auto fitted = [](QFont f, int pixels, const QString& text) {
            f.setPixelSize(pixels);
            // Shrinks the font one pixel at a time until the text fits 184 pixels or the size
            // reaches 8. Text still too wide at 8 pixels is drawn at 8 and may run under the
            // stars.
            while (f.pixelSize() > 8 && QFontMetricsF(f).horizontalAdvance(text) > TextWidth)
                f.setPixelSize(f.pixelSize() - 1);
            return f;
        };
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        p.setFont(fitted(f, 15, title));
        p.setPen(ink);
        // Without a line, the title is centred in the full inner height. With a line, the title
        // takes the top 24 pixels and the line is drawn below it from y 27.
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

// Makes count random digits. The first digit is drawn from first to 9, so the default of 1 keeps a
// leading zero out.
QString digits(SampleRandom& random, int count, int first = 1)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + random.between(i == 0 ? first : 0, 9));
    return s;
}

// A town's number: six digits, the first of them 2 to 7.
QString townNumber(SampleRandom& random) { return QChar(u'0' + random.between(2, 7)) + digits(random, 5, 0); }

// A number of a kind, in the lengths the directory stores: a long-distance
// number is the town's number after 8 and the town's code.
QString phoneNumber(SampleRandom& random, const QString& kind, const QString& areaCode)
{
    // Eleven characters: 89 followed by nine digits.
    if (kind == u"м")
        return QStringLiteral("89") + digits(random, 9, 0);
    // 8, then the city's area code, then a six-digit town number.
    if (kind == u"i")
        return QStringLiteral("8") + areaCode + townNumber(random);
    // Two or three digits only.
    if (kind == u"д")
        return digits(random, random.between(2, 3));
    // Any other kind gets a six-digit town number whose first digit is 2 to 7.
    return townNumber(random);
}

// The kind of an address's telephone; an extension follows a number.
QString kindFor(SampleRandom& random, bool first)
{
    // Weights out of 100 draws: 55 give index 0, 15 give index 1, 18 give index 2, 7 give index 3
    // and 5 give index 4. On the first line of an address those last 5 also go to index 3, so a
    // first line is never of kind 4.
    const int v = random.between(0, 99);
    const int k = v < 55 ? 0 : v < 70 ? 1 : v < 88 ? 2 : v < 95 || first ? 3 : 4;
    return QString::fromUtf16(SamplePhoneKinds[k]);
}

// Creates every directory table except worktime, whose 44 columns writeWorkTimes builds. The
// indexes sit on the columns that link rows to organisations, topics, streets and addresses.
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

// One prefix per day index 0 to 6; each is joined with every DayColumns name.
constexpr const char* DayPrefixes[] = {"pn", "vt", "sr", "ch", "pt", "sb", "vs"};
// The six per-day columns, in the order of Day's fields, which the flat row in writeWorkTimes
// follows.
constexpr const char* DayColumns[] = {"active", "start", "end", "obedactive", "obedstart", "obedend"};

QStringList workTimeColumns()
{
    // id and alltime, then seven prefixes times six columns, 44 names in all, in prefix-major
    // order: pnactive, pnstart, … up to vsobedend.
    QStringList columns{QStringLiteral("id"), QStringLiteral("alltime")};
    for (const char* p : DayPrefixes)
        for (const char* c : DayColumns)
            columns.push_back(QLatin1String(p) + QLatin1String(c));
    return columns;
}

// The schedules' rows, and the ids of the rows of each kind.
std::array<std::vector<int>, HoursKinds> writeWorkTimes(platform::DbConnection& db, SampleRandom& random, int count)
{
    QStringList ddl;
    // Types by name: id is the key, alltime and every name ending in active (the lunch flags
    // included) are integers, and the times are reals.
    for (const QString& c : workTimeColumns())
        ddl.push_back(c + (c == u"id" ? QStringLiteral(" INTEGER PRIMARY KEY")
                           : c.endsWith(QStringLiteral("active")) || c == u"alltime" ? QStringLiteral(" INTEGER")
                                                                                        : QStringLiteral(" REAL")));
    db.exec(QStringLiteral("CREATE TABLE worktime (%1)").arg(ddl.join(QStringLiteral(", "))));
    // The inserter takes the same 44 names, so each row must supply its values in exactly that
    // order.
    SampleInserter insert(db, QStringLiteral("worktime"), workTimeColumns());
    std::array<std::vector<int>, HoursKinds> ids;
    // Ids 1 to HoursKinds take kinds 0 to 9 in turn, and later ids take a random kind. Since count
    // is at least HoursKinds, no kind's list is empty; writeDirectory relies on this when it picks
    // a row of an organisation's kind.
    for (int id = 1; id <= count; ++id) {
        // Every kind comes first once, so that even a small city has them all.
        const Hours kind = Hours(id <= int(HoursKinds) ? id - 1 : random.between(0, int(HoursKinds) - 1));
        ids[kind].push_back(id);
        // The shift is drawn as 0, 1 or 2 half-hours.
        const Schedule s = makeSchedule(kind, random.between(0, 2) * 0.5);
        // 44 values: the flat row of id, alltime and six per day.
        std::array<DbValue, 44> v;
        v[0] = id;
        v[1] = s.allTime ? 1 : 0;
        for (int d = 0; d < 7; ++d) {
            const Day& day = s.days[static_cast<std::size_t>(d)];
            // Day d's six values start at 2 + 6d: day 0 fills 2 to 7, and day 6 fills 38 to 43,
            // the last of the 44.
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
    // ids[k] lists the worktime ids of kind k, in ascending order.
    return ids;
}

// A logo written right after it is recorded: the organisation's id, the brand drawn on the plate,
// and a copy of the house of its first address, used for placement.
struct SampleLogo {
    int idMain;
    QString brand;
    SampleHouse house;
};

// Of the organisations with a logo, the first three show it as a picture on
// the map, the next three as a note, the rest only while they are results.
enum class LogoPart { Picture, Note, Result, None };
// Logos after the twelfth are not written at all.
constexpr int MaxLogos = 12;

// before is how many logos were written already: 0 to 2 give pictures, 3 to 5 notes, 6 to 11
// result logos, and 12 or more none.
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
    // The house's map coordinates, rounded to whole units for the integer columns.
    const int x0 = qRound(logo.house.x), y0 = qRound(logo.house.y);
    const int n = static_cast<int>(number);
    switch (part) {
    case LogoPart::Picture: {
        // Places a 64 by 28 box right of and above the house: a house at (100, 200) gives x1 116,
        // y1 148, x2 180, y2 176. x0, y0 hold the house, and x4, y4 repeat the box's lower-left
        // corner (116, 176).
        const int x1 = x0 + 16, y1 = y0 - 52, x2 = x1 + 64, y2 = y1 + 28;
        // The plate is drawn at 128 by 56, twice the box on the map, and stored as BMP bytes. The
        // number n serves as the logo's id, the coordinates' id and the link between them.
        const QImage plate = drawLogoPlate(logo.brand, sampleLogoHue(logo.idMain), 128, 56);
        db.exec(QStringLiteral("INSERT INTO logo (id, id_main, file) VALUES (?, ?, ?)"),
                {n, logo.idMain, IconLibraryWriter::encodeBmp(plate)});
        db.exec(QStringLiteral("INSERT INTO logo_kord (id, x1, y1, x2, y2, x0, y0, x4, y4, id_logo)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {n, x1, y1, x2, y2, x0, y0, x1, y2, n});
        break;
    }
    case LogoPart::Note:
        // A note 34 units left of and above the house; icon holds the organisation's id.
        db.exec(QStringLiteral("INSERT INTO logo_p (id, x0, y0, x1, y1, icon) VALUES (?, ?, ?, ?, ?, ?)"),
                {n, x0, y0, x0 - 34, y0 - 34, logo.idMain});
        break;
    // Placed 22.5 left of and 22.25 below the house's unrounded position, written as reals.
    case LogoPart::Result:
        // The result logos' places are real numbers in the base, fractions included.
        db.exec(QStringLiteral("INSERT INTO logo_r (id, icon, x1, y1) VALUES (?, ?, ?, ?)"),
                {n, logo.idMain, double(logo.house.x) - 22.5, double(logo.house.y) + 22.25});
        break;
    case LogoPart::None:
        break;
    }
}

// The rubric's id by its name.
int rubricId(const QString& name)
{
    // Ids are 1-based positions in Rubrics, the same numbering the Topics rows use.
    for (std::size_t i = 0; i < std::size(Rubrics); ++i)
        if (name == QString::fromUtf8(Rubrics[i].name))
            return static_cast<int>(i) + 1;
    // An unknown name throws, which aborts the whole city: writeCity catches the DbError and
    // reports it.
    throw platform::DbError(0, QStringLiteral("no rubric %1 in the sample").arg(name));
}

// A shopping centre of the town, where shops, cafes and services take pavilions.
struct Mall {
    QString brand;
    // Points into writeDirectory's local street plan, valid only while that plan lives; the malls
    // list never outlives it.
    const SampleStreet* street;
    const SampleHouse* house;
};

// Only shops, food places and services may take a place in a mall.
bool inMalls(SampleSector s) { return s == S::Trade || s == S::Food || s == S::Service; }

void writeDirectory(platform::DbConnection& db, const SampleRegion& region, const SampleCity& city)
{
    // Seeded by the region and the city's folder, so each city has its own fixed sequence; every
    // draw below, in its order, shapes all that follow.
    SampleRandom random(region.seed, QStringLiteral("info.db") + city.folder);
    const SampleStreetPlan plan = planStreets(region, city);
    const int organisations = organisationCount(region, city);
    const QString areaCode = samplePhoneCode(region, city);
    // The lower-cased folder forms the end of every domain, so domains differ between cities.
    const QString domainTail = QStringLiteral("-") + city.folder.toLower() + QStringLiteral(".ru");

    // Everything from the schema on is written inside this one transaction, which is committed
    // after the last organisation.
    platform::DbTransaction transaction(db);
    db.execScript(QString::fromUtf8(Schema));

    {
        // Topic ids follow Rubrics' order, so rubric index i becomes topic i + 1; the coupon topic
        // uses its own fixed id.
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
        // StreetMap rows are numbered from 1 across all streets, one row per house.
        int row = 1;
        for (const SampleStreet& s : plan.streets) {
            streets.add({s.id, s.name});
            for (const SampleHouse& h : s.houses)
                map.add({row++, s.id, h.number, h.mapIndex});
        }
    }
    // Gives one schedule row per eight organisations, at least one per kind and at most 400: 2000
    // organisations give 250 rows, and 40 give 10.
    const int schedules = std::max(int(HoursKinds), std::min(400, organisations / 8));
    // The schedules are drawn before any organisation, so they take the first draws of the stream.
    const std::array<std::vector<int>, HoursKinds> workTimes = writeWorkTimes(db, random, schedules);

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
    // Streets without houses cannot take an address, because every address needs a house number
    // and a map index.
    for (const SampleStreet& s : plan.streets)
        if (!s.houses.empty())
            faced.push_back(&s);
    // A city with no buildings at all has nowhere to place organisations, so the write fails with
    // a DbError.
    if (faced.empty())
        throw platform::DbError(0, QStringLiteral("the map of %1 has no buildings").arg(city.name));
    // Picks a uniform street among the faced ones, then a uniform house on it. A single house on a
    // short street is therefore likelier than one on a long street.
    const auto anyHouse = [&]() -> std::pair<const SampleStreet*, const SampleHouse*> {
        const SampleStreet* street = faced[static_cast<std::size_t>(random.between(0, static_cast<int>(faced.size()) - 1))];
        return {street, &street->houses[static_cast<std::size_t>(random.between(0, static_cast<int>(street->houses.size()) - 1))]};
    };

    constexpr int rubricCount = static_cast<int>(std::size(Rubrics));
    // The index of the shopping-centre rubric, used to keep malls from being placed inside malls.
    const int mallRubric = rubricId(QStringLiteral("Торговые центры")) - 1;
    const QStringList shared = split(SharedBrands);
    // City-wide state shared by all organisations: people holds the persons already used in names,
    // titles holds every title, domains every domain, and numbered counts organisations drawn so
    // far per rubric.
    std::set<QString> people;
    int jumpId = 1, adrId = 1, phoneId = 1, discontId = 1;
    std::vector<SampleLogo> logos;
    std::vector<Mall> malls;
    std::set<QString> domains, titles;
    std::array<int, rubricCount> numbered{};
    // Ids 1 to organisations are also the Main ids; the modulo tests on id below pick fixed ids
    // for warehouses, logos, auto-load and empty memos.
    for (int id = 1; id <= organisations; ++id) {
        const int rubric = pickRubric(random);
        const Rubric& r = Rubrics[rubric];
        const QString kind = QString::fromUtf8(r.kind);
        const QStringList own = split(r.brands);
        // nth is 0 for the rubric's first organisation, 1 for the second, and so on; it numbers
        // schools and picks brands in turn.
        const int nth = numbered[static_cast<std::size_t>(rubric)]++;
        // The rubric's names in turn from a place of its own; once they are
        // all taken, a name that fits any firm, and now and then a branch
        // of a firm the town has already (a clinic keeps to its names).
        const int first = r.naming == Naming::EachBrand ? 0 : 3 * rubric;
        // Without own brands, a shared one is picked. Otherwise the brand is the nth from first
        // while untaken brands remain in turn, and EachBrand always cycles. After that a random
        // own brand is picked.
        QString brand = own.isEmpty()                                             ? pick(random, shared)
                        : r.naming == Naming::EachBrand || nth < int(own.size()) ? own[(first + nth) % own.size()]
                                                                                 : pick(random, own);
        const bool branded = r.naming == Naming::Brand || r.naming == Naming::EachBrand;
        // A brand is taken when the title it would give already exists.
        const auto taken = [&](const QString& b) { return titles.count(QStringLiteral("%1 «%2»").arg(kind, b)) > 0; };
        // Medicine re-draws from its own list only; other rubrics re-draw from the shared names.
        const QStringList& more = r.sector == S::Medicine ? own : shared;
        // Allows up to 8 re-draws for a free name, then up to 8 with a tail added, such as
        // Оазис-Плюс; if all fail, the title may repeat. Non-branded namings skip both loops.
        for (int tries = 0; branded && tries < 8 && taken(brand); ++tries)
            brand = pick(random, more);
        // A big city runs out of plain names: a name with a word after it.
        for (int tries = 0; branded && tries < 8 && taken(brand); ++tries)
            brand = pick(random, more) + u'-' + QString::fromUtf8(pick(random, NameTails));
        QString title, domainName;
        switch (r.naming) {
        case Naming::Brand:
        case Naming::EachBrand:
            // For example, Кафе «Уют» gets the domain name uyut.
            title = QStringLiteral("%1 «%2»").arg(kind, brand);
            domainName = translit(brand);
            break;
        case Naming::Number:
        case Naming::NumberAndBrand: {
            const int n = nth + 1;
            // The number is nth + 1, so the third school is Школа № 3 and its domain name is
            // shkola3.
            title = QStringLiteral("%1 № %2").arg(kind).arg(n);
            if (r.naming == Naming::NumberAndBrand)
                title += QStringLiteral(" «%1»").arg(brand);
            domainName = translit(kind) + QString::number(n);
            break;
        }
        case Naming::Person:
            // The title holds the kind and the person, and the domain name transliterates all of
            // it.
            title = kind + u' ' + person(random, people);
            domainName = translit(title);
            break;
        case Naming::Company:
            // One in five non-public companies is a sole trader named after a person; the break
            // skips the brand loop.
            if (r.sector != S::Public && random.between(0, 4) == 0) {
                const QString trader = person(random, people);
                title = QStringLiteral("ИП ") + trader;
                domainName = translit(trader);
                break;
            }
            // Allows up to 12 re-draws while either company form with this brand exists: tries 0
            // to 2 pick from own, 3 to 5 from shared, and 6 to 11 take an own brand with a tail.
            for (int tries = 0; tries < 12 && (titles.count(QStringLiteral("ООО «%1»").arg(brand)) ||
                                               titles.count(QStringLiteral("АО «%1»").arg(brand)));
                 ++tries)
                brand = tries < 3 ? pick(random, own) : tries < 6 ? pick(random, shared)
                                                                  : pick(random, own) + u'-' + QString::fromUtf8(pick(random, NameTails));
            // One in four is АО, the rest ООО.
            title = QStringLiteral("%1 «%2»").arg(random.between(0, 3) == 0 ? QStringLiteral("АО") : QStringLiteral("ООО"), brand);
            domainName = translit(brand);
            break;
        }
        // Recorded even when it repeats, so later taken checks see every title.
        titles.insert(title);
        // Sites and mail boxes are the organisation's own.
        QString domain = domainName + domainTail;
        // A domain already used is first prefixed with the kind's first word, as in kafe-uyut;
        // rubrics without a kind skip this.
        if (!kind.isEmpty() && domains.count(domain))
            domain = translit(kind.section(u' ', 0, 0)) + u'-' + domainName + domainTail;
        // Then numbered from 2 on the unprefixed name until new: uyut-2, uyut-3. insert both
        // checks and records the final domain.
        for (int k = 2; !domains.insert(domain).second; ++k)
            domain = domainName + u'-' + QString::number(k) + domainTail;

        std::vector<Hours> fitting;
        // Collects the kinds whose bits are in the rubric's mask. hoursOf(CafeHours, AllDay) gives
        // two kinds, each drawn half the time.
        for (int h = 0; h < int(HoursKinds); ++h)
            if (r.hours & hoursOf(Hours(h)))
                fitting.push_back(Hours(h));
        const Hours open = fitting[static_cast<std::size_t>(random.between(0, static_cast<int>(fitting.size()) - 1))];
        // Lines true of these hours, used for the header line and the coupon picture.
        const QStringList lines = headerLines(r, open);

        const bool hasSite = random.between(0, 9) < 4;
        const bool hasMail = random.between(0, 9) < 5;
        const bool picture = random.between(0, 49) == 0;
        const QString headerLine = random.between(0, 9) == 0 && !lines.isEmpty() ? pick(random, lines) : QString();
        DbValue header(headerLine);
        // The picture carries the same line as Header, or only the title when there is no line.
        DbValue headerB = picture ? DbValue(headerPicture(random, title, headerLine)) : DbValue();
        // One in ten organisations get colour 1, 2 or 3; the rest get 0.
        const int colour = random.between(0, 9) == 0 ? random.between(1, 3) : 0;

        // A few organisations have no rubric: only the map and banners lead to them.
        if (random.between(0, 49) != 0) {
            // Links the main rubric as topic rubric + 1. Three in ten of those whose rubric has
            // related rubrics also get one of them.
            jumps.add({jumpId++, id, rubric + 1});
            const QStringList related = split(r.related);
            if (!related.isEmpty() && random.between(0, 9) < 3)
                jumps.add({jumpId++, id, rubricId(pick(random, related))});
        }

        // Seven in ten organisations have one address; the rest have two or three.
        const int addressCount = random.between(0, 9) < 7 ? 1 : random.between(2, 3);
        QString buildings;
        const SampleHouse* firstHouse = nullptr;
        // Ranges in a shuffled order, so that the main address is not always the first row.
        std::vector<int> ranges;
        // Ranges 1 to addressCount are shuffled Fisher–Yates, and address a gets Range ranges[a].
        // Three addresses may, for example, get 2, 3 and 1.
        for (int a = 1; a <= addressCount; ++a)
            ranges.push_back(a);
        for (std::size_t i = ranges.size(); i > 1; --i)
            std::swap(ranges[i - 1], ranges[static_cast<std::size_t>(random.between(0, static_cast<int>(i) - 1))]);
        // The telephone comments of the rubric, or of its sector when the rubric gives none.
        const QStringList comments = split(r.comments ? r.comments : SectorComments[static_cast<int>(r.sector)]);
        for (int a = 0; a < addressCount; ++a) {
            auto [street, house] = anyHouse();
            QString adrPre, adrPost;
            // One in ten addresses of a shop, food place or service goes into a mall found earlier
            // in the city; the mall rubric itself never does.
            if (inMalls(r.sector) && rubric != mallRubric && !malls.empty() && random.between(0, 9) == 0) {
                const Mall& mall = malls[static_cast<std::size_t>(random.between(0, static_cast<int>(malls.size()) - 1))];
                street = mall.street;
                house = mall.house;
                adrPre = QStringLiteral("ТЦ «%1»").arg(mall.brand);
                // Half get a pavilion numbered 1 to 12 per floor, so a 3-floor mall gives 1 to 36.
                // The rest get a floor when the mall has two or more, or nothing after the number
                // otherwise.
                if (random.between(0, 1) == 0)
                    adrPost = QStringLiteral("павильон %1").arg(random.between(1, 12 * house->floors));
                else if (house->floors >= 2)
                    adrPost = QStringLiteral("%1 этаж").arg(random.between(1, house->floors));
            } else {
                // A shopping centre takes a house of several floors where the town has one near.
                for (int tries = 0; rubric == mallRubric && house->floors < 3 && tries < 20; ++tries)
                    std::tie(street, house) = anyHouse();
                // Draws 0 to 11 and clamps at 3: Office, Floor and Yard each come 1 in 12 times,
                // and None the other 9.
                const Post post = Post(std::min(random.between(0, 11), 3));
                // An office only appears in a house of two floors or more and never for public
                // bodies. Offices are numbered up to 8 per floor, capped at 40, so 3 floors give 1
                // to 24. A floor ranges from 2 to the top floor.
                if (post == Post::Office && house->floors >= 2 && r.sector != S::Public)
                    adrPost = QStringLiteral("офис %1").arg(random.between(1, std::min(40, 8 * house->floors)));
                else if (post == Post::Floor && house->floors >= 2)
                    adrPost = QStringLiteral("%1 этаж").arg(random.between(2, house->floors));
                else if (post == Post::Yard)
                    adrPost = QStringLiteral("вход со двора");
                // The mall rubric records its first address as a mall, after up to 20 re-draws
                // above seeking 3 or more floors. After 20 tries it keeps a lower house.
                if (rubric == mallRubric && a == 0)
                    malls.push_back({brand, street, house});
            }
            // Never empty: writeWorkTimes gives each kind at least one row.
            const std::vector<int>& rows = workTimes[open];
            // 85 in 100 addresses link a schedule of the organisation's kind; the rest have none.
            const DbValue workTime = random.between(0, 99) < 85
                                         ? DbValue(rows[static_cast<std::size_t>(random.between(0, static_cast<int>(rows.size()) - 1))])
                                         : DbValue();
            // Range is the shuffled position, and Id_Main links the address to the organisation.
            adrs.add({adrId, id, street->id, house->number, adrPre, adrPost, house->mapIndex, workTime,
                      ranges[static_cast<std::size_t>(a)]});
            // The map objects of the organisation: the buildings of its addresses.
            buildings += QString::number(house->mapIndex) + u';';
            // Main.ids collects each address's map index followed by a semicolon, as in 12;40;.
            // The first address drawn, whatever its Range, places the logo.
            if (a == 0)
                firstHouse = house;

            // Each line of the address has a comment of its own, or none.
            QStringList unused = comments;
            // Gives one to four lines. Each takes a comment one time in four, drawn from those not
            // yet used at this address, so comments never repeat within an address.
            const int phoneCount = random.between(1, 4);
            for (int p = 1; p <= phoneCount; ++p) {
                // Only the first line is kept from kind 4.
                const QString phoneKind = kindFor(random, p == 1);
                QString comment;
                if (random.between(0, 3) == 0 && !unused.isEmpty())
                    comment = unused.takeAt(random.between(0, static_cast<int>(unused.size()) - 1));
                phones.add({phoneId++, adrId, phoneKind, phoneNumber(random, phoneKind, areaCode), comment, p});
            }
            ++adrId;
        }

        // A warehouse out of town on a street the city's list lacks, as data
        // taken from another settlement's list come: the cards and the search
        // leave it out. Its rows are drawn and numbered apart, so that the
        // rest of the city stays as it was.
        if (id % 89 == 17) {
            // Applies to ids 17, 106, 195 and so on. The stream is seeded by the seed plus the id,
            // so each warehouse has its own draws.
            SampleRandom outOfTown(region.seed + std::uint64_t(id), QStringLiteral("out of town ") + city.folder);
            // The warehouse address and its phone both take the id 5000000 + id, and the phone's
            // Id_Adr is that same number.
            const int row = UnlistedRowIds + id;
            // A house from 1 to 40 with a suffix, no map index and no schedule; its Range comes
            // after the organisation's own addresses.
            adrs.add({row, id, SampleUnlistedStreetId, QString::number(outOfTown.between(1, 40)) + QStringLiteral("с"),
                      QStringLiteral("пос. Заводской,"), QStringLiteral("склад"), DbValue(), DbValue(), addressCount + 1});
            phones.add({row, row, QStringLiteral("т"), phoneNumber(outOfTown, QStringLiteral("т"), areaCode),
                        QStringLiteral("склад"), 1});
        }

        // Offices and public bodies have nullptr here, hence an empty list and never a coupon.
        const QStringList discounts = split(SectorDiscounts[static_cast<int>(r.sector)]);
        // One in sixteen of the rest get a coupon row and a link to the discount topic.
        if (!discounts.isEmpty() && random.between(0, 15) == 0) {
            disconts.add({discontId++, id, QString::fromUtf8(pick(random, Discounts)), pick(random, discounts)});
            jumps.add({jumpId++, id, SampleDiscountRubricId});
            // Most coupons show the organisation's header picture; drawn
            // from a stream of their own, so that the rest of the city stays
            // as it was.
            SampleRandom coupon(region.seed + std::uint64_t(id), QStringLiteral("coupon ") + city.folder);
            // Applies only when the organisation has no picture yet and has lines. Then two in
            // three replace Header and HeaderB with a line and its picture.
            if (!picture && !lines.isEmpty() && coupon.between(0, 2) != 0) {
                const QString line = pick(coupon, lines);
                header = DbValue(line);
                headerB = DbValue(headerPicture(coupon, title, line));
            }
        }

        // Decided from the count so far; logos grows only when a logo is written.
        const LogoPart logo = logoPart(logos.size());
        // Ids 3, 26, 49, … get a logo. The twelfth is reached at id 256, and no logo is written
        // after it.
        const bool withLogo = logo != LogoPart::None && id % 23 == 3;
        // Auto-load applies to result logos and to every id with id % 31 == 7. Its value is 1 + id
        // % 4, from 1 to 4; otherwise it is 0.
        const bool autoLoad = (withLogo && logo == LogoPart::Result) || id % 31 == 7;
        // Some organisations have no note: their pins on the map are the plain ones.
        const QString memo = id % 5 == 2 ? QString() : QString::fromUtf8(r.memo);
        // File is empty; www and mail are empty strings rather than nulls when absent. Memo is
        // empty for id % 5 == 2.
        mains.add({id, title, header, headerB, QString(), memo, colour, buildings,
                   hasSite ? DbValue(QStringLiteral("www.") + domain) : DbValue(QString()),
                   hasMail ? DbValue(QStringLiteral("info@") + domain) : DbValue(QString()),
                   autoLoad ? DbValue(1 + id % 4) : DbValue(0)});
        if (withLogo) {
            // firstHouse is set, because every organisation gets at least one address; the plate's
            // text is logoBrand of the title.
            logos.push_back({id, logoBrand(title), *firstHouse});
            // The new size is the logo's 1-based number, which becomes the ids of its rows.
            writeLogo(db, logos.size(), logos.back(), logo);
        }
    }
    transaction.commit();
}

} // namespace

// Searches linearly by exact name; any name not in Rubrics, the coupon topic's included, counts as
// Public.
SampleSector sampleSectorOf(const QString& rubric)
{
    for (const Rubric& r : Rubrics)
        if (rubric == QString::fromUtf8(r.name))
            return r.sector;
    return SampleSector::Public;
}

bool InfoDbUnit::writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error)
{
    // The database always goes to info.db inside the city's folder.
    const QString path = QDir(cityFolder).filePath(QStringLiteral("info.db"));
    try {
        platform::DbConnection db;
        // A DbError from opening or from any write ends up in the handler below. error, when
        // given, receives the path and the message, and the result is false; other exceptions are
        // not caught here.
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
