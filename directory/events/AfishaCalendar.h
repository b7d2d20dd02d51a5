#pragma once
// The days of the events guide: the period each period button and the
// calendar choose, the texts of days and runs, and what an event's runs say
// about it today. Day numbers count days since 30 December 1899.
#include "directory/events/Afisha.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

enum class TAfishaPeriodKind {
    Showing,  // the window opens: every event
    Today,    // "На Cегодня"
    Tomorrow, // "На Завтра"
    Week,     // "На Неделю"
    Weekend,  // "На Выходные"
    Month,    // "На Месяц"
    All,      // "Все"
    Day,      // a day chosen in the calendar
};

struct TAfishaPeriod {
    QDate Calendar;   // the day the calendar shows
    QDate LabelFrom;  // lblDate: one day, or a period to LabelTo
    QDate LabelTo;
    double StoredStart = 0; // the period kept with the list (and its history)
    double StoredEnd = 0;
    double QueryStart = 0;  // the period the runs are read for
    double QueryEnd = 0;
};

// `now` is the current date and time; `chosen` the calendar's day (Day only).
TAfishaPeriod AfishaPeriod(TAfishaPeriodKind kind, const QDateTime& now, const QDate& chosen = {});

// lblDate: "d.m.yyyy", or two such dates joined by " - " when they differ.
QString AfishaPeriodLabel(const QDate& from, const QDate& to);
// lblDate for a stored period: its days, or for a period from the very start
// (0) today's month ahead, as the window writes it when it opens.
QString AfishaStoredLabel(double start, double end, const QDate& today);

// "d mmm": the day and the abbreviated Russian month name, whatever the locale.
QString AfishaDayText(double day);
// A run's days in "d mmm": first and last joined by " - ", or the first alone.
QString AfishaRunText(const TDates& run);
// The same in the user's short date format (`locale`), month names Russian.
QString AfishaShortRunText(const TDates& run, const QLocale& locale);

// What an event's runs say about it on the day `today` (a midnight).
struct TMeasureStatus {
    bool Finished = false; // its last day is before today
    int StartsIn = 0;      // > 0: days until its first day
    bool Running = false;  // today lies within its runs
};
TMeasureStatus AfishaMeasureStatus(const TMeasure& measure, double today);

// " день", " дня" or " дней" for a count of days.
QString AfishaDaysWord(int days);
