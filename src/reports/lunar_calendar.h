#pragma once
// The Chinese lunar calendar of the lunar years 1990 to 2050, from a fixed month
// table: members may keep their birthday as a lunar month and day, and the
// reminders and the SMS window turn coming days into lunar month-days to find them.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace zq {

// First and last day the table covers (lunar 1990-01-01 and 2050-12-29).
QDate LunarTableFirstDay();
QDate LunarTableLastDay();

// The packed lunar date of a day: year * 512 + month * 32 + day, plus 2^21 when
// the month is a leap month; 0 outside the table.
int SolarToLunar(const QDate& day);
// Only the day counts; the time is ignored.
int SolarToLunar(const QDateTime& moment);

// Parts of a packed lunar date.
inline int LunarYear(int packed) { return (packed >> 9) & 0xFFF; }
inline int LunarMonth(int packed) { return (packed >> 5) & 0xF; }
inline int LunarDay(int packed) { return packed & 0x1F; }
inline bool LunarIsLeapMonth(int packed) { return (packed & (1 << 21)) != 0; }

// The lunar month and day as "MM-DD"; a leap month gives the number of its
// regular month. "00-00" outside the table.
QString LunarMonthDay(const QDate& day);

}  // namespace zq
