/*
 * Checks the member rules apart from any window: reading the leading number of a code, proposing
 * the next member code, counting members per level, choosing recent members by days, checking a
 * new member, and adding one with points for the introducer. The tests that need tables use
 * MemberRulesTest, whose database already holds the walk-in customer with code 999; the cleanup
 * keeps that row and the counts include it. The other tests call the rules directly under plain
 * TEST.
 */
#include "member_rules.h"

#include "customer_account.h"
#include "support/test_env.h"

namespace zq {
namespace {

// Adds helpers over the database fixture: codes are inserted and read back one column at a time.
class MemberRulesTest : public test::DbTest {
protected:
    // Each code gets the same name; the code is bound as a parameter, so codes with quotes go in
    // unchanged.
    void members(const QStringList& codes)
    {
        for (const QString& code : codes)
            database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC) VALUES (?, '会员')"), {code});
    }
    // Builds zero-padded codes, from and to both included: numbered(1, 3, 4) gives 0001, 0002,
    // 0003, and a range with from above to gives none.
    QStringList numbered(int from, int to, int width)
    {
        QStringList codes;
        for (int i = from; i <= to; ++i)
            codes << QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
        return codes;
    }
    // The column text is pasted into the SQL, so it may be an expression such as a concatenation
    // with '|'; only the code is bound.
    QVariant column(const QString& code, const QString& name)
    {
        return scalar(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM bm_kh WHERE BM = ?"), {code});
    }
};

// Spaces are skipped, at most one point is taken, trailing zeros after it go ("7.00" gives "7"), a
// sign is no digit ("-5" gives "0"), and a number longer than any integer is kept as text.
TEST(MemberCodeNumber, LeadingNumberSkipsBlanksAndStopsAtTheFirstOtherCharacter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0120", "120"}, {" 1 2a3", "12"}, {"abc", "0"}, {"", "0"},   {"12.50", "12.5"},
        {"1.2.3", "1.2"}, {"000", "0"},    {"7.00", "7"}, {"-5", "0"}, {"99999999999999999999999", "99999999999999999999999"},
    };
    for (const auto& [code, number] : cases)
        EXPECT_EQ(LeadingNumber(QString::fromLatin1(code)), QString::fromLatin1(number)) << code;
    // The comparison is by value and not by text: as text "1000" would sort before "999".
    EXPECT_GT(CompareLeadingNumbers(QStringLiteral("1000"), QStringLiteral("999")), 0);
    EXPECT_LT(CompareLeadingNumbers(QStringLiteral("12.5"), QStringLiteral("12.75")), 0);
    EXPECT_GT(CompareLeadingNumbers(QStringLiteral("13"), QStringLiteral("12.75")), 0);
    EXPECT_EQ(CompareLeadingNumbers(QStringLiteral("12"), QStringLiteral("12")), 0);
}

// Every case starts from the walk-in customer alone and stores its codes, then checks the proposed
// code, which keeps the width of the code it follows.
TEST_F(MemberRulesTest, ProposalFollowsTheLastCodeBelow999AndTheLargestNumberFromThereOn)
{
    struct Case {
        QStringList codes;
        const char* proposal;
    };
    // "1204" follows 1203, the largest number, and not 0457, the last stored code; 1203 is above
    // 999.
    const Case cases[] = {
        {numbered(1, 57, 4), "0058"},
        {{"0001", "1203", "0457"}, "1204"},
        {numbered(1, 998, 3), "999"},           // the walk-in customer's code: refused when stored
        {{"001", "002", "A7"}, ""},             // the last code in code order is no number
        {{"0998", "0999"}, "1000"},             // a largest 999 goes on to 1000, not round to 000
        {{"12", "9999"}, "10000"},
        {{}, ""},                               // only the walk-in customer
        {{"005", "abc"}, ""},
    };
    // Codes from an earlier case would change the proposal, so all rows go except 999.
    for (const Case& c : cases) {
        database().exec(QStringLiteral("DELETE FROM bm_kh WHERE BM <> '999'"));
        members(c.codes);
        // The trace is cut to 40 characters because numbered(1, 998, 3) joins to a very long text.
        EXPECT_EQ(ProposeMemberCode(database()), QString::fromLatin1(c.proposal)) << c.codes.join(',').left(40).toStdString();
    }
}

// The four rows and the walk-in customer make 5. 004 and the walk-in customer have no level, so
// they give "有2个" with no level name; 金卡 gives 2 and 银卡 gives 1.
TEST_F(MemberRulesTest, StatisticsCountEveryCustomerAndOneEntryPerLevel)
{
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, JB) VALUES ('001', '金卡'), ('002', '银卡'), ('003', '金卡'), ('004', NULL)"));
    const MemberStatistics stats = ReadMemberStatistics(database());
    EXPECT_EQ(stats.count, QStringLiteral("5"));  // the walk-in customer counts
    EXPECT_EQ(stats.levels, (QStringList{QStringLiteral("有2个"), QStringLiteral("有2个金卡"), QStringLiteral("有1个银卡")}));
}

// Today is 2026-01-15. "7" takes 001 (today) and 002 (six days back) but not 003 (seven days
// back), so the window is today and the six days before it. "7.5" acts as 7, "1" takes today only
// and "0" takes nothing.
TEST_F(MemberRulesTest, RecentMembersAreThoseWhoJoinedInTheLastDaysTodayIncluded)
{
    database().exec(QStringLiteral("UPDATE bm_kh SET RQ = '2026-01-15' WHERE BM = '999'"));
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, RQ) VALUES ('001', '2026-01-15'), ('002', '2026-01-09'), "
                                   "('003', '2026-01-08'), ('004', NULL), ('005', '1900-03-01')"));
    // Runs the built query with its bound parameters and joins the codes in the order the query
    // returns them.
    auto listed = [this](const QString& days) {
        const MemberListQuery q = RecentMembersQuery(days, QDate(2026, 1, 15));
        QStringList codes;
        Statement st = database().prepare(q.sql);
        st.bindAll(q.params);
        while (st.step())
            codes << st.value(QStringLiteral("BM")).toString();
        return codes.join(',');
    };
    // Text that is no number, and a negative count, list every member, 004 with no date too, but
    // not the walk-in customer. A huge count lists every dated row, the walk-in customer and 1900
    // included, but not 004.
    const std::pair<const char*, const char*> cases[] = {
        {"7", "001,002,999"},  {"7.5", "001,002,999"}, {"0", ""},    {"1", "001,999"},
        {"8", "001,002,003,999"},
        {"", "001,002,003,004,005"},  // not a number: every member, without the walk-in customer
        {"abc", "001,002,003,004,005"}, {"-1", "001,002,003,004,005"},
        {"99999999", "001,002,003,005,999"},
        {"99999999999999999999999", "001,002,003,005,999"},
    };
    for (const auto& [days, codes] : cases)
        EXPECT_EQ(listed(QString::fromLatin1(days)), QString::fromLatin1(codes)) << days;
}

// CheckNewMember names the first field it refuses, or gives an empty field when it accepts. Empty
// points and an empty factor pass. A factor of 0.1 passes while 0.09, 0, 5 and "1.2.3" fail.
// Points with extra text or a minus sign fail, and so does a blank or all-space code.
TEST(NewMemberCheck, RefusesBadPointsFactorsAndLongTextsBeforeAnythingRuns)
{
    struct Case {
        const char* code;
        const char* points;
        const char* factor;
        const char* field;  // "" = accepted
    };
    const Case cases[] = {
        {"0001", "50", "1", ""},       {"0001", "", "", ""},          {"0001", "0", "0.1", ""},
        {"", "50", "1", "BM"},         {"  ", "50", "1", "BM"},
        {"0001", "5,zjf=0", "1", "JF"}, {"0001", "abc", "1", "JF"},   {"0001", "-3", "1", "JF"},
        {"0001", "1", "0", "ZK"},      {"0001", "1", "5", "ZK"},      {"0001", "1", "1.2.3", "ZK"},
        {"0001", "1", "0.09", "ZK"},
    };
    for (const Case& c : cases) {
        NewMember m;
        m.BM = QString::fromLatin1(c.code);
        m.points = QString::fromLatin1(c.points);
        m.ZK = QString::fromLatin1(c.factor);
        EXPECT_EQ(CheckNewMember(m).field, QString::fromLatin1(c.field)) << c.code << "/" << c.points << "/" << c.factor;
    }
    // A name of 51 characters is refused as MC.
    NewMember longName;
    longName.BM = QStringLiteral("0001");
    longName.MC = QString(51, QLatin1Char('x'));
    EXPECT_EQ(CheckNewMember(longName).field, QStringLiteral("MC"));
    // The introducer's points lose their fraction: "12.9" credits 12.
    EXPECT_EQ(IntroducerPoints(QStringLiteral("12.9")), Decimal(12));
}

// The code holds a quote, so the insert must bind it and not paste it into the SQL. The lunar
// birthday goes to SRBAK and leaves SR empty. YXQZ is dropped because the card type is not 限时卡.
// TSJ is stored as 1.
TEST_F(MemberRulesTest, AddMemberStoresTheDetailsAndCreditsTheIntroducer)
{
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, JSRJF, ZJF, DXJF, SYJF) VALUES ('0001', '老会员', 3, 10, 4, 6), "
                                   "('0002', '空积分', NULL, NULL, NULL, NULL)"));
    NewMember m;
    m.BM = QStringLiteral("O'Neil");
    m.MC = QStringLiteral("新会员");
    m.JG = QStringLiteral("售价二");
    m.ZK = QStringLiteral("0.85");
    m.HYLX = QStringLiteral("储值卡");
    m.YXQZ = QDate(2027, 1, 1);  // not a time-limited card: not stored
    m.birthday = QDate(1990, 5, 6);
    m.lunarBirthday = true;
    m.RQ = QDate(2026, 1, 15);
    m.JSRBM = QStringLiteral("0001");
    m.JSR = QStringLiteral("老会员");
    m.points = QStringLiteral("50");
    m.TSJ = true;
    AddMember(database(), m);
    EXPECT_EQ(column(m.BM, QStringLiteral("MC || '|' || JG || '|' || ZK || '|' || HYLX || '|' || RQ || '|' || TSJ || '|' || JSR")).toString(),
              QStringLiteral("新会员|售价二|0.85|储值卡|2026-01-15|1|老会员"));
    EXPECT_TRUE(column(m.BM, QStringLiteral("YXQZ")).isNull());
    EXPECT_TRUE(column(m.BM, QStringLiteral("SR")).isNull());
    EXPECT_EQ(column(m.BM, QStringLiteral("SRBAK")).toString(), QStringLiteral("1990-05-06"));
    EXPECT_TRUE(column(m.BM, QStringLiteral("HQ")).isNull());
    // 50 points move introducer 0001 from 3/10/6 to JSRJF 53, ZJF 60 and SYJF 56; DXJF stays 4.
    EXPECT_EQ(column(QStringLiteral("0001"), QStringLiteral("JSRJF || '|' || ZJF || '|' || SYJF || '|' || DXJF")).toString(),
              QStringLiteral("53.0|60.0|56.0|4.0"));

    // A time-limited card keeps its end of validity; a solar birthday goes to SR.
    NewMember second;
    // With no factor given, ZK is stored as 1.0; the solar birthday goes to SR and HQ keeps its
    // date.
    second.BM = QStringLiteral("0003");
    second.HYLX = QStringLiteral("限时卡");
    second.YXQZ = QDate(2027, 1, 1);
    second.birthday = QDate(1991, 2, 3);
    second.HQ = QDate(2026, 5, 20);
    second.JSRBM = QStringLiteral("0002");
    second.points = QStringLiteral("50");
    AddMember(database(), second);
    EXPECT_EQ(column(QStringLiteral("0003"), QStringLiteral("YXQZ || '|' || SR || '|' || HQ || '|' || ZK")).toString(),
              QStringLiteral("2027-01-01|1991-02-03|2026-05-20|1.0"));
    // The introducer's empty JSRJF, ZJF and SYJF count as 0, so 50 points leave each at 50.
    EXPECT_EQ(column(QStringLiteral("0002"), QStringLiteral("JSRJF || '|' || ZJF || '|' || SYJF")).toString(),
              QStringLiteral("50.0|50.0|50.0"));
}

// Code 999 is already taken by the walk-in customer, so the insert throws DbError. The
// introducer's ZJF stays at 10 and only the walk-in customer and 0001 remain, so no part of the
// add is kept.
TEST_F(MemberRulesTest, AFailedAddStoresNothingAndCreditsNothing)
{
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZJF) VALUES ('0001', '介绍人', 10)"));
    NewMember m;
    m.BM = QStringLiteral("999");  // the walk-in customer's code
    m.JSRBM = QStringLiteral("0001");
    m.points = QStringLiteral("50");
    EXPECT_THROW(AddMember(database(), m), DbError);
    EXPECT_EQ(column(QStringLiteral("0001"), QStringLiteral("ZJF")).toDouble(), 10.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_kh")).toInt(), 2);
}

}  // namespace
}  // namespace zq
