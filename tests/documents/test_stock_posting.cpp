// Stock rows moved by approvals and moved back by their cancels.
#include "stock_posting.h"

#include "settings_catalog.h"
#include "support/test_env.h"

namespace zq::test {

namespace {

// Parses a decimal text into a Decimal, so expected amounts are exact rather than binary doubles.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// A stock row as compared by the tests. The defaulted == compares every field, expiry included.
struct Row {
    QString SPBM, SCPH, SCPH1;
    QVariant YXQZ;
    Decimal KCSL, KCJE, CBJJ, JCSL;
    bool operator==(const Row&) const = default;
};

// Lets GoogleTest print a Row in a failure message, with amounts to four places.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.SPBM.toStdString() << "/" << r.SCPH.toStdString() << "/" << r.SCPH1.toStdString() << " YXQZ="
        << r.YXQZ.toString().toStdString() << " KCSL=" << r.KCSL.toString(4).toStdString()
        << " KCJE=" << r.KCJE.toString(4).toStdString() << " CBJJ=" << r.CBJJ.toString(4).toStdString()
        << " JCSL=" << r.JCSL.toString(4).toStdString();
}

// Builds a move for one stock key: goods, colour SCPH and the fixed SCPH1 '均码'. dQ, dV and dL are
// the changes to quantity, value and lent-out quantity. A null colour gives a null QString, and
// the expiry is set only when one is given.
StockMove Move(const char* spbm, const char* scph, const char* dq, const char* dv, const char* dl = "0",
               std::optional<QString> yxqz = std::nullopt)
{
    StockMove m;
    m.SPBM = QString::fromUtf8(spbm);
    m.SCPH = scph ? QString::fromUtf8(scph) : QString();
    m.SCPH1 = QStringLiteral("均码");
    m.YXQZ = std::move(yxqz);
    m.dQ = D(dq);
    m.dV = D(dv);
    m.dL = D(dl);
    return m;
}

class StockPostingTest : public DbTest {
protected:
    void addRow(const char* spbm, const char* scph, const char* kcsl, const char* kcje, const char* cbjj,
                const char* jcsl = "0", const QVariant& yxqz = {})
    {
        // Amounts are stored as doubles converted from the decimal texts.
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, YXQZ, KCSL, KCJE, CBJJ, JCSL) "
                                       "VALUES (?, ?, '均码', ?, ?, ?, ?, ?)"),
                        {QString::fromUtf8(spbm), QString::fromUtf8(scph), yxqz, D(kcsl).toDouble(),
                         D(kcje).toDouble(), D(cbjj).toDouble(), D(jcsl).toDouble()});
    }
    QList<Row> rows()
    {
        Statement s = database().prepare(QStringLiteral(
            "SELECT SPBM, SCPH, SCPH1, YXQZ, KCSL, KCJE, CBJJ, JCSL FROM kc_kcdtb ORDER BY rowid"));
        QList<Row> out;
        while (s.step()) {
            out << Row{s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), s.value(3),
                       Decimal::fromVariant(s.value(4)), Decimal::fromVariant(s.value(5)),
                       Decimal::fromVariant(s.value(6)), Decimal::fromVariant(s.value(7))};
        }
        return out;
    }
    // Posts the moves in one transaction as an approval does; returns the warnings.
    QStringList post(NegativeStock behaviour, const QList<StockMove>& moves)
    {
        // Every move in the list posts under one transaction. A refusal thrown by post() skips the
        // commit, so the rows written earlier are rolled back.
        Transaction tx(database());
        StockPosting posting(database(), behaviour);
        for (const StockMove& m : moves)
            posting.post(m);
        tx.commit();
        // Warnings are collected across all moves of this posting, in order.
        return posting.warnings();
    }
};

Row R(const char* spbm, const char* scph, const char* kcsl, const char* kcje, const char* cbjj, const char* jcsl = "0",
      const QVariant& yxqz = {})
{
    return Row{QString::fromUtf8(spbm), QString::fromUtf8(scph), QStringLiteral("均码"), yxqz, D(kcsl), D(kcje),
               D(cbjj), D(jcsl)};
}

}  // namespace

TEST_F(StockPostingTest, MovesRowsByTheCases)
{
    struct Case {
        const char* name;
        QList<Row> before;
        QList<StockMove> moves;
        NegativeStock behaviour;
        QList<Row> after;
        QStringList warnings;
    };
    const QString buy = StockNegativePurchaseWarning;
    const QString count = StockNegativeStocktakingWarning;
    // Worked example, "second receipt": 2 units worth 100 plus 1 worth 80 make 3 worth 180, an
    // average of 60. "Emptying": 100 − 99.99 leaves 0.01 of value with quantity 0, and the average
    // stays 33.33. "Negative value": −8.025 / 3 = −2.675, which rounds half up away from zero to
    // −2.68.
    const QList<Case> cases = {
        {"receipt into a new key", {}, {Move("A", "通用", "2", "100")}, NegativeStock::WarnPurchase,
         {R("A", "通用", "2", "100", "50")}, {}},
        {"second receipt raises the average by value", {R("A", "通用", "2", "100", "50")},
         {Move("A", "通用", "1", "80")}, NegativeStock::WarnPurchase, {R("A", "通用", "3", "180", "60")}, {}},
        {"thirds round half up", {}, {Move("A", "通用", "3", "100"), Move("B", "通用", "3", "200")},
         NegativeStock::WarnPurchase, {R("A", "通用", "3", "100", "33.33"), R("B", "通用", "3", "200", "66.67")}, {}},
        {"exact quotient, not one rounded to four places first", {}, {Move("A", "通用", "200", "200.99")},
         NegativeStock::WarnPurchase, {R("A", "通用", "200", "200.99", "1.00")}, {}},
        {"emptying a row keeps the residue and the last average", {R("A", "通用", "3", "100", "33.33")},
         {Move("A", "通用", "-3", "-99.99")}, NegativeStock::RefuseWhenSet, {R("A", "通用", "0", "0.01", "33.33")}, {}},
        {"colour compared without case", {R("A", "Red", "1", "10", "10")}, {Move("A", "red", "1", "20")},
         NegativeStock::WarnPurchase, {R("A", "Red", "2", "30", "15")}, {}},
        {"a null colour is the empty-colour row", {R("A", "", "1", "10", "10")}, {Move("A", nullptr, "1", "10")},
         NegativeStock::WarnPurchase, {R("A", "", "2", "20", "10")}, {}},
        {"purchase return below zero warns and writes", {R("A", "通用", "1", "50", "50")},
         {Move("A", "通用", "-2", "-100")}, NegativeStock::WarnPurchase, {R("A", "通用", "-1", "-50", "50")}, {buy}},
        {"stocktaking below zero warns with its own text", {}, {Move("A", "通用", "-1", "0")},
         NegativeStock::WarnStocktaking, {R("A", "通用", "-1", "0", "0")}, {count}},
        {"exactly zero is no shortage", {R("A", "通用", "1", "50", "50")}, {Move("A", "通用", "-1", "-50")},
         NegativeStock::WarnPurchase, {R("A", "通用", "0", "0", "50")}, {}},
        {"sales below zero without the setting post silently", {R("A", "通用", "1", "50", "50")},
         {Move("A", "通用", "-2", "-100")}, NegativeStock::RefuseWhenSet, {R("A", "通用", "-1", "-50", "50")}, {}},
        {"a receipt into a negative row computes no average", {R("A", "通用", "-3", "-150", "50")},
         {Move("A", "通用", "2", "120")}, NegativeStock::WarnPurchase, {R("A", "通用", "-1", "-30", "50")}, {buy}},
        {"rental moves into the lent-out quantity", {R("A", "通用", "2", "100", "50")},
         {Move("A", "通用", "-1", "-50", "1")}, NegativeStock::RefuseWhenSet, {R("A", "通用", "1", "50", "50", "1")}, {}},
        {"a negative value over a positive quantity keeps its sign", {}, {Move("A", "通用", "3", "-8.025")},
         NegativeStock::WarnPurchase, {R("A", "通用", "3", "-8.025", "-2.68")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty stock table. Seeded rows get no expiry.
        database().exec(QStringLiteral("DELETE FROM kc_kcdtb"));
        for (const Row& r : c.before)
            addRow(r.SPBM.toUtf8().constData(), r.SCPH.toUtf8().constData(), r.KCSL.toPlainString().toUtf8().constData(),
                   r.KCJE.toPlainString().toUtf8().constData(), r.CBJJ.toPlainString().toUtf8().constData(),
                   r.JCSL.toPlainString().toUtf8().constData());
        // The warnings are compared as a list, so their count and order both matter.
        EXPECT_EQ(post(c.behaviour, c.moves), c.warnings);
        EXPECT_EQ(rows(), c.after);
    }
}

TEST_F(StockPostingTest, ExpiryIsOverwrittenOnlyByMovesThatCarryOne)
{
    addRow("A", "通用", "1", "10", "10", "0", QStringLiteral("2026-03-01"));
    // This move carries no expiry and leaves the stored date alone. The next one carries a date
    // and replaces it.
    post(NegativeStock::RefuseWhenSet, {Move("A", "通用", "-1", "-10", "1")});
    EXPECT_EQ(rows().value(0).YXQZ.toString(), QStringLiteral("2026-03-01"));
    post(NegativeStock::WarnPurchase, {Move("A", "通用", "1", "10", "0", QStringLiteral("2027-01-31"))});
    EXPECT_EQ(rows().value(0).YXQZ.toString(), QStringLiteral("2027-01-31"));
}

TEST_F(StockPostingTest, RefusalUnderTheSettingRollsBackEarlierRowsOfTheSameApproval)
{
    // With this setting on, a move posted under RefuseWhenSet that would take a row below zero is
    // refused.
    ASSERT_TRUE(WriteSetting(settings::xsd_NOFKC, QStringLiteral("T")));
    addRow("A", "通用", "5", "100", "20");
    addRow("B", "通用", "1", "10", "10");
    const QList<Row> before = rows();
    try {
        // A's decrease and the new key C post first. B going from 1 to −1 then triggers the
        // refusal, and the check that follows requires all three to be undone.
        post(NegativeStock::RefuseWhenSet, {Move("A", "通用", "-2", "-40"), Move("C", "通用", "1", "1"),
                                            Move("B", "通用", "-2", "-20")});
        ADD_FAILURE() << "no refusal";
    } catch (const StockRefused& e) {
        EXPECT_EQ(e.message(), StockNegativeRefusal);
    }
    EXPECT_EQ(rows(), before);

    // The purchase and stocktaking steps never refuse, whatever the setting.
    EXPECT_EQ(post(NegativeStock::WarnPurchase, {Move("B", "通用", "-2", "-20")}),
              QStringList{StockNegativePurchaseWarning});
}

TEST_F(StockPostingTest, ApproveThenCancelRestoresEveryColumn)
{
    addRow("A", "通用", "3", "100", "33.33", "1", QStringLiteral("2026-05-05"));
    addRow("B", "通用", "2", "50.5", "25.25");
    const QList<Row> before = rows();
    const QList<StockMove> approve = {Move("A", "通用", "-3", "-99.99", "3"), Move("B", "通用", "1", "19.99"),
                                      Move("N", "通用", "4", "10")};
    QList<StockMove> cancel;
    // Each move is copied and every delta is negated, so the cancel mirrors the approval exactly.
    for (StockMove m : approve) {
        m.dQ = -m.dQ;
        m.dV = -m.dV;
        m.dL = -m.dL;
        cancel << m;
    }
    post(NegativeStock::RefuseWhenSet, approve);
    EXPECT_NE(rows(), before);
    post(NegativeStock::RefuseWhenSet, cancel);
    QList<Row> after = rows();
    // The key first posted by the approval stays, emptied.
    ASSERT_EQ(after.size(), 3);
    // The key N, created by the approval, remains with quantity and value 0. It keeps its average
    // of 10 / 4 = 2.50.
    EXPECT_EQ(after.takeLast(), R("N", "通用", "0", "0", "2.50"));
    EXPECT_EQ(after, before);
}

TEST_F(StockPostingTest, PostsOnlyInsideATransaction)
{
    StockPosting posting(database(), NegativeStock::WarnPurchase);
    // Posting outside a transaction throws DbError and writes nothing.
    EXPECT_THROW(posting.post(Move("A", "通用", "1", "1")), DbError);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(StockPostingTest, AverageCostRoundsTheExactQuotient)
{
    // The average is value ÷ quantity rounded to two places, half up. 200.99 / 200 = 1.00495 gives
    // 1.00, while rounding to four places first would give 1.0050 and then 1.01.
    EXPECT_EQ(AverageCost(D("200.99"), D("200")), D("1.00"));
    EXPECT_EQ(AverageCost(D("201"), D("200")), D("1.01"));  // 1.005 exactly: half up
    EXPECT_EQ(AverageCost(D("-14"), D("1")), D("-14"));
    EXPECT_EQ(AverageCost(D("1"), D("0.0001")), D("10000"));
    // A quotient too large for the Decimal type throws std::overflow_error rather than wrapping.
    EXPECT_THROW(AverageCost(D("900000000000000"), D("0.0001")), std::overflow_error);
}

}  // namespace zq::test
