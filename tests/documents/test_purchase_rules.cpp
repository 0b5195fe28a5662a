// Purchase receipts and returns: line amount, owed amount, scan look-ups, and the
// approvals against stock rows and supplier accounts, each undone by its cancel.
#include "purchase_rules.h"

#include "document_numbering.h"
#include "stock_posting.h"
#include "support/test_env.h"

namespace zq::test {

namespace {

// Builds an exact Decimal from text, so every amount in the cases below is written and compared as
// a decimal string.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Header table, line table and document type. run() chooses the approval rule by comparing the
// header table name.
const DocumentTables Receipt{QStringLiteral("rkd_zb"), QStringLiteral("rkd_mx"), DocumentType::PurchaseReceipt};
const DocumentTables Return{QStringLiteral("thd_zb"), QStringLiteral("thd_mx"), DocumentType::PurchaseReturn};

// One document line as text: goods code, colour (stored as SCPH), quantity and amount.
struct Line {
    const char* spbm;
    const char* colour;
    const char* sl;
    const char* je;
};

class PurchaseRulesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // G1 starts at LJJE 500 and ZHQK 200. Every cancel must bring it back to these figures.
        database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, LJJE, ZHQK) VALUES ('G1', '布料行', 500, 200)"));
    }
    // Adds a stock row with the fixed size 均码 and a fixed expiry. The text figures go through
    // Decimal first.
    void stock(const char* spbm, const char* colour, const char* kcsl, const char* kcje, const char* cbjj)
    {
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, YXQZ, KCSL, KCJE, CBJJ) "
                                       "VALUES (?, ?, '均码', '2027-01-01', ?, ?, ?)"),
                        {QString::fromUtf8(spbm), QString::fromUtf8(colour), D(kcsl).toDouble(), D(kcje).toDouble(),
                         D(cbjj).toDouble()});
    }
    // A stored, unapproved document.
    void store(const DocumentTables& t, const QString& id, const QString& supplier, const char* zje, const char* qk,
               const QList<Line>& lines)
    {
        // The header is stored with SH 'F', unapproved. Each line gets the fixed size and expiry,
        // so only code and colour tell rows apart.
        database().exec(QStringLiteral("INSERT INTO %1 (ID, GHSBM, GHSMC, ZJE, QK, SH) VALUES (?, ?, 'x', ?, ?, 'F')")
                            .arg(t.header),
                        {id, supplier, D(zje).toDouble(), D(qk).toDouble()});
        for (const Line& l : lines)
            database().exec(QStringLiteral("INSERT INTO %1 (ID, SPBM, SCPH, SCPH1, YXQZ, SL, JE) "
                                           "VALUES (?, ?, ?, '均码', '2028-01-15', ?, ?)")
                                .arg(t.lines),
                            {id, QString::fromUtf8(l.spbm), QString::fromUtf8(l.colour), D(l.sl).toDouble(),
                             D(l.je).toDouble()});
    }
    // Runs the receipt or return rule for one document. approve = false runs the cancel. The
    // returned list holds the warnings the rule raised.
    QStringList run(const DocumentTables& t, const QString& id, bool approve)
    {
        ApprovalContext c{database(), t, id, approve, {}};
        const ApprovalRule rule = t.header == Receipt.header ? ApprovalRule(ApprovePurchaseReceipt)
                                                             : ApprovalRule(ApprovePurchaseReturn);
        return RunApproval(database(), rule, c, [] {});
    }
    // "SPBM/SCPH KCSL KCJE CBJJ" of every stock row.
    QStringList stockRows()
    {
        // Sorted by code and colour, so comparisons against expected lists do not depend on
        // insertion order.
        Statement s = database().prepare(
            QStringLiteral("SELECT SPBM, SCPH, KCSL, KCJE, CBJJ FROM kc_kcdtb ORDER BY SPBM, SCPH"));
        QStringList out;
        while (s.step())
            out << QStringLiteral("%1/%2 %3 %4 %5")
                       .arg(s.value(0).toString(), s.value(1).toString(),
                            Decimal::fromVariant(s.value(2)).toString(2), Decimal::fromVariant(s.value(3)).toString(2),
                            Decimal::fromVariant(s.value(4)).toString(2));
        return out;
    }
    QString supplier(const char* code = "G1")
    {
        Statement s = database().prepare(QStringLiteral("SELECT LJJE, ZHQK FROM bm_ghs WHERE BM=?"));
        s.bind(1, QString::fromLatin1(code));
        // A missing supplier reads as "none" instead of failing the step.
        if (!s.step())
            return QStringLiteral("none");
        return Decimal::fromVariant(s.value(0)).toString(2) + QLatin1Char(' ') +
               Decimal::fromVariant(s.value(1)).toString(2);
    }
    QString flag(const DocumentTables& t, const QString& id)
    {
        return StoredApprovalFlag(database(), t.header, id);
    }
};

}  // namespace

TEST(PurchaseArithmetic, LineAmountAndOwedAmount)
{
    // Amounts round to two places: 3 × 33.335 = 100.005 → 100.01.
    EXPECT_EQ(PurchaseLineAmount(D("3"), D("33.335")), D("100.01"));
    // −2 × 10.005 = −20.010 → −20.01.
    EXPECT_EQ(PurchaseLineAmount(D("-2"), D("10.005")), D("-20.01"));  // half up on the magnitude
    EXPECT_EQ(PurchaseLineAmount(D("1.5"), D("0")), D("0"));

    struct Case {
        const char* total;
        std::optional<const char*> paid;
        const char* owed;
    };
    // Owed is total minus paid, and the whole total when nothing is paid. Overpaying gives 0, not
    // a negative: 100 − 150 → 0.
    for (const Case& c : {Case{"100", std::nullopt, "100"}, Case{"100", "100", "0"}, Case{"100", "30", "70"},
                          Case{"100", "150", "0"}, Case{"0", std::nullopt, "0"}}) {
        const std::optional<Decimal> paid = c.paid ? std::optional<Decimal>(D(*c.paid)) : std::nullopt;
        EXPECT_EQ(OwedAmount(D(c.total), paid), D(c.owed)) << c.total << " paid " << (c.paid ? *c.paid : "-");
    }
}

TEST_F(PurchaseRulesTest, ApprovalsMoveStockAndSupplierAndCancelsRestoreThem)
{
    struct Case {
        const char* name;
        DocumentTables tables;
        const char* zje;
        const char* qk;
        QList<Line> lines;
        QStringList stockAfter;
        const char* supplierAfter;
        int warnings;
        QStringList bornRows;
    };
    const QList<Case> cases = {
        {"receipt into a new and an existing row, colour without regard to case", Receipt, "180", "180",
         {{"A", "红", "2", "100"}, {"B", "white", "1", "80"}},
         {"A/红 2.00 100.00 50.00", "B/White 3.00 180.00 60.00"}, "680.00 380.00", 0, {"A/红 0.00 0.00 50.00"}},
        {"receipt partly paid", Receipt, "1000", "1000", {{"A", "红", "10", "1000"}},
         {"A/红 10.00 1000.00 100.00", "B/White 2.00 100.00 50.00"}, "1500.00 1200.00", 0, {"A/红 0.00 0.00 100.00"}},
        {"return at the average cost", Return, "100", "40", {{"B", "White", "1", "50"}},
         {"B/White 1.00 50.00 50.00"}, "400.00 160.00", 0, {}},
        {"return below zero", Return, "150", "0", {{"B", "white", "3", "150"}},
         {"B/White -1.00 -50.00 50.00"}, "350.00 200.00", 1, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the single row B/White 2 / 100 / 50.
        database().exec(QStringLiteral("DELETE FROM kc_kcdtb"));
        stock("B", "White", "2", "100", "50");
        const QStringList before = stockRows();
        // Each case gets its own number, for example n = 1 → "2026011500000001", so stored
        // documents never collide.
        const QString id = QStringLiteral("202601150000%1").arg(++n, 4, 10, QLatin1Char('0'));
        store(c.tables, id, QStringLiteral("g1"), c.zje, c.qk, c.lines);

        const QStringList warnings = run(c.tables, id, true);
        EXPECT_EQ(stockRows(), c.stockAfter);
        EXPECT_EQ(supplier(), QString::fromLatin1(c.supplierAfter));
        EXPECT_EQ(flag(c.tables, id), QStringLiteral("T"));
        EXPECT_EQ(warnings.size(), c.warnings);
        for (const QString& w : warnings)
            EXPECT_EQ(w, StockNegativePurchaseWarning);

        // The cancel must set the flag back to F and return the supplier to its starting figures.
        run(c.tables, id, false);
        EXPECT_EQ(flag(c.tables, id), QStringLiteral("F"));
        EXPECT_EQ(supplier(), QStringLiteral("500.00 200.00"));
        // Rows born by the approval stay, at zero, keeping their last average cost.
        QStringList restored = before;
        // Rows the approval created are expected at zero beside the original rows. Sorting lines
        // the list up with stockRows' order.
        restored << c.bornRows;
        restored.sort();
        EXPECT_EQ(stockRows(), restored);
    }
}

TEST_F(PurchaseRulesTest, CancelAfterAPaymentTakesOffOnlyWhatIsStillOpen)
{
    store(Receipt, QStringLiteral("2026011500000001"), QStringLiteral("G1"), "1000", "1000", {{"A", "通用", "1", "1000"}});
    run(Receipt, QStringLiteral("2026011500000001"), true);
    // 500 + 1000 and 200 + 1000, since the whole 1000 is owed.
    EXPECT_EQ(supplier(), QStringLiteral("1500.00 1200.00"));
    // A payment of 400.00 settled part of it.
    database().exec(QStringLiteral("UPDATE rkd_zb SET QK=600, HK=400"));
    run(Receipt, QStringLiteral("2026011500000001"), false);
    // The cancel takes back the full total from LJJE (1500 − 1000) but only the open 600 from ZHQK
    // (1200 − 600).
    EXPECT_EQ(supplier(), QStringLiteral("500.00 600.00"));
}

TEST_F(PurchaseRulesTest, AReturnRefundedInFullLeavesTheAmountOwed)
{
    stock("A", "通用", "5", "250", "50");
    store(Return, QStringLiteral("2026011500000001"), QStringLiteral("G1"), "100", "0", {{"A", "通用", "2", "100"}});
    // QK is 0, so only LJJE drops, 500 − 100; ZHQK stays 200.
    run(Return, QStringLiteral("2026011500000001"), true);
    EXPECT_EQ(stockRows(), QStringList{QStringLiteral("A/通用 3.00 150.00 50.00")});
    EXPECT_EQ(supplier(), QStringLiteral("400.00 200.00"));
}

TEST_F(PurchaseRulesTest, AnUnknownSupplierFailsTheApprovalAndNothingMoves)
{
    stock("A", "通用", "5", "250", "50");
    // An unknown code, a quoted OR clause and a 200-character code. None may reach a supplier row.
    for (const QString& code : {QStringLiteral("G9"), QStringLiteral("G1' OR '1'='1"), QString(200, QChar(u'供'))}) {
        SCOPED_TRACE(code.left(20).toStdString());
        // The tables are cleared on each pass so the same document number can be stored again.
        database().exec(QStringLiteral("DELETE FROM rkd_zb"));
        database().exec(QStringLiteral("DELETE FROM rkd_mx"));
        store(Receipt, QStringLiteral("2026011500000001"), code, "100", "100", {{"A", "通用", "2", "100"}});
        // The approval throws DbError, and stock, supplier and flag must all be untouched.
        EXPECT_THROW(run(Receipt, QStringLiteral("2026011500000001"), true), DbError);
        EXPECT_EQ(stockRows(), QStringList{QStringLiteral("A/通用 5.00 250.00 50.00")});
        EXPECT_EQ(supplier(), QStringLiteral("500.00 200.00"));
        EXPECT_EQ(flag(Receipt, QStringLiteral("2026011500000001")), QStringLiteral("F"));
    }
}

TEST_F(PurchaseRulesTest, ScanQueriesBindTheTextAndTakeWildcardsLiterally)
{
    // QCKC is 2, 0 and −1.5. OpeningStockGoods below lists only the two non-zero goods.
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, TXM, JP, QCKC) VALUES "
                                   "('A1', '婚纱', '690100', 'HS', 2), ('a10', '礼服', '690200', 'LF', 0), "
                                   "('50%', '折扣', '', 'ZK', -1.5)"));
    // Collects the code of each row, from BM or SPBM, whichever column the row carries.
    auto codes = [this](const BoundStatement& q) {
        QStringList out;
        for (const QVariantMap& r : QueryRows(database(), q))
            out << r.value(r.contains(QStringLiteral("BM")) ? QStringLiteral("BM") : QStringLiteral("SPBM")).toString();
        return out;
    };
    // "a1" matches A1 regardless of case. It does not match a10, because the code must be equal,
    // not merely contain the text.
    EXPECT_EQ(codes(ReceiptScanQuery(QStringLiteral("a1"))), QStringList{QStringLiteral("A1")});  // code equals
    EXPECT_EQ(codes(ReceiptScanQuery(QStringLiteral("6901"))), QStringList{QStringLiteral("A1")});  // barcode contains
    EXPECT_EQ(codes(ReceiptScanQuery(QStringLiteral("f"))), QStringList{QStringLiteral("a10")});    // initials contain
    EXPECT_EQ(codes(ReceiptScanQuery(QString())).size(), 3);  // an empty box lists every goods
    // "%" is taken as a character and matches nothing.
    EXPECT_TRUE(codes(ReceiptScanQuery(QStringLiteral("%"))).isEmpty());
    EXPECT_TRUE(codes(ReceiptScanQuery(QStringLiteral("\"' OR 1=1 --"))).isEmpty());

    QStringList opening;
    for (const QVariantMap& g : OpeningStockGoods(database()))
        opening << g.value(QStringLiteral("BM")).toString();
    EXPECT_EQ(opening, (QStringList{QStringLiteral("A1"), QStringLiteral("50%")}));

    stock("A1", "红", "1", "10", "10");
    stock("a10", "白", "2", "20", "10");
    stock("A1", "黑", "0", "0", "10");  // no quantity: never returned by the scan
    // The return scan matches "A1" inside a10 too, regardless of case. The zero-quantity A1/黑 row
    // is left out.
    EXPECT_EQ(codes(ReturnScanQuery(QStringLiteral("A1"))), (QStringList{QStringLiteral("A1"), QStringLiteral("a10")}));
    // The match list takes only the code itself, so a10 drops out.
    EXPECT_EQ(codes(ReturnMatchListQuery(QStringLiteral("A1"))), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(codes(ReturnScanQuery(QStringLiteral("6902"))), QStringList{QStringLiteral("a10")});
    // "_" is taken literally, not as a one-character wildcard.
    EXPECT_TRUE(codes(ReturnScanQuery(QStringLiteral("_"))).isEmpty());
    // FirstStockRow gives A1's 红 row, not the zero 黑 row.
    EXPECT_EQ(FirstStockRow(database(), QStringLiteral("a1"))->value(QStringLiteral("SCPH")).toString(),
              QStringLiteral("红"));
    // 50% has no stock row, so there is no first row.
    EXPECT_FALSE(FirstStockRow(database(), QStringLiteral("50%")).has_value());
}

}  // namespace zq::test
