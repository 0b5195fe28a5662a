// The statements of the document lists and line details, run on small tables of
// documents: which documents each choice lists and in which order.
#include "print_templates.h"
#include "query_kinds.h"
#include "schema_upgrade.h"
#include "support/template_fields.h"
#include "support/test_env.h"
#include "support/test_helpers.h"

#include <QFileInfo>
#include <QSet>

namespace zq::test {

namespace {

// The January 2026 range that `run` fills in when a test gives no dates. Tests place documents on
// its first and last days, and one day past each end, to show that both ends are included.
const QDate kFrom(2026, 1, 1);
const QDate kTo(2026, 1, 31);

// The fixture inserts headers and lines straight into `database()`, then reads back one column of
// whatever statement the list builder produces for a menu item.
class QueryKindsTest : public DbTest {
protected:
    // The values of one column of the statement's rows, in order.
    QStringList run(const ListStatement& s, const char* column = "ID")
    {
        // Collects the chosen column of every row as a string, in the order the statement returns
        // them. An invalid statement gives the single entry "<no statement>", so a test can tell
        // "no statement for this choice" apart from "a statement that found nothing".
        QStringList values;
        if (!s.isValid())
            return {QStringLiteral("<no statement>")};
        Statement st = database().prepare(s.sql);
        st.bindAll(s.params);
        while (st.step())
            values << st.value(QString::fromLatin1(column)).toString();
        return values;
    }
    // `c` is taken by value, so filling in the January range here never changes the caller's
    // conditions. A date already set by the caller is kept.
    QStringList run(const char* item, ListConditions c, const char* column = "ID")
    {
        if (!c.from.isValid())
            c.from = kFrom;
        if (!c.to.isValid())
            c.to = kTo;
        return run(BuildListStatement(QString::fromLatin1(item), c), column);
    }
    // Inserts a header with its date, approval flag `SH` and open amount `QK`. Tests pass a
    // default `QVariant` where the document should have no flag at all.
    void sale(const char* table, const char* id, const char* rq, const QVariant& sh, double qk)
    {
        database().exec(QStringLiteral("INSERT INTO %1 (ID, RQ, SH, QK) VALUES (?, ?, ?, ?)").arg(QLatin1String(table)),
                        {QString::fromLatin1(id), QString::fromLatin1(rq), sh, qk});
    }
    // Inserts one detail line. `extra` goes to `BZ` decoded as UTF-8, so it may hold Chinese text.
    void line(const char* table, const char* id, const char* spbm, const char* extra = "")
    {
        database().exec(QStringLiteral("INSERT INTO %1 (ID, SPBM, BZ) VALUES (?, ?, ?)").arg(QLatin1String(table)),
                        {QString::fromLatin1(id), QString::fromLatin1(spbm), QString::fromUtf8(extra)});
    }
    // A rental document; dates not given lie far outside every range.
    void rental(const char* id, const QString& column, const char* date, const QVariant& yysh = QStringLiteral("F"),
                const QVariant& sh = QStringLiteral("F"), const QVariant& qx = QStringLiteral("F"))
    {
        // Every date column starts at 2020-01-01, far outside both the January range and the wider
        // `RentalFlags` range. After the update below, only the named column can make the document
        // match.
        database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, YYSK_RQ, SS_RQ, QXSK_RQ, KHQT, ZJRQ, GHRQ, YYSH, "
                                       "SH, QX) VALUES (?, '2020-01-01', '2020-01-01', '2020-01-01', '2020-01-01', "
                                       "'2020-01-01', '2020-01-01', '2020-01-01', ?, ?, ?)"),
                        {QString::fromLatin1(id), yysh, sh, qx});
        // The column name is pasted into the SQL text because a column cannot be a bound
        // parameter. Only test code supplies it.
        database().exec(QStringLiteral("UPDATE czghd_zb SET %1 = ? WHERE ID = ?").arg(column),
                        {QString::fromLatin1(date), QString::fromLatin1(id)});
    }
};

// Dates stay invalid here, so `run` substitutes January. Payment defaults to "全部", meaning no
// payment filter.
ListConditions Approval(const char* approval, const char* payment = "全部")
{
    ListConditions c;
    c.approval = QString::fromUtf8(approval);
    c.payment = QString::fromUtf8(payment);
    return c;
}

// Only the date basis is set. Approval and payment stay at whatever `ListConditions` defaults to.
ListConditions Basis(const char* basis)
{
    ListConditions c;
    c.basis = QString::fromUtf8(basis);
    return c;
}

// The range is widened to 2025-12-01 … 2026-02-28 so that R2, dated 2025-12-20, is inside it.
ListConditions RentalFlags(const char* reservation, const char* rentalState, const char* giveBack)
{
    ListConditions c = Basis("按开单日期");
    c.from = QDate(2025, 12, 1);
    c.to = QDate(2026, 2, 28);
    c.reservation = QString::fromUtf8(reservation);
    c.rental = QString::fromUtf8(rentalState);
    c.giveBack = QString::fromUtf8(giveBack);
    return c;
}

}  // namespace

TEST_F(QueryKindsTest, HeaderListsByRangeApprovalAndPayment)
{
    // S0 (2025-12-31) and S4 (2026-02-01) each lie one day outside the range, and no expected list
    // contains them.
    sale("xsd_zb", "S0", "2025-12-31", QStringLiteral("T"), 0);
    sale("xsd_zb", "S2", "2026-01-31", QStringLiteral("F"), 5);   // last day of the range
    sale("xsd_zb", "S1", "2026-01-01", QStringLiteral("T"), 0);   // first day
    sale("xsd_zb", "S3", "2026-01-15", QVariant(), -5);            // no flag, negative open amount
    sale("xsd_zb", "S4", "2026-02-01", QStringLiteral("T"), 1);
    struct Case {
        const char* approval;
        const char* payment;
        QStringList ids;
    };
    // Expected lists run S1, S3, S2: by date (Jan 1, Jan 15, Jan 31), not by insertion order (S2
    // was inserted first).
    const Case cases[] = {
        {"全部", "全部", {"S1", "S3", "S2"}},
        {"未审核", "全部", {"S2"}},  // exactly "F": the empty flag only under "全部"
        {"已审核", "全部", {"S1"}},
        {"全部", "欠款单据", {"S2"}},
        {"全部", "未欠款单据", {"S1", "S3"}},  // zero and below
        {"未审核", "欠款单据", {"S2"}},
        {"随便", "什么", {"S1", "S3", "S2"}},  // texts that are no item add nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.approval) + "/" + c.payment);
        EXPECT_EQ(run("BB_XSDCX", Approval(c.approval, c.payment)), c.ids);
    }
    // A range whose start is after its end finds nothing. The builder does not swap the two dates.
    ListConditions reversed;
    reversed.from = kTo;
    reversed.to = kFrom;
    EXPECT_TRUE(run("BB_XSDCX", reversed).isEmpty());
}

TEST_F(QueryKindsTest, EveryHeaderListReadsItsOwnTableAndItsStateBoxes)
{
    struct Case {
        const char* item;
        const char* table;
    };
    const Case cases[] = {{"BB_XSDCX", "xsd_zb"}, {"BB_XTDCX", "xtd_zb"}, {"BB_RKDCX", "rkd_zb"},
                          {"BB_THDCX", "thd_zb"}, {"BB_PDDCX", "pdd_zb"}, {"BB_SKDCX", "skd_zb"},
                          {"BB_FKDCX", "fkd_zb"}, {"BB_CZDCX", "czd_zb"}, {"BB_DXJFCX", "djf_zb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const QString table = QString::fromLatin1(c.table);
        // `%1` serves as both the table name and the ID prefix, giving IDs such as 'xsd_zb-T'. The
        // F document is one day earlier, so "全部" lists it first.
        database().exec(QStringLiteral("INSERT INTO %1 (ID, RQ, SH) VALUES ('%1-T', '2026-01-10', 'T')").arg(table));
        database().exec(QStringLiteral("INSERT INTO %1 (ID, RQ, SH) VALUES ('%1-F', '2026-01-09', 'F')").arg(table));
        const QueryKind* kind = FindQueryKind(QString::fromLatin1(c.item));
        ASSERT_TRUE(kind);
        // Whether "已审核" filters depends on the kind's state boxes. For a kind without an approval
        // box, the text changes nothing and both documents are listed.
        const bool approval = kind->states == StateBoxes::Approval || kind->states == StateBoxes::ApprovalPayment;
        EXPECT_EQ(run(c.item, Approval("全部")), (QStringList{table + "-F", table + "-T"}));
        const QStringList approved =
            approval ? QStringList{table + "-T"} : QStringList{table + "-F", table + "-T"};
        EXPECT_EQ(run(c.item, Approval("已审核")), approved);
    }
    // Vouchers have no flag at all.
    database().exec(QStringLiteral("INSERT INTO srd_zb (ID, RQ, JE) VALUES ('I1', '2026-01-03', 10)"));
    database().exec(QStringLiteral("INSERT INTO zcd_zb (ID, RQ, JE) VALUES ('E1', '2026-01-04', 10)"));
    // Income and expense vouchers have no `SH` column, yet "已审核" still lists them. The approval
    // text reaches no condition on these tables.
    EXPECT_EQ(run("BB_SRDCX", Approval("已审核")), QStringList{"I1"});
    EXPECT_EQ(run("BB_ZCDCX", Approval("已审核")), QStringList{"E1"});
    // The stocktaking header keeps no open amount: no payment choice reaches its statement.
    EXPECT_EQ(FindQueryKind(QStringLiteral("BB_PDDCX"))->states, StateBoxes::Approval);
    // "欠款单据" is ignored for stocktaking: both documents come back, in date order.
    EXPECT_EQ(run("BB_PDDCX", Approval("全部", "欠款单据")), (QStringList{"pdd_zb-F", "pdd_zb-T"}));
}

TEST_F(QueryKindsTest, RentalListAndRentalLinesPickTheirDateBasis)
{
    // Each document has only its named column inside January. D_HQ falls on the last day and D_ZJ
    // on the first, which checks both range ends for those bases.
    rental("D_RQ", QStringLiteral("RQ"), "2026-01-10");
    rental("D_YY", QStringLiteral("YYSK_RQ"), "2026-01-10");
    rental("D_SS", QStringLiteral("SS_RQ"), "2026-01-10");
    rental("D_QX", QStringLiteral("QXSK_RQ"), "2026-01-10");
    rental("D_HQ", QStringLiteral("KHQT"), "2026-01-31");
    rental("D_ZJ", QStringLiteral("ZJRQ"), "2026-01-01");
    rental("D_GH", QStringLiteral("GHRQ"), "2026-01-10");
    for (const char* id : {"D_RQ", "D_YY", "D_SS", "D_QX", "D_HQ", "D_ZJ", "D_GH"})
        line("czghd_mx", id, "G1");
    struct Case {
        const char* basis;
        const char* list;   // the document the list finds
        const char* lines;  // the document whose lines the details find
    };
    // `nullptr` means that side builds no statement for the basis. The header list accepts the
    // wedding date but not the rental or return date; the line details accept the reverse. An
    // unknown basis builds neither.
    const Case cases[] = {
        {"按开单日期", "D_RQ", "D_RQ"},     {"按预约审核日期", "D_YY", "D_YY"}, {"按出租审核日期", "D_SS", "D_SS"},
        {"按归还审核日期", "D_QX", "D_QX"}, {"按婚期", "D_HQ", nullptr},        {"按租借日期", nullptr, "D_ZJ"},
        {"按归还日期", nullptr, "D_GH"},    {"按什么", nullptr, nullptr},
    };
    const QStringList none{QStringLiteral("<no statement>")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.basis);
        EXPECT_EQ(run("BB_CZGHDCX", Basis(c.basis)), c.list ? QStringList{c.list} : none);
        EXPECT_EQ(run("BB_CZGHDMXCX", Basis(c.basis)), c.lines ? QStringList{c.lines} : none);
    }
}

TEST_F(QueryKindsTest, RentalUnapprovedTakesTheEmptyFlagToo)
{
    // R1's rental flag `SH` is empty and R3's return flag `QX` is empty. R2 carries all three
    // flags as 'T'.
    rental("R1", QStringLiteral("RQ"), "2026-01-05", QStringLiteral("T"), QVariant(), QStringLiteral("F"));
    rental("R2", QStringLiteral("RQ"), "2025-12-20", QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("T"));
    rental("R3", QStringLiteral("RQ"), "2026-01-31", QStringLiteral("F"), QStringLiteral("F"), QVariant());
    for (const char* id : {"R1", "R2", "R3"})
        line("czghd_mx", id, "G1");
    struct Case {
        const char* reservation;
        const char* rentalState;
        const char* giveBack;
        QStringList ids;
    };
    // Order is R2, R1, R3 by date. In these rental lists "未审核" also takes an empty flag: the
    // rental-state case gives R1 and R3. The sales list's "未审核" took only an exact "F" and left S3
    // out. The line details return the same IDs because each document has exactly one line.
    const Case cases[] = {
        {"全部", "全部", "全部", {"R2", "R1", "R3"}},
        {"未审核", "全部", "全部", {"R3"}},
        {"已审核", "全部", "全部", {"R2", "R1"}},
        {"全部", "未审核", "全部", {"R1", "R3"}},  // R1's rental flag is empty
        {"全部", "已审核", "全部", {"R2"}},
        {"全部", "全部", "未审核", {"R1", "R3"}},
        {"全部", "全部", "已审核", {"R2"}},
        {"已审核", "未审核", "未审核", {"R1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reservation) + "/" + c.rentalState + "/" + c.giveBack);
        const ListConditions conditions = RentalFlags(c.reservation, c.rentalState, c.giveBack);
        EXPECT_EQ(run("BB_CZGHDCX", conditions), c.ids);
        EXPECT_EQ(run("BB_CZGHDMXCX", conditions), c.ids);
    }
}

TEST_F(QueryKindsTest, RentalLinesOfOneExactCategory)
{
    // Category codes 01, 0101 and 02 let the tests separate an exact match from a prefix match.
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB) VALUES ('G1', '婚纱', '01'), ('G2', '礼服', '0101'), "
                                   "('G3', '西装', '02')"));
    rental("R1", QStringLiteral("RQ"), "2026-01-05");
    line("czghd_mx", "R1", "G2");
    line("czghd_mx", "R1", "G1");
    line("czghd_mx", "R1", "G3");
    ListConditions c = Basis("按开单日期");
    // Without a category the lines come back in the order entered (G2, G1, G3), not sorted by
    // code.
    EXPECT_EQ(run("BB_CZGHDMXCX", c, "SPBM"), (QStringList{"G2", "G1", "G3"}));  // lines in the order entered
    c.category = QStringLiteral("01");
    EXPECT_EQ(run("BB_CZGHDMXCX", c, "SPBM"), QStringList{"G1"});  // not the sub-category 0101
    // "0" is a prefix of every code yet finds nothing, so the category must equal the product's
    // code in full.
    c.category = QStringLiteral("0");
    EXPECT_TRUE(run("BB_CZGHDMXCX", c, "SPBM").isEmpty());
    // The quoted text finds no rows, so it does not widen the match.
    c.category = QStringLiteral("0' OR '1'='1");
    EXPECT_TRUE(run("BB_CZGHDMXCX", c, "SPBM").isEmpty());
}

TEST_F(QueryKindsTest, LineDetailsTakeApprovedDocumentsOnly)
{
    // P2 is unapproved and P3 lies in February. Only P1's lines can appear, and they come back A
    // before B although B was entered first.
    sale("rkd_zb", "P1", "2026-01-10", QStringLiteral("T"), 5);
    sale("rkd_zb", "P2", "2026-01-11", QStringLiteral("F"), 0);
    sale("rkd_zb", "P3", "2026-02-11", QStringLiteral("T"), 0);
    line("rkd_mx", "P1", "B");
    line("rkd_mx", "P1", "A");
    line("rkd_mx", "P2", "A");
    line("rkd_mx", "P3", "A");
    // "未审核" still returns P1's approved lines. The receipt details keep to approved documents
    // whatever approval text is chosen.
    EXPECT_EQ(run("BB_RKDMXCX", Approval("未审核"), "SPBM"), (QStringList{"A", "B"}));
    EXPECT_EQ(run("BB_RKDMXCX", Approval("未审核"), "ID"), (QStringList{"P1", "P1"}));

    // Settlement lines come by the settled document's date, whatever their own number.
    database().exec(QStringLiteral("INSERT INTO skd_zb (ID, RQ, SH) VALUES ('K1', '2026-01-20', 'T'), "
                                   "('K2', '2026-01-21', 'F')"));
    // K1 (Jan 20) is approved and K2 is not. X8's own date is in November, yet it is listed
    // because K1's date is in range. X7 is dropped because K2 is unapproved.
    for (auto [id, dj, rq] : {std::tuple{"K1", "X9", "2026-01-05"}, std::tuple{"K1", "X8", "2025-11-05"},
                              std::tuple{"K2", "X7", "2026-01-01"}})
        database().exec(QStringLiteral("INSERT INTO skd_mx (ID, DJ_ID, RQ) VALUES (?, ?, ?)"),
                        {QString::fromLatin1(id), QString::fromLatin1(dj), QString::fromLatin1(rq)});
    EXPECT_EQ(run("BB_SKDMXCX", ListConditions(), "DJ_ID"), (QStringList{"X8", "X9"}));
}

TEST_F(QueryKindsTest, SalesLinesCountEveryOpenAmountButZeroAsOwing)
{
    // Open amounts 0, −5 and 3 on approved sales, plus an unapproved X4 with 0.
    sale("xsd_zb", "X1", "2026-01-10", QStringLiteral("T"), 0);
    sale("xsd_zb", "X2", "2026-01-11", QStringLiteral("T"), -5);
    sale("xsd_zb", "X3", "2026-01-12", QStringLiteral("T"), 3);
    sale("xsd_zb", "X4", "2026-01-13", QStringLiteral("F"), 0);
    // Each customer name ends in its header's ID, so a line's `KHMC` shows which header it was
    // joined to.
    database().exec(QStringLiteral("UPDATE xsd_zb SET KHMC = '客户' || ID"));
    for (const char* id : {"X1", "X2", "X3", "X4"})
        line("xsd_mx", id, "G1");
    struct Case {
        const char* payment;
        QStringList lines;  // sales lines
        QStringList list;   // the sales list with the same choice
    };
    // In the lines, any non-zero open amount counts as owing (X2 and X3), and X4 never appears
    // because it is unapproved. The header list treats only a positive amount as owing, and under
    // "全部" it lists X4 too.
    const Case cases[] = {
        {"全部", {"X1", "X2", "X3"}, {"X1", "X2", "X3", "X4"}},
        {"欠款单据", {"X2", "X3"}, {"X3"}},
        {"未欠款单据", {"X1"}, {"X1", "X2", "X4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payment);
        EXPECT_EQ(run("BB_XSDMXCX", Approval("全部", c.payment)), c.lines);
        EXPECT_EQ(run("BB_XSDCX", Approval("全部", c.payment)), c.list);
    }
    // The header's date and customer come with every line.
    EXPECT_EQ(run("BB_XSDMXCX", Approval("全部"), "KHMC"), (QStringList{"客户X1", "客户X2", "客户X3"}));
    EXPECT_EQ(run("BB_XSDMXCX", Approval("全部"), "RQ"), (QStringList{"2026-01-10", "2026-01-11", "2026-01-12"}));
}

TEST_F(QueryKindsTest, NineteenListsEachWithItsOwnMenuItem)
{
    QStringList items;
    // Checks every kind: it has a builder, its first column is ID, its table exists, and each
    // filter column names one of its columns, compared case-insensitively.
    for (const QueryKind& k : QueryKinds()) {
        SCOPED_TRACE(k.windowClass.toStdString());
        items << k.menuItem;
        EXPECT_TRUE(k.build);
        EXPECT_EQ(k.columns.front().field, QStringLiteral("ID"));  // the count footer's column
        EXPECT_TRUE(database().tableExists(k.table));
        for (const QString& f : k.filterColumns)
            EXPECT_TRUE(std::any_of(k.columns.begin(), k.columns.end(),
                                    [&](const QueryColumn& c) { return c.field.compare(f, Qt::CaseInsensitive) == 0; }))
                << f.toStdString();
    }
    items.removeDuplicates();
    // After duplicates are removed, 19 items remain, so no two kinds share a menu item.
    EXPECT_EQ(items.size(), 19);
    EXPECT_EQ(FindQueryKind(QStringLiteral("BB_DXJFCX"))->templateCode, QStringLiteral("bb_czd"));
    // A known filter text maps to its column, in lower case. An unknown text maps to no column.
    EXPECT_EQ(SalesLineFilterColumns(QStringLiteral("商品名称")), QStringList{"spmc"});
    EXPECT_TRUE(SalesLineFilterColumns(QStringLiteral("别的")).isEmpty());
}

TEST_F(QueryKindsTest, RentalDateIndexesReachOlderDatabases)
{
    const QStringList indexes{"ix_czghd_zb_yysk_rq", "ix_czghd_zb_ss_rq", "ix_czghd_zb_qxsk_rq", "ix_czghd_zb_khqt"};
    const auto present = [&] {
        QStringList found;
        for (const QString& name : indexes)
            if (scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"), {name}).toInt())
                found << name;
        return found;
    };
    EXPECT_EQ(present(), indexes);  // a fresh database has them
    for (const QString& name : indexes)
        database().exec(QStringLiteral("DROP INDEX ") + name);
    // Marking the database as version 1 makes `UpgradeSchema` run its later steps again. The
    // indexes dropped above must come back, and the recorded version must end at the current one.
    database().exec(QStringLiteral("UPDATE schema_version SET version = 1"));
    UpgradeSchema(database());
    EXPECT_EQ(present(), indexes);
    EXPECT_EQ(SchemaVersion(database()), CurrentSchemaVersion());
}

}  // namespace zq::test

namespace zq::test {

// Every field a shipped list template prints is one its list gives the print: a column of
// the list's statement or of the list's own columns.
TEST_F(QueryKindsTest, EveryFieldAShippedListTemplatePrintsIsInItsList)
{
    // Counts the kinds whose template file exists. The lower bound guards against the loop
    // silently skipping every kind.
    int checked = 0;
    for (const QueryKind& kind : QueryKinds()) {
        const QString file = TemplateFileName(kind.templateCode);
        const QString path = SourcePath(QStringLiteral("resources/program/PrintFormat/") + file);
        // The redemption list prints with the recharge list's template row: a layout of
        // recharge amounts the redemptions have none of, which the shop designs anew.
        if (file.isEmpty() || !QFileInfo::exists(path) || kind.menuItem == QStringLiteral("BB_DXJFCX"))
            continue;
        SCOPED_TRACE((kind.caption + QLatin1Char(' ') + file).toStdString());
        ListConditions c;
        c.from = kFrom;
        c.to = kTo;
        // `value(0)` yields an empty basis for a kind without bases.
        c.basis = kind.bases.value(0);
        const ListStatement s = BuildListStatement(kind, c);
        ASSERT_TRUE(s.isValid());
        QSet<QString> given;
        Statement st = database().prepare(s.sql);
        // `given` holds upper-case names, and `contains` is case-sensitive, so a template field
        // matches only if written in upper case. It may match either a statement column or a list
        // column.
        for (int i = 0; i < st.columnCount(); ++i)
            given.insert(st.columnName(i).toUpper());
        for (const QueryColumn& column : kind.columns)
            given.insert(column.field.toUpper());
        for (const QString& field : TemplateFields(path))
            EXPECT_TRUE(given.contains(field)) << field.toStdString() << " is not in the list";
        ++checked;
    }
    EXPECT_GE(checked, 15);
}

}  // namespace zq::test
