/*
 * Tests the work-hours display: the state and remark for one day at a given second, the time and
 * hours texts, today's link, the summary line of a card, the week table's layout and colours, the
 * card icons, and a whole card drawn in a RichView and counted pixel by pixel. Small helpers build
 * TWorkDay records from hours and minutes, wrap a TWorkTime in a TAdr, and fix a week so that a
 * weekday number gives a known date. Most tests build a TAdr and pass it, with a QDateTime, to the
 * display functions.
 */
#include "ui/cards/WorkHoursDisplay.h"

#include "platform/RichStyles.h"
#include "ui/RVStyle1.h"
#include "ui/cards/CardIcons.h"

#include "platform/RichView.h"

#include <QTest>

#include <gtest/gtest.h>

using platform::colorFromBgr;
using platform::kRichContinue;
using platform::RichContent;
using platform::RichItemKind;
using platform::RichTable;

namespace {

// A time of day as the hours table stores it.
double at(int h, int m, int s = 0)
{
    // Times are stored as a fraction of a day: at(9, 0) = 32400 / 86400 = 0.375, the value
    // WholeSecondsOnBothSides nudges.
    return (h * 3600 + m * 60 + s) / 86400.0;
}

// The same time as whole seconds since midnight, the unit the tests pass to DayState, DayRemark
// and FormatDayTime; secs(9, 5) = 32700.
int secs(int h, int m, int s = 0)
{
    return h * 3600 + m * 60 + s;
}

// An active day with working hours only; the lunch fields stay as a default TWorkDay has them.
TWorkDay day(int fromH, int fromM, int toH, int toM)
{
    TWorkDay d;
    d.Active = true;
    d.Start = at(fromH, fromM);
    d.End = at(toH, toM);
    return d;
}

// Takes the day by value and leaves Active alone, so withLunch(TWorkDay{}, ...) gives a day off
// that still carries lunch times.
TWorkDay withLunch(TWorkDay d, int fromH, int fromM, int toH, int toM)
{
    d.LunchActive = true;
    d.LunchStart = at(fromH, fromM);
    d.LunchEnd = at(toH, toM);
    return d;
}

// 2026-12-14 is a Monday; `weekday` 1 (Monday) .. 7 (Sunday).
QDateTime when(int weekday, int h, int m, int s = 0, int ms = 0)
{
    // The weekday is added to a fixed day of a week that starts on Monday, so when(3, ...) is a
    // Wednesday and when(6, ...) a Saturday.
    return QDateTime(QDate(2026, 12, 13 + weekday), QTime(h, m, s, ms));
}

// The TWorkTime is held through a shared pointer to const; the id becomes Id, which later tests
// expect as the link's tag.
TAdr address(const TWorkTime& wt, int id = 77)
{
    TAdr a;
    a.Id = id;
    a.WorkTime = std::make_shared<const TWorkTime>(wt);
    return a;
}

// Monday to Friday 9:00-18:00 with lunch 13:00-14:00, weekend off.
TWorkTime officeWeek()
{
    // Days[0] is Monday, so the loop fills Monday to Friday and leaves Days[5] and Days[6] as
    // default records.
    TWorkTime wt;
    for (int d = 0; d < 5; ++d)
        wt.Days[d] = withLunch(day(9, 0, 18, 0), 13, 0, 14, 0);
    return wt;
}

QString text(const char* utf8)
{
    // The literals are UTF-8 and hold Cyrillic, so they are converted explicitly before they are
    // compared with the display's QStrings.
    return QString::fromUtf8(utf8);
}

// The texts of a cell's text items, joined.
QString cellText(const RichContent& c)
{
    // Pictures are skipped, so a time cell made of "18" and a raised "00" reads "1800".
    QString s;
    for (const auto& it : c.items)
        if (it.kind == RichItemKind::Text)
            s += it.text;
    return s;
}

// One row of the day table: t is in seconds since midnight, state is the expected DayState and
// remark the expected DayRemark, where "" means an empty remark.
struct StateCase {
    const char* what;
    TWorkDay day;
    int t;
    int state;
    const char* remark;
};

// Googletest calls this to print a parameter, so a failing case is named by its description and
// not dumped as raw bytes.
void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.what;
}

class DayStateTable : public ::testing::TestWithParam<StateCase> {};

TEST_P(DayStateTable, StateAndRemark)
{
    const StateCase& c = GetParam();
    EXPECT_EQ(DayState(c.day, c.t), c.state);
    EXPECT_EQ(DayRemark(c.day, c.t), text(c.remark));
}

// night ends before it starts (20:00 to 2:00) and so crosses midnight; nightLunch puts its lunch,
// 0:30 to 1:00, after midnight.
const TWorkDay office = withLunch(day(9, 0, 18, 0), 13, 0, 14, 0);
const TWorkDay night = day(20, 0, 2, 0);
const TWorkDay nightLunch = withLunch(day(20, 0, 4, 0), 0, 30, 1, 0);

// The cases pin the borders: exactly at opening or closing the place is closed and no remark is
// shown; lunch start and lunch end count as open; only a time strictly inside lunch is lunch; the
// start remark shows only before opening and the closing remark only after closing.
INSTANTIATE_TEST_SUITE_P(
    WorkHours, DayStateTable,
    ::testing::Values(
        StateCase{"midnight before an office day", office, 0, WorkClosed, "(начало работы в 9:00)"},
        StateCase{"a minute before opening", office, secs(8, 59), WorkClosed, "(начало работы в 9:00)"},
        StateCase{"a second before opening", office, secs(8, 59, 59), WorkClosed, "(начало работы в 9:00)"},
        StateCase{"exactly at opening", office, secs(9, 0), WorkClosed, ""},
        StateCase{"a second after opening", office, secs(9, 0, 1), WorkOpen, ""},
        StateCase{"exactly at lunch start", office, secs(13, 0), WorkOpen, ""},
        StateCase{"during lunch", office, secs(13, 30), WorkLunch, ""},
        StateCase{"exactly at lunch end", office, secs(14, 0), WorkOpen, ""},
        StateCase{"exactly at closing", office, secs(18, 0), WorkClosed, ""},
        StateCase{"after closing", office, secs(18, 30), WorkClosed, "(закончили работу в 18:00)"},
        StateCase{"last second of the day", office, secs(23, 59, 59), WorkClosed, "(закончили работу в 18:00)"},
        StateCase{"night shift before midnight", night, secs(23, 0), WorkOpen, ""},
        StateCase{"night shift at midnight", night, 0, WorkOpen, ""},
        StateCase{"night shift after midnight", night, secs(1, 0), WorkOpen, ""},
        StateCase{"night shift exactly at its end", night, secs(2, 0), WorkClosed, ""},
        StateCase{"night shift over, morning", night, secs(10, 0), WorkClosed, "(начало работы в 20:00)"},
        StateCase{"night shift exactly at its start", night, secs(20, 0), WorkClosed, ""},
        // Lunch times are not moved past midnight, so a lunch after midnight
        // never shows; the shift itself is open.
        StateCase{"lunch after midnight", nightLunch, secs(0, 45), WorkOpen, ""},
        StateCase{"day off", TWorkDay{}, secs(12, 0), WorkClosed, "(выходной)"},
        StateCase{"day off with lunch times", withLunch(TWorkDay{}, 13, 0, 14, 0), secs(13, 30), WorkClosed,
                  "(выходной)"}));

TEST(WorkHoursTimes, WholeSecondsOnBothSides)
{
    // A stored time a hair short of 9:00 is 9:00, so at 9:00 the office is
    // still closed; the clock is truncated, never rounded up.
    TWorkTime wt;
    // The record is set up with working hours only, so lunch plays no part in the checks below.
    wt.Days[0] = day(9, 0, 18, 0);
    wt.Days[0].Start = 0.375 - 1e-9;
    wt.Days[0].End = 0.75 + 1e-9;
    const TAdr a = address(wt);
    // At 8:59:59.999 the milliseconds are dropped, so the clock reads second 32399, still before
    // opening, and the start remark shows.
    EXPECT_EQ(OpenNowState(a, when(1, 8, 59, 59, 999)), WorkClosed);
    EXPECT_EQ(TodayRemark(a, when(1, 8, 59, 59, 999)), text("(начало работы в 9:00)"));
    // At 9:00:00.999 the clock reads exactly 9:00:00, the opening border, which is closed and has
    // no remark.
    EXPECT_EQ(OpenNowState(a, when(1, 9, 0, 0, 999)), WorkClosed);
    EXPECT_EQ(TodayRemark(a, when(1, 9, 0, 0, 999)), QString());
    EXPECT_EQ(OpenNowState(a, when(1, 9, 0, 1)), WorkOpen);
    // Half a second past 18:00 still reads exactly closing time, which is closed.
    EXPECT_EQ(OpenNowState(a, when(1, 18, 0, 0, 500)), WorkClosed);
    // The displayed hours also show whole minutes, 9:00 and 18:00, whichever side of the minute
    // the stored value falls.
    EXPECT_EQ(FormatDayHours(wt.Days[0]), text("9:00 - 18:00"));
}

TEST(WorkHoursTimes, NightShiftsAreJudgedOnTodaysRecord)
{
    TWorkTime wt;
    // Only Monday and Friday have the night shift; Sunday and Saturday are default records.
    wt.Days[0] = night;            // Monday, after a Sunday off
    wt.Days[4] = night;            // Friday, before a Saturday off
    const TAdr a = address(wt);
    // At 1:00 on Monday the place is open on Monday's own record, even though the night before was
    // a Sunday off.
    EXPECT_EQ(OpenNowState(a, when(1, 1, 0)), WorkOpen);
    EXPECT_EQ(OpenNowState(a, when(5, 23, 0)), WorkOpen);
    // At 1:00 on Saturday Friday's shift would still be running, but Saturday's record is off, so
    // the place is closed and the remark says day off.
    EXPECT_EQ(OpenNowState(a, when(6, 1, 0)), WorkClosed);
    EXPECT_EQ(TodayRemark(a, when(6, 1, 0)), text("(выходной)"));
}

TEST(WorkHoursTimes, DayAndNightIsOpenWhateverItsDays)
{
    // With AllTime set, every weekday at 3:00 is open with no remark, though each day record is
    // off.
    TWorkTime wt; // every day record off
    wt.AllTime = true;
    const TAdr a = address(wt);
    for (int d = 1; d <= 7; ++d) {
        EXPECT_EQ(OpenNowState(a, when(d, 3, 0)), WorkOpen) << d;
        EXPECT_EQ(TodayRemark(a, when(d, 3, 0)), QString()) << d;
    }
    RichContent cell;
    // For round-the-clock hours the cell gets a single item, the "Круглосуточно" text, in place of
    // the weekday link.
    AddTodayHours(a, cell, when(6, 3, 0));
    ASSERT_EQ(cell.count(), 1);
    EXPECT_EQ(cell.items[0].text, text("Круглосуточно"));
}

TEST(WorkHoursTimes, NoHoursOrNoClockShowNothingAndStayClosed)
{
    // A TAdr with no WorkTime: both add functions leave the cell empty, the state is closed and no
    // table is made.
    TAdr none;
    none.Id = 5;
    RichContent cell;
    AddTodayHours(none, cell, when(1, 12, 0));
    AddWorkTimeSummary(none, cell, when(1, 12, 0));
    EXPECT_TRUE(cell.empty());
    EXPECT_EQ(OpenNowState(none, when(1, 12, 0)), WorkClosed);
    EXPECT_FALSE(MakeWorkTimeTable(none, when(1, 12, 0)).has_value());

    const TAdr office = address(officeWeek());
    // With a null clock the office is closed with no remark, yet the table is still built; none of
    // its day cells is hinted as today.
    EXPECT_EQ(OpenNowState(office, QDateTime()), WorkClosed);
    EXPECT_EQ(TodayRemark(office, QDateTime()), QString());
    const auto table = MakeWorkTimeTable(office, QDateTime());
    ASSERT_TRUE(table.has_value());
    for (int col = 0; col < table->columns(); ++col)
        EXPECT_TRUE(table->cell(0, col).hint.isEmpty());
}

TEST(WorkHoursTexts, TimesAndHours)
{
    // Hours are not padded while minutes take two digits; seconds are dropped (13:30:59 gives
    // "13:30"), and a time past one day wraps (86400 + 3720 seconds gives "1:02").
    EXPECT_EQ(FormatDayTime(0), text("0:00"));
    EXPECT_EQ(FormatDayTime(secs(9, 5)), text("9:05"));
    EXPECT_EQ(FormatDayTime(secs(13, 30, 59)), text("13:30"));
    EXPECT_EQ(FormatDayTime(secs(23, 59, 59)), text("23:59"));
    EXPECT_EQ(FormatDayTime(86400 + secs(1, 2)), text("1:02"));

    // A day off gives an empty text, a lunch is appended after "Обед:", and a night shift is
    // printed as stored, 20:00 to 2:00.
    EXPECT_EQ(FormatDayHours(TWorkDay{}), QString());
    EXPECT_EQ(FormatDayHours(withLunch(day(8, 5, 17, 0), 12, 0, 12, 45)),
              text("8:05 - 17:00 Обед: 12:00 - 12:45"));
    EXPECT_EQ(FormatDayHours(night), text("20:00 - 2:00"));
}

TEST(WorkHoursTexts, TodaysLinkCarriesTheWeekdayAndTheAddress)
{
    const TAdr a = address(officeWeek(), 4321);
    const struct {
        int weekday;
        const char* link;
    } cases[] = {{1, "Пн: 9:00 - 18:00 Обед: 13:00 - 14:00"}, {3, "Ср: 9:00 - 18:00 Обед: 13:00 - 14:00"},
                 {6, "Сб: "}, {7, "Вс: "}};
    for (const auto& c : cases) {
        RichContent cell;
        // A first item is added so the test can check that the link is appended after it and
        // continues its paragraph.
        cell.addText("before", RVText::NormalText, RVPara::NormalText);
        AddTodayHours(a, cell, when(c.weekday, 10, 0));
        ASSERT_EQ(cell.count(), 2);
        const auto& link = cell.items[1];
        EXPECT_EQ(link.text, text(c.link));
        EXPECT_EQ(link.textStyle, RVText::HoursShow);
        EXPECT_EQ(link.tag, 4321);
        EXPECT_EQ(link.paraStyle, kRichContinue);
    }
}

TEST(WorkHoursSummary, LineOfAnOpenCard)
{
    const TAdr a = address(officeWeek(), 9);
    const struct {
        QDateTime now;
        const char* badge;
        int badgeStyle;
        const char* remark;
    } cases[] = {
        {when(2, 8, 0), " закрыто ", RVText::HoursClosed, "  (начало работы в 9:00)"},
        {when(2, 10, 0), " открыто ", RVText::HoursOpen, "  "},
        {when(2, 13, 15), " обед ", RVText::HoursLunch, "  "},
        {when(6, 10, 0), " закрыто ", RVText::HoursClosed, "  (выходной)"},
    };
    for (const auto& c : cases) {
        RichContent cell;
        AddWorkTimeSummary(a, cell, c.now);
        // Five items: the picture of icon 15, the weekday link, "Сейчас: " opening a new
        // SpaceAfter paragraph, the state badge padded with spaces in a style chosen by state, and
        // the remark after two spaces, where open and lunch give only the spaces.
        ASSERT_EQ(cell.count(), 5);
        EXPECT_EQ(cell.items[0].kind, RichItemKind::Picture);
        EXPECT_EQ(cell.items[0].imageIndex, 15);
        EXPECT_FALSE(cell.items[0].image.isNull());
        EXPECT_EQ(cell.items[0].paraStyle, RVPara::NormalText);
        EXPECT_EQ(cell.items[1].textStyle, RVText::HoursShow);
        EXPECT_EQ(cell.items[1].paraStyle, kRichContinue);
        EXPECT_EQ(cell.items[2].text, text("Сейчас: "));
        EXPECT_EQ(cell.items[2].textStyle, RVText::NormalText);
        EXPECT_EQ(cell.items[2].paraStyle, RVPara::SpaceAfter);
        EXPECT_EQ(cell.items[3].text, text(c.badge));
        EXPECT_EQ(cell.items[3].textStyle, c.badgeStyle);
        EXPECT_EQ(cell.items[3].paraStyle, kRichContinue);
        EXPECT_EQ(cell.items[4].text, text(c.remark));
        EXPECT_EQ(cell.items[4].textStyle, RVText::NormalText);
    }
}

// The week table.

const QColor workingDay = colorFromBgr(16750899);
const QColor dayOff = colorFromBgr(204);
const QColor todayDay = colorFromBgr(15759360);
const QColor todayTime = colorFromBgr(5505023);
const QColor grey = colorFromBgr(15461355);
const QColor white = Qt::white;

TEST(WorkHoursTable, ColoursAreTheDataColours)
{
    // Stored as 0x00BBGGRR: the working day is a blue, a day off a dark red.
    EXPECT_EQ(workingDay, QColor(0x33, 0x99, 0xFF));
    EXPECT_EQ(dayOff, QColor(0xCC, 0, 0));
    EXPECT_EQ(todayTime, QColor(0xFF, 0xFF, 0x53));
}

TEST(WorkHoursTable, OfficeWeekOnAWednesday)
{
    // Nine columns: column 0 holds the row icons, columns 1 to 7 are Monday to Sunday, and column
    // 8 is a white edge; Wednesday is column 3.
    const auto t = MakeWorkTimeTable(address(officeWeek()), when(3, 10, 0));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->tag, kWorkTimeTableTag);
    EXPECT_EQ(t->columns(), 9);
    ASSERT_EQ(t->rows(), 5); // days, starts, ends, lunch starts, lunch ends
    EXPECT_EQ(t->borderWidth, 0);
    EXPECT_EQ(t->cellSpacingX, 3);
    EXPECT_EQ(t->cellSpacingY, 0);

    const char* names[] = {"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"};
    for (int col = 0; col < 9; ++col) {
        const auto& c = t->cell(0, col);
        EXPECT_EQ(c.width, platform::RichLength::pixels(25)) << col;
        EXPECT_EQ(c.vAlign, Qt::AlignVCenter) << col;
        if (col == 0 || col == 8) {
            EXPECT_EQ(c.color, white) << col;
            continue;
        }
        EXPECT_EQ(cellText(c.content), text(names[col - 1]));
        EXPECT_EQ(c.content.items[0].textStyle, RVText::HoursWhite);
        EXPECT_EQ(c.content.items[0].paraStyle, RVPara::Centered);
        // Wednesday (column 3) has the today colour; columns 1 to 5 are working days and 6 and 7
        // days off.
        const QColor expected = col == 3 ? todayDay : col <= 5 ? workingDay : dayOff;
        EXPECT_EQ(c.color, expected) << col;
        EXPECT_EQ(c.hint, col == 3 ? text("Сегодня") : QString()) << col;
    }
    // The day row's first cell carries icon 15, the same icon as the summary line.
    ASSERT_EQ(t->cell(0, 0).content.count(), 1);
    EXPECT_EQ(t->cell(0, 0).content.items[0].imageIndex, 15);

    // Start row: hours, then the minutes raised; days off stay empty.
    const auto& monStart = t->cell(1, 1).content;
    ASSERT_EQ(monStart.count(), 2);
    EXPECT_EQ(monStart.items[0].text, "9");
    EXPECT_EQ(monStart.items[0].textStyle, RVText::HoursNormal);
    EXPECT_EQ(monStart.items[0].paraStyle, RVPara::Centered);
    EXPECT_EQ(monStart.items[1].text, "00");
    EXPECT_EQ(monStart.items[1].textStyle, RVText::HoursSuperscript);
    EXPECT_EQ(cellText(t->cell(2, 1).content), "1800");
    EXPECT_EQ(cellText(t->cell(3, 2).content), "1300");
    EXPECT_EQ(cellText(t->cell(4, 5).content), "1400");
    for (int row = 1; row <= 4; ++row)
        for (int col : {0, 6, 7, 8}) {
            if (row == 3 && col == 0)
                continue; // the lunch icon
            EXPECT_TRUE(t->cell(row, col).content.empty()) << row << "," << col;
        }

    // Time rows: white, lunch rows grey with white ends; today in yellow.
    for (int row = 1; row <= 4; ++row) {
        // Start and end rows are white, lunch rows grey, and today's column is yellow in every
        // time row, while the two edge columns stay white.
        const QColor base = row <= 2 ? white : grey;
        for (int col = 0; col < 9; ++col) {
            const QColor expected = col == 3 ? todayTime : (col == 0 || col == 8) ? white : base;
            EXPECT_EQ(t->cell(row, col).color, expected) << row << "," << col;
        }
    }
    // The lunch start row carries icon 16 in column 0; the lunch end row leaves it empty.
    ASSERT_EQ(t->cell(3, 0).content.count(), 1);
    EXPECT_EQ(t->cell(3, 0).content.items[0].imageIndex, 16);
    EXPECT_TRUE(t->cell(4, 0).content.empty());
}

TEST(WorkHoursTable, TodayOnTheDayRowOnlyOnWeekdaysForOrdinaryHours)
{
    // On a weekend the day cell keeps the day-off colour and is marked only by the hint, while its
    // time cells still take the today colour.
    for (int weekday : {6, 7}) {
        const auto t = MakeWorkTimeTable(address(officeWeek()), when(weekday, 10, 0));
        ASSERT_TRUE(t.has_value());
        const int col = weekday;
        EXPECT_EQ(t->cell(0, col).color, dayOff) << weekday;
        EXPECT_EQ(t->cell(0, col).hint, text("Сегодня"));
        EXPECT_EQ(t->cell(1, col).color, todayTime);
        EXPECT_EQ(t->cell(4, col).color, todayTime);
    }
    TWorkTime weekend = officeWeek();
    // Saturday is made a working day without lunch: the day cell takes the working colour, not the
    // today colour, and its lunch cell stays empty.
    weekend.Days[5] = day(10, 0, 15, 0);
    const auto sat = MakeWorkTimeTable(address(weekend), when(6, 10, 0));
    EXPECT_EQ(sat->cell(0, 6).color, workingDay);
    EXPECT_EQ(cellText(sat->cell(1, 6).content), "1000");
    EXPECT_TRUE(sat->cell(3, 6).content.empty()); // no lunch on Saturday
}

TEST(WorkHoursTable, DayAndNight)
{
    TWorkTime wt;
    wt.AllTime = true;
    wt.Days[0] = day(9, 0, 18, 0);
    // Sunday at 3:00: the table has the day row and one merged row only.
    const auto t = MakeWorkTimeTable(address(wt), when(7, 3, 0));
    ASSERT_TRUE(t.has_value());
    ASSERT_EQ(t->rows(), 2);
    // Round the clock, today's day cell is coloured on any weekday, while the other day cells
    // still follow their records: Monday working, Tuesday off.
    EXPECT_EQ(t->cell(0, 7).color, todayDay); // any weekday for day-and-night hours
    EXPECT_EQ(t->cell(0, 1).color, workingDay);
    EXPECT_EQ(t->cell(0, 2).color, dayOff);
    // The merged cell starts at Monday and spans seven columns to Sunday, so column 7 is covered
    // and the edge column 8 is not.
    const auto& merged = t->cell(1, 1);
    EXPECT_EQ(merged.colSpan, 7);
    EXPECT_EQ(merged.rowSpan, 1);
    EXPECT_TRUE(t->cell(1, 7).covered);
    EXPECT_FALSE(t->cell(1, 8).covered);
    EXPECT_EQ(cellText(merged.content), text("Круглосуточно"));
    EXPECT_EQ(merged.content.items[0].textStyle, RVText::HoursNormal);
    EXPECT_EQ(merged.content.items[0].paraStyle, RVPara::Centered);
    for (int col : {0, 1, 8})
        EXPECT_EQ(t->cell(1, col).color, grey);
}

TEST(WorkHoursTable, WithoutLunch)
{
    TWorkTime wt;
    // Monday to Saturday work 8:00 to 20:00 without lunch; Sunday is off but has LunchActive set.
    for (int d = 0; d < 6; ++d)
        wt.Days[d] = day(8, 0, 20, 0);
    wt.Days[6].LunchActive = true; // a day off's lunch is no lunch
    const auto t = MakeWorkTimeTable(address(wt), when(2, 10, 0));
    ASSERT_TRUE(t.has_value());
    // No working day has lunch, so the two lunch rows give way to one merged "Без обеда" row,
    // still marked with icon 16 on grey.
    ASSERT_EQ(t->rows(), 4);
    const auto& merged = t->cell(3, 1);
    EXPECT_EQ(merged.colSpan, 7);
    EXPECT_EQ(cellText(merged.content), text("Без обеда"));
    ASSERT_EQ(t->cell(3, 0).content.count(), 1);
    EXPECT_EQ(t->cell(3, 0).content.items[0].imageIndex, 16);
    EXPECT_EQ(t->cell(3, 0).color, grey);
    // Saturday's start, "8" and "00", reads "800"; Sunday's cell stays empty.
    EXPECT_EQ(cellText(t->cell(1, 6).content), "800");
    EXPECT_TRUE(t->cell(1, 7).content.empty());
}

TEST(CardIcons, ListedIconsAreDrawnOthersAreNot)
{
    // Each listed icon must be a kCardIconSize square with more than 20 pixels of nonzero alpha;
    // the numbers outside the list, negative ones included, give a null image.
    for (int i : {2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
        const QImage img = CardIcon(i);
        ASSERT_EQ(img.size(), QSize(kCardIconSize, kCardIconSize)) << i;
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                inked += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(inked, 20) << i;
    }
    for (int i : {-1, 0, 1, 6, 7, 17})
        EXPECT_TRUE(CardIcon(i).isNull()) << i;
}

// A card as the result list shows it: a title, one address with the summary
// line and one whose week table is open.
platform::RichDocument cardWith(const TAdr& summary, const TAdr& week, const QDateTime& now)
{
    // The card is built in two levels: a one-column list table (tag 100) holding the card, and
    // inside it a two-column address table (tag 400) with one row for each address.
    platform::RichDocument doc(MakeRVStyle1());
    RichTable list(1);
    list.tag = 100;
    platform::RichCell& card = list.cell(list.addRow(), 0);
    card.color = QColor(0xF4, 0xF8, 0xFF);
    card.content.addEmpty(RVText::Heading, RVPara::Title, 1, "empty");
    card.content.addText(text("Аптека «Здоровье»"), RVText::Heading, kRichContinue, 1);
    RichTable addresses(2);
    addresses.tag = 400;
    for (const TAdr* a : {&summary, &week}) {
        const int row = addresses.addRow();
        addresses.cell(row, 0).width = platform::RichLength::percent(2);
        addresses.cell(row, 1).width = platform::RichLength::percent(98);
        // Each address row gets icon 9 in its narrow column, then the address, phone icon 2 and
        // the phone number in its wide column.
        AddCardIcon(addresses.cell(row, 0).content, 9, RVPara::NormalText);
        RichContent& cell = addresses.cell(row, 1).content;
        cell.addText(text("Ленина, 12"), RVText::AddrNoJump, RVPara::Address);
        AddCardIcon(cell, 2, RVPara::Phone);
        cell.addText(" 55-12-40 ", RVText::Phone);
        // A Shown address gets its full week table followed by an empty paragraph; any other gets
        // the summary line.
        if (a->Shown) {
            cell.addTable(*MakeWorkTimeTable(*a, now));
            cell.addText(QString(), RVText::NormalText, RVPara::NormalText);
        } else {
            AddWorkTimeSummary(*a, cell, now);
        }
    }
    card.content.addTable(std::move(addresses));
    doc.body.addTable(std::move(list));
    return doc;
}

int pixelsOf(const QImage& img, const QColor& c)
{
    // Counts only pixels exactly equal to the colour, so smoothed edges and blends are not
    // counted.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

TEST(WorkHoursShown, CardShowsBadgeAndWeekInTheirColours)
{
    TAdr summary = address(officeWeek(), 1);
    TAdr week = address(officeWeek(), 2);
    // One address shows the summary line and the other the open week table, both on a Wednesday at
    // 10:00.
    week.Shown = true;
    platform::RichView view;
    view.resize(420, 300);
    view.show();
    view.setModel(cardWith(summary, week, when(3, 10, 0)));
    view.format();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The grab is converted to RGB32 before its pixels are compared with the opaque reference
    // colours.
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    EXPECT_GT(pixelsOf(shot, colorFromBgr(4634711)), 50);  // the " открыто " badge
    // The thresholds follow the cells: today's day cell and today's time cells, the four other
    // working days, and the two days off.
    EXPECT_GT(pixelsOf(shot, todayDay), 200);              // Wednesday on the day row
    EXPECT_GT(pixelsOf(shot, todayTime), 200);             // Wednesday's times
    EXPECT_GT(pixelsOf(shot, workingDay), 4 * 200);
    EXPECT_GT(pixelsOf(shot, dayOff), 2 * 200);
    // The weekday link is found by its text; its tag must be 1, the Id of the summary address, not
    // the week table's address 2.
    const int link = view.findItem(text("Ср: 9:00 - 18:00 Обед: 13:00 - 14:00"));
    ASSERT_GE(link, 0);
    EXPECT_EQ(view.rendering().items[link].item->tag, 1);
}

} // namespace
