/*
 * Tests the pure afisha helpers. AfishaPeriod turns a period button, the current clock and a
 * chosen calendar day into a calendar date, a label range, a stored range and a query range. The
 * label and text functions render day numbers as Russian or locale-formatted dates, and
 * AfishaMeasureStatus judges an event's runs against today. TAfishaHist is a bounded back/forward
 * history of snapshots, driven here by a sequence of Push, Back and Next calls.
 */
#include "directory/events/AfishaCalendar.h"
#include "directory/events/AfishaHistory.h"

#include "platform/DateUtil.h"

#include <gtest/gtest.h>

using platform::toDayNumber;

namespace {

// A Russian locale for the short run text, which follows the locale passed in.
const QLocale Russian(QLocale::Russian, QLocale::Russia);

// Whole day numbers at midnight; t below also carries the 10:30 fraction.
double day(int y, int m, int d) { return toDayNumber(QDate(y, m, d)); }

TEST(AfishaPeriod, EachButtonChoosesItsDaysLabelAndQuery)
{
    const QDateTime monday(QDate(2025, 3, 3), QTime(10, 30));
    const double t = toDayNumber(monday);
    struct Case {
        TAfishaPeriodKind kind;
        QDate calendar;
        const char* label;
        double storedStart, storedEnd, queryStart, queryEnd;
    };
    const Case cases[] = {
        {TAfishaPeriodKind::Showing, QDate(2025, 3, 3), "3.3.2025 - 3.4.2025", 0, 99999, 0, 99999},
        {TAfishaPeriodKind::Today, QDate(2025, 3, 3), "3.3.2025", t, t, day(2025, 3, 3), day(2025, 3, 3)},
        {TAfishaPeriodKind::Tomorrow, QDate(2025, 3, 4), "4.3.2025", day(2025, 3, 4), day(2025, 3, 4),
         day(2025, 3, 4), day(2025, 3, 4)},
        // Monday to Sunday on the label, the next Monday in the query.
        {TAfishaPeriodKind::Week, QDate(2025, 3, 3), "3.3.2025 - 9.3.2025", t, t + 6, t, t + 7},
        {TAfishaPeriodKind::Weekend, QDate(2025, 3, 8), "8.3.2025 - 9.3.2025", day(2025, 3, 8), day(2025, 3, 9),
         day(2025, 3, 8), day(2025, 3, 9)},
        {TAfishaPeriodKind::Month, QDate(2025, 3, 3), "3.3.2025 - 3.4.2025", day(2025, 3, 3), t + 31, t, t + 31},
        {TAfishaPeriodKind::All, QDate(2025, 3, 3), "3.3.2025 - 3.4.2025", 0, t + 31, 0, t + 31},
        {TAfishaPeriodKind::Day, QDate(2025, 3, 20), "20.3.2025", day(2025, 3, 20), day(2025, 3, 20),
         day(2025, 3, 20), day(2025, 3, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The third argument is the day chosen on the calendar; in these cases only Day takes its
        // dates from it.
        const TAfishaPeriod p = AfishaPeriod(c.kind, monday, QDate(2025, 3, 20));
        EXPECT_EQ(p.Calendar, c.calendar);
        EXPECT_EQ(AfishaPeriodLabel(p.LabelFrom, p.LabelTo), c.label);
        EXPECT_DOUBLE_EQ(p.StoredStart, c.storedStart);
        EXPECT_DOUBLE_EQ(p.StoredEnd, c.storedEnd);
        EXPECT_DOUBLE_EQ(p.QueryStart, c.queryStart);
        EXPECT_DOUBLE_EQ(p.QueryEnd, c.queryEnd);
    }
}

// Monday to Saturday give the Saturday of the same week, Saturday itself included. Sunday moves on
// to the next Saturday, and LabelTo is always the day after that Saturday.
TEST(AfishaPeriod, TheWeekendIsTheComingSaturdayAndSunday)
{
    // Monday 3 March 2025 to Sunday 9 March.
    const QDate saturdays[] = {QDate(2025, 3, 8), QDate(2025, 3, 8), QDate(2025, 3, 8), QDate(2025, 3, 8),
                               QDate(2025, 3, 8), QDate(2025, 3, 8), QDate(2025, 3, 15)};
    for (int i = 0; i < 7; ++i) {
        // 3 + i for i from 0 to 6 stays within March, from the 3rd to the 9th.
        const TAfishaPeriod p = AfishaPeriod(TAfishaPeriodKind::Weekend, QDateTime(QDate(2025, 3, 3 + i), QTime(12, 0)));
        EXPECT_EQ(p.Calendar, saturdays[i]) << i;
        EXPECT_EQ(p.LabelTo, saturdays[i].addDays(1));
    }
    // Across a year's end.
    EXPECT_EQ(AfishaPeriod(TAfishaPeriodKind::Weekend, QDateTime(QDate(2025, 12, 29), QTime(8, 0))).LabelTo,
              QDate(2026, 1, 4));
}

TEST(AfishaPeriod, AStoredPeriodReadsAsDaysAndFromTheStartAsTodaysMonth)
{
    const QDate today(2025, 3, 3);
    // The time of day is ignored, so equal days give a single date. A start of 0 is shown as today
    // to a month later, whatever the end.
    EXPECT_EQ(AfishaStoredLabel(day(2025, 3, 3) + 0.4, day(2025, 3, 3) + 0.4, today), "3.3.2025");
    EXPECT_EQ(AfishaStoredLabel(day(2025, 3, 3) + 0.4, day(2025, 3, 9) + 0.4, today), "3.3.2025 - 9.3.2025");
    EXPECT_EQ(AfishaStoredLabel(0, 99999, today), "3.3.2025 - 3.4.2025");
    EXPECT_EQ(AfishaStoredLabel(0, day(2025, 4, 3), today), "3.3.2025 - 3.4.2025");
}

TEST(AfishaTexts, DaysAndRunsReadInRussianShortMonthNamesWhateverTheLocale)
{
    // Day texts use Russian short month names whatever the locale. A run that ends on its start
    // day, even half a day later, collapses to one date.
    EXPECT_EQ(AfishaDayText(day(2025, 5, 9) + 0.7), "9 май");
    EXPECT_EQ(AfishaDayText(day(2025, 3, 1)), "1 мар");
    EXPECT_EQ(AfishaRunText({day(2025, 2, 26), day(2025, 3, 4), {}}), "26 фев - 4 мар");
    EXPECT_EQ(AfishaRunText({day(2025, 3, 4), day(2025, 3, 4) + 0.5, {}}), "4 мар");
    // The short run text follows the locale's short date format: Russian and C give a four-digit
    // year here, German a two-digit year.
    EXPECT_EQ(AfishaShortRunText({day(2025, 3, 4), day(2025, 3, 6), {}}, Russian), "04.03.2025 - 06.03.2025");
    EXPECT_EQ(AfishaShortRunText({day(2025, 3, 4), day(2025, 3, 4), {}}, QLocale::c()), "04.03.2025");
    EXPECT_EQ(AfishaShortRunText({day(2025, 3, 4), day(2025, 3, 4), {}}, QLocale(QLocale::German, QLocale::Germany)),
              "04.03.25");
}

TEST(AfishaTexts, DaysTakeTheirRussianPluralForm)
{
    // A number ending in 1 (but not 11) takes день. Endings 2–4 (but not 12–14) take дня.
    // Everything else takes дней, including 0 and 111.
    const std::pair<int, const char*> cases[] = {{1, " день"}, {21, " день"}, {2, " дня"}, {22, " дня"},
                                                 {4, " дня"},  {5, " дней"},  {11, " дней"}, {12, " дней"},
                                                 {14, " дней"}, {111, " дней"}, {0, " дней"}};
    for (const auto& [n, word] : cases)
        EXPECT_EQ(AfishaDaysWord(n), QString::fromUtf8(word)) << n;
}

TEST(AfishaStatus, RunsTellFinishedComingAndRunningEvents)
{
    const double today = day(2025, 3, 5);
    // Runs alternate between two places: the first goes to place 0, the second to place 1.
    const auto event = [](std::initializer_list<std::pair<double, double>> runs) {
        TMeasure m;
        m.Places.resize(2);
        int i = 0;
        for (const auto& [a, b] : runs)
            m.Places[size_t(i++ % 2)].Dates.push_back({a, b, {}});
        return m;
    };
    struct Case {
        const char* what;
        TMeasure m;
        bool finished;
        int startsIn;
        bool running;
    };
    // Finished means every run ended before today, and StartsIn counts days to a run that has not
    // begun. Running means a run covers today, including one stored with a time of day on today's
    // date, as in today + 0.79.
    const Case cases[] = {
        {"ends today", event({{today - 3, today}}), false, 0, true},
        {"ended yesterday", event({{today - 3, today - 1}}), true, 0, false},
        {"starts tomorrow", event({{today + 1, today + 2}}), false, 1, false},
        {"starts in 21 days", event({{today + 21, today + 30}}), false, 21, false},
        {"one venue over, the other running", event({{today - 9, today - 5}, {today - 1, today + 3}}), false, 0, true},
        {"a run today at seven", event({{today + 0.79, today + 0.79}}), false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TMeasureStatus s = AfishaMeasureStatus(c.m, today);
        EXPECT_EQ(s.Finished, c.finished);
        EXPECT_EQ(s.StartsIn, c.startsIn);
        EXPECT_EQ(s.Running, c.running);
    }
    // An event with no places is not reported as finished.
    EXPECT_FALSE(AfishaMeasureStatus(TMeasure{}, today).Finished);
}

TEST(AfishaHistory, KeepsNineAndDropsTheForwardPartOnAPushAfterBack)
{
    TAfishaHist h;
    // An empty history has nothing to step to in either direction.
    EXPECT_EQ(h.Back(), nullptr);
    EXPECT_EQ(h.Next(), nullptr);
    for (int i = 1; i <= 10; ++i)
        h.Push({{}, 0, double(i), double(i), -1, -1});
    // Snapshots sit in slots 1 to 9. A tenth push drops the oldest, so slot 1 now holds the second
    // snapshot and slot 10 stays empty.
    EXPECT_EQ(h.Top, 9);
    EXPECT_EQ(h.Current, 9);
    EXPECT_DOUBLE_EQ(h.Slots[1].PeriodStart, 2);
    EXPECT_DOUBLE_EQ(h.Slots[9].PeriodStart, 10);
    EXPECT_TRUE(h.Slots[10].Measures.empty());

    ASSERT_NE(h.Back(), nullptr);
    ASSERT_NE(h.Back(), nullptr);
    // Two steps back leave Current at 7, which holds the eighth snapshot.
    EXPECT_DOUBLE_EQ(h.Slots[h.Current].PeriodStart, 8);
    EXPECT_DOUBLE_EQ(h.Next()->PeriodStart, 9);
    // Pushing after Next moves Current from 8 to 9, so the new snapshot replaces the tenth one. It
    // discards the forward entry, leaving Next with nothing to return.
    h.Push({{}, 2, 42, 42, 7, 3});
    EXPECT_EQ(h.Top, 9);
    EXPECT_EQ(h.Current, 9);
    EXPECT_EQ(h.Next(), nullptr);
    EXPECT_DOUBLE_EQ(h.Back()->PeriodStart, 9);
    EXPECT_EQ(h.Slots[9].ChosenMeasure, 7);

    // Stepping back stops at the first snapshot.
    while (h.Back()) {
    }
    // Back stops at slot 1, not 0.
    EXPECT_EQ(h.Current, 1);
    // Clear resets Top to 0, after which Back has nothing to return.
    h.Clear();
    EXPECT_EQ(h.Top, 0);
    EXPECT_EQ(h.Back(), nullptr);
}

} // namespace
