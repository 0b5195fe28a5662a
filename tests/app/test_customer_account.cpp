// Posting amounts, points and member levels to a customer's account.
#include "customer_account.h"
#include "support/test_env.h"

namespace zq::test {

namespace {

// Builds a Decimal straight from the text, so values such as 0.1 or 10.8 reach the code under test
// exactly instead of passing through a binary double.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// The account columns as read() returns them; JB is the level name and ZK the factor that the
// level tests expect to change together with it.
struct Account {
    Decimal LJXF, ZHQK, ZHYE, ZJF, DXJF, SYJF, ZK;
    QString JB;
};

class CustomerAccount : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Emptying bm_khjb means the only levels are those a test adds with addLevel, so a test
        // that adds none sees no level at all.
        database().exec(QStringLiteral("DELETE FROM bm_khjb"));
    }

    // A customer with the given account columns (the others at their defaults).
    void addCustomer(const QString& code, std::initializer_list<std::pair<const char*, QVariant>> columns,
                     bool autoUpgrade)
    {
        // Deleting first lets a loop of cases re-create the same customer on each pass from a
        // known row.
        database().exec(QStringLiteral("DELETE FROM bm_kh WHERE BM=?"), {code});
        QStringList names{QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("TSJ")};
        // TSJ carries the autoUpgrade flag as 1 or 0; the level tests expect JB and ZK to stay
        // unchanged when it is 0.
        QVariantList values{code, QStringLiteral("测试会员"), autoUpgrade ? 1 : 0};
        for (const auto& [name, value] : columns) {
            names << QString::fromLatin1(name);
            values << value;
        }
        // One placeholder per name: with columns ZHYE and ZJF this gives "BM,MC,TSJ,ZHYE,ZJF" and
        // five question marks, bound in the same order from values.
        database().exec(QStringLiteral("INSERT INTO bm_kh (%1) VALUES (%2)")
                            .arg(names.join(QLatin1Char(',')), QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                        values);
    }
    // lowest goes to QJF and highest to ZJF; going by the level tests, a highest of 0 leaves the
    // level open upwards.
    void addLevel(const QString& name, const char* factor, int lowest, int highest)
    {
        database().exec(QStringLiteral("INSERT INTO bm_khjb (BM, MC, ZK, QJF, ZJF) VALUES (?, ?, ?, ?, ?)"),
                        {name, name, D(factor).toDouble(), lowest, highest});
    }
    void addLevelsAB()
    {
        // A covers 0 up to 100 and B runs from 100 on, so a total of 99 gives A and 100 gives B.
        addLevel(QStringLiteral("A"), "0.95", 0, 100);
        addLevel(QStringLiteral("B"), "0.9", 100, 0);
    }
    Account read(const QString& code)
    {
        Statement s = database().prepare(
            QStringLiteral("SELECT LJXF, ZHQK, ZHYE, ZJF, DXJF, SYJF, ZK, JB FROM bm_kh WHERE BM=?"));
        s.bind(1, code);
        // A missing row fails the test here, but the method carries on and returns an Account of
        // default-constructed values.
        EXPECT_TRUE(s.step());
        Account a;
        a.LJXF = Decimal::fromVariant(s.value(0));
        a.ZHQK = Decimal::fromVariant(s.value(1));
        a.ZHYE = Decimal::fromVariant(s.value(2));
        a.ZJF = Decimal::fromVariant(s.value(3));
        a.DXJF = Decimal::fromVariant(s.value(4));
        a.SYJF = Decimal::fromVariant(s.value(5));
        a.ZK = Decimal::fromVariant(s.value(6));
        a.JB = s.value(7).toString();
        return a;
    }
    // Every column of the row, for before/after comparisons.
    QVariantList wholeRow(const QString& code)
    {
        Statement s = database().prepare(QStringLiteral("SELECT * FROM bm_kh WHERE BM=?"));
        s.bind(1, code);
        QVariantList values;
        // With no row the list stays empty, which the reversal test asserts against before it
        // compares rows.
        if (s.step()) {
            for (int i = 0; i < s.columnCount(); ++i)
                values << s.value(i);
        }
        return values;
    }

    const QString code = QStringLiteral("C001");
};

}  // namespace

TEST_F(CustomerAccount, PostsASale)
{
    addCustomer(code, {{"ZHYE", 50}, {"ZJF", 5}, {"DXJF", 2}, {"SYJF", 3}, {"ZK", 1}}, false);
    // Traced: LJXF is 0+100, ZHQK 0+20 and ZHYE 50−30 = 20. The 10.8 points are cut to 10, so ZJF
    // becomes 5+10 = 15 and SYJF 3+10 = 13, while DXJF stays at 2.
    PostCustomerAccount(database(), code, true, 100, 20, 30, D("10.8"));
    const Account a = read(code);
    EXPECT_EQ(a.LJXF, 100);
    EXPECT_EQ(a.ZHQK, 20);
    EXPECT_EQ(a.ZHYE, 20);
    EXPECT_EQ(a.ZJF, 15);
    EXPECT_EQ(a.SYJF, 13);
    EXPECT_EQ(a.DXJF, 2);
}

TEST_F(CustomerAccount, ReversalRestoresEveryColumn)
{
    addLevelsAB();
    addCustomer(code, {{"LJXF", 1234.56}, {"ZHQK", 0.3}, {"ZHYE", 50.1}, {"ZJF", 95}, {"DXJF", 7}, {"SYJF", 88},
                 {"ZK", 0.95}, {"JB", QStringLiteral("A")}},
                true);
    const QVariantList before = wholeRow(code);
    ASSERT_FALSE(before.isEmpty());
    // ZJF 95 plus 10.8 cut to 10 makes 105, which is at or above B's lowest of 100, so the level
    // moves from A to B.
    PostCustomerAccount(database(), code, true, D("199.99"), D("0.1"), D("0.2"), D("10.8"));
    EXPECT_EQ(read(code).ZJF, 105);
    EXPECT_EQ(read(code).JB, QStringLiteral("B"));
    // The same arguments with add false undo each change; the test expects 1234.56+199.99−199.99
    // to land exactly on 1234.56 again.
    PostCustomerAccount(database(), code, false, D("199.99"), D("0.1"), D("0.2"), D("10.8"));
    EXPECT_EQ(wholeRow(code), before);  // same doubles exactly, level A again
}

TEST_F(CustomerAccount, AmountsStayExactOverManyPostings)
{
    addCustomer(code, {{"ZHYE", 1}}, false);
    // Summing 0.1 ten times in doubles gives 0.9999999999999999, so the exact 1.0 and 0.0 checked
    // below hold only if the amounts are kept as decimals.
    for (int i = 0; i < 10; ++i)
        PostCustomerAccount(database(), code, true, D("0.1"), D("0.1"), D("0.1"), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LJXF FROM bm_kh WHERE BM=?"), {code}).toDouble(), 1.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM=?"), {code}).toDouble(), 0.0);
}

TEST_F(CustomerAccount, PointsAreCutTowardZero)
{
    struct Case {
        bool add;
        const char* points;
        int expectedTotal;  // from 20
    };
    // Each case starts from ZJF 20. Adding 10.8 gives +10 → 30, and taking 10.8 away gives 10.
    // Adding −3.5 gives −3 → 17, where a floor would give 16. Taking −3.5 away gives 23, and 0.99
    // cuts to 0.
    const Case cases[] = {
        {true, "10.8", 30}, {false, "10.8", 10}, {true, "-3.5", 17}, {false, "-3.5", 23}, {true, "0.99", 20},
    };
    for (const auto& c : cases) {
        addCustomer(code, {{"ZJF", 20}, {"DXJF", 5}, {"SYJF", 15}}, false);
        PostCustomerAccount(database(), code, c.add, 0, 0, 0, D(c.points));
        EXPECT_EQ(read(code).ZJF, c.expectedTotal) << c.add << " " << c.points;
        // DXJF stays at 5, so the remaining points follow the total minus 5.
        EXPECT_EQ(read(code).SYJF, c.expectedTotal - 5) << c.add << " " << c.points;
    }
}

// Stored value and remaining points never go below zero by a posting: the row is
// read inside the transaction, so a spend by another till meanwhile counts. A
// posting that raises them, or a row already below zero that is not lowered, passes.
TEST_F(CustomerAccount, NothingTakesStoredValueOrRemainingPointsBelowZero)
{
    struct Case {
        const char* name;
        const char* zhye;
        const char* syjf;  // ZJF is 20 + this, DXJF 20
        bool add;
        const char* storedValue;
        const char* points;
        const char* refusal;  // empty: posted
    };
    // Worked cases: 29.99−30 would leave −0.01, so it is refused. A balance of −5 cancelled with
    // add false rises to 25 and is allowed. 10 with add and −30 rises to 40, while add false would
    // give −20 and is refused. 7 remaining points less 8 would be −1 and is refused. −3 plus 1
    // point is −2 and is allowed, because it rises.
    const Case cases[] = {
        {"stored value to exactly zero", "30", "0", true, "30", "0", ""},
        {"stored value a cent short", "29.99", "0", true, "30", "0", "当前客户充值金额余额不足已支付！"},
        {"a cancel that gives stored value back", "-5", "0", false, "30", "0", ""},
        {"a recharge cancel after part was spent", "10", "0", true, "-30", "0", ""},
        {"a recharge cancel after part was spent, taken back", "10", "0", false, "-30", "0",
         "当前客户充值金额余额不足已支付！"},
        {"points taken back down to zero", "0", "8", false, "0", "8", ""},
        {"points taken back that were redeemed", "0", "7", false, "0", "8", "当前客户剩余积分不足，不能扣减积分！"},
        {"points earned while below zero", "0", "-3", true, "0", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decimal syjf = D(c.syjf);
        addCustomer(code, {{"ZHYE", D(c.zhye).toDouble()}, {"ZJF", (syjf + 20).toDouble()}, {"DXJF", 20}, {"SYJF", syjf.toDouble()}},
                    false);
        const QVariantList before = wholeRow(code);
        // Each case runs inside its own transaction and is rolled back at the end, so the next
        // case starts from a fresh row.
        Transaction tx(database());
        try {
            PostCustomerAccount(database(), code, c.add, 0, 0, D(c.storedValue), D(c.points));
            EXPECT_STREQ(c.refusal, "");
            // A row that began below zero may stay there, so the bound is the lower of zero and
            // the starting value.
            EXPECT_GE(read(code).ZHYE, std::min(Decimal(), D(c.zhye)));
        } catch (const AccountShort& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
            // A refusal must leave every column as it was before the call.
            EXPECT_EQ(wholeRow(code), before);
        }
        tx.rollback();
    }
}

TEST_F(CustomerAccount, LevelFollowsTotalPoints)
{
    addLevelsAB();
    struct Case {
        int startPoints;
        bool add;
        int points;
        const char* level;
        const char* factor;
    };
    // Taking 1 point from 100 drops the total to 99 and back into A. Adding 0 points to 50 still
    // replaces the starting level with A, so a posting sets the level even when the total does not
    // change.
    const Case cases[] = {
        {0, true, 99, "A", "0.95"},   {0, true, 100, "B", "0.9"},  {0, true, 5000, "B", "0.9"},
        {100, false, 1, "A", "0.95"},  // a cancel moves the customer down again
        {50, true, 0, "A", "0.95"},
    };
    for (const auto& c : cases) {
        // The starting level name matches no row in bm_khjb, so a changed JB shows that the
        // posting chose it.
        addCustomer(code, {{"ZJF", c.startPoints}, {"SYJF", c.startPoints}, {"ZK", 1}, {"JB", QStringLiteral("旧级别")}}, true);
        PostCustomerAccount(database(), code, c.add, 0, 0, 0, c.points);
        const Account a = read(code);
        EXPECT_EQ(a.JB, QString::fromUtf8(c.level)) << c.startPoints << "+" << c.points;
        EXPECT_EQ(a.ZK, D(c.factor)) << c.startPoints << "+" << c.points;
    }
}

TEST_F(CustomerAccount, LevelAndFactorStayWithoutAutoUpgradeOrMatchingLevel)
{
    addLevel(QStringLiteral("银卡"), "0.9", 100, 500);
    addLevel(QStringLiteral("金卡"), "0.8", 1000, 0);
    struct Case {
        bool autoUpgrade;
        int points;
    };
    // Without auto-upgrade, 200 and 2000 fall inside an entered level, yet nothing changes. With
    // it, 50 is below both levels, 700 lies in the gap between 500 and 1000, and −10 is below all.
    const Case cases[] = {{false, 200}, {false, 2000}, {true, 50}, {true, 700}, {true, -10}};
    for (const auto& c : cases) {
        // A total below zero keeps the remaining points at zero or above (old data where
        // the redeemed column went negative): no level holds it either.
        const int redeemed = std::min(c.points, 0);
        addCustomer(code, {{"ZK", 0.85}, {"JB", QStringLiteral("老会员")}, {"DXJF", redeemed}, {"SYJF", -redeemed}},
                    c.autoUpgrade);
        PostCustomerAccount(database(), code, true, 0, 0, 0, c.points);
        const Account a = read(code);
        EXPECT_EQ(a.JB, QStringLiteral("老会员")) << c.autoUpgrade << " " << c.points;
        EXPECT_EQ(a.ZK, D("0.85")) << c.autoUpgrade << " " << c.points;
        // The total is still posted when the level is left alone.
        EXPECT_EQ(a.ZJF, c.points);
    }
}

TEST_F(CustomerAccount, OverlappingLevelsTakeTheFirstEntered)
{
    // The first level starts at 0 and is open upwards, so 10 points fall in both levels; the test
    // expects the one inserted first.
    addLevel(QStringLiteral("钻石"), "0.7", 0, 0);
    addLevel(QStringLiteral("普通"), "1", 0, 100);
    addCustomer(code, {{"ZK", 1}}, true);
    PostCustomerAccount(database(), code, true, 0, 0, 0, 10);
    EXPECT_EQ(read(code).JB, QStringLiteral("钻石"));
}

TEST_F(CustomerAccount, UnknownCustomerThrowsAndTheCallersTransactionRollsBack)
{
    addCustomer(code, {{"ZHYE", 50}}, false);
    const QVariantList before = wholeRow(code);
    const qint64 customers = scalar(QStringLiteral("SELECT COUNT(*) FROM bm_kh")).toLongLong();
    {
        Transaction tx(database());
        // This posting succeeds; only leaving the block without a commit undoes it.
        PostCustomerAccount(database(), code, true, 100, 0, 30, 10);
        EXPECT_THROW(PostCustomerAccount(database(), QStringLiteral("NOBODY"), true, 100, 0, 0, 10), DbError);
        // the caller does not commit
    }
    EXPECT_EQ(wholeRow(code), before);
    // Neither posting left a change: the row is as before, and no customer row was added for the
    // unknown code.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM bm_kh")).toLongLong(), customers);
    EXPECT_EQ(database().transactionDepth(), 0);
}

TEST_F(CustomerAccount, TextInAMoneyColumnIsADbErrorSayingWhichColumn)
{
    addCustomer(code, {}, false);
    // The SQL console can write any text into a money column.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHQK = 'abc' WHERE BM = ?"), {code});
    try {
        PostCustomerAccount(database(), code, true, 100, 0, 0, 10);
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        // The message has to name the column that held the text, not only report a conversion
        // failure.
        EXPECT_TRUE(e.message().contains(QStringLiteral("ZHQK"))) << e.message().toStdString();
        EXPECT_TRUE(hasChinese(e.message()));
    }
    // The failed posting leaves no transaction open behind it.
    EXPECT_EQ(database().transactionDepth(), 0);
}

TEST_F(CustomerAccount, WritesInsideTheCallersTransaction)
{
    addCustomer(code, {}, false);
    {
        Transaction tx(database());
        PostCustomerAccount(database(), code, true, 10, 0, 0, 0);
        EXPECT_EQ(database().transactionDepth(), 1);  // its own savepoint is released, the caller's stays open
        tx.rollback();
    }
    // The rollback also undid the posting made inside it, so LJXF is back at its default.
    EXPECT_EQ(read(code).LJXF, 0);
    PostCustomerAccount(database(), code, true, 10, 0, 0, 0);  // without a caller's transaction it is written at once
    EXPECT_EQ(read(code).LJXF, 10);
}

}  // namespace zq::test
