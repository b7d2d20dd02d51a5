/*
 * Works out and draws an address's working hours: open, at lunch or closed now, a remark on
 * opening or closing, today's line, and a week table. Times are seconds of the day from
 * workTimeSeconds. lineOf puts a day's start, end and now on one line, moving the end a day on for
 * hours past midnight, and DayState and DayRemark read that line. OpenNowState, TodayRemark and
 * AddTodayHours take today's entry in Days, Monday first, and AddWorkTimeSummary joins them in a
 * card cell. MakeWorkTimeTable builds a nine-column table: a day row, start and end rows, then
 * lunch rows or a merged "Без обеда" row.
 */
#include "ui/cards/WorkHoursDisplay.h"

#include "platform/RichStyles.h"
#include "ui/RVStyle1.h"
#include "ui/cards/CardIcons.h"

#include <array>

using platform::colorFromBgr;
using platform::kRichContinue;
using platform::RichCell;
using platform::RichContent;
using platform::RichLength;
using platform::RichTable;

namespace {

constexpr int secondsPerDay = 86400;

constexpr int iconHours = 15;
constexpr int iconLunch = 16;

// Colours of the week table, as the data gives colours (0x00BBGGRR).
constexpr std::uint32_t workingDayColor = 16750899;
constexpr std::uint32_t dayOffColor = 204;
constexpr std::uint32_t todayDayColor = 15759360;
constexpr std::uint32_t todayTimeColor = 5505023;
constexpr std::uint32_t greyRowColor = 15461355;
constexpr std::uint32_t whiteColor = 0xFFFFFF;

constexpr int tableColumns = 9; // an icon, Monday to Sunday, an empty column

const std::array<const char*, 7> dayPrefixes = {"Пн: ", "Вт: ", "Ср: ", "Чт: ", "Пт: ", "Сб: ", "Вс: "};
const std::array<const char*, 7> dayNames = {"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"};

// Wraps any count, negatives included, into 0..86399: -60 gives 86340 and 90000 gives 3600.
int normalised(int secondsOfDay)
{
    const int s = secondsOfDay % secondsPerDay;
    return s < 0 ? s + secondsPerDay : s;
}

// A day's times on one line: the end (and a time before the start) moved a
// day on when the hours run past midnight.
struct DayLine {
    int start = 0;
    int end = 0;
    int t = 0;
    bool overnight = false;
};

DayLine lineOf(const TWorkDay& day, int secondsOfDay)
{
    // Only t is normalised; start and end come from workTimeSeconds as they are.
    DayLine l{workTimeSeconds(day.Start), workTimeSeconds(day.End), normalised(secondsOfDay)};
    // Example: 22:00 to 06:00 gives end 108000, and now at 02:00 (7200) becomes 93600, which lies
    // inside. Equal start and end also count as overnight, so the day spans 24 hours.
    if (l.start >= l.end) {
        l.overnight = true;
        l.end += secondsPerDay;
        if (l.t < l.start)
            l.t += secondsPerDay;
    }
    return l;
}

bool hasLunch(const TWorkDay& day)
{
    return day.Active && day.LunchActive;
}

// Index of now's weekday in TWorkTime::Days, or -1 for an invalid date.
int todayIndex(const QDateTime& now)
{
    const int dow = now.date().dayOfWeek(); // 1 Monday .. 7 Sunday, 0 when invalid
    return dow >= 1 && dow <= 7 ? dow - 1 : -1;
}

int nowSeconds(const QDateTime& now)
{
    // Whole seconds since midnight; milliseconds are dropped.
    return now.time().msecsSinceStartOfDay() / 1000;
}

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Text of a time for the table: the hours, then the minutes raised.
void addTableTime(RichContent& cell, double timeOfDay)
{
    const int s = workTimeSeconds(timeOfDay);
    // Example: 9:05 gives "9" and then a raised "05".
    cell.addText(QString::number(s / 3600), RVText::HoursNormal, RVPara::Centered);
    cell.addText(QStringLiteral("%1").arg((s % 3600) / 60, 2, 10, QLatin1Char('0')), RVText::HoursSuperscript);
}

RichCell& styledCell(RichTable& t, int row, int column, std::uint32_t color)
{
    RichCell& c = t.cell(row, column);
    c.color = colorFromBgr(color);
    c.vAlign = Qt::AlignVCenter;
    return c;
}

// A row of cells in `color`, today's column in the time-row colour and the
// outer columns white (or all in `color` when `outerToo`).
int addColouredRow(RichTable& t, std::uint32_t color, int today, bool outerToo)
{
    // Columns 0 and 8 are the outer ones; today is column today+1, and a today of -1 marks no
    // column.
    const int row = t.addRow();
    for (int col = 0; col < tableColumns; ++col) {
        const bool outer = col == 0 || col == tableColumns - 1;
        std::uint32_t c = color;
        if (outer && !outerToo)
            c = whiteColor;
        else if (!outer && col - 1 == today)
            c = todayTimeColor;
        styledCell(t, row, col, c);
    }
    return row;
}

// A grey row whose weekday columns are one cell holding `text`.
int addMergedRow(RichTable& t, const QString& text)
{
    const int row = t.addRow();
    for (int col = 0; col < tableColumns; ++col)
        styledCell(t, row, col, greyRowColor);
    // Columns 1 to 7 merge into one cell, which then holds the text.
    t.mergeCells(row, 1, 1, 7);
    t.cell(row, 1).content.addText(text, RVText::HoursNormal, RVPara::Centered);
    return row;
}

} // namespace

QString FormatDayTime(int secondsOfDay)
{
    const int s = normalised(secondsOfDay);
    // Example: 32400 gives "9:00", and 86400 wraps to "0:00".
    return QStringLiteral("%1:%2").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QString FormatDayHours(const TWorkDay& day)
{
    if (!day.Active)
        return {};
    QString text = FormatDayTime(workTimeSeconds(day.Start)) + QStringLiteral(" - ")
                   + FormatDayTime(workTimeSeconds(day.End));
    // Example: "9:00 - 18:00 Обед: 13:00 - 14:00".
    if (day.LunchActive)
        text += u8(" Обед: ") + FormatDayTime(workTimeSeconds(day.LunchStart)) + QStringLiteral(" - ")
                + FormatDayTime(workTimeSeconds(day.LunchEnd));
    return text;
}

int DayState(const TWorkDay& day, int secondsOfDay)
{
    if (!day.Active)
        return WorkClosed;
    const DayLine l = lineOf(day, secondsOfDay);
    // The bounds are strict: exactly at the start or end counts as closed.
    if (!(l.start < l.t && l.t < l.end))
        return WorkClosed;
    // Lunch times are not moved a day on, so lunch is compared with t as lineOf left it.
    if (day.LunchActive && workTimeSeconds(day.LunchStart) < l.t && l.t < workTimeSeconds(day.LunchEnd))
        return WorkLunch;
    return WorkOpen;
}

QString DayRemark(const TWorkDay& day, int secondsOfDay)
{
    if (!day.Active)
        return u8("(выходной)");
    const DayLine l = lineOf(day, secondsOfDay);
    const QString start = FormatDayTime(l.start);
    // Example for 22:00 to 06:00 at 10:00: t becomes 122400, past end 108000, and since the day is
    // overnight the remark is the 22:00 start; a 9:00 to 18:00 day at 19:00 gives the 18:00 close
    // instead.
    if (l.t < l.start)
        return u8("(начало работы в ") + start + u8(")");
    if (l.t > l.end) {
        if (l.overnight)
            return u8("(начало работы в ") + start + u8(")");
        return u8("(закончили работу в ") + FormatDayTime(l.end) + u8(")");
    }
    // Inside the hours, or exactly at the start or end, there is no remark.
    return {};
}

int OpenNowState(const TAdr& address, const QDateTime& now)
{
    const int today = todayIndex(now);
    // No hours or an invalid date count as closed; round-the-clock is open on any day.
    if (!address.WorkTime || today < 0)
        return WorkClosed;
    if (address.WorkTime->AllTime)
        return WorkOpen;
    return DayState(address.WorkTime->Days[today], nowSeconds(now));
}

QString TodayRemark(const TAdr& address, const QDateTime& now)
{
    const int today = todayIndex(now);
    // Round-the-clock, unknown hours and invalid dates give no remark.
    if (!address.WorkTime || today < 0 || address.WorkTime->AllTime)
        return {};
    return DayRemark(address.WorkTime->Days[today], nowSeconds(now));
}

void AddTodayHours(const TAdr& address, RichContent& cell, const QDateTime& now)
{
    if (!address.WorkTime)
        return;
    QString text;
    if (address.WorkTime->AllTime) {
        text = u8("Круглосуточно");
    } else {
        const int today = todayIndex(now);
        if (today < 0)
            return;
        text = u8(dayPrefixes[today]) + FormatDayHours(address.WorkTime->Days[today]);
    }
    // The line is a link tagged with the address id; rvFullJump uses that id to show this
    // address's week table.
    cell.addLink(text, RVText::HoursShow, address.Id);
}

void AddWorkTimeSummary(const TAdr& address, RichContent& cell, const QDateTime& now)
{
    if (!address.WorkTime)
        return;
    AddCardIcon(cell, iconHours, RVPara::NormalText);
    AddTodayHours(address, cell, now);
    // After today's line come "Сейчас:", the state in its own style, and the remark after two
    // spaces.
    cell.addText(u8("Сейчас: "), RVText::NormalText, RVPara::SpaceAfter);
    switch (OpenNowState(address, now)) {
    case WorkOpen:
        cell.addText(u8(" открыто "), RVText::HoursOpen);
        break;
    case WorkLunch:
        cell.addText(u8(" обед "), RVText::HoursLunch);
        break;
    default:
        cell.addText(u8(" закрыто "), RVText::HoursClosed);
        break;
    }
    cell.addText(QStringLiteral("  ") + TodayRemark(address, now), RVText::NormalText);
}

std::optional<RichTable> MakeWorkTimeTable(const TAdr& address, const QDateTime& now)
{
    if (!address.WorkTime)
        return std::nullopt;
    const TWorkTime& wt = *address.WorkTime;
    const int today = todayIndex(now);

    RichTable t(tableColumns);
    t.tag = kWorkTimeTableTag;
    t.width = RichLength{};
    t.borderWidth = 0;
    t.cellSpacingX = 3;
    t.cellSpacingY = 0;

    // The day row.
    const int dayRow = t.addRow();
    for (int col = 0; col < tableColumns; ++col) {
        const bool outer = col == 0 || col == tableColumns - 1;
        const int d = col - 1;
        std::uint32_t color = whiteColor;
        if (!outer) {
            // Column d+1 shows day d, Monday at 0.
            color = wt.Days[d].Active ? workingDayColor : dayOffColor;
            // Weekends keep their own colour on ordinary hours.
            if (d == today && (wt.AllTime || today < 5))
                color = todayDayColor;
        }
        RichCell& c = styledCell(t, dayRow, col, color);
        c.width = RichLength::pixels(25);
        if (!outer) {
            c.content.addText(u8(dayNames[d]), RVText::HoursWhite, RVPara::Centered);
            if (d == today)
                c.hint = u8("Сегодня");
        }
    }
    // The hours icon fills column 0 of the day row.
    AddCardIcon(t.cell(dayRow, 0).content, iconHours, RVPara::Centered);

    // Round-the-clock: one merged row, with no times and no lunch rows.
    if (wt.AllTime) {
        addMergedRow(t, u8("Круглосуточно"));
        return t;
    }

    // Two rows, start then end; days off leave their cells empty.
    for (const bool start : {true, false}) {
        const int row = addColouredRow(t, whiteColor, today, true);
        for (int d = 0; d < 7; ++d)
            if (wt.Days[d].Active)
                addTableTime(t.cell(row, d + 1).content, start ? wt.Days[d].Start : wt.Days[d].End);
    }

    bool anyLunch = false;
    // One day with lunch is enough for both lunch rows.
    for (const TWorkDay& day : wt.Days)
        anyLunch = anyLunch || hasLunch(day);
    if (!anyLunch) {
        const int row = addMergedRow(t, u8("Без обеда"));
        AddCardIcon(t.cell(row, 0).content, iconLunch, RVPara::Centered);
        return t;
    }
    for (const bool start : {true, false}) {
        const int row = addColouredRow(t, greyRowColor, today, false);
        for (int d = 0; d < 7; ++d)
            if (hasLunch(wt.Days[d]))
                addTableTime(t.cell(row, d + 1).content, start ? wt.Days[d].LunchStart : wt.Days[d].LunchEnd);
        // The lunch icon goes only into the first lunch row.
        if (start)
            AddCardIcon(t.cell(row, 0).content, iconLunch, RVPara::Centered);
    }
    return t;
}
