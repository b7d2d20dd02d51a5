#pragma once
// Weekly working hours of an address, as the city's directory stores them in
// its `worktime` table: one row per schedule, six columns per weekday.
#include <QTime>

#include <array>
#include <memory>
#include <vector>

namespace platform {
class DbConnection;
}

// One weekday. Times are times of day as fractions of a day, rounded to whole
// seconds (9:00 is exactly 0.375), so that comparisons with workTimeOfDay() of
// the clock are exact.
struct TWorkDay {
    bool Active = false; // a working day
    double Start = 0.0;
    double End = 0.0;
    bool LunchActive = false;
    double LunchStart = 0.0;
    double LunchEnd = 0.0;
};

struct TWorkTime {
    int Id = 0;
    bool AllTime = false;            // open day and night
    std::array<TWorkDay, 7> Days{};  // Monday first: Days[QDate::dayOfWeek() - 1]
};

using TWorkTimes = std::vector<std::shared_ptr<const TWorkTime>>;

// The time of day of a stored date-time (days since 1899-12-30), whole seconds,
// in [0, 1): a time that rounds up to 24:00 is midnight, 0.
double workTimeOfDay(double dayNumber);
// The same for a clock time.
double workTimeOfDay(const QTime& time);
// Whole seconds since midnight of such a time of day (9:00 is 32400), for
// writing hours and minutes.
int workTimeSeconds(double timeOfDay);

// Reads every schedule of the `worktime` table in table order into `into`
// (emptied first). A missing table or column ends the reading with nothing
// read. A row whose id is NULL or whose values do not convert is skipped; NULL
// flags read as false and NULL times as 0:00, as they always have. Returns
// false when the table could not be read to its end.
bool readWorkTimes(platform::DbConnection& db, TWorkTimes& into);

// The first schedule with `id`; null when there is none.
std::shared_ptr<const TWorkTime> findWorkTime(const TWorkTimes& list, int id);
