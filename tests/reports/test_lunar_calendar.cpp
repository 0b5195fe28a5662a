// The lunar calendar table: known days, the table's ends, every lunar new year,
// and the days following one another without a gap.
#include "lunar_calendar.h"

#include <gtest/gtest.h>

namespace zq::test {

namespace {
// Packs a lunar date the way SolarToLunar's results are compared: day in the low five bits, month
// times 32 below 512, year from bit 9, and bit 21 for a leap month. For example, packed(1990, 1,
// 1) is 1990 * 512 + 32 + 1 = 1018913. Even year 2050 (1049600) stays under 1 << 21, so the leap
// bit never overlaps the year.
int packed(int year, int month, int day, bool leap = false)
{
    return year * 512 + month * 32 + day + (leap ? (1 << 21) : 0);
}
}  // namespace

// The cases cover the table's first day and the day before it (0), leap months in 1990 and 2017,
// the last day (which is still lunar 2050), the day after it, a far earlier day, and a null QDate.
// Each case outside the table gives 0 and "00-00".
TEST(LunarCalendar, KnownDays)
{
    struct Case {
        QDate day;
        int lunar;
        const char* monthDay;
    };
    const Case cases[] = {
        {QDate(1990, 1, 27), packed(1990, 1, 1), "01-01"},
        {QDate(1990, 1, 26), 0, "00-00"},
        {QDate(1990, 6, 23), packed(1990, 5, 1, true), "05-01"},
        {QDate(2017, 7, 22), packed(2017, 6, 29), "06-29"},
        {QDate(2017, 7, 23), packed(2017, 6, 1, true), "06-01"},
        {QDate(2051, 2, 10), packed(2050, 12, 29), "12-29"},
        {QDate(2051, 2, 11), 0, "00-00"},
        {QDate(2024, 2, 10), packed(2024, 1, 1), "01-01"},
        {QDate(1900, 1, 1), 0, "00-00"},
        {QDate(), 0, "00-00"},
    };
    // Each case checks both the packed value and the month-day text. A leap month shows its plain
    // month number, as with "05-01".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(SolarToLunar(c.day), c.lunar);
        EXPECT_EQ(LunarMonthDay(c.day), QString::fromLatin1(c.monthDay));
    }
    EXPECT_EQ(LunarTableFirstDay(), QDate(1990, 1, 27));
    EXPECT_EQ(LunarTableLastDay(), QDate(2051, 2, 10));
}

// The QDateTime overload must give the same day for midnight, midday and the last millisecond of
// the day.
TEST(LunarCalendar, TimeOfDayIsIgnored)
{
    const QDate day(2017, 7, 23);
    for (const QTime t : {QTime(0, 0), QTime(12, 30), QTime(23, 59, 59, 999)})
        EXPECT_EQ(SolarToLunar(QDateTime(day, t)), SolarToLunar(day));
}

TEST(LunarCalendar, EveryNewYearIsMonthOneDayOne)
{
    // The first day of each lunar year 1990 to 2050.
    const QDate newYears[] = {
        {1990, 1, 27}, {1991, 2, 15}, {1992, 2, 4},  {1993, 1, 23}, {1994, 2, 10}, {1995, 1, 31}, {1996, 2, 19},
        {1997, 2, 7},  {1998, 1, 28}, {1999, 2, 16}, {2000, 2, 5},  {2001, 1, 24}, {2002, 2, 12}, {2003, 2, 1},
        {2004, 1, 22}, {2005, 2, 9},  {2006, 1, 29}, {2007, 2, 18}, {2008, 2, 7},  {2009, 1, 26}, {2010, 2, 14},
        {2011, 2, 3},  {2012, 1, 23}, {2013, 2, 10}, {2014, 1, 31}, {2015, 2, 19}, {2016, 2, 8},  {2017, 1, 28},
        {2018, 2, 16}, {2019, 2, 5},  {2020, 1, 25}, {2021, 2, 12}, {2022, 2, 1},  {2023, 1, 22}, {2024, 2, 10},
        {2025, 1, 29}, {2026, 2, 17}, {2027, 2, 6},  {2028, 1, 26}, {2029, 2, 13}, {2030, 2, 3},  {2031, 1, 23},
        {2032, 2, 11}, {2033, 1, 31}, {2034, 2, 19}, {2035, 2, 8},  {2036, 1, 28}, {2037, 2, 15}, {2038, 2, 4},
        {2039, 1, 24}, {2040, 2, 12}, {2041, 2, 1},  {2042, 1, 22}, {2043, 2, 10}, {2044, 1, 30}, {2045, 2, 17},
        {2046, 2, 6},  {2047, 1, 26}, {2048, 2, 14}, {2049, 2, 2},  {2050, 1, 23},
    };
    // 1990 to 2050 inclusive is 61 years, so a dropped or doubled entry fails here.
    ASSERT_EQ(std::size(newYears), 61u);
    for (const QDate& day : newYears) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(SolarToLunar(day), packed(day.year(), 1, 1));
        // 1990 is skipped because its eve falls before the table's first day, where SolarToLunar
        // gives 0.
        if (day.year() > 1990) {
            const int eve = SolarToLunar(day.addDays(-1));
            EXPECT_EQ(LunarYear(eve), day.year() - 1);
            EXPECT_EQ(LunarMonth(eve), 12);
            EXPECT_FALSE(LunarIsLeapMonth(eve));
        }
    }
}

TEST(LunarCalendar, DaysFollowWithoutGapsAndMonthsHaveTheirLengths)
{
    // The walk starts on the table's first day, which is lunar day 1, so monthLength counts it as
    // the month's first day. The table's last month is never closed, so its length goes unchecked.
    int previous = SolarToLunar(LunarTableFirstDay());
    int monthLength = 1;
    int leapMonths = 0;
    for (QDate day = LunarTableFirstDay().addDays(1); day <= LunarTableLastDay(); day = day.addDays(1)) {
        const int lunar = SolarToLunar(day);
        ASSERT_NE(lunar, 0) << day.toString(Qt::ISODate).toStdString();
        // Within one month only the day bits change, so the next day must be exactly one more
        // packed value.
        if (LunarDay(lunar) == LunarDay(previous) + 1) {
            ASSERT_EQ(lunar - previous, 1) << day.toString(Qt::ISODate).toStdString();
            ++monthLength;
            previous = lunar;
            continue;
        }
        // A new month: the old one had 29 or 30 days, the new one starts at day 1.
        ASSERT_EQ(LunarDay(lunar), 1) << day.toString(Qt::ISODate).toStdString();
        // Any other step must start a new month at day 1, and the month just ended must have had
        // 29 or 30 days.
        ASSERT_TRUE(monthLength == 29 || monthLength == 30) << day.toString(Qt::ISODate).toStdString();
        // A leap month comes straight after the ordinary month of the same number, never after
        // another leap month.
        if (LunarIsLeapMonth(lunar)) {
            ++leapMonths;
            EXPECT_EQ(LunarMonth(lunar), LunarMonth(previous));
            EXPECT_FALSE(LunarIsLeapMonth(previous));
        }
        monthLength = 1;
        previous = lunar;
    }
    EXPECT_EQ(leapMonths, 23);  // one in each year whose word has a leap value
}

}  // namespace zq::test
