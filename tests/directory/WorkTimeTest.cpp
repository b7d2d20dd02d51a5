/*
 * Tests reading the worktime table into a TWorkTimes list, and the helpers that turn stored times
 * into fractions of a day and whole seconds. Each fixture test makes a fresh database in a
 * temporary folder. createTable builds the table with id, alltime and six REAL columns for each of
 * seven days. insert fills one row through bound parameters whose order matches that column list.
 * The tests then check what readWorkTimes returns for good rows, damaged rows, a missing table or
 * column, and column names in upper case.
 */
#include "directory/WorkTime.h"

#include "platform/Db.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::DbConnection;
using platform::DbMode;
using platform::DbParams;
using platform::DbValue;

namespace {

// Day columns in table order; insert pairs prefixes[d] with days[d], and readWorkTimes puts that
// day in Days[d], so index 0 is the day read as monday below.
const char* const prefixes[7] = {"pn", "vt", "sr", "ch", "pt", "sb", "vs"};
// A column name is a prefix plus a suffix, so "vsobedend" is the last column of all. The order
// matches Day's fields, because insert adds those fields by position.
const char* const suffixes[6] = {"active", "start", "end", "obedactive", "obedstart", "obedend"};

// Fraction of a day, as in at(9, 0) = 540 / 1440 = 0.375.
double at(int h, int m) { return (h * 60 + m) / 1440.0; }

// One day's six values as the table stores them.
struct Day {
    DbValue active, start, end, lunch, lunchStart, lunchEnd;
};

// A negative lunchH means no lunch: the lunch flag is 0 and its times are NULL. Otherwise lunch
// lasts one hour from lunchH.
Day works(int fromH, int toH, int lunchH = -1)
{
    // Jet's true is -1; a stored date-time carries a date part the reader drops.
    const double date = 36526.0;
    if (lunchH < 0)
        return {-1, date + at(fromH, 0), date + at(toH, 0), 0, nullptr, nullptr};
    return {-1, date + at(fromH, 0), date + at(toH, 0), -1, date + at(lunchH, 0), date + at(lunchH + 1, 0)};
}

// A day off stores no times at all; its Start reads back as 0.0.
const Day dayOff{0, nullptr, nullptr, 0, nullptr, nullptr};

class WorkTimeRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Runs before every test body, so each test starts from an empty database with no worktime
        // table.
        db.open(dir.filePath("info.db"), DbMode::Create);
    }

    // The table with every column, or without `skip`; names in `upper` case
    // when asked, as copied data may have them.
    void createTable(const QString& skip = {}, bool upper = false)
    {
        // 2 + 7 × 6 = 44 columns when nothing is skipped.
        QStringList cols{"id INTEGER", "alltime INTEGER"};
        for (const char* p : prefixes)
            for (const char* s : suffixes) {
                const QString name = QString::fromLatin1(p) + QString::fromLatin1(s);
                // skip is compared with the lower-case name before any upper-casing is applied.
                if (name != skip)
                    cols << (upper ? name.toUpper() : name) + " REAL";
            }
        db.execScript("CREATE TABLE worktime(" + cols.join(", ") + ")");
    }

    void insert(const DbValue& id, const DbValue& allTime, const std::array<Day, 7>& days)
    {
        QStringList names{"id", "alltime"};
        DbParams params{id, allTime};
        // Names and values are added in the same loop, so the column list and the bound parameters
        // stay aligned, 44 of each.
        for (int d = 0; d < 7; ++d) {
            for (const char* s : suffixes)
                names << QString::fromLatin1(prefixes[d]) + QString::fromLatin1(s);
            const Day& x = days[d];
            params.add(x.active).add(x.start).add(x.end).add(x.lunch).add(x.lunchStart).add(x.lunchEnd);
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << "?";
        db.exec("INSERT INTO worktime(" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", params);
    }

    QTemporaryDir dir;
    DbConnection db;
};

// Days 0–4 run 9:00–18:00 with lunch 13:00–14:00, day 5 runs 10:00–15:00 with no lunch, and day 6
// is off.
const std::array<Day, 7> office{works(9, 18, 13), works(9, 18, 13), works(9, 18, 13), works(9, 18, 13),
                                works(9, 18, 13), works(10, 15), dayOff};

} // namespace

TEST_F(WorkTimeRead, ReadsEveryScheduleInTableOrder)
{
    createTable();
    insert(12, 0, office);

    std::array<Day, 7> night;
    // Active is stored as 1 rather than -1, and the times as text, one of them with seconds. Both
    // forms must still read as active days at 20:00 and 2:00.
    night.fill({1, "20:00", "02:00:00", 0, nullptr, nullptr});
    insert(3, 0, night);

    // Day and night: the day fields stay as stored, NULL times read as 0:00.
    std::array<Day, 7> allDay;
    allDay.fill({-1, nullptr, nullptr, nullptr, nullptr, nullptr});
    insert(7, -1, allDay);

    // The rows are expected in insertion order (ids 12, 3, 7), not sorted by id.
    TWorkTimes list;
    ASSERT_TRUE(readWorkTimes(db, list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Id, 12);
    EXPECT_EQ(list[1]->Id, 3);
    EXPECT_EQ(list[2]->Id, 7);

    const TWorkTime& o = *list[0];
    EXPECT_FALSE(o.AllTime);
    const TWorkDay& monday = o.Days[0];
    EXPECT_TRUE(monday.Active);
    // Exact equality: the date part added by works() must be dropped without leaving float noise
    // behind.
    EXPECT_EQ(monday.Start, 0.375) << "9:00 exactly, without the date";
    EXPECT_EQ(monday.End, workTimeOfDay(QTime(18, 0)));
    EXPECT_TRUE(monday.LunchActive);
    EXPECT_EQ(monday.LunchStart, workTimeOfDay(QTime(13, 0)));
    EXPECT_EQ(monday.LunchEnd, workTimeOfDay(QTime(14, 0)));
    EXPECT_TRUE(o.Days[5].Active);
    EXPECT_FALSE(o.Days[5].LunchActive);
    EXPECT_EQ(o.Days[5].End, workTimeOfDay(QTime(15, 0)));
    EXPECT_FALSE(o.Days[6].Active);
    EXPECT_EQ(o.Days[6].Start, 0.0);

    const TWorkTime& n = *list[1];
    for (const TWorkDay& d : n.Days) {
        EXPECT_TRUE(d.Active);
        EXPECT_EQ(d.Start, workTimeOfDay(QTime(20, 0)));
        // An End earlier than Start is kept as stored, not rejected.
        EXPECT_EQ(d.End, workTimeOfDay(QTime(2, 0)));
    }

    const TWorkTime& a = *list[2];
    EXPECT_TRUE(a.AllTime);
    EXPECT_TRUE(a.Days[3].Active);
    EXPECT_FALSE(a.Days[3].LunchActive);
    EXPECT_EQ(a.Days[3].End, 0.0);

    // The lookup by id returns the same shared pointer as the list entry; an unknown id gives
    // nullptr.
    EXPECT_EQ(findWorkTime(list, 3), list[1]);
    EXPECT_EQ(findWorkTime(list, 4), nullptr);
}

TEST_F(WorkTimeRead, DamagedRowsAreSkippedAndTheRestRead)
{
    createTable();
    insert(1, 0, office);
    insert(nullptr, 0, office); // no id: nothing can refer to it
    std::array<Day, 7> bad = office;
    // Text that is not a time, an active flag that is not a number, and an id of "4x" each reject
    // only their own row. The read as a whole still succeeds with rows 1 and 5.
    bad[2].start = "в девять";
    insert(2, 0, bad);
    bad = office;
    bad[4].active = "иногда";
    insert(3, 0, bad);
    insert("4x", 0, office);
    insert(5, 0, office);

    TWorkTimes list;
    EXPECT_TRUE(readWorkTimes(db, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Id, 1);
    EXPECT_EQ(list[1]->Id, 5);
}

TEST_F(WorkTimeRead, MissingTableOrColumnReadsNothing)
{
    // The list starts with one entry, to show that a failed read leaves it empty.
    TWorkTimes list{std::make_shared<TWorkTime>()};
    EXPECT_FALSE(readWorkTimes(db, list)) << "no table";
    EXPECT_TRUE(list.empty());

    // One missing column fails the whole read, even though a row exists.
    createTable("vsobedend");
    db.exec("INSERT INTO worktime(id, alltime) VALUES (1, 0)");
    EXPECT_FALSE(readWorkTimes(db, list));
    EXPECT_TRUE(list.empty());
}

TEST_F(WorkTimeRead, ColumnNamesInAnyCase)
{
    // Upper-case column names must still be matched.
    createTable({}, true);
    insert(9, 0, office);
    TWorkTimes list;
    ASSERT_TRUE(readWorkTimes(db, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Days[1].Start, 0.375);
}

// The date part is dropped and the result is rounded to whole seconds. A negative stored value
// still counts forward from midnight (-1.25 gives 0.25). A value that rounds up to a full day
// wraps to 0.0, and NaN gives 0.0.
TEST(WorkTimeOfDay, WholeSecondsOfTheDay)
{
    struct Case {
        double stored;
        double expected;
    } cases[] = {
        {0.375, 0.375},
        {45413.375, 0.375},
        {0.375 - 1e-9, 0.375},         // float noise of a stored 9:00
        {-1.25, 0.25},                 // before 1899-12-30 the fraction still counts from midnight
        {45413.9999999, 0.0},          // rounds up to midnight
        {at(23, 59) + 59.0 / 86400, 86399.0 / 86400},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(workTimeOfDay(c.stored), c.expected) << c.stored;
    EXPECT_EQ(workTimeOfDay(QTime(9, 0)), 0.375);
    // Milliseconds are dropped rather than rounded, and an invalid QTime gives 0.0.
    EXPECT_EQ(workTimeOfDay(QTime(9, 0, 0, 999)), 0.375);
    EXPECT_EQ(workTimeOfDay(QTime()), 0.0);
    // The reverse conversion: 20:05 gives 20 × 3600 + 5 × 60 = 72300 seconds.
    EXPECT_EQ(workTimeSeconds(workTimeOfDay(QTime(20, 5))), 20 * 3600 + 5 * 60);
    // The last second of the day stays 86399 and does not wrap.
    EXPECT_EQ(workTimeSeconds(86399.0 / 86400), 86399);
}
