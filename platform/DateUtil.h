#pragma once
// Dates as the data files count them: days since 30 December 1899, the time of
// day as the fraction.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace platform {

QDate dateEpoch(); // 1899-12-30
double toDayNumber(const QDateTime& dt);
double toDayNumber(const QDate& d);
QDateTime fromDayNumber(double days);
QDate dateFromDayNumber(double days);

// The name of month 1..12 as the captions write it ("Январь"); empty for any
// other number.
QString monthName(int month);

// The programs write their dates in words in Russian, whatever the system's language.
QLocale russianLocale();
// `date` in the user's date format (that of `user`; Russian's where the system
// names no locale of its own, the C locale), its month and day names Russian.
QString dateText(const QDate& date, const QLocale& user, QLocale::FormatType format = QLocale::ShortFormat);

} // namespace platform
