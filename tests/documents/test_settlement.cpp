// The settlement rule of receipts and payments, without windows: the open
// documents a partner lists, the header total, and approval and cancel on the
// settled documents and the partner.
#include "settlement.h"

#include "settlement_amounts.h"
#include "support/test_env.h"

#include <cmath>

namespace zq::test {

namespace {

// One settlement line: the document kind as stored in DJLX, the document number and the amount
// settled this time (BCSK). An empty kind and number make a blank line.
struct Line {
    QString kind;
    QString doc;
    double bcsk;
};

// Seeds customer C1 with arrears 350 and stored value 100, customer C2 with arrears 40, and
// supplier S1 with arrears 500. Later expectations are computed from these starting figures.
class SettlementTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHQK, ZHYE) VALUES ('C1', '张三', 350, 100)"));
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHQK, ZHYE) VALUES ('C2', '李四', 40, 0)"));
        database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, ZHQK) VALUES ('S1', '布料厂', 500)"));
    }

    // Stores a sale that is approved unless sh says otherwise. Its total is qk + 100 with 100
    // paid, so QK is the open amount and HK starts at 0.
    void sale(const QString& id, const QString& customer, double qk, const QString& sh = QStringLiteral("T"))
    {
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHBM, JBR, ZDR, ZSL, ZJE, SS, QK, HK, BZ, SH) "
                                       "VALUES (?, '2026-01-10', ?, '王五', '王五', 2, ?, 100, ?, 0, '婚纱', ?)"),
                        {id, customer, qk + 100, qk, sh});
    }
    // Stores an approved sales return. Its total is qk + 5 with 5 refunded (SF), so QK is what is
    // still open.
    void salesReturn(const QString& id, const QString& customer, double qk)
    {
        database().exec(QStringLiteral("INSERT INTO xtd_zb (ID, RQ, KHBM, ZSL, ZJE, SF, QK, HK, SH) "
                                       "VALUES (?, '2026-01-11', ?, 1, ?, 5, ?, 0, 'T')"),
                        {id, customer, qk + 5, qk});
    }
    // A stored receipt (or payment) with its lines, as the window saves it.
    void store(const SettlementKind& kind, const QString& number, const QString& partner, double ss, double cs,
               const QList<Line>& lines)
    {
        // The kind decides the header. A stored-value kind writes a receipt header with its
        // stored-value part CS; otherwise it writes a payment header for a supplier without CS.
        // Both start unapproved ('F').
        if (kind.storedValue)
            database().exec(QStringLiteral("INSERT INTO skd_zb (ID, KHBM, KHMC, SS, CS, SH) VALUES (?, ?, 'x', ?, ?, 'F')"),
                            {number, partner, ss, cs});
        else
            database().exec(QStringLiteral("INSERT INTO fkd_zb (ID, GHSBM, GHSMC, SS, SH) VALUES (?, ?, 'x', ?, 'F')"),
                            {number, partner, ss});
        // The line table name differs by kind and is formatted into the SQL. All values are bound.
        for (const Line& l : lines)
            database().exec(QStringLiteral("INSERT INTO %1 (ID, DJLX, DJ_ID, BCSK) VALUES (?, ?, ?, ?)")
                                .arg(kind.tables.lines),
                            {number, l.kind, l.doc, l.bcsk});
    }
    // Approves (true) or cancels; the rule's refusal comes back as its text.
    QString run(const SettlementKind& kind, const QString& number, bool approve)
    {
        // The approve flag chooses between approval and cancel. The last member starts empty.
        ApprovalContext c{database(), kind.tables, number, approve, {}};
        try {
            // Runs SettleDocuments as the approval step. Any refusal raised as std::exception
            // becomes the returned text, so an empty result means success.
            RunApproval(database(), [&kind](ApprovalContext& ctx) { SettleDocuments(ctx, kind); }, c, nullptr);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    double num(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toDouble(); }
    double qk(const QString& table, const QString& id)
    {
        return num(QStringLiteral("SELECT QK FROM %1 WHERE ID=?").arg(table), {id});
    }
    double hk(const QString& table, const QString& id)
    {
        return num(QStringLiteral("SELECT HK FROM %1 WHERE ID=?").arg(table), {id});
    }
    double arrears(const QString& code) { return num(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM=?"), {code}); }
    double balance(const QString& code) { return num(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM=?"), {code}); }
    // Lists the settlement-related amounts in the database. Comparing two snapshots shows whether
    // an approval or cancel changed anything.
    QStringList snapshot() { return SettlementAmounts(database()); }

    // The kind names as they appear in DJLX and in the open-document list.
    const QString Sale = QStringLiteral("销售出库单");
    const QString Return = QStringLiteral("销售退货单");
};

}  // namespace

TEST_F(SettlementTest, OpenDocumentsListSalesBeforeReturnsWithReturnsNegated)
{
    // The return is stored first and XS2 before XS1. The expected order then shows sales come
    // before returns, each kind in stored order rather than sorted by number.
    salesReturn(QStringLiteral("XT1"), QStringLiteral("C1"), 50);
    sale(QStringLiteral("XS2"), QStringLiteral("C1"), 300);
    sale(QStringLiteral("XS1"), QStringLiteral("C1"), 120);
    // XS3 has nothing open, XS4 is unapproved and XS5 belongs to C2. None of them may be listed.
    sale(QStringLiteral("XS3"), QStringLiteral("C1"), 0);                          // settled
    sale(QStringLiteral("XS4"), QStringLiteral("C1"), 80, QStringLiteral("F"));   // not approved
    sale(QStringLiteral("XS5"), QStringLiteral("C2"), 80);                         // another customer

    // "c1" still finds C1's documents, so the partner code is compared without case.
    const QList<QVariantMap> lines = OpenDocumentLines(database(), ReceiptSettlement(), QStringLiteral("c1"));
    ASSERT_EQ(lines.size(), 3);
    // Stored order within a kind, not sorted by number.
    EXPECT_EQ(lines[0].value(QStringLiteral("DJ_ID")).toString(), QStringLiteral("XS2"));
    EXPECT_EQ(lines[1].value(QStringLiteral("DJ_ID")).toString(), QStringLiteral("XS1"));
    EXPECT_EQ(lines[2].value(QStringLiteral("DJ_ID")).toString(), QStringLiteral("XT1"));
    EXPECT_EQ(lines[0].value(QStringLiteral("DJLX")).toString(), Sale);
    EXPECT_EQ(lines[2].value(QStringLiteral("DJLX")).toString(), Return);
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("QK")).toDouble(), 300);
    // BCSK starts at the whole open amount, so an untouched line settles the document in full.
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("BCSK")).toDouble(), 300);
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("SS")).toDouble(), 100);  // the sale's SS
    EXPECT_EQ(lines[0].value(QStringLiteral("BZ")).toString(), QStringLiteral("婚纱"));
    EXPECT_EQ(lines[0].value(QStringLiteral("RQ")).toString(), QStringLiteral("2026-01-10"));
    // The return's open 50 is listed as -50, in both QK and BCSK.
    EXPECT_DOUBLE_EQ(lines[2].value(QStringLiteral("QK")).toDouble(), -50);
    EXPECT_DOUBLE_EQ(lines[2].value(QStringLiteral("BCSK")).toDouble(), -50);
    EXPECT_DOUBLE_EQ(lines[2].value(QStringLiteral("SS")).toDouble(), 5);  // the return's SF

    EXPECT_TRUE(OpenDocumentLines(database(), ReceiptSettlement(), QString()).isEmpty());
    // The partner code is bound as a value. A quoted condition is just an unknown code and lists
    // nothing.
    EXPECT_TRUE(OpenDocumentLines(database(), ReceiptSettlement(), QStringLiteral("C1' OR '1'='1")).isEmpty());
}

TEST_F(SettlementTest, PaymentListsPurchaseReceiptsAndReturnsOfTheSupplier)
{
    database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, GHSBM, SF, QK, SH) VALUES ('RK1', 'S1', 70, 400, 'T')"));
    database().exec(QStringLiteral("INSERT INTO thd_zb (ID, GHSBM, SS, QK, SH) VALUES ('TH1', 'S1', 9, 100, 'T')"));
    // RK2 belongs to supplier '001', so it must not appear in S1's list.
    database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, GHSBM, SF, QK, SH) VALUES ('RK2', '001', 0, 10, 'T')"));
    const QList<QVariantMap> lines = OpenDocumentLines(database(), PaymentSettlement(), QStringLiteral("S1"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value(QStringLiteral("DJLX")).toString(), QStringLiteral("采购入库单"));
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("SS")).toDouble(), 70);  // the receipt's SF
    EXPECT_EQ(lines[1].value(QStringLiteral("DJLX")).toString(), QStringLiteral("采购退货单"));
    EXPECT_DOUBLE_EQ(lines[1].value(QStringLiteral("SS")).toDouble(), 9);  // the return's SS
    // A purchase return's open 100 is negated like a sales return's.
    EXPECT_DOUBLE_EQ(lines[1].value(QStringLiteral("BCSK")).toDouble(), -100);
}

TEST_F(SettlementTest, TheTotalCountsOnlyLinesThatNameADocument)
{
    RecordSet lines;
    // Opens the line table filtered to document N, then appends the lines by hand rather than
    // storing them.
    lines.openTable(database(), QStringLiteral("skd_mx"), QStringLiteral("ID=?"), {QStringLiteral("N")});
    for (const Line& l : {Line{Sale, QStringLiteral("XS1"), 300.10}, Line{Return, QStringLiteral("XT1"), -50.05},
                          Line{QString(), QString(), 999}}) {
        const int row = lines.append();
        lines.setValue(row, QStringLiteral("DJLX"), l.kind);
        lines.setValue(row, QStringLiteral("DJ_ID"), l.doc);
        lines.setValue(row, QStringLiteral("BCSK"), l.bcsk);
    }
    lines.post();
    // 300.10 + (-50.05) = 250.05. The blank line's 999 is left out because it names no document.
    // The comparison is exact in Decimal.
    EXPECT_EQ(SettlementTotal(lines), Decimal::fromString(u"250.05"));
}

// The cases of a receipt: what the documents and the customer hold after the approval.
TEST_F(SettlementTest, ReceiptApprovalSettlesDocumentsAndTheCustomer)
{
    // Per case: the return's open amount, the lines' BCSK, the header's cash SS and stored-value
    // CS, and the expected QK/HK of both documents plus the customer's ZHQK/ZHYE afterwards.
    struct Case {
        const char* name;
        double returnOpen;
        // NAN leaves that line out of the receipt.
        double saleBcsk;  // NAN: no line for the sale
        double returnBcsk;
        double ss, cs;
        double saleQk, saleHk, returnQk, returnHk, zhqk, zhye;
        // Only the stored-value case starts with 250 so that its CS can be covered. The others
        // keep 100, which stays untouched because they use no CS.
        double zhyeBefore = 100;
    };
    // Worked case, "part of the sale": the sale's open 300 less 100 leaves QK 200 with HK 100. The
    // return is settled in full (QK 0, HK 50). The customer's arrears go 350 − (100 − 50) = 300.
    // "Only a return": −80 raises arrears to 430. "Beyond the open amount": settling 350 on 300
    // leaves QK −50 and arrears 0.
    const QList<Case> cases = {
        {"sale and return in full", 50, 300, -50, 250, 0, 0, 300, 0, 50, 100, 100},
        {"part of the sale", 50, 100, -50, 50, 0, 200, 100, 0, 50, 300, 100},
        {"from stored value, all of it", 50, 300, -50, 0, 250, 0, 300, 0, 50, 100, 0, 250},
        {"only a return", 80, NAN, -80, -80, 0, 300, 0, 0, 80, 430, 100},
        {"beyond the open amount", 50, 350, NAN, 350, 0, -50, 350, 50, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh documents and a reset customer, so earlier cases cannot
        // carry over.
        database().exec(QStringLiteral("DELETE FROM xsd_zb"));
        database().exec(QStringLiteral("DELETE FROM xtd_zb"));
        database().exec(QStringLiteral("DELETE FROM skd_zb"));
        database().exec(QStringLiteral("DELETE FROM skd_mx"));
        database().exec(QStringLiteral("UPDATE bm_kh SET ZHQK=350, ZHYE=? WHERE BM='C1'"), {c.zhyeBefore});
        sale(QStringLiteral("XS1"), QStringLiteral("C1"), 300);
        salesReturn(QStringLiteral("XT1"), QStringLiteral("C1"), c.returnOpen);
        QList<Line> lines;
        if (!std::isnan(c.saleBcsk))
            lines << Line{Sale, QStringLiteral("XS1"), c.saleBcsk};
        if (!std::isnan(c.returnBcsk))
            lines << Line{Return, QStringLiteral("XT1"), c.returnBcsk};
        lines << Line{QString(), QString(), 0};  // a blank line changes nothing
        store(ReceiptSettlement(), QStringLiteral("SK1"), QStringLiteral("C1"), c.ss, c.cs, lines);

        // Approval must succeed with no refusal text and mark the receipt approved ('T').
        ASSERT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), true), QString());
        EXPECT_DOUBLE_EQ(qk(QStringLiteral("xsd_zb"), QStringLiteral("XS1")), c.saleQk);
        EXPECT_DOUBLE_EQ(hk(QStringLiteral("xsd_zb"), QStringLiteral("XS1")), c.saleHk);
        EXPECT_DOUBLE_EQ(qk(QStringLiteral("xtd_zb"), QStringLiteral("XT1")), c.returnQk);
        EXPECT_DOUBLE_EQ(hk(QStringLiteral("xtd_zb"), QStringLiteral("XT1")), c.returnHk);
        EXPECT_DOUBLE_EQ(arrears(QStringLiteral("C1")), c.zhqk);
        EXPECT_DOUBLE_EQ(balance(QStringLiteral("C1")), c.zhye);
        EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM skd_zb WHERE ID='SK1'")).toString(), QStringLiteral("T"));
    }
}

TEST_F(SettlementTest, TwoLinesOnOneDocumentAreBothSettled)
{
    sale(QStringLiteral("XS1"), QStringLiteral("C1"), 300);
    // Both lines name XS1, the second in lower case, and both are applied. QK goes 300 − 150 − 100
    // = 50, HK 250, and C1's arrears 350 − 250 = 100.
    store(ReceiptSettlement(), QStringLiteral("SK1"), QStringLiteral("C1"), 250, 0,
          {{Sale, QStringLiteral("XS1"), 150}, {Sale, QStringLiteral("xs1"), 100}});
    ASSERT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), true), QString());
    EXPECT_DOUBLE_EQ(qk(QStringLiteral("xsd_zb"), QStringLiteral("XS1")), 50);
    EXPECT_DOUBLE_EQ(hk(QStringLiteral("xsd_zb"), QStringLiteral("XS1")), 250);
    EXPECT_DOUBLE_EQ(arrears(QStringLiteral("C1")), 100);
}

TEST_F(SettlementTest, PaymentSettlesAPurchaseReturnInTwoParts)
{
    database().exec(QStringLiteral("INSERT INTO thd_zb (ID, GHSBM, QK, HK, SH) VALUES ('TH1', 'S1', 100, 0, 'T')"));
    // Both payments settle parts of the same return: −30 and −20 leave QK 100 − 50 = 50 and HK 50.
    // S1's arrears go 500 + 30 + 20 = 550.
    store(PaymentSettlement(), QStringLiteral("FK1"), QStringLiteral("S1"), -30, 0,
          {{QStringLiteral("采购退货单"), QStringLiteral("TH1"), -30}});
    store(PaymentSettlement(), QStringLiteral("FK2"), QStringLiteral("S1"), -20, 0,
          {{QStringLiteral("采购退货单"), QStringLiteral("TH1"), -20}});
    ASSERT_EQ(run(PaymentSettlement(), QStringLiteral("FK1"), true), QString());
    ASSERT_EQ(run(PaymentSettlement(), QStringLiteral("FK2"), true), QString());
    EXPECT_DOUBLE_EQ(qk(QStringLiteral("thd_zb"), QStringLiteral("TH1")), 50);
    EXPECT_DOUBLE_EQ(hk(QStringLiteral("thd_zb"), QStringLiteral("TH1")), 50);
    // Refunds from the supplier raise what the shop owes it back by as much.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHQK FROM bm_ghs WHERE BM='S1'")), 550);

    database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, GHSBM, QK, HK, SH) VALUES ('RK1', 'S1', 400, 0, 'T')"));
    // Paying the receipt in full brings S1's arrears from 550 down to 150.
    store(PaymentSettlement(), QStringLiteral("FK3"), QStringLiteral("S1"), 400, 0,
          {{QStringLiteral("采购入库单"), QStringLiteral("RK1"), 400}});
    ASSERT_EQ(run(PaymentSettlement(), QStringLiteral("FK3"), true), QString());
    EXPECT_DOUBLE_EQ(qk(QStringLiteral("rkd_zb"), QStringLiteral("RK1")), 0);
    EXPECT_DOUBLE_EQ(hk(QStringLiteral("rkd_zb"), QStringLiteral("RK1")), 400);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHQK FROM bm_ghs WHERE BM='S1'")), 150);
}

// The balance is the one in the database when the approval runs: another till spent
// part of it after the window showed it, so the stored value no longer covers the receipt.
TEST_F(SettlementTest, AReceiptFromStoredValueBeyondTheBalanceIsRefusedWhole)
{
    sale(QStringLiteral("XS1"), QStringLiteral("C1"), 300);
    salesReturn(QStringLiteral("XT1"), QStringLiteral("C1"), 50);
    store(ReceiptSettlement(), QStringLiteral("SK1"), QStringLiteral("C1"), 0, 250,
          {{Sale, QStringLiteral("XS1"), 300}, {Return, QStringLiteral("XT1"), -50}});
    // The balance is set one cent short of the CS of 250 after the receipt was stored.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHYE=249.99 WHERE BM='C1'"));
    const QStringList before = snapshot();
    EXPECT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), true), QStringLiteral("当前客户充值金额余额不足已支付！"));
    // The refusal leaves every amount as it was, including the two valid lines, and the receipt
    // stays unapproved.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM skd_zb WHERE ID='SK1'")).toString(), QStringLiteral("F"));

    // A balance exactly equal to CS is enough, and it is spent down to 0.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHYE=250 WHERE BM='C1'"));
    ASSERT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), true), QString());
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("C1")), 0);
}

TEST_F(SettlementTest, ApproveCancelApproveEqualsOneApproval)
{
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHYE=300 WHERE BM='C1'"));
    sale(QStringLiteral("XS1"), QStringLiteral("C1"), 300);
    salesReturn(QStringLiteral("XT1"), QStringLiteral("C1"), 50);
    store(ReceiptSettlement(), QStringLiteral("SK1"), QStringLiteral("C1"), 0, 250,
          {{Sale, QStringLiteral("XS1"), 300}, {Return, QStringLiteral("XT1"), -50}});
    const QStringList before = snapshot();
    ASSERT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), true), QString());
    const QStringList once = snapshot();
    // Cancel must restore every amount from before the approval and set the receipt back to
    // unapproved. Approving again must give the same state as the first approval.
    ASSERT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), false), QString());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM skd_zb WHERE ID='SK1'")).toString(), QStringLiteral("F"));
    ASSERT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), true), QString());
    EXPECT_EQ(snapshot(), once);

    // Never twice: a second approval (another installation's) and a cancel of an unapproved one are refused.
    EXPECT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), true), QStringLiteral("当前单据已审核，不能重复审核！"));
    EXPECT_EQ(snapshot(), once);
    ASSERT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), false), QString());
    // After a valid cancel, a second cancel is refused and the state stays at before.
    EXPECT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), false), QStringLiteral("当前单据未审核，不能取消审核！"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SettlementTest, ADocumentOfAnotherPartnerOrNotApprovedIsRefused)
{
    sale(QStringLiteral("XS1"), QStringLiteral("C1"), 300);
    sale(QStringLiteral("XS2"), QStringLiteral("C2"), 40);
    sale(QStringLiteral("XS3"), QStringLiteral("C1"), 60, QStringLiteral("F"));
    const QStringList before = snapshot();
    struct Case {
        QString doc;
        QString refusal;
    };
    // Each case has one valid line on XS1 followed by a bad one. The snapshot check shows the
    // valid line is not applied either. An unapproved document and an unknown number share one
    // message.
    for (const Case& c : {Case{QStringLiteral("XS2"), QStringLiteral("单据“XS2”不属于当前客户，不能在本单结算！")},
                          Case{QStringLiteral("XS3"), QStringLiteral("单据“XS3”不存在或未审核，不能在本单结算！")},
                          Case{QStringLiteral("XS9"), QStringLiteral("单据“XS9”不存在或未审核，不能在本单结算！")}}) {
        SCOPED_TRACE(c.doc.toStdString());
        database().exec(QStringLiteral("DELETE FROM skd_zb"));
        database().exec(QStringLiteral("DELETE FROM skd_mx"));
        store(ReceiptSettlement(), QStringLiteral("SK1"), QStringLiteral("C1"), 340, 0,
              {{Sale, QStringLiteral("XS1"), 300}, {Sale, c.doc, 40}});
        EXPECT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), true), c.refusal);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM skd_zb WHERE ID='SK1'")).toString(), QStringLiteral("F"));
    }

    // RK1 belongs to supplier '001', so S1's payment is refused with the supplier form of the
    // message.
    database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, GHSBM, QK, SH) VALUES ('RK1', '001', 10, 'T')"));
    store(PaymentSettlement(), QStringLiteral("FK1"), QStringLiteral("S1"), 10, 0,
          {{QStringLiteral("采购入库单"), QStringLiteral("RK1"), 10}});
    EXPECT_EQ(run(PaymentSettlement(), QStringLiteral("FK1"), true),
              QStringLiteral("单据“RK1”不属于当前供货商，不能在本单结算！"));
}

TEST_F(SettlementTest, PartnerCodesWithQuotesAreJustValues)
{
    // A code with a quote, a comment marker and '%' is stored and matched as a plain value.
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHQK) VALUES ('O''Brien--%', '奥', 80)"));
    sale(QStringLiteral("XS1"), QStringLiteral("O'Brien--%"), 80);
    store(ReceiptSettlement(), QStringLiteral("SK1"), QStringLiteral("O'Brien--%"), 80, 0,
          {{Sale, QStringLiteral("XS1"), 80}});
    ASSERT_EQ(run(ReceiptSettlement(), QStringLiteral("SK1"), true), QString());
    EXPECT_DOUBLE_EQ(arrears(QStringLiteral("O'Brien--%")), 0);
    // The other customers' arrears are untouched, so the update hit only the quoted code.
    EXPECT_DOUBLE_EQ(arrears(QStringLiteral("C1")), 350);
    EXPECT_DOUBLE_EQ(arrears(QStringLiteral("C2")), 40);
    ASSERT_TRUE(FindSettlementPartner(database(), ReceiptSettlement(), QStringLiteral("O'Brien--%")).has_value());
    EXPECT_FALSE(FindSettlementPartner(database(), ReceiptSettlement(), QStringLiteral("' OR '1'='1")).has_value());
    const auto c1 = FindSettlementPartner(database(), ReceiptSettlement(), QStringLiteral("C1"));
    ASSERT_TRUE(c1.has_value());
    EXPECT_EQ(c1->name, QStringLiteral("张三"));
    // FindSettlementPartner returns the partner's name and stored-value balance. A quoted
    // condition finds no partner.
    EXPECT_EQ(c1->balance, 100);
}

}  // namespace zq::test
