#include "tests/support/SampleMap.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// A street's name: as it follows "ул.", and as it follows the other kinds
// (an avenue, a lane, a boulevard, a passage), where an adjective takes the
// masculine; a name in the genitive stays as it is.
struct StreetBase {
    const char* street;
    const char* other;
};
const StreetBase kStreetBases[] = {
    {"Ленина", "Ленина"},           {"Советская", "Советский"},     {"Мира", "Мира"},
    {"Гагарина", "Гагарина"},       {"Пушкина", "Пушкина"},         {"Лермонтова", "Лермонтова"},
    {"Кирова", "Кирова"},           {"Садовая", "Садовый"},         {"Молодёжная", "Молодёжный"},
    {"Школьная", "Школьный"},       {"Лесная", "Лесной"},           {"Набережная", "Набережный"},
    {"Октябрьская", "Октябрьский"}, {"Первомайская", "Первомайский"}, {"Комсомольская", "Комсомольский"},
    {"Победы", "Победы"},           {"Чехова", "Чехова"},           {"Толстого", "Толстого"},
    {"Горького", "Горького"},       {"Маяковского", "Маяковского"}, {"Зелёная", "Зелёный"},
    {"Полевая", "Полевой"},         {"Центральная", "Центральный"}, {"Заводская", "Заводской"},
    {"Строителей", "Строителей"},   {"Свердлова", "Свердлова"},     {"Калинина", "Калинина"},
    {"Фрунзе", "Фрунзе"},           {"Чапаева", "Чапаева"},         {"Куйбышева", "Куйбышева"},
    {"Жуковского", "Жуковского"},   {"Суворова", "Суворова"},       {"Кутузова", "Кутузова"},
    {"Некрасова", "Некрасова"},     {"Гоголя", "Гоголя"},           {"Островского", "Островского"},
    {"Тургенева", "Тургенева"},     {"Крылова", "Крылова"},         {"Вокзальная", "Вокзальный"},
    {"Рабочая", "Рабочий"},
};
const char* const kStreetTypes[] = {"ул. ", "пр-т ", "пер. ", "б-р ", "пр-д "};
// The settlements beyond the river, each with a street of its own; a town
// never has a settlement of its own name.
struct SettlementPlan {
    const char* name;
    const char* street;
};
const SettlementPlan kSettlements[] = {
    {"Заречный", "ул. Береговая"}, {"Сосновка", "ул. Сосновая"}, {"Луговое", "ул. Луговая"}};
constexpr int kSettlementCount = 2;
constexpr int kSettlementHouses = 6;

const char* const kShops[] = {"Кафе «Уют»", "Аптека", "Почта", "Библиотека", "Магазин «Продукты»",
                              "Школа № 1",  "Поликлиника", "Банк", "Парикмахерская", "Кинотеатр «Родина»"};

const char* const kStopNames[] = {
    "Площадь Ленина",      "Центральный рынок",  "Железнодорожный вокзал", "Дворец культуры",
    "Городская больница",  "Школа № 1",          "Парк Победы",            "Универмаг",
    "Почтамт",             "Стадион «Труд»",     "Кинотеатр «Родина»",     "Драматический театр",
    "Автовокзал",          "Механический завод", "Микрорайон Северный",    "Библиотека",
    "Поликлиника",         "Хлебозавод",         "Детский мир",            "Медицинский колледж",
    "Гостиница «Центральная»", "Сквер Гагарина", "Речной порт",            "Администрация",
};

constexpr float kBlockW = 180, kBlockH = 130, kStreetW = 14;
// Where a stop's two platforms stand from the crossing, in map units.
constexpr float kStopAlong = 24, kStopAside = 10;

// The crossings with stops: every third east-west street from the third, every
// second north-south street from the second, within the first twelve of each.
constexpr int kStopRows[] = {2, 5, 8, 11};
constexpr int kStopColumns[] = {1, 3, 5, 7, 9, 11};

// Colours are 0x00BBGGRR.
constexpr qint32 rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

class Builder {
public:
    explicit Builder(const TZybSampleMapOptions& o) : O(o), V(o.Version), Rng(o.Seed) {}

    TZybMapContent Build()
    {
        const int target = std::max(O.Objects, 1);
        G = std::max(2, int(std::ceil(std::sqrt(target / 9.0))));
        Map.Header.Label = QStringLiteral("Карта города");
        Map.Header.NameMap = O.TownName;
        Map.Header.CreatedBy = QStringLiteral("Генератор образцов");
        Map.Header.Mashtab = 2000;
        Map.Header.Date = 46000;
        Map.Header.Scale = V >= 10 ? 150.0 : 100.0;
        Map.Header.XWind = 10;
        Map.Header.YWind = 20;
        if (V >= 9) {
            Map.Towns.push_back({O.TownName, 0});
            for (const SettlementPlan& s : kSettlements)
                if (int(Settlements.size()) < kSettlementCount && QString::fromUtf8(s.name) != O.TownName) {
                    Settlements.push_back(&s);
                    Map.Towns.push_back({QString::fromUtf8(s.name), qint16(Settlements.size())});
                }
            Map.Header.NextTownId = qint32(Map.Towns.size());
        }
        River();
        Streets();
        for (int by = 0; by < G && int(Map.Objects.size()) < target; ++by)
            for (int bx = 0; bx < G && int(Map.Objects.size()) < target; ++bx)
                Block(bx, by);
        if (int(Map.Objects.size()) > target && target > int(Map.Streets.size()) * 4)
            Map.Objects.resize(size_t(target));
        // The settlements after the town's blocks, so that those keep their indexes.
        for (std::size_t k = 0; k < Settlements.size(); ++k)
            Settlement(*Settlements[k], qint16(k + 1), k);
        // After everything else, so that the objects above keep their indexes.
        OverviewRoads();
        if (O.Stops && V >= 9)
            Stops();
        Map.Header.NextObjectId = NextId;
        Map.Header.NextStreetId = qint32(Map.Streets.size());
        TZybTextMeasure measure;
        for (auto& o : Map.Objects)
            Finish(o, measure);
        return std::move(Map);
    }

private:
    float Jitter(float r) { return std::uniform_real_distribution<float>(-r, r)(Rng); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }

    TZYBMapObjectMem Base(quint8 kind, int plane, int type)
    {
        TZYBMapObjectMem o;
        o.ID = NextId++;
        o.Kind = kind;
        o.Plane = plane;
        o.TypeCode = type;
        o.Reserve1 = V <= 3 ? -1 : 0;
        o.Alpha = 255;
        return o;
    }

    static void SetPoints(TZYBMapObjectMem& o, TZybPoints pts)
    {
        o.Size = qint32(pts.size());
        o.Points = std::make_shared<TZybPoints>(std::move(pts));
    }

    void Add(TZYBMapObjectMem o) { AddObjectCopy(Map.Objects, std::move(o)); }

    QString StreetName(int k) const
    {
        const int nb = int(std::size(kStreetBases)), nt = int(std::size(kStreetTypes));
        const int type = (k / nb) % nt;
        const StreetBase& base = kStreetBases[k % nb];
        // Once every kind of street has every name, the lanes are numbered.
        if (const int ordinal = k / (nb * nt))
            return QStringLiteral("%1-й пер. %2").arg(ordinal + 1).arg(QString::fromUtf8(base.other));
        return QString::fromUtf8(kStreetTypes[type]) + QString::fromUtf8(type == 0 ? base.street : base.other);
    }

    void River()
    {
        // A river along the southern edge, drawn as a filled Bézier band.
        auto o = Base(cBezierFill, -5, 20);
        // Anchors around the band, joined by smooth segments (Catmull-Rom as
        // Bézier controls), so the shape has the 3n+1 points a Bézier needs.
        std::vector<TZybMapPoint> a;
        const float y0 = G * kBlockH + 40, w = G * kBlockW;
        for (int i = 0; i <= 8; ++i)
            a.push_back({w * i / 8, y0 + 25 * std::sin(i * 0.9f)});
        for (int i = 8; i >= 0; --i)
            a.push_back({w * i / 8, y0 + 60 + 25 * std::sin(i * 0.9f + 0.5f)});
        const int n = int(a.size());
        const auto at = [&](int i) { return a[size_t((i + n) % n)]; };
        TZybPoints pts{a[0]};
        for (int i = 0; i < n; ++i) {
            const TZybMapPoint p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
            pts.push_back({p1.X + (p2.X - p0.X) / 6, p1.Y + (p2.Y - p0.Y) / 6});
            pts.push_back({p2.X - (p3.X - p1.X) / 6, p2.Y - (p3.Y - p1.Y) / 6});
            pts.push_back(p2);
        }
        SetPoints(o, std::move(pts));
        o.Pen = {rgb(70, 110, 200), 0, 1, 0};
        o.Brush = {rgb(150, 190, 240), 0};
        Add(std::move(o));
    }

    void Streets()
    {
        const float w = G * kBlockW, h = G * kBlockH;
        for (int i = 0; i <= G; ++i) {
            StreetIds.push_back(AddStreet(StreetName(int(Map.Streets.size()))));
            StreetLine({0, i * kBlockH}, {w, i * kBlockH}, StreetIds.back(), 0);
        }
        for (int j = 0; j <= G; ++j) {
            CrossIds.push_back(AddStreet(StreetName(int(Map.Streets.size()))));
            StreetLine({j * kBlockW, 0}, {j * kBlockW, h}, CrossIds.back(), 900);
        }
        // A railway as a Bézier line crossing the town diagonally.
        auto rail = Base(cBezier, 1, 40);
        SetPoints(rail, {{0, h}, {w / 3, h * 0.6f}, {w * 2 / 3, h * 0.4f}, {w, 0}});
        rail.Pen = {rgb(60, 60, 60), 2, 3, 0};
        Add(std::move(rail));
    }

    qint16 AddStreet(const QString& name)
    {
        const qint16 id = qint16(Map.Streets.size());
        Map.Streets.push_back({name, id});
        return id;
    }

    void StreetLine(TZybMapPoint a, TZybMapPoint b, qint16 streetId, int angle, qint16 townId = 0)
    {
        auto o = Base(cLine, 0, 10);
        TZybPoints pts;
        for (int i = 0; i <= 4; ++i)
            pts.push_back({a.X + (b.X - a.X) * i / 4 + (i % 4 ? Jitter(2) : 0),
                           a.Y + (b.Y - a.Y) * i / 4 + (i % 4 ? Jitter(2) : 0)});
        const QString& name = Map.Streets[size_t(streetId)].Name;
        const int index = int(angle == 0 ? StreetIds.size() : CrossIds.size()) - 1;
        // A street line carries its street without a house, as city maps do,
        // so that a click on it or a search by the street alone finds it.
        auto address = std::make_shared<TZybMapAddress>();
        address->TownId = V >= 9 ? townId : -1;
        address->StreetId = streetId;
        Overview.push_back({pts, index % 4 == 2 || name.startsWith(QStringLiteral("пр-т ")), address});
        SetPoints(o, std::move(pts));
        o.Pen = {rgb(128, 128, 128), 0, kStreetW, 1};
        o.HasAddress = 1;
        o.Address = std::move(address);
        Add(std::move(o));
        // The name along the street, every fifth block.
        const bool horizontal = angle == 0;
        const float len = horizontal ? b.X - a.X : b.Y - a.Y;
        for (float s = kBlockW / 2; s < len; s += 5 * (horizontal ? kBlockW : kBlockH)) {
            auto t = Base(cText, 20, 30);
            auto text = std::make_shared<TZYBMapText>();
            text->X = horizontal ? a.X + s : a.X - 4;
            text->Y = horizontal ? a.Y - 4 : a.Y + s + 40;
            text->Angle = angle;
            text->FontChoice = Pick(4) == 0 ? 1 : 0;
            text->FontSize = 8;
            text->Text = name;
            t.Text = text;
            t.Pen.Color = rgb(40, 40, 40);
            t.Brush = {rgb(255, 255, 255), 1};
            Add(std::move(t));
        }
    }

    // The roads of the small scales, where the street lines are hidden: one
    // line over every street, main streets (every fourth, and the avenues)
    // wider and orange, the others pale yellow, both with a darker edge.
    void OverviewRoads()
    {
        for (OverviewRoad& road : Overview) {
            auto o = Base(cLine, 0, road.Main ? 105 : 106);
            SetPoints(o, std::move(road.Points));
            o.HasAddress = 1;
            o.Address = std::move(road.Address);
            // Two passes: the edge in the brush colour, then the road in the pen colour.
            o.Pen = road.Main ? TZYBMapPen{rgb(255, 190, 70), 0, 20, 3} : TZYBMapPen{rgb(255, 236, 160), 0, 14, 3};
            o.Brush = road.Main ? TZYBMapBrush{rgb(190, 110, 30), 0} : TZYBMapBrush{rgb(165, 140, 100), 0};
            Add(std::move(o));
        }
        Overview.clear();
    }

    // Two platforms at each crossing with a stop: beside the east-west street
    // just east of the crossing, beside the north-south one just south of it.
    void Stops()
    {
        int k = 0;
        for (const int row : kStopRows)
            for (const int column : kStopColumns) {
                if (row > G || column > G)
                    continue;
                const QString name = QStringLiteral("ост. ") +
                                     QString::fromUtf8(kStopNames[size_t(k++) % std::size(kStopNames)]);
                const qint16 street = AddStreet(name);
                const float x = column * kBlockW, y = row * kBlockH;
                StopPlatform(street, x + kStopAlong, y - kStopAside);
                StopPlatform(street, x + kStopAside, y + kStopAlong);
            }
    }

    void StopPlatform(qint16 street, float x, float y)
    {
        auto o = Base(cZametka, 31, SampleStopTypeCode);
        auto note = std::make_shared<TZYBMapZametka>();
        note->X = x;
        note->Y = y;
        note->LibName = QStringLiteral("mirv-tl");
        note->IconName = QString::fromLatin1(SampleStopIcon);
        note->Text = Map.Streets[size_t(street)].Name;
        o.Note = note;
        o.CenterX = x;
        o.CenterY = y;
        auto address = std::make_shared<TZybMapAddress>();
        address->TownId = 0;
        address->StreetId = street;
        o.HasAddress = 1;
        o.Address = std::move(address);
        Add(std::move(o));
    }

    // A settlement south of the river: its street with houses on both sides
    // and its name over them, all its objects addressed to its own town.
    void Settlement(const SettlementPlan& plan, qint16 townId, std::size_t k)
    {
        const float riverBottom = G * kBlockH + 40 + 60 + 25;
        const float length = (kSettlementHouses / 2) * kBlockW / 2;
        const float x0 = G * kBlockW * (0.15f + 0.45f * float(k)), y = riverBottom + 110;
        const qint16 street = AddStreet(QString::fromUtf8(plan.street));
        StreetLine({x0, y}, {x0 + length, y}, street, 0, townId);
        for (int i = 0; i < kSettlementHouses; ++i) {
            const int side = i % 2;
            const float x = x0 + 12 + (i / 2) * kBlockW / 2;
            auto b = Building(x, side == 0 ? y - kStreetW - 30 : y + kStreetW, 50, 30);
            // Villages are low: one or two floors.
            b.Height = V >= 11 ? 0.6f * float(1 + i % 2) : 0;
            b.HasAddress = 1;
            b.Address = Address(street, i + 1, false, street, townId);
            Add(std::move(b));
        }
        auto t = Base(cText, 20, 30);
        auto text = std::make_shared<TZYBMapText>();
        text->X = x0;
        text->Y = y - kStreetW - 50;
        text->FontSize = 12;
        text->FontChoice = 1;
        text->Text = QString::fromUtf8(plan.name);
        t.Text = text;
        t.Pen.Color = rgb(40, 40, 40);
        t.Brush = {rgb(255, 255, 255), 1};
        Add(std::move(t));
    }

    // A house's number with, now and then, a letter or a building ("12А",
    // "12Б", "12к1"); a corner house, which also carries its number on the
    // crossing street ("12/7"), has the plain one.
    QString HouseNumber(int n, bool corner)
    {
        const int maxLen = V <= 3 ? 4 : V <= 13 ? 6 : 12;
        QString s = QString::number(n);
        if (corner)
            return s.left(maxLen);
        switch (Pick(8)) {
        case 0:
            s += QStringLiteral("А");
            break;
        case 1:
            s += QStringLiteral("Б");
            break;
        case 2:
            s += QStringLiteral("к") + QString::number(1 + Pick(2));
            break;
        default:
            break;
        }
        return s.left(maxLen);
    }

    std::shared_ptr<TZybMapAddress> Address(qint16 street, int number, bool corner, qint16 cross, qint16 townId = 0)
    {
        auto a = std::make_shared<TZybMapAddress>();
        a->TownId = V >= 9 ? townId : -1;
        a->StreetId = street;
        a->House = TZybShortString<12>::FromText(HouseNumber(number, corner && V >= 7));
        if (corner && V >= 7) {
            a->Street1Id = cross;
            a->House1 = TZybShortString<12>::FromText(QString::number(1 + Pick(40)));
        }
        return a;
    }

    // A building, or now and then one under construction, by its type code.
    // Neither code is switched by scale, so the buildings show at every scale.
    static int BuildingType(int number, int block) { return (number * 7 + block * 3) % 23 == 5 ? 24 : 14; }

    TZYBMapObjectMem Building(float x, float y, float w, float d, int type = 14)
    {
        auto o = Base(cPolygon, 10, type);
        SetPoints(o, {{x, y}, {x + w, y}, {x + w, y + d}, {x, y + d}});
        o.Pen = {rgb(90, 70, 60), 0, 1, 0};
        o.Brush = {rgb(230, 200, 160 + Pick(40)), 0};
        // 0.6 height units a floor: a town of one- and two-storey houses,
        // five-storey blocks and a few of nine storeys.
        static constexpr int floors[] = {1, 2, 2, 3, 4, 5, 5, 5, 5, 9, 9, 9};
        o.Height = V >= 11 ? 0.6f * float(floors[Pick(int(std::size(floors)))]) : 0;
        o.Alpha = V >= 14 && Pick(5) == 0 ? 200 : 255;
        o.CenterX = x + w / 2;
        o.CenterY = y + d / 2;
        return o;
    }

    void Block(int bx, int by)
    {
        const float x0 = bx * kBlockW + kStreetW, y0 = by * kBlockH + kStreetW;
        const float bw = kBlockW - 2 * kStreetW, bh = kBlockH - 2 * kStreetW;
        const int kind = (bx * 7 + by * 3) % 11;
        if (kind == 4 && V >= 4) {
            Park(x0, y0, bw, bh);
            return;
        }
        if (kind == 8 && V >= 12 && !RasterDone) {
            Raster(x0, y0, bw, bh);
            RasterDone = true;
            return;
        }
        // Four houses on the north side, four on the south side.
        for (int side = 0; side < 2; ++side) {
            const qint16 street = side == 0 ? StreetIds[size_t(by)] : StreetIds[size_t(by + 1)];
            const float depth = 34;
            const float y = side == 0 ? y0 : y0 + bh - depth;
            for (int k = 0; k < 4; ++k) {
                const float x = x0 + k * bw / 4 + 2, w = bw / 4 - 6;
                const int number = 2 * (bx * 4 + k) + 1 + side;
                const bool corner = k == 0 || k == 3;
                const qint16 cross = CrossIds[size_t(k == 0 ? bx : bx + 1)];
                auto address = Address(street, number, corner, cross);
                const int type = BuildingType(number, bx + by * G);
                auto b = Building(x, y, w, depth, type);
                b.HasAddress = 1;
                b.Address = address;
                if (Pick(6) == 0) {
                    b.HasExtra = 1;
                    b.Extra = std::make_shared<TZybMapExtra>();
                    for (int e = 0; e < ZybExtraSize; ++e)
                        (*b.Extra)[size_t(e)] = quint8(e * 7 + number);
                }
                const qint32 id = b.ID;
                Add(std::move(b));
                // Every fifth house has a wing: a second part with the same id.
                if ((number + by) % 5 == 0) {
                    auto wing = Building(x + w / 4, side == 0 ? y + depth : y - 16, w / 2, 16, type);
                    wing.ID = id;
                    wing.HasAddress = 1;
                    wing.Address = address;
                    Add(std::move(wing));
                }
            }
        }
        if ((bx + by) % 6 == 0) {
            auto n = Base(cZametka, 30, 50 + Pick(7));
            auto note = std::make_shared<TZYBMapZametka>();
            note->X = x0 + bw / 2;
            note->Y = y0 + bh / 2;
            note->LibName = V <= 4 ? QStringLiteral("DEFAULT") : QStringLiteral("mirv-tl");
            note->IconName = V <= 4 ? QString::number(3 + Pick(20)) : QStringLiteral("shop");
            note->Text = QString::fromUtf8(kShops[Pick(int(std::size(kShops)))]);
            n.Note = note;
            n.CenterX = note->X;
            n.CenterY = note->Y;
            Add(std::move(n));
        }
    }

    void Park(float x0, float y0, float bw, float bh)
    {
        auto park = Base(cGroup, -10, 200);
        park.Children = std::make_shared<TZybMapList>();
        auto lawn = Base(cPolygon, -10, 201);
        SetPoints(lawn, {{x0, y0}, {x0 + bw, y0}, {x0 + bw, y0 + bh}, {x0, y0 + bh}});
        lawn.Pen = {rgb(60, 140, 60), 0, 1, 0};
        lawn.Brush = {rgb(140, 210, 120), 0};
        park.Children->push_back(std::move(lawn));
        auto fountain = Base(cEllipse, -9, 202);
        const float cx = x0 + bw / 2, cy = y0 + bh / 2;
        SetPoints(fountain, {{cx - 12, cy - 12}, {cx + 12, cy - 12}, {cx + 12, cy + 12}, {cx - 12, cy + 12}});
        fountain.Pen = {rgb(70, 110, 200), 0, 2, 0};
        fountain.Brush = {rgb(150, 190, 240), 0};
        park.Children->push_back(std::move(fountain));
        auto trees = Base(cGroup, -9, 203);
        trees.Children = std::make_shared<TZybMapList>();
        for (int i = 0; i < 6; ++i) {
            auto tree = Base(cPixel, -9, 204);
            SetPoints(tree, {{x0 + 10 + Pick(int(bw) - 20), y0 + 10 + Pick(int(bh) - 20)}});
            tree.Pen = {rgb(20, 100, 20), 0, 4, 0};
            trees.Children->push_back(std::move(tree));
        }
        trees.Size = qint32(trees.Children->size());
        park.Children->push_back(std::move(trees));
        park.Size = qint32(park.Children->size());
        park.CenterX = cx;
        park.CenterY = cy;
        Add(std::move(park));
    }

    void Raster(float x0, float y0, float bw, float bh)
    {
        QImage img(24, 16, QImage::Format_RGB32);
        img.fill(QColor(40, 160, 60));
        QPainter p(&img);
        p.setPen(Qt::white);
        p.drawRect(2, 2, 19, 11);
        p.drawLine(12, 2, 12, 13);
        p.end();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "BMP");
        auto o = Base(cBitmap, -8, 300);
        auto r = std::make_shared<TZybMapRaster>();
        r->Corners = {TZybMapPoint{x0, y0}, TZybMapPoint{x0 + bw, y0}, TZybMapPoint{x0 + bw, y0 + bh},
                      TZybMapPoint{x0, y0 + bh}};
        r->Format = 0;
        r->Transparent = V >= 13 ? 1 : 0;
        r->TransparentColor = 0xFFFFFF;
        r->Image = buffer.data();
        o.Raster = r;
        o.CenterX = x0 + bw / 2;
        o.CenterY = y0 + bh / 2;
        Add(std::move(o));
    }

    // Frames as the reader computes them; the oldest versions derive the centre.
    void Finish(TZYBMapObjectMem& o, TZybTextMeasure& measure)
    {
        CalcObjectFrame(o, measure);
        if (o.Kind == cText)
            o.Size = qint32(o.Text->Text.size() + 22);
        if (o.Kind == cZametka)
            o.Size = qint32(o.Note->Text.size() + 75);
        if (V <= 3) {
            if (o.Kind == cText) {
                o.CenterX = o.Frame[0].X;
                o.CenterY = o.Frame[0].Y;
            } else {
                o.CenterX = o.Frame[0].X + std::abs(o.Frame[0].X - o.Frame[2].X) / 2;
                o.CenterY = o.Frame[0].Y + std::abs(o.Frame[0].Y - o.Frame[2].Y) / 2;
            }
        } else if (o.Kind == cText) {
            o.CenterX = o.Text->X;
            o.CenterY = o.Text->Y;
        }
        if (o.Children)
            for (auto& c : *o.Children)
                Finish(c, measure);
    }

    const TZybSampleMapOptions& O;
    const int V;
    std::mt19937 Rng;
    int G = 2;
    qint32 NextId = 1;
    bool RasterDone = false;
    std::vector<qint16> StreetIds, CrossIds;
    std::vector<const SettlementPlan*> Settlements;
    struct OverviewRoad {
        TZybPoints Points;
        bool Main = false;
        std::shared_ptr<TZybMapAddress> Address;
    };
    std::vector<OverviewRoad> Overview;
    TZybMapContent Map;
};

} // namespace

TZybMapContent MakeSampleMap(const TZybSampleMapOptions& options) { return Builder(options).Build(); }

std::vector<TZybSampleStop> SampleMapStops(const TZybMapContent& map)
{
    std::vector<TZybSampleStop> stops;
    for (size_t i = 0; i < map.Objects.size(); ++i) {
        const TZYBMapObjectMem& o = map.Objects[i];
        if (o.Kind != cZametka || o.TypeCode != SampleStopTypeCode || !o.Note || !o.Address)
            continue;
        const auto street = std::find_if(map.Streets.begin(), map.Streets.end(),
                                         [&](const TZybDictEntry& s) { return s.Id == o.Address->StreetId; });
        if (street == map.Streets.end())
            continue;
        TZybSampleStop stop;
        stop.Name = street->Name.mid(5); // after "ост. "
        stop.Column = int(std::lround(o.Note->X / kBlockW));
        stop.Row = int(std::lround(o.Note->Y / kBlockH));
        stop.AlongRow = o.Note->Y < stop.Row * kBlockH;
        stop.Id = o.ID;
        stop.Index = int(i);
        stops.push_back(std::move(stop));
    }
    return stops;
}
