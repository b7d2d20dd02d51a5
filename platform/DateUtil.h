#pragma once
// Dates as the data files count them: days since 30 December 1899, the time of
// day as the fraction.
#include <QDate>
#include <QDateTime>

namespace platform {

QDate dateEpoch(); // 1899-12-30
double toDayNumber(const QDateTime& dt);
double toDayNumber(const QDate& d);
QDateTime fromDayNumber(double days);
QDate dateFromDayNumber(double days);

} // namespace platform
