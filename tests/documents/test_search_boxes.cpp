// Every look-up behind a search box: what the staff type is bounded (and taken
// literally, but in the label window's code box), so even a box full of "%" is an
// ordinary search, and a look-up the engine cannot run says so in Chinese.
#include "db/search_text.h"
#include "document_store.h"
#include "label_rules.h"
#include "purchase_rules.h"
#include "recharge_rules.h"
#include "rental_customer.h"
#include "rental_document.h"
#include "sales_lines.h"
#include "support/test_env.h"

#include <functional>

namespace zq::test {

namespace {

// One search box under test: the name shown in failure traces, a typed text that should match
// exactly one seeded row, a call that runs the look-up and returns how many rows it found, and two
// flags that pick which checks apply.
struct LookUp {
    const char* name;
    const char* found;                                // a normal text that finds one row
    std::function<int(Database&, const QString&)> run;  // rows found
    // Only rows with this set are run in the engine-error test. The others build a statement that
    // is run through rows() here, so any error text would come from the test, not the look-up.
    bool chineseOnError;                              // the function itself reports engine errors
    // Only "label goods" sets this. For it, a box of "%" matches the seeded goods row instead of
    // nothing.
    bool wildcards = false;                           // "%" and "_" keep their LIKE meaning
};

// Counts the rows of a look-up that hands back a bound statement rather than results. This lets
// those look-ups share the same count-returning form as the rest.
int rows(Database& db, const BoundStatement& query)
{
    return int(QueryRows(db, query).size());
}

// "wf" is meant to find the seeded customer (JP 'WF') and "hs" the seeded goods (JP 'HSSP'). The
// stock look-ups also rely on the seeded stock row.
const LookUp lookUps[] = {
    {"sales customer", "wf", [](Database& db, const QString& t) { return int(FindCustomers(db, t, false).size()); }, true},
    {"sales stock count", "hs", [](Database& db, const QString& t) { return CountSalesStockMatches(db, t); }, true},
    {"sales first stock", "hs",
     [](Database& db, const QString& t) { return FirstSalesStockMatch(db, t) ? 1 : 0; }, true},
    {"sales stock list", "hs", [](Database& db, const QString& t) { return rows(db, SalesStockMatchListQuery(t)); }, false},
    {"sales return goods", "hs", [](Database& db, const QString& t) { return rows(db, ReturnGoodsQuery(t)); }, false},
    {"receipt scan", "hs", [](Database& db, const QString& t) { return rows(db, ReceiptScanQuery(t)); }, false},
    {"return scan", "hs", [](Database& db, const QString& t) { return rows(db, ReturnScanQuery(t)); }, false},
    {"return list", "hs", [](Database& db, const QString& t) { return rows(db, ReturnMatchListQuery(t)); }, false},
    {"recharge customer", "wf",
     [](Database& db, const QString& t) { return int(FindRechargeCustomers(db, t, 50).size()); }, true},
    {"rental customer", "wf",
     [](Database& db, const QString& t) { return int(FindRentalCustomers(db, t, false).size()); }, true},
    {"rental stock", "hs", [](Database& db, const QString& t) { return int(FindRentalStock(db, t, true).size()); }, true},
    {"label goods", "hs", [](Database& db, const QString& t) { return int(FindLabelGoods(db, t).size()); }, true,
     true},
};

}  // namespace

class SearchBoxTest : public DbTest {
protected:
    // Seeds one goods row with stock 2 and one customer. Each look-up's found text should hit
    // exactly one of these.
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, TXM, JP) VALUES ('1001', '婚纱', '6900001', 'HSSP')"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, KCSL) VALUES ('1001', 2)"));
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, KH, JP, DH) VALUES ('K01', '王芳', 'C01', 'WF', '138')"));
    }
};

TEST_F(SearchBoxTest, TypedTextIsLiteralAndBounded)
{
    // 32767 characters is far longer than a search box should pass through. The final check uses
    // it to show the pattern is bounded.
    const QString allPercent(32767, QLatin1Char('%'));
    const QString underscores(5000, QLatin1Char('_'));
    for (const LookUp& l : lookUps) {
        SCOPED_TRACE(l.name);
        // The lower-case text and its upper-case form must both find the one row, so every look-up
        // matches without regard to case.
        EXPECT_EQ(l.run(database(), QString::fromUtf8(l.found)), 1);
        EXPECT_EQ(l.run(database(), QString::fromUtf8(l.found).toUpper()), 1);
        // -1 stays if the look-up throws, so the following equality also fails rather than passing
        // on a stale count.
        int found = -1;
        EXPECT_NO_THROW(found = l.run(database(), allPercent));
        // A box of "%" is an ordinary literal text except in the wildcard look-up, where it still
        // matches everything and so the one row.
        EXPECT_EQ(found, l.wildcards ? 1 : 0);
        EXPECT_NO_THROW(found = l.run(database(), underscores));
        // A long run of underscores finds nothing in any look-up.
        EXPECT_EQ(found, 0);
        EXPECT_EQ(l.run(database(), QStringLiteral("%")), l.wildcards ? 1 : 0);
    }
    // Going by the expected size, the text is cut to kLongestSearchText characters, each kept '%'
    // becomes two characters, and two more wrap the pattern.
    EXPECT_EQ(LikeContainsPattern(allPercent).size(), 2 + 2 * kLongestSearchText);
}

TEST_F(SearchBoxTest, AnEngineErrorInALookUpIsReportedInChinese)
{
    // Renaming both base tables makes every look-up fail inside the engine rather than just find
    // nothing.
    database().exec(QStringLiteral("ALTER TABLE bm_sp RENAME TO bm_sp_away"));
    database().exec(QStringLiteral("ALTER TABLE bm_kh RENAME TO bm_kh_away"));
    for (const LookUp& l : lookUps) {
        if (!l.chineseOnError)
            continue;
        SCOPED_TRACE(l.name);
        try {
            l.run(database(), QString::fromUtf8(l.found));
            // Reached only when the look-up returned normally, which counts as a failure here.
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            // The message must carry the Chinese prefix and must not pass the engine's own English
            // text through to the user.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("查找没有完成："))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("no such"))) << e.message().toStdString();
        }
    }
}

}  // namespace zq::test
