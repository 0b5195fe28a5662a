// The reminders: the birthday window's solar and lunar ranges, lost customers,
// expiring stock, the day boxes and the once-a-day greeting check, pressed
// through the windows' own buttons.
#include "all_windows.h"
#include "db/recordset.h"
#include "lunar_calendar.h"
#include "reminders.h"
#include "settings_catalog.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/tform1.h"
#include "window_registry.h"
#include "windows/tsrtx.h"
#include "windows/txftx.h"
#include "windows/tyxq.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace zq::test {

// The tests run on DbTest's database, program folder (home) and clock; today is 2026-01-15, as the
// target-day arithmetic in the greeting test shows.
class ReminderTest : public DbTest {
protected:
    void TearDown() override
    {
        // Several tests install a greeting hook; it is cleared before the base teardown runs.
        ReminderHooks::runBirthdayGreetings() = nullptr;
        DbTest::TearDown();
    }
    // Each member is named 会员 followed by its code; a parameter left as an empty QVariant is bound
    // as null, not as empty text.
    void addMember(const QString& code, const QVariant& sr, const QVariant& srbak = {}, const QVariant& zjrq = {})
    {
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, SR, SRBAK, ZJRQ) VALUES (?, ?, ?, ?, ?)"),
                        {code, QStringLiteral("会员") + code, sr, srbak, zjrq});
    }
    // Runs a built query with its bound parameters and returns the BM of each row in the order the
    // query yields them, so comparisons with this list check the order as well.
    QStringList codes(const BoundStatement& q)
    {
        QStringList list;
        Statement st = database().prepare(q.sql);
        st.bindAll(q.params);
        while (st.step())
            list << st.value(QStringLiteral("BM")).toString();
        return list;
    }
    // Reads the named field of every row the window's query holds, in row order.
    static QStringList listed(const ReminderWindow& w, const char* field = "BM")
    {
        QStringList list;
        for (int r = 0; r < w.ADOQuery1->rowCount(); ++r)
            list << w.ADOQuery1->value(r, QString::fromLatin1(field)).toString();
        return list;
    }
    // A lunar birthday that falls on `day`, as a member's SRBAK holds it.
    static QString lunarOf(const QDate& day) { return QStringLiteral("1985-") + LunarMonthDay(day); }
    // Records every message box a window shows, so tests can check that none or exactly one
    // appeared.
    FakeDialogs dialogs;
};

TEST_F(ReminderTest, BirthdayWindows)
{
    struct Case {
        const char* name;
        QDate today;
        int days;
        QList<QPair<QString, QString>> members;  // SR, SRBAK
        QStringList expected;                    // indexes of the members listed, as codes "m0", "m1", ...
    };
    const QDate jan15(2026, 1, 15);
    // A window of N days from D covers D .. D+N-1. From 2025-12-20, 30 days cover 12-20 .. 01-18,
    // so 01-05, 12-20 and 01-18 are listed and 01-25, 12-19 and 01-19 are not. From 2017-07-04, 20
    // lunar days become 06-11..06-30 plus 06-01..06-01, so 06-11, 06-30 and 06-01 match while
    // 06-05 and 06-10 do not.
    const Case cases[] = {
        {"one day: today's solar and lunar birthdays only",
         jan15, 1,
         {{"1980-01-15", ""}, {"1980-01-16", ""}, {"", lunarOf(jan15)}, {"", lunarOf(jan15.addDays(1))},
          {"1980-01-14", ""}},
         {"m0", "m2"}},
        {"20 December + 30 days runs over the year end",
         QDate(2025, 12, 20), 30,
         {{"1990-01-05", ""}, {"1990-01-25", ""}, {"1990-12-20", ""}, {"1990-12-19", ""}, {"1990-01-18", ""},
          {"1990-01-19", ""}},
         {"m0", "m2", "m4"}},
        {"29 February inside 28 February .. 1 March of a common year",
         QDate(2026, 2, 28), 2, {{"2000-02-29", ""}, {"2000-03-02", ""}}, {"m0"}},
        {"lunar new year inside the window",
         QDate(2026, 2, 15), 4,
         {{"", lunarOf(QDate(2026, 2, 15))}, {"", "1985-12-30"}, {"", "1985-01-02"}, {"", "1985-01-03"},
          {"", "1985-12-01"}},
         {"m0", "m1", "m2"}},
        {"a leap month starts inside a 20-day window",
         QDate(2017, 7, 4), 20,
         {{"", "1985-06-11"}, {"", "1985-06-30"}, {"", "1985-06-01"}, {"", "1985-06-05"}, {"", "1985-09-09"},
          {"", "1985-03-03"}, {"", "1985-06-10"}},
         {"m0", "m1", "m2"}},
        {"a 30-day window from the 20th into the leap month",
         QDate(2017, 7, 13), 30,
         {{"", "1985-06-25"}, {"", "1985-06-10"}, {"", "1985-06-20"}, {"", "1985-07-01"}, {"", "1985-05-25"}},
         {"m0", "m1", "m2"}},
        {"a window of a whole year lists every solar birthday",
         QDate(2027, 3, 1), 366,
         {{"1990-03-01", ""}, {"1990-02-28", ""}, {"1990-07-15", ""}, {"1990-12-31", ""}, {"1990-01-01", ""}},
         {"m0", "m1", "m2", "m3", "m4"}},
        {"birthdays that are no dates never match",
         jan15, 180, {{"abc", "xyz"}, {"", ""}, {"1980-13-45", "1985-02-30x"}}, {}},
    };
    // Each case empties bm_kh first, so codes restart at m0 and nothing carries over from the
    // previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database().exec(QStringLiteral("DELETE FROM bm_kh"));
        for (int i = 0; i < c.members.size(); ++i) {
            const auto& [sr, srbak] = c.members[i];
            // An empty string in the case table leaves the field null.
            addMember(QStringLiteral("m%1").arg(i), sr.isEmpty() ? QVariant() : QVariant(sr),
                      srbak.isEmpty() ? QVariant() : QVariant(srbak));
        }
        // Compared in order, so each case's expected codes also fix the listing order.
        EXPECT_EQ(codes(BirthdayWindowQuery(c.days, c.today)), c.expected);
    }
}

TEST_F(ReminderTest, LunarRangesBreakAtNewYearAndLeapMonth)
{
    using R = MonthDayRange;
    // Twenty days from 2017-07-04 run past 06-30 into a month that is written again as 06, so the
    // window splits into 06-11..06-30 and 06-01..06-01.
    EXPECT_EQ(LunarWindowRanges(20, QDate(2017, 7, 4)),
              (QList<R>{{QStringLiteral("06-11"), QStringLiteral("06-30")}, {QStringLiteral("06-01"), QStringLiteral("06-01")}}));
    // Thirty days from 2017-07-13 give 06-20..06-30 and then 06-01..06-20; both ranges reach
    // 06-20, yet the BirthdayWindows case still lists a 06-20 member only once.
    EXPECT_EQ(LunarWindowRanges(30, QDate(2017, 7, 13)),
              (QList<R>{{QStringLiteral("06-20"), QStringLiteral("06-30")}, {QStringLiteral("06-01"), QStringLiteral("06-20")}}));
    // Four days from 2026-02-15 cross the lunar year end: the first range stops at 12-30 and the
    // second covers 01-01..01-02, which is why 12-30 and 01-02 are listed in BirthdayWindows and
    // 01-03 is not.
    const QList<R> newYear = LunarWindowRanges(4, QDate(2026, 2, 15));
    ASSERT_EQ(newYear.size(), 2);
    EXPECT_EQ(newYear[0].to, QStringLiteral("12-30"));
    EXPECT_EQ(newYear[1], (R{QStringLiteral("01-01"), QStringLiteral("01-02")}));
    // Without a break it is the one plain range.
    EXPECT_EQ(LunarWindowRanges(3, QDate(2026, 1, 15)),
              (QList<R>{{LunarMonthDay(QDate(2026, 1, 15)), LunarMonthDay(QDate(2026, 1, 17))}}));
    // Days past the table's end are left out.
    EXPECT_EQ(LunarWindowRanges(5, QDate(2051, 2, 9)).size(), 1);
    // A start wholly beyond the table gives no range at all, so no lunar birthday can match.
    EXPECT_TRUE(LunarWindowRanges(5, QDate(2060, 1, 1)).isEmpty());
}

TEST_F(ReminderTest, BirthdayOnOneDay)
{
    const QDate day(2026, 1, 21);
    addMember(QStringLiteral("a"), QStringLiteral("1990-01-21"));
    addMember(QStringLiteral("b"), {}, lunarOf(day));
    addMember(QStringLiteral("c"), QStringLiteral("1990-01-22"), lunarOf(day.addDays(1)));
    // A member is listed when either field names the day: a by solar date and b by lunar date,
    // while c is one day late in both.
    EXPECT_EQ(codes(BirthdayOnDayQuery(day)), (QStringList{"a", "b"}));
}

TEST_F(ReminderTest, DayCountRules)
{
    struct Case {
        const char* text;
        bool ok;
        bool outOfRange;
    };
    // Plain ASCII integers from 1 to 180 are accepted. Text that is no such integer, whether
    // empty, a decimal, full-width digits, a leading space or a number too long to read, gets only
    // the short message; a readable integer outside the range, -1 and 0 included, is flagged
    // outOfRange and gets the longer one.
    const Case cases[] = {{"1", true, false},  {"180", true, false}, {"", false, false},   {"abc", false, false},
                          {"1.5", false, false}, {"１２", false, false}, {" 5", false, false}, {"-1", false, true},
                          {"0", false, true},   {"181", false, true}, {"99999999999999999999", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DayCountCheck check = CheckDayCount(QString::fromUtf8(c.text), 180);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.outOfRange, c.outOfRange);
        if (!c.ok) {
            EXPECT_EQ(check.message, c.outOfRange ? QStringLiteral("输入天数有误！\n请输入1至180之间的整数！")
                                                  : QStringLiteral("请输入1至180之间的整数！"));
        }
    }
}

TEST_F(ReminderTest, BirthdayDayBoxChecksEveryChangeAndKeepsTheSetting)
{
    // The setting [XSD] srtxS is read when the window is built, so the box starts at 7.
    home->write(QStringLiteral("Default.ini"), "[XSD]\nsrtxS=7\n");
    TSRTX w;
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("7"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    w.Edit1->setText(QStringLiteral("45"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // A valid change is written to the setting at once, with no message.
    EXPECT_EQ(ReadSetting(settings::xsd_srtxS), QStringLiteral("45"));

    const char* bad[] = {"", "abc", "-1", "181", "1.5", "１２"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        dialogs.clear();
        // Setting 45 first makes every bad text a change from a valid value, so each one is
        // checked on its own.
        w.Edit1->setText(QStringLiteral("45"));
        w.Edit1->setText(QString::fromUtf8(text));
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_TRUE(dialogs.lastText().endsWith(QStringLiteral("请输入1至180之间的整数！")));
        // After the single message, both the box and the stored setting fall back to 1.
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("1"));
        EXPECT_EQ(ReadSetting(settings::xsd_srtxS), QStringLiteral("1"));
    }
}

TEST_F(ReminderTest, BirthdayListRunsAtCreationAndAfterClosingOnlyOnQuery)
{
    addMember(QStringLiteral("b1"), QStringLiteral("1990-01-15"));
    addMember(QStringLiteral("b2"), QStringLiteral("1990-02-10"));
    addMember(QStringLiteral("b3"), QStringLiteral("1990-03-10"));
    TSRTX w;  // 30 days by default: 01-15 .. 02-13
    // The list is filled while the window is built: b1 and b2 fall within the 30 days, and b3 on
    // 03-10 does not.
    EXPECT_EQ(listed(w), (QStringList{"b1", "b2"}));
    const int lunarColumn = w.DBGridEh1->columnOf(QStringLiteral("SRBAK"));
    EXPECT_EQ(w.DBGridEh1->model()->headerData(lunarColumn, Qt::Horizontal).toString(), QStringLiteral("农历生日"));
    EXPECT_EQ(w.DBGridEh1->header()->groupOf(lunarColumn), QStringLiteral("生日（只能输入任意一个）"));
    EXPECT_EQ(w.DBGridEh1->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2")) << "rows as read, not new";
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("2"));
    w.show();
    w.close();
    EXPECT_FALSE(w.isVisible());
    // Closing hides the window and closes its query.
    EXPECT_FALSE(w.ADOQuery1->isOpen());
    w.show();
    // Showing the window again does not run the query again; only BitBtn1 does.
    EXPECT_EQ(w.ADOQuery1->rowCount(), 0);
    w.Edit1->setText(QStringLiteral("60"));
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn1")));
    // Sixty days from 01-15 reach 03-15, so b3 on 03-10 now joins the list.
    EXPECT_EQ(listed(w), (QStringList{"b1", "b2", "b3"}));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("3"));
}

TEST_F(ReminderTest, GreetingCheckRunsTheHookOnlyWhenDue)
{
    int runs = 0;
    // The hook stands in for the SMS window's greeting and only counts its calls.
    ReminderHooks::runBirthdayGreetings() = [&runs](QWidget*) { ++runs; };
    TSRTX w;
    w.show();
    // Nobody has a birthday on the target day (today + 7 - 1 = 2026-01-21).
    WriteSetting(settings::dxqf_T_ZD, QStringLiteral("T"));
    // BitBtn3 runs the check; the steps below switch off one condition at a time: no member on the
    // target day, dxqf_T_ZD not T, and dxqf_T_SRTSRQ already set to today.
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn3")));
    EXPECT_EQ(runs, 0);

    addMember(QStringLiteral("g1"), QStringLiteral("1988-01-21"));
    WriteSetting(settings::dxqf_T_ZD, QStringLiteral("F"));
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn3")));
    EXPECT_EQ(runs, 0) << "automatic sending is off";

    WriteSetting(settings::dxqf_T_ZD, QStringLiteral("T"));
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn3")));
    EXPECT_EQ(runs, 1);

    WriteSetting(settings::dxqf_T_SRTSRQ, QStringLiteral("2026-01-15"));
    // Closing through BitBtn2 also goes through the check; with dxqf_T_SRTSRQ equal to today, it
    // leaves the hook alone, hides the window and shows nothing.
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn2")));
    EXPECT_EQ(runs, 1) << "today's greetings are done";
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A day count elsewhere reaches a member of another day.
    WriteSetting(settings::dxqf_T_SRTSRQ, QStringLiteral("2026-01-14"));
    // With a day count of 1, the target day is today itself (2026-01-15 + 1 - 1), so g2's lunar
    // birthday today triggers the second run; a last-run date of yesterday lets it through.
    WriteSetting(settings::dxqf_T_SRTS, QStringLiteral("1"));
    addMember(QStringLiteral("g2"), {}, lunarOf(QDate(2026, 1, 15)));
    w.show();
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn3")));
    EXPECT_EQ(runs, 2);
}

TEST_F(ReminderTest, GreetingCheckRefusesUnreadableSettings)
{
    addMember(QStringLiteral("g1"), QStringLiteral("1988-01-21"));
    WriteSetting(settings::dxqf_T_ZD, QStringLiteral("T"));
    int runs = 0;
    ReminderHooks::runBirthdayGreetings() = [&runs](QWidget*) { ++runs; };
    TSRTX w;
    w.show();
    // Each setting is made unreadable in turn after both are reset to valid values; the check
    // shows one message naming the bad value and its setting key, and the hook never runs.
    const QPair<SettingKey, QString> bad[] = {{settings::dxqf_T_SRTSRQ, QStringLiteral("abc")},
                                              {settings::dxqf_T_SRTS, QStringLiteral("seven")}};
    for (const auto& [key, value] : bad) {
        SCOPED_TRACE(value.toStdString());
        WriteSetting(settings::dxqf_T_SRTSRQ, QStringLiteral("2010-01-01"));
        WriteSetting(settings::dxqf_T_SRTS, QStringLiteral("7"));
        WriteSetting(key, value);
        dialogs.clear();
        ASSERT_TRUE(click(w, QStringLiteral("BitBtn3")));
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_TRUE(dialogs.lastText().contains(value));
        EXPECT_TRUE(dialogs.lastText().contains(QString::fromLatin1(key.key)));
    }
    EXPECT_EQ(runs, 0);
    // Without a hook (no SMS window in the program) nothing happens.
    ReminderHooks::runBirthdayGreetings() = nullptr;
    // The day count is valid again, so only the missing hook is left to keep anything from being
    // shown.
    WriteSetting(settings::dxqf_T_SRTS, QStringLiteral("7"));
    dialogs.clear();
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn3")));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ReminderTest, LostCustomersAtTheDayBoundary)
{
    // Row 999 is already in bm_kh, since it is listed below; its last date is moved far back so it
    // is listed at both day counts.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZJRQ = '2020-01-01' WHERE BM = '999'"));
    addMember(QStringLiteral("a"), {}, {}, QStringLiteral("2025-01-14"));
    addMember(QStringLiteral("b"), {}, {}, QStringLiteral("2025-01-15"));
    addMember(QStringLiteral("c"), {}, {}, QStringLiteral("2026-01-15"));
    addMember(QStringLiteral("d"), {}, {}, QStringLiteral("2026-01-16"));
    addMember(QStringLiteral("e"), {}, {}, {});
    addMember(QStringLiteral("f"), {}, {}, QStringLiteral(""));
    addMember(QStringLiteral("g"), {}, {}, QStringLiteral("2025-01-14 18:30:00"));
    TXFTX w;
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("365"));
    // With 365 days, the cut-off falls on 2025-01-15: a (01-14) and g (01-14 with a time of day)
    // are listed, while b, exactly on 2025-01-15, and c, dated today, are not; e and f, with a
    // null or empty ZJRQ, are not listed.
    EXPECT_EQ(listed(w), (QStringList{"999", "a", "d", "g"}));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("4"));

    w.Edit1->setText(QStringLiteral("1"));
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn1")));
    // With 1 day, b moves inside while c, dated today, stays out; the total in Edit2 follows the
    // rows.
    EXPECT_EQ(listed(w), (QStringList{"999", "a", "b", "d", "g"}));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("5"));

    // Over 1000, zero and a non-number each give one message and put the box back to 1.
    for (const char* text : {"1001", "0", "x"}) {
        dialogs.clear();
        w.Edit1->setText(QString::fromLatin1(text));
        EXPECT_TRUE(dialogs.lastText().endsWith(QStringLiteral("请输入1至1000之间的整数！"))) << text;
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("1"));
    }
    dialogs.clear();
    w.Edit1->setText(QStringLiteral("1000"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    w.show();
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn2")));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.ADOQuery1->isOpen());
    // Closing through BitBtn2 leaves the box at 1, neither the 1000 typed last nor the 365 it
    // started with.
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("1"));
}

TEST_F(ReminderTest, ExpiryAlarmLimits)
{
    // The fixture's fixed today, so a daysLeft of 0 is an expiry date of today.
    const QDate today = clock->today();
    struct Row {
        const char* code;
        int daysLeft;  // 9999: no expiry date
        double quantity;
    };
    const Row rows[] = {{"g0", 0, 1},   {"g30", 30, 2}, {"g31", 31, 1}, {"gm1", -1, 1},
                        {"g100", 100, 1}, {"gz", 5, 0},  {"gneg", 5, -2}, {"gnull", 9999, 1}};
    for (const Row& r : rows) {
        const QString code = QString::fromLatin1(r.code);
        // Each good gets one stock row; YXQZ holds today plus daysLeft in ISO form, or null for
        // 9999.
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LSJ) VALUES (?, ?, 12.5)"), {code, code});
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, YXQZ, KCSL) VALUES (?, '通用', '均码', ?, ?)"),
                        {code,
                         r.daysLeft == 9999 ? QVariant() : QVariant(today.addDays(r.daysLeft).toString(Qt::ISODate)),
                         r.quantity});
    }
    TYXQ w;
    w.show();
    // By default, only stock with a positive quantity and 0 to 30 days left is listed; g31, g100,
    // the expired gm1, the zero and negative quantities and the undated row stay out.
    EXPECT_EQ(listed(w), (QStringList{"g0", "g30"}));

    w.CheckBox1->setChecked(false);
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn1")));
    // Without CheckBox1 only the day limit goes: g31 and g100 join, while gm1, gz, gneg and gnull
    // stay out, and rows come in text order of the code.
    EXPECT_EQ(listed(w), (QStringList{"g0", "g100", "g30", "g31"}));

    w.RadioButton2->setChecked(true);
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn1")));
    // RadioButton2 lists what has already expired: only gm1, one day past.
    EXPECT_EQ(listed(w), (QStringList{"gm1"}));

    w.RadioButton1->setChecked(true);
    w.CheckBox1->setChecked(true);
    w.Edit1->setText(QStringLiteral("0"));
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn1")));
    // A day count of 0 keeps only what expires today.
    EXPECT_EQ(listed(w), (QStringList{"g0"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A bad day box runs nothing and keeps the list as it was.
    for (const char* text : {"abc", "-1", "1.5", "", "0 or 1=1", "30 or 1=1"}) {
        dialogs.clear();
        w.Edit1->setText(QString::fromLatin1(text));
        ASSERT_TRUE(click(w, QStringLiteral("BitBtn1")));
        // Text that starts with a valid number but goes on, such as 30 or 1=1, is refused the same
        // way as a plain non-number.
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入大于或等于0的整数！")) << text;
        EXPECT_EQ(listed(w), (QStringList{"g0"})) << text;
    }

    ASSERT_TRUE(click(w, QStringLiteral("BitBtn2")));
    EXPECT_FALSE(w.isVisible());
    // Closing puts the day box back to 1.
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("1"));
}

TEST_F(ReminderTest, MenuItemsShowTheWindowsCreatedAtStart)
{
    // The registry and the start-up dialogs are rebuilt, so this test's main window gets freshly
    // created start-up windows.
    WindowRegistry::instance().clear();
    ClearStartupDialogs();
    RegisterAllWindows();
    addMember(QStringLiteral("t1"), QStringLiteral("1991-01-15"));
    // [dl] srtx=T asks for the birthday reminder when the main window is shown.
    home->write(QStringLiteral("Default.ini"), "[dl]\nsrtx=T\n");
    {
        // The inner block destroys the main window before the registry and the start-up dialogs
        // are cleared below.
        Tform1 main;
        CreateStartupDialogs(&main);
        auto* birthday = qobject_cast<TSRTX*>(StartupDialog(QStringLiteral("TSRTX")));
        auto* lost = qobject_cast<TXFTX*>(StartupDialog(QStringLiteral("TXFTX")));
        ASSERT_TRUE(birthday && lost);
        // Created at start, but hidden until the main window is shown.
        EXPECT_FALSE(birthday->isVisible());
        main.show();  // the login setting shows today's birthdays
        EXPECT_TRUE(birthday->isVisible());
        EXPECT_EQ(listed(*birthday), QStringList{"t1"});

        EXPECT_FALSE(lost->isVisible());
        // The BB_KHLS menu item shows the lost-customer window that was made at start.
        main.ClickMenuItem(QStringLiteral("BB_KHLS"));
        EXPECT_TRUE(lost->isVisible());

        ASSERT_TRUE(main.MenuItemEnabled(QStringLiteral("BB_XQBJ")));
        main.ClickMenuItem(QStringLiteral("BB_XQBJ"));
        // The expiry window is not a start-up dialog; the menu item creates it through the
        // registry.
        QWidget* expiry = WindowRegistry::instance().live(QStringLiteral("BB_XQBJ"));
        ASSERT_TRUE(qobject_cast<TYXQ*>(expiry));
        EXPECT_TRUE(expiry->isVisible());
        expiry->close();
        main.ClickMenuItem(QStringLiteral("BB_XQBJ"));
        // Closing does not destroy it, so the second click shows the same instance.
        EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("BB_XQBJ")), expiry) << "the same window again";
        EXPECT_TRUE(expiry->isVisible());
    }
    WindowRegistry::instance().clear();
    ClearStartupDialogs();
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

}  // namespace zq::test
