#include "directory/events/AfishaCalendar.h"
#include "directory/events/AfishaDb.h"

#include "platform/DateUtil.h"
#include "platform/Paths.h"
#include "tests/support/sample/AfishaUnit.h"
#include "tests/support/sample/SampleDb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

using platform::DbValue;
using platform::toDayNumber;

namespace {

const QLocale Russian(QLocale::Russian, QLocale::Russia);

// An afisha.db of the test's own rows in a city folder of its own.
class AfishaDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        sample::createSampleDatabase(db, TAfishaDb::DatabasePath(folder.path()));
        sample::createAfishaTables(db);
        db.exec("INSERT INTO Options (Version) VALUES (37)");
        db.exec("INSERT INTO sprav (id, name) VALUES (3, 'Кино'), (1, 'Театр'), (2, 'Цирк')");
    }

    void measure(int id, int type, const QString& name, const DbValue& picture = {}, int idPict = 0)
    {
        db.exec("INSERT INTO measure (id, Name, \"desc\", id_pict, type, file) VALUES (?, ?, ?, ?, ?, ?)",
                {id, name, name + " — описание", idPict, type, picture});
    }
    void place(int id, const QString& title, const DbValue& logo = {}, int flag = 0)
    {
        db.exec("INSERT INTO place (Id, Id_main, title, descr, logo, file) VALUES (?, 0, ?, '', ?, ?)",
                {id, title, flag, logo});
    }
    // A run from `from` to `to` (days from Day0) with show times in hours.
    int run(int measureId, int placeId, double from, double to, std::initializer_list<double> hours = {})
    {
        db.exec("INSERT INTO measure_place (ID_measure, ID_place, DateStart, DateEnd) VALUES (?, ?, ?, ?)",
                {measureId, placeId, Day0 + from, Day0 + to});
        const int id = int(db.lastInsertId());
        for (const double h : hours)
            db.exec("INSERT INTO seans (ID_measure, timeStart) VALUES (?, ?)", {id, h / 24.0});
        return id;
    }

    // (Re)connects the guide to the file as it stands.
    TAfishaDb& open()
    {
        guide.Connect(folder.path(), QStringLiteral("1234"));
        return guide;
    }

    static inline const double Day0 = toDayNumber(QDate(2025, 3, 1));
    QTemporaryDir folder;
    platform::DbConnection db;
    TAfishaDb guide;
};

TEST_F(AfishaDbTest, RunsAreGroupedByEventVenueAndDatesWithTheirShowTimesInOrder)
{
    measure(10, 3, "Северное сияние");
    measure(11, 1, "Ревизор");
    place(1, "Кинотеатр «Родина»");
    place(2, "Кинотеатр «Октябрь»");
    place(3, "Драмтеатр");
    run(10, 1, 0, 9, {21, 18});
    run(10, 2, 2, 5, {12});
    run(10, 1, 12, 14, {10});
    run(11, 3, 4, 4); // no show times at all
    run(11, 3, 6, 6, {0, 19}); // a midnight time is no time

    open();
    const TMeasureList m = guide.LoadFilms(0, 99999, Russian);
    ASSERT_EQ(m.size(), 2u);
    // Newest start first: the event of the latest run leads.
    const TMeasure& film = *m[0];
    EXPECT_EQ(film.id, 10);
    EXPECT_EQ(film.Name, "Северное сияние");
    EXPECT_EQ(film.desc, "Северное сияние — описание");
    EXPECT_EQ(film.type, 3);
    ASSERT_EQ(film.Places.size(), 2u);
    EXPECT_EQ(film.Places[0].Id, 1);
    EXPECT_EQ(film.Places[0].title, "Кинотеатр «Родина»");
    ASSERT_EQ(film.Places[0].Dates.size(), 2u);
    EXPECT_DOUBLE_EQ(film.Places[0].Dates[0].DateStart, Day0 + 12);
    EXPECT_EQ(film.Places[0].Dates[0].Times, QStringList{"10:00"});
    // One run's times in time order, whatever order they were stored in.
    EXPECT_DOUBLE_EQ(film.Places[0].Dates[1].DateEnd, Day0 + 9);
    EXPECT_EQ(film.Places[0].Dates[1].Times, (QStringList{"18:00", "21:00"}));
    EXPECT_EQ(film.Places[1].Dates[0].Times, QStringList{"12:00"});

    const TMeasure& play = *m[1];
    ASSERT_EQ(play.Places.size(), 1u);
    ASSERT_EQ(play.Places[0].Dates.size(), 2u);
    EXPECT_EQ(play.Places[0].Dates[0].Times, QStringList{"19:00"});
    EXPECT_TRUE(play.Places[0].Dates[1].Times.isEmpty());
}

// The period query against a filter over every run, for every period button
// and the calendar on clocks that fall on each weekday, at midnight and just
// before it, and across a month's and a year's end.
TEST_F(AfishaDbTest, ThePeriodQueryFindsExactlyTheRunsOverlappingEachPeriod)
{
    place(1, "Зал");
    measure(1, 3, "Фильм");
    struct Run {
        int id;
        double start, end;
    };
    std::vector<Run> runs;
    // Every run of up to nine days starting from 40 days before to 40 after
    // 1 March, a few with a time of day on their dates.
    for (int from = -40; from <= 40; from += 3)
        for (int length : {0, 1, 4, 9}) {
            const double shift = (from + length) % 7 == 0 ? 0.75 : 0;
            runs.push_back({run(1, 1, from + shift, from + length + shift), Day0 + from + shift,
                            Day0 + from + length + shift});
        }
    // Dates stored as Jet writes them: with a time of day from the import.
    open();
    const auto found = [&](double start, double end) {
        std::set<std::pair<double, double>> out;
        for (const auto& m : guide.LoadFilms(start, end, Russian))
            for (const TPlace& p : m->Places)
                for (const TDates& d : p.Dates)
                    out.insert({d.DateStart, d.DateEnd});
        return out;
    };
    const auto expected = [&](double start, double end) {
        std::set<std::pair<double, double>> out;
        for (const Run& r : runs)
            if (std::floor(r.start) <= std::floor(end) && std::floor(r.end) >= std::floor(start))
                out.insert({r.start, r.end});
        return out;
    };
    const QDateTime clocks[] = {
        QDateTime(QDate(2025, 3, 3), QTime(9, 0)),    // a Monday
        QDateTime(QDate(2025, 3, 8), QTime(0, 0)),    // a Saturday at midnight
        QDateTime(QDate(2025, 3, 9), QTime(23, 59)),  // a Sunday before midnight
        QDateTime(QDate(2025, 2, 28), QTime(14, 30)), // a month's last day
        QDateTime(QDate(2025, 3, 5), QTime(12, 0)),
    };
    const TAfishaPeriodKind kinds[] = {TAfishaPeriodKind::Showing, TAfishaPeriodKind::Today,
                                       TAfishaPeriodKind::Tomorrow, TAfishaPeriodKind::Week,
                                       TAfishaPeriodKind::Weekend,  TAfishaPeriodKind::Month,
                                       TAfishaPeriodKind::All,      TAfishaPeriodKind::Day};
    int nonEmpty = 0;
    for (const QDateTime& now : clocks)
        for (const TAfishaPeriodKind kind : kinds) {
            const TAfishaPeriod p = AfishaPeriod(kind, now, QDate(2025, 3, 20));
            SCOPED_TRACE(now.toString(Qt::ISODate).toStdString() + " kind " + std::to_string(int(kind)));
            const auto want = expected(p.QueryStart, p.QueryEnd);
            EXPECT_EQ(found(p.QueryStart, p.QueryEnd), want);
            nonEmpty += !want.empty();
        }
    EXPECT_GT(nonEmpty, 30);
    // A run from 1 to 10 March: in on 10 March, out on 11 March.
    runs.clear();
    db.exec("DELETE FROM measure_place");
    runs.push_back({run(1, 1, 0, 9), Day0, Day0 + 9});
    EXPECT_EQ(found(Day0 + 9, Day0 + 9).size(), 1u);
    EXPECT_TRUE(found(Day0 + 10, Day0 + 10).empty());
}

TEST_F(AfishaDbTest, ShowTimesAreWrittenInTheLocalesLongFormatCutToMinutesWhenEightLong)
{
    const double halfPastNine = 9.5 / 24;
    EXPECT_EQ(AfishaShowTime(halfPastNine, Russian), "09:30");
    // One hour digit: seven characters stay whole, seconds included.
    EXPECT_EQ(AfishaShowTime(halfPastNine, QLocale(QLocale::Finnish, QLocale::Finland)), "9.30.00");
    EXPECT_EQ(AfishaShowTime(halfPastNine, QLocale(QLocale::English, QLocale::UnitedStates)), "9:30:00 AM");
    // A time stored with a date keeps only its time of day.
    EXPECT_EQ(AfishaShowTime(45000 + 0.75, Russian), "18:00");
    for (const std::optional<double> none : {std::optional<double>(), std::optional<double>(0.0),
                                            std::optional<double>(45000.0), std::optional<double>(NAN)})
        EXPECT_EQ(AfishaShowTime(none, Russian), "");
}

TEST_F(AfishaDbTest, PicturesAreReadWhereTheirFlagIsSetAndABrokenOneIsNone)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray jpeg = sample::jpegBytes(red);
    measure(1, 3, "С картинкой", jpeg, -1);
    measure(2, 3, "Сломанная", QByteArray("not a jpeg"), 1);
    measure(3, 3, "Флаг снят", jpeg, 0);
    place(1, "С логотипом", jpeg, -1);
    place(2, "Без логотипа", jpeg, 0);
    run(1, 1, 3, 3);
    run(2, 2, 2, 2);
    run(3, 1, 1, 1);

    open();
    const TMeasureList m = guide.LoadFilms(0, 99999, Russian);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0]->Picture.size(), QSize(40, 30));
    EXPECT_EQ(m[0]->Places[0].Picture.size(), QSize(40, 30));
    EXPECT_TRUE(m[1]->Picture.isNull());
    EXPECT_TRUE(m[1]->Places[0].Picture.isNull());
    EXPECT_TRUE(m[2]->Picture.isNull());
}

TEST_F(AfishaDbTest, RowsWithoutAVenueADateOrATypeAreLeftOut)
{
    measure(1, 3, "Без площадки");
    measure(2, 3, "Без даты");
    measure(3, 99, "Без типа");
    measure(4, 3, "Целое");
    place(1, "Зал");
    run(1, 7, 1, 2);
    db.exec("INSERT INTO measure_place (ID_measure, ID_place, DateStart, DateEnd) VALUES (2, 1, NULL, NULL)");
    run(3, 1, 1, 2);
    run(4, 1, 1, 2);
    open();
    const TMeasureList m = guide.LoadFilms(0, 99999, Russian);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->id, 4);
}

TEST_F(AfishaDbTest, TypesComeAfterAllInStoredOrderShownWhenAnyEventHasThem)
{
    measure(1, 1, "Спектакль");
    measure(2, 3, "Фильм, который уже прошёл");
    open();
    int failures = 0;
    const auto types = guide.LoadTypes([&](const platform::DbError&) { ++failures; });
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0].id, kAllTypesId);
    EXPECT_EQ(types[0].name, "Все");
    EXPECT_TRUE(types[0].Shown);
    // In the table's own order (its key), not by name.
    EXPECT_EQ(std::tie(types[1].id, types[1].name, types[1].Shown), std::make_tuple(1, QString("Театр"), true));
    EXPECT_EQ(std::tie(types[2].id, types[2].Shown), std::make_tuple(2, false));
    EXPECT_EQ(std::tie(types[3].id, types[3].name, types[3].Shown), std::make_tuple(3, QString("Кино"), true));
    EXPECT_EQ(failures, 0);

    // A damaged guide: the counts fail one by one, the types stay hidden.
    db.exec("DROP TABLE measure");
    open();
    const auto damaged = guide.LoadTypes([&](const platform::DbError&) { ++failures; });
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(damaged.size(), 4u);
    EXPECT_FALSE(damaged[3].Shown);
    EXPECT_THROW(guide.LoadFilms(0, 1, Russian), platform::DbError);
}

TEST_F(AfishaDbTest, TheVersionIsTheFirstRowsNumberOrMinusOne)
{
    EXPECT_EQ(guide.CurrentVersion(), -1); // not connected
    open();
    EXPECT_EQ(guide.CurrentVersion(), 37);
    db.exec("INSERT INTO Options (Version) VALUES (99)");
    EXPECT_EQ(open().CurrentVersion(), 37);
    db.exec("UPDATE Options SET Version = 'новая'");
    EXPECT_EQ(open().CurrentVersion(), -1);
    db.exec("DROP TABLE Options");
    EXPECT_EQ(open().CurrentVersion(), -1);
}

TEST_F(AfishaDbTest, AMissingOrDamagedGuideDoesNotConnect)
{
    QTemporaryDir empty;
    EXPECT_THROW(guide.Connect(empty.path(), {}), platform::DbError);
    EXPECT_FALSE(guide.IsConnected());
    QFile junk(TAfishaDb::DatabasePath(empty.path()));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(guide.Connect(empty.path(), {}), platform::DbError);
    EXPECT_FALSE(guide.IsConnected());
}

TEST_F(AfishaDbTest, TheTvProgrammeIsWrittenAnewIntoThePrivateFolder)
{
    db.exec("INSERT INTO tv (file) VALUES (?)", {QByteArray("ITSF programme")});
    open();
    const QByteArray programme = guide.TvProgramme();
    EXPECT_EQ(programme, "ITSF programme");

    const QString target = QDir(platform::privateTempFolder()).filePath("tv.chm");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer programme");
    old.close();
    EXPECT_EQ(WriteTvProgramme(programme), target);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "ITSF programme");
    written.close();

    // A link under the name is replaced, not followed.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim");
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(victim, target));
    EXPECT_EQ(WriteTvProgramme(programme), target);
    EXPECT_FALSE(QFile::exists(victim));

    EXPECT_EQ(WriteTvProgramme({}), "");
    db.exec("DROP TABLE tv");
    EXPECT_THROW(open().TvProgramme(), platform::DbError);
}

} // namespace
