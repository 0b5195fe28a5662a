#pragma once
// The rules of the reminder windows: which members have a birthday in the coming
// days (solar or lunar), which have not bought for a while, which stock rows are
// near or past their expiry, and the once-a-day check that starts the automatic
// birthday greetings of the SMS window. No widgets here.
#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QWidget;

namespace zq {


// Members whose solar birthday (SR) or lunar birthday (SRBAK) falls on one of the
// `days` days from `today` to today + days - 1, by month and day, ordered by BM.
// Both birthdays are compared as "MM-DD" texts; a value that is no date matches nothing.
// `columns` are the fields a list shows (empty: every field).
BoundStatement BirthdayWindowQuery(int days, const QDate& today, const QStringList& columns = {});
// Members whose solar or lunar birthday falls on `day` (the greeting run).
BoundStatement BirthdayOnDayQuery(const QDate& day);

// The "MM-DD" ranges of the lunar part of a birthday window. Walking the days, a
// new range starts wherever the month-day goes down (the lunar new year, or the
// first day of a leap month, which repeats the numbers of its regular month); a
// range cut there runs to day 30 of its month. Days outside the table are skipped.
struct MonthDayRange {
    QString from;
    QString to;
    bool operator==(const MonthDayRange&) const = default;
};
QList<MonthDayRange> LunarWindowRanges(int days, const QDate& today);

// Members who bought nothing from today - days to today (members with no
// last-purchase date are never listed), and the count of the same rows.
BoundStatement LostCustomerQuery(int days, const QDate& today, const QStringList& columns = {});
BoundStatement LostCustomerCountQuery(int days, const QDate& today);

// Stock rows in stock joined to their goods, by expiry date.
enum class ExpiryKind { NotExpired, Expired };
// `withinDays` < 0: no limit (all rows not yet expired); ignored for Expired.
BoundStatement ExpiryQuery(ExpiryKind kind, int withinDays, const QDate& today);

// A day count typed into a reminder's day box: a whole number from 1 to `max`.
struct DayCountCheck {
    bool ok = false;
    int days = 0;
    bool outOfRange = false;  // a whole number, but not within 1..max
    QString message;          // what the operator is told when !ok
};
DayCountCheck CheckDayCount(const QString& text, int max);
// A whole number of ASCII digits (no sign, no blanks); -1 otherwise or when too big.
int ParseWholeNumber(const QString& text);

// The once-a-day check of the automatic birthday greetings.
struct GreetingCheck {
    enum Outcome {
        AlreadyDone,  // [dxqf] T_SRTSRQ is today
        BadSetting,   // T_SRTSRQ or T_SRTS cannot be read: see message
        NoMembers,    // nobody has a birthday on the target day
        Off,          // members found, but [dxqf] T_ZD is not "T"
        Run,          // members found and automatic sending on: run the greetings
    };
    Outcome outcome = NoMembers;
    QDate target;
    int members = 0;
    QString message;
};
// Reads [dxqf] T_SRTSRQ, T_SRTS and T_ZD and counts the members of the target day.
// Throws DbError when the members cannot be read.
GreetingCheck CheckBirthdayGreetings(Database& db, const QDate& today);
// The target day of the greetings: today + daysAhead - 1.
QDate GreetingTargetDay(const QDate& today, int daysAhead);

// Filled by the SMS layer at start-up: opens the SMS window and runs its
// "查询并发送". `from` is the window asking (its top-level parent is the main window).
struct ReminderHooks {
    static std::function<void(QWidget* from)>& runBirthdayGreetings();
};

}  // namespace zq
