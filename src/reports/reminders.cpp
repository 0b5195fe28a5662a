#include "reminders.h"
#include "db/value_kinds.h"

#include "lunar_calendar.h"
#include "settings_catalog.h"

#include <QRegularExpression>

namespace zq {

namespace {

// A birthday's month and day: the text of a stored date ("yyyy-MM-dd ...") picks
// the candidates cheaply, strftime() then confirms that the value is a date.
struct BirthdayColumn {
    const char* name;
};
constexpr BirthdayColumn kSolar{"sr"};
constexpr BirthdayColumn kLunar{"srbak"};

QString monthDay(const QDate& day)
{
    return day.toString(QStringLiteral("MM-dd"));
}


// The birthdays from one "MM-DD" to another, both ends included and bound.
QString range(BirthdayColumn column, const QString& from, const QString& to, QVariantList& params)
{
    params << from << to << from << to;
    return QStringLiteral("(substr(%1, 6, 5) between ? and ? and strftime('%m-%d', %1) between ? and ?)")
        .arg(QLatin1String(column.name));
}

// The birthdays on one "MM-DD".
QString onDay(BirthdayColumn column, const QString& monthDay, QVariantList& params)
{
    return range(column, monthDay, monthDay, params);
}

// The fields a list shows (the code's own names, quoted), or every field. A list
// that reads only what it shows opens much faster on a large shop.
QString selectList(const QStringList& columns)
{
    if (columns.isEmpty())
        return QStringLiteral("*");
    QStringList quoted;
    for (const QString& c : columns)
        quoted << Database::quoteIdentifier(c);
    return quoted.join(QStringLiteral(", "));
}

}  // namespace

QList<MonthDayRange> LunarWindowRanges(int days, const QDate& today)
{
    QList<MonthDayRange> ranges;
    QString previous;
    for (int i = 0; i < days; ++i) {
        const QString md = LunarMonthDay(today.addDays(i));
        if (md == QLatin1String("00-00"))
            continue;  // outside the table: no lunar day to match
        if (ranges.isEmpty()) {
            ranges.append({md, md});
        } else if (md < previous) {
            // The lunar new year or a leap month starts: the numbers begin again.
            ranges.last().to = previous.left(3) + QStringLiteral("30");
            ranges.append({md, md});
        } else {
            ranges.last().to = md;
        }
        previous = md;
    }
    return ranges;
}

BoundStatement BirthdayWindowQuery(int days, const QDate& today, const QStringList& columns)
{
    if (days < 1)
        days = 1;
    BoundStatement q;
    // Solar: one range, or two when the window runs over the year end.
    const QString t = monthDay(today);
    const QString e = monthDay(today.addDays(days - 1));
    QString solar;
    if (days >= 366) {
        // A year or more holds every month-day; its last day has the first one's
        // "MM-DD" again, which the shapes below would read as a one-day window.
        solar = range(kSolar, QStringLiteral("01-01"), QStringLiteral("12-31"), q.params);
    } else if (e < t) {
        solar = QStringLiteral("(") + range(kSolar, t, QStringLiteral("12-31"), q.params) + QStringLiteral(" or ")
                + range(kSolar, QStringLiteral("01-01"), e, q.params) + QStringLiteral(")");
    } else {
        solar = range(kSolar, t, e, q.params);
    }
    QStringList lunarParts;
    for (const MonthDayRange& r : LunarWindowRanges(days, today))
        lunarParts << range(kLunar, r.from, r.to, q.params);
    QString where = solar;
    if (!lunarParts.isEmpty())
        where += QStringLiteral(" or (") + lunarParts.join(QStringLiteral(" or ")) + QStringLiteral(")");
    q.sql = QStringLiteral("select ") + selectList(columns) + QStringLiteral(" from bm_kh where ") + where
            + QStringLiteral(" order by BM");
    return q;
}

BoundStatement BirthdayOnDayQuery(const QDate& day)
{
    BoundStatement q;
    const QString solar = onDay(kSolar, monthDay(day), q.params);
    const QString lunar = onDay(kLunar, LunarMonthDay(day), q.params);
    q.sql = QStringLiteral("select * from bm_kh where ") + solar + QStringLiteral(" or ") + lunar
            + QStringLiteral(" order by BM");
    return q;
}

namespace {
// From the start of today - days to the end of today: a last purchase stored with
// its time of day counts on its day. A member without one (NULL or empty) is never listed.
const QString kLostWhere = QStringLiteral("ZJRQ <> '' and ZJRQ not between ? and ?");
QVariantList lostRange(int days, const QDate& today)
{
    return {StoredDate(today.addDays(-days)), StoredDate(today) + QStringLiteral(" 23:59:59")};
}
}  // namespace

BoundStatement LostCustomerQuery(int days, const QDate& today, const QStringList& columns)
{
    return {QStringLiteral("select ") + selectList(columns) + QStringLiteral(" from bm_kh where ") + kLostWhere + QStringLiteral(" order by bm asc"),
            lostRange(days, today)};
}

BoundStatement LostCustomerCountQuery(int days, const QDate& today)
{
    return {QStringLiteral("select count(*) as tjs from bm_kh where ") + kLostWhere, lostRange(days, today)};
}

BoundStatement ExpiryQuery(ExpiryKind kind, int withinDays, const QDate& today)
{
    BoundStatement q;
    q.sql = QStringLiteral("select * from KC_KCDTB K,BM_SP Y where K.SPBM=Y.BM and K.KCSL>0");
    const QString daysLeft = QStringLiteral("(julianday(K.YXQZ) - julianday(?))");
    if (kind == ExpiryKind::Expired) {
        q.sql += QStringLiteral(" and julianday(?) - julianday(K.YXQZ)>0");
        q.params << StoredDate(today);
    } else if (withinDays >= 0) {
        q.sql += QStringLiteral(" AND ") + daysLeft + QStringLiteral(" Between 0 AND ?");
        q.params << StoredDate(today) << withinDays;
    } else {
        q.sql += QStringLiteral(" AND ") + daysLeft + QStringLiteral(" >=0");
        q.params << StoredDate(today);
    }
    q.sql += QStringLiteral(" order by Y.BM");
    return q;
}

int ParseWholeNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return -1;
    return text.toInt();
}

DayCountCheck CheckDayCount(const QString& text, int max)
{
    DayCountCheck check;
    const QString ask = QStringLiteral("请输入1至%1之间的整数！").arg(max);
    // A sign is allowed: "-1" is a whole number, only out of range.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qlonglong n = whole.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
    if (!ok) {
        check.message = ask;
        return check;
    }
    if (n < 1 || n > max) {
        check.outOfRange = true;
        check.message = QStringLiteral("输入天数有误！\n") + ask;
        return check;
    }
    check.ok = true;
    check.days = int(n);
    return check;
}

QDate GreetingTargetDay(const QDate& today, int daysAhead)
{
    return today.addDays(daysAhead - 1);
}

namespace {

QDate readSettingDate(const QString& text)
{
    return DateFromTypedText(text);
}

}  // namespace

GreetingCheck CheckBirthdayGreetings(Database& db, const QDate& today)
{
    GreetingCheck check;
    const QString lastText = ReadSetting(settings::dxqf_T_SRTSRQ);
    const QDate last = readSettingDate(lastText);
    if (!last.isValid()) {
        check.outcome = GreetingCheck::BadSetting;
        check.message = QStringLiteral("“%1”不是有效的日期（Default.ini [dxqf] T_SRTSRQ），生日祝福没有发送！").arg(lastText);
        return check;
    }
    if (last == today) {
        check.outcome = GreetingCheck::AlreadyDone;
        return check;
    }
    const QString aheadText = ReadSetting(settings::dxqf_T_SRTS);
    bool ok = false;
    const int ahead = aheadText.trimmed().toInt(&ok);
    if (!ok) {
        check.outcome = GreetingCheck::BadSetting;
        check.message = QStringLiteral("“%1”不是有效的整数（Default.ini [dxqf] T_SRTS），生日祝福没有发送！").arg(aheadText);
        return check;
    }
    check.target = GreetingTargetDay(today, ahead);
    const BoundStatement q = BirthdayOnDayQuery(check.target);
    Statement st = db.prepare(QStringLiteral("select count(*) from (") + q.sql + QStringLiteral(")"));
    st.bindAll(q.params);
    check.members = st.step() ? st.value(0).toInt() : 0;
    if (check.members == 0)
        check.outcome = GreetingCheck::NoMembers;
    else
        check.outcome = SettingIsT(settings::dxqf_T_ZD) ? GreetingCheck::Run : GreetingCheck::Off;
    return check;
}

std::function<void(QWidget* from)>& ReminderHooks::runBirthdayGreetings()
{
    static std::function<void(QWidget*)> hook;
    return hook;
}

}  // namespace zq
