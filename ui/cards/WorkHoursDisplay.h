#pragma once
// Working hours of an address on the result cards: today's hours as a link,
// whether the address is open now (a coloured badge) with a remark, and the
// week table that the hours link opens. Times are whole seconds of the day;
// the clock is passed in, so callers and tests choose the moment.
#include "directory/Records.h"
#include "directory/WorkTime.h"
#include "platform/RichDocument.h"

#include <QDateTime>
#include <QString>

#include <optional>

// States of DayState and OpenNowState.
enum WorkDayState : int { WorkClosed = 0, WorkOpen = 1, WorkLunch = 2 };

// Tag of the week table.
inline constexpr int kWorkTimeTableTag = 1002;

// "9:05": hours without a leading zero, minutes with two digits. Seconds are
// dropped; a value outside one day is taken modulo a day.
QString FormatDayTime(int secondsOfDay);

// "9:00 - 18:00", with " Обед: 13:00 - 14:00" when the day has lunch; empty
// for a day off.
QString FormatDayHours(const TWorkDay& day);

// The state of a day record at a time of day. Hours whose start is not
// earlier than their end run past midnight. Open only strictly between start
// and end; lunch only strictly between its times, which are never shifted
// past midnight.
int DayState(const TWorkDay& day, int secondsOfDay);
// "(выходной)", "(начало работы в 9:00)", "(закончили работу в 18:00)" or
// empty (while open, and at exactly the start or the end).
QString DayRemark(const TWorkDay& day, int secondsOfDay);

// The state of the address at `now` (local time, truncated to the second),
// judged on the record of now's weekday. Day-and-night hours are open; an
// address without hours, or an invalid `now`, is closed.
int OpenNowState(const TAdr& address, const QDateTime& now);
// The remark of now's weekday; empty for day-and-night hours and for an
// address without hours.
QString TodayRemark(const TAdr& address, const QDateTime& now);

// Continues the current paragraph of `cell` with today's hours as a
// "График Показать" link tagged with the address id: "Круглосуточно", or the
// weekday ("Пн: " ... "Вс: ") and FormatDayHours of its record. Adds nothing
// for an address without hours.
void AddTodayHours(const TAdr& address, platform::RichContent& cell, const QDateTime& now);

// The summary line of an open card: icon 15 beginning a paragraph, today's
// hours link, then a new paragraph "Сейчас: ", the badge " открыто ",
// " обед " or " закрыто " in its style, two blanks and the remark. Adds
// nothing for an address without hours.
void AddWorkTimeSummary(const TAdr& address, platform::RichContent& cell, const QDateTime& now);

// The week table (tag 1002): a day row, then "Круглосуточно" for day-and-night
// hours, or the start and end rows and the lunch rows (or "Без обеда"). None
// for an address without hours.
std::optional<platform::RichTable> MakeWorkTimeTable(const TAdr& address, const QDateTime& now);
