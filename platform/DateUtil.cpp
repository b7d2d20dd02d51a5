/*
 * Converts between Qt dates and day numbers counted from dateEpoch, whole days plus the time of
 * day as a fraction, and writes dates with Russian month and day names.
 */
#include "platform/DateUtil.h"

#include <cmath>

namespace platform {

QDate dateEpoch() { return QDate(1899, 12, 30); }

double toDayNumber(const QDate& d) { return static_cast<double>(dateEpoch().daysTo(d)); }

double toDayNumber(const QDateTime& dt)
{
    const QTime t = dt.time();
    // An invalid time adds nothing; 12:00 adds 43200000 / 86400000 = 0.5.
    const double frac = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return toDayNumber(dt.date()) + frac;
}

QDate dateFromDayNumber(double days)
{
    // NaN, infinities and magnitudes past three million days give an invalid date; trunc goes
    // toward zero, so -1.25 lands on day -1.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return QDate();
    return dateEpoch().addDays(static_cast<qint64>(std::trunc(days)));
}

QDateTime fromDayNumber(double days)
{
    const QDate d = dateFromDayNumber(days);
    if (!d.isValid())
        return QDateTime();
    // The fraction is the time of day, also for dates before the epoch.
    const double frac = std::fabs(days - std::trunc(days));
    const int ms = static_cast<int>(std::llround(frac * 86400000.0));
    // Rounding can reach 86400000 ms; the clamp keeps 23:59:59.999 instead of wrapping to
    // midnight.
    return QDateTime(d, QTime(0, 0).addMSecs(std::min(ms, 86399999)));
}

QString monthName(int month)
{
    static const char16_t* const names[] = {u"Январь", u"Февраль", u"Март",     u"Апрель",  u"Май",    u"Июнь",
                                            u"Июль",   u"Август",  u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
    return month >= 1 && month <= 12 ? QString::fromUtf16(names[month - 1]) : QString();
}

QLocale russianLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString dateText(const QDate& date, const QLocale& user, QLocale::FormatType format)
{
    const QLocale russian = russianLocale();
    if (user.language() == QLocale::C)
        return russian.toString(date, format);
    return russian.toString(date, user.dateFormat(format));
}

} // namespace platform
