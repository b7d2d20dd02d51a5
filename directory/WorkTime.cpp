/*
 * Turns stored date-times and clock times into times of day rounded to whole seconds, and loads
 * the worktime table into shared, immutable schedules. readWorkTimes finds every needed column
 * index once, then converts each row's seven days through workTimeOfDay, so stored times and the
 * clock compare exactly. findWorkTime searches the loaded list.
 */
#include "directory/WorkTime.h"

#include "platform/Db.h"
#include "platform/Log.h"

#include <cmath>

namespace {

// Column prefixes of the weekdays, Monday first, and the six columns of a day.
constexpr const char* dayPrefixes[7] = {"pn", "vt", "sr", "ch", "pt", "sb", "vs"};
// The order is what the read loop relies on: index 0 is the working flag, 1 and 2 the hours, 3 to
// 5 the lunch break.
constexpr const char* dayColumns[6] = {"active", "start", "end", "obedactive", "obedstart", "obedend"};

constexpr qint64 secondsPerDay = 86400;

} // namespace

double workTimeOfDay(double dayNumber)
{
    if (!std::isfinite(dayNumber))
        return 0.0;
    // Before the epoch the fraction still counts forward from midnight.
    const double fraction = std::fabs(dayNumber - std::trunc(dayNumber));
    // The modulo folds a fraction that rounds to a full day into midnight: 0.9999999 gives 86400
    // seconds, then 0. Before the epoch, -1.25 keeps the fraction 0.25, which is 6:00.
    const qint64 seconds = std::llround(fraction * secondsPerDay) % secondsPerDay;
    return static_cast<double>(seconds) / secondsPerDay;
}

double workTimeOfDay(const QTime& time)
{
    if (!time.isValid())
        return 0.0;
    // Milliseconds are cut to whole seconds first, so 9:00:00.700 gives 32400 seconds, exactly
    // 0.375.
    return static_cast<double>(time.msecsSinceStartOfDay() / 1000) / secondsPerDay;
}

int workTimeSeconds(double timeOfDay)
{
    // Rounds through workTimeOfDay again, so the result stays within 0 to 86399.
    return static_cast<int>(std::llround(workTimeOfDay(timeOfDay) * secondsPerDay));
}

bool readWorkTimes(platform::DbConnection& db, TWorkTimes& into)
{
    into.clear();
    try {
        if (!db.tableExists(QStringLiteral("worktime")))
            return false;
        const platform::DbDataset set = db.query(QStringLiteral("SELECT * FROM worktime"));

        // Every column must be there before any row is taken.
        const int idColumn = set.columnIndex(QStringLiteral("id"));
        const int allTimeColumn = set.columnIndex(QStringLiteral("alltime"));
        if (idColumn < 0 || allTimeColumn < 0)
            return false;
        std::array<std::array<int, 6>, 7> dayColumn{};
        for (int d = 0; d < 7; ++d)
            for (int c = 0; c < 6; ++c) {
                dayColumn[d][c] = set.columnIndex(QLatin1String(dayPrefixes[d]) + QLatin1String(dayColumns[c]));
                if (dayColumn[d][c] < 0)
                    return false;
            }

        // Collects the errors of skipped rows for the log.
        platform::SkippedRows skipped(lcDirectory(), "worktime");
        for (int r = 0; r < set.recordCount(); ++r) {
            const platform::DbRow row = set.row(r);
            try {
                const auto id = row.field(idColumn).toInt();
                // A NULL or non-integer id skips the row without being counted as damaged.
                if (!id)
                    continue;
                auto w = std::make_shared<TWorkTime>();
                w->Id = *id;
                w->AllTime = row.field(allTimeColumn).asBool();
                for (int d = 0; d < 7; ++d) {
                    TWorkDay& day = w->Days[d];
                    const auto& col = dayColumn[d];
                    day.Active = row.field(col[0]).asBool();
                    day.Start = workTimeOfDay(row.field(col[1]).asDayNumber());
                    day.End = workTimeOfDay(row.field(col[2]).asDayNumber());
                    day.LunchActive = row.field(col[3]).asBool();
                    day.LunchStart = workTimeOfDay(row.field(col[4]).asDayNumber());
                    day.LunchEnd = workTimeOfDay(row.field(col[5]).asDayNumber());
                }
                // Only finished schedules are added; a throw part-way through a row drops the
                // half-filled one.
                into.push_back(std::move(w));
            } catch (const platform::DbError& e) {
                // A damaged row costs only its own schedule.
                skipped.add(e);
            }
        }
        return true;
    } catch (const platform::DbError& e) {
        qCWarning(lcDirectory) << "the working hours cannot be read:" << e.what();
        return false;
    }
}

std::shared_ptr<const TWorkTime> findWorkTime(const TWorkTimes& list, int id)
{
    // A linear search in list order that skips null entries; with duplicate ids the earliest wins.
    for (const auto& w : list)
        if (w && w->Id == id)
            return w;
    return nullptr;
}
