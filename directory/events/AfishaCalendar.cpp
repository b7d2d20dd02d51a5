#include "directory/events/AfishaCalendar.h"

#include "directory/DataModule.h"
#include "platform/DateUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::dateFromDayNumber;
using platform::dateText;
using platform::toDayNumber;

namespace {

// Every event: the window opens with the runs up to this day.
constexpr double kEveryDay = 99999.0;

QString dateText(const QDate& d)
{
    return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year());
}

} // namespace

TAfishaPeriod AfishaPeriod(TAfishaPeriodKind kind, const QDateTime& now, const QDate& chosen)
{
    const QDate today = now.date();
    const double t = toDayNumber(now);
    const double day = toDayNumber(today);
    const auto oneDay = [](const QDate& d) {
        const double n = toDayNumber(d);
        return TAfishaPeriod{d, d, d, n, n, n, n};
    };
    switch (kind) {
    case TAfishaPeriodKind::Showing:
        return {today, today, today.addDays(31), 0, kEveryDay, 0, kEveryDay};
    case TAfishaPeriodKind::Today:
        return {today, today, today, t, t, day, day};
    case TAfishaPeriodKind::Tomorrow:
        return oneDay(today.addDays(1));
    case TAfishaPeriodKind::Week:
        // The label and the stored period end on the sixth day, the query a day later.
        return {today, today, today.addDays(6), t, t + 6, t, t + 7};
    case TAfishaPeriodKind::Weekend: {
        // Weekdays counted Sunday 1 to Saturday 7: a Saturday keeps its day,
        // a Sunday goes to the next Saturday.
        const int weekday = today.dayOfWeek() % 7 + 1;
        const QDate saturday = today.addDays(7 - weekday);
        const double s = toDayNumber(saturday);
        return {saturday, saturday, saturday.addDays(1), s, s + 1, s, s + 1};
    }
    case TAfishaPeriodKind::Month:
        return {today, today, today.addDays(31), day, t + 31, t, t + 31};
    case TAfishaPeriodKind::All:
        return {today, today, today.addDays(31), 0, t + 31, 0, t + 31};
    case TAfishaPeriodKind::Day:
        return oneDay(chosen.isValid() ? chosen : today);
    }
    return oneDay(today);
}

QString AfishaPeriodLabel(const QDate& from, const QDate& to)
{
    if (!to.isValid() || to == from)
        return dateText(from);
    return dateText(from) + QStringLiteral(" - ") + dateText(to);
}

QString AfishaStoredLabel(double start, double end, const QDate& today)
{
    if (std::floor(start) <= 0)
        return AfishaPeriodLabel(today, today.addDays(31));
    // Days, not times: a day stored with its time still reads as one day.
    return AfishaPeriodLabel(dateFromDayNumber(start), dateFromDayNumber(end));
}

QString AfishaDayText(double day)
{
    static const char* const russian[] = {"янв", "фев", "мар", "апр", "май", "июн",
                                          "июл", "авг", "сен", "окт", "ноя", "дек"};
    const QDate d = dateFromDayNumber(std::floor(day));
    if (!d.isValid())
        return {};
    return QString::number(d.day()) + u' ' + QString::fromUtf8(russian[d.month() - 1]);
}

QString AfishaRunText(const TDates& run)
{
    const QString first = AfishaDayText(run.DateStart);
    const QString last = AfishaDayText(run.DateEnd);
    return first == last ? first : first + QStringLiteral(" - ") + last;
}

QString AfishaShortRunText(const TDates& run, const QLocale& locale)
{
    const QString first = dateText(dateFromDayNumber(std::floor(run.DateStart)), locale);
    const QString last = dateText(dateFromDayNumber(std::floor(run.DateEnd)), locale);
    return first == last ? first : first + QStringLiteral(" - ") + last;
}

TMeasureStatus AfishaMeasureStatus(const TMeasure& measure, double today)
{
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
    for (const TPlace& p : measure.Places)
        for (const TDates& d : p.Dates) {
            first = std::min(first, d.DateStart);
            last = std::max(last, d.DateEnd);
        }
    TMeasureStatus s;
    if (!std::isfinite(first) || !std::isfinite(last))
        return s;
    // The last day counts up to its evening; the first from its midnight, so
    // that a run stored with its time still starts on its day.
    last += 0.99;
    first = std::floor(first);
    s.Finished = last < today;
    if (first > today)
        s.StartsIn = int(std::lround(first - today));
    else
        s.Running = today <= last;
    return s;
}

QString AfishaDaysWord(int days)
{
    return TDataModule1::Plural(days, QStringLiteral(" день"), QStringLiteral(" дня"), QStringLiteral(" дней"));
}
