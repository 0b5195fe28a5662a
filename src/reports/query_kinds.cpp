/*
 * Builds the table of report list kinds and turns a kind plus the user's choices into a
 * parameterised SQL list statement. Each QueryKind carries its tables, columns, filter fields,
 * state boxes and a build pointer; BuildListStatement dispatches through that pointer to
 * HeaderList, RentalList, ApprovedLines or RentalLines. Choice texts are matched against fixed
 * strings and mapped to flags and column names, so user text reaches the query only as bound
 * parameters. ReadListRows runs the statement, either whole or in date parts read one slice each,
 * the latter only when reading the parts in date order and appending gives the same order as one
 * read.
 */
#include "query_kinds.h"
#include "db/value_kinds.h"

#include "date_parts.h"

#include <QHash>

namespace zq {

namespace {

// These exact texts are compared against the window's choices; kAll also means "no category" in
// RentalLines and "every field" in SalesLineFilterColumns.
const QString kAll = QStringLiteral("全部");
const QString kUnapproved = QStringLiteral("未审核");
const QString kApproved = QStringLiteral("已审核");

// ---------------------------------------------------------------- columns

QueryColumn Text(const char* field, const char* label)
{
    // The field name is converted as Latin-1 and the label as UTF-8 because the labels are
    // Chinese; every other member keeps its default.
    return {QString::fromLatin1(field), QString::fromUtf8(label)};
}

// A text column with its sum flag set; the flag defaults to true and is cleared for columns such
// as 租借数量 and 时间（天）.
QueryColumn Quantity(const char* field, const char* label, bool sum = true)
{
    QueryColumn c = Text(field, label);
    c.sum = sum;
    return c;
}

// Unit-price columns (DJ, ZQDJ) and some 还款 and 总金额 columns pass false, so only the remaining
// money columns carry the sum flag.
QueryColumn Money(const char* field, const char* label, bool sum = true)
{
    QueryColumn c = Text(field, label);
    c.kind = CellKind::Money;
    c.sum = sum;
    return c;
}

// These wrappers take the column by value and return the changed copy, so they nest, as in
// Cost(Money("JJ", "进价")).
QueryColumn Emphasised(QueryColumn c)
{
    c.redBold = true;
    return c;
}

QueryColumn Cost(QueryColumn c)
{
    c.cost = true;
    return c;
}

QueryColumn Hidden(QueryColumn c)
{
    c.hidden = true;
    return c;
}

// Approval is the default cell kind; only the rental list's 归还审核 column passes CellKind::Returned.
QueryColumn Flag(const char* field, const char* label, CellKind kind = CellKind::Approval)
{
    QueryColumn c = Text(field, label);
    c.kind = kind;
    return c;
}

QStringList Fields(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

// ---------------------------------------------------------------- conditions

// The stored flag an approval choice asks for; empty for "全部" or any other text.
QString WantedFlag(const QString& choice)
{
    // For example "已审核" gives "T", while "全部" or an unknown text gives an empty flag, which makes
    // every caller add no condition.
    if (choice == kUnapproved)
        return QStringLiteral("F");
    if (choice == kApproved)
        return QStringLiteral("T");
    return {};
}

// A rental flag: "未审核" takes the empty flag as well.
void AddRentalFlag(QString& sql, QVariantList& params, const QString& column, const QString& choice)
{
    // An empty flag adds neither SQL nor a parameter, so the text and the parameter list stay in
    // step.
    const QString flag = WantedFlag(choice);
    if (flag.isEmpty())
        return;
    // The column appears twice, but there is only one placeholder: for column "z.SH" and "未审核"
    // this adds " AND (z.SH = ? OR z.SH IS NULL)" with the one parameter "F".
    if (flag == QLatin1String("F"))
        sql += QStringLiteral(" AND (%1 = ? OR %1 IS NULL)").arg(column);
    else
        sql += QStringLiteral(" AND %1 = ?").arg(column);
    params << flag;
}

// Writes no leading AND; each caller puts "WHERE " or " AND " before it. A valid `before`, which
// ReadListRows sets for each date part, gives a half-open range, so a day on the boundary between
// two parts falls in only one of them. Without it the range from..to is inclusive.
void AddRange(QString& sql, QVariantList& params, const QString& column, const ListConditions& c)
{
    if (c.before.isValid()) {
        sql += QStringLiteral("%1 >= ? AND %1 < ?").arg(column);
        params << ListDateText(c.from) << ListDateText(c.before);
        return;
    }
    sql += column + QStringLiteral(" BETWEEN ? AND ?");
    params << ListDateText(c.from) << ListDateText(c.to);
}

// Column compared by each date basis of the rental lists; the choice text never
// reaches the SQL.
QString BasisColumn(const QString& basis)
{
    // Built once; the column names are fixed strings, and an unknown basis gets an empty string
    // from value().
    static const QHash<QString, QString> columns = {
        {QStringLiteral("按开单日期"), QStringLiteral("RQ")},
        {QStringLiteral("按预约审核日期"), QStringLiteral("YYSK_RQ")},
        {QStringLiteral("按出租审核日期"), QStringLiteral("SS_RQ")},
        {QStringLiteral("按归还审核日期"), QStringLiteral("QXSK_RQ")},
        {QStringLiteral("按婚期"), QStringLiteral("KHQT")},
        {QStringLiteral("按租借日期"), QStringLiteral("ZJRQ")},
        {QStringLiteral("按归还日期"), QStringLiteral("GHRQ")},
    };
    return columns.value(basis);
}

// The date of the chosen basis in range and the three rental flags, on the header
// columns named with `prefix`; false for a basis the kind does not offer.
bool AddRentalConditions(ListStatement& s, const QueryKind& kind, const ListConditions& c, const QString& prefix)
{
    // Two checks are needed: 按租借日期 maps to a column, but only the rental lines kind lists it in
    // its bases, so the rental header list rejects it.
    const QString column = BasisColumn(c.basis);
    if (column.isEmpty() || !kind.bases.contains(c.basis))
        return false;
    // The prefix is empty for the header list and "z." for the joined line query; all four
    // conditions share it.
    AddRange(s.sql, s.params, prefix + column, c);
    AddRentalFlag(s.sql, s.params, prefix + QStringLiteral("YYSH"), c.reservation);
    AddRentalFlag(s.sql, s.params, prefix + QStringLiteral("SH"), c.rental);
    AddRentalFlag(s.sql, s.params, prefix + QStringLiteral("QX"), c.giveBack);
    return true;
}

// ---------------------------------------------------------------- builders

// One row per document header; the approval and payment choices where the list has them.
ListStatement HeaderList(const QueryKind& kind, const ListConditions& c)
{
    // The date range comes first, right after WHERE, so every later condition can begin with "
    // AND".
    ListStatement s;
    s.sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(kind.table);
    AddRange(s.sql, s.params, QStringLiteral("RQ"), c);
    // Kinds with other state boxes ignore the approval choice even if it is set.
    if (kind.states == StateBoxes::Approval || kind.states == StateBoxes::ApprovalPayment) {
        const QString flag = WantedFlag(c.approval);
        if (!flag.isEmpty()) {
            s.sql += QStringLiteral(" AND SH = ?");
            s.params << flag;
        }
    }
    if (kind.states == StateBoxes::ApprovalPayment) {
        // The open amount is compared with constants, so no parameter is added; any other payment
        // text filters nothing.
        if (c.payment == QStringLiteral("欠款单据"))
            s.sql += QStringLiteral(" AND QK > 0");
        else if (c.payment == QStringLiteral("未欠款单据"))
            s.sql += QStringLiteral(" AND QK <= 0");
    }
    // The rows are ordered by the same RQ the parts are cut on, so date parts read in order and
    // appended come out in this same order.
    s.sql += QStringLiteral(" ORDER BY RQ, ID");
    s.partsKeepOrder = true;
    return s;
}

// The rental list: one of five dates, three flags that count the empty one as "未审核".
ListStatement RentalList(const QueryKind& kind, const ListConditions& c)
{
    ListStatement s;
    s.sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(kind.table);
    // An unknown or unoffered basis yields an empty statement rather than one without a date
    // condition.
    if (!AddRentalConditions(s, kind, c, QString()))
        return {};
    s.sql += QStringLiteral(" ORDER BY RQ, ID");
    // The parts are cut on the basis column but the rows are ordered by RQ, so for a basis such as
    // 按婚期 a row from the first KHQT part could carry a later RQ than a row from the second; only
    // the RQ basis may be split.
    s.partsKeepOrder = BasisColumn(c.basis) == QLatin1String("RQ");
    return s;
}

// Lines of approved documents dated in the range, joined to their header. The sales
// lines bring the sale's date and customer, and their payment choice counts every
// open amount other than zero as owing.
ListStatement ApprovedLines(const QueryKind& kind, const ListConditions& c)
{
    ListStatement s;
    // Only the sales lines kind is PaymentOnly; its extra header columns match the RQ and KHMC
    // columns that SalesLineColumns(true) shows.
    const QString columns = kind.states == StateBoxes::PaymentOnly ? QStringLiteral("z.RQ, z.KHMC, x.*")
                                                                   : QStringLiteral("x.*");
    s.sql = QStringLiteral("SELECT %1 FROM %2 z JOIN %3 x ON x.ID = z.ID WHERE z.SH = ?")
                .arg(columns, kind.headerTable, kind.table);
    // Only lines whose header is approved ("T") are listed, whatever the window's approval box
    // says.
    s.params << QStringLiteral("T");
    if (kind.states == StateBoxes::PaymentOnly) {
        // Unlike HeaderList's QK > 0, any non-zero open amount counts as owing here, negative ones
        // included.
        if (c.payment == QStringLiteral("欠款单据"))
            s.sql += QStringLiteral(" AND z.QK <> 0");
        else if (c.payment == QStringLiteral("未欠款单据"))
            s.sql += QStringLiteral(" AND z.QK = 0");
    }
    s.sql += QStringLiteral(" AND ");
    // The range is always on the header's date, not on any date column of the line.
    AddRange(s.sql, s.params, QStringLiteral("z.RQ"), c);
    s.sql += QStringLiteral(" ORDER BY ") + kind.lineOrder;
    // The default line order "x.ID, x.SPBM, x.rowid" and the settlement order "x.RQ, ..." fail
    // this test, so those kinds are read in one piece; only an order led by the header date may be
    // split.
    s.partsKeepOrder = kind.lineOrder.startsWith(QLatin1String("z.RQ,"));
    return s;
}

// Rental lines by one of six header dates, any state, optionally one exact category.
ListStatement RentalLines(const QueryKind& kind, const ListConditions& c)
{
    ListStatement s;
    // The header's dates and three flags are selected next to the line columns so that each line
    // row can show them.
    s.sql = QStringLiteral("SELECT z.RQ, z.KHMC, z.ZJRQ, z.GHRQ, z.YYSH, z.SH, z.QX, x.* "
                           "FROM %1 z JOIN %2 x ON x.ID = z.ID WHERE ")
                .arg(kind.headerTable, kind.table);
    if (!AddRentalConditions(s, kind, c, QStringLiteral("z.")))
        return {};
    // "全部" adds nothing; any other text must equal a goods category LB exactly and is bound as a
    // parameter.
    if (c.category != kAll) {
        s.sql += QStringLiteral(" AND x.SPBM IN (SELECT BM FROM bm_sp WHERE LB = ?)");
        s.params << c.category;
    }
    // x.rowid breaks ties, so the lines within one document keep their stored order.
    s.sql += QStringLiteral(" ORDER BY z.RQ, x.ID, x.rowid");
    s.partsKeepOrder = BasisColumn(c.basis) == QLatin1String("RQ");
    return s;
}

// ---------------------------------------------------------------- the table

QueryKind HeaderKind(const char* cls, const char* caption, const char* item, const char* table, const char* code,
                     const char* document, const char* box, StateBoxes states, QStringList filter,
                     std::vector<QueryColumn> columns)
{
    // The builder defaults to HeaderList; the rental kinds, and LineKind, replace it afterwards.
    QueryKind k;
    k.windowClass = QString::fromLatin1(cls);
    k.caption = QString::fromUtf8(caption);
    k.menuItem = QString::fromLatin1(item);
    k.table = QString::fromLatin1(table);
    k.templateCode = QString::fromLatin1(code);
    k.documentItem = QString::fromLatin1(document);
    k.numberBox = QString::fromLatin1(box);
    k.states = states;
    k.filterColumns = std::move(filter);
    k.columns = std::move(columns);
    k.build = &HeaderList;
    return k;
}

// The line table is passed as `table`, the number box is fixed to "Edit_id" and the state boxes to
// None, so a line kind offers no approval or payment choice unless changed afterwards.
QueryKind LineKind(const char* cls, const char* caption, const char* item, const char* lines, const char* header,
                   const char* code, const char* document, QStringList filter, std::vector<QueryColumn> columns)
{
    QueryKind k = HeaderKind(cls, caption, item, lines, code, document, "Edit_id", StateBoxes::None, std::move(filter),
                             std::move(columns));
    k.headerTable = QString::fromLatin1(header);
    k.build = &ApprovedLines;
    // This order does not start with the header date, so such line lists are read whole.
    k.lineOrder = QStringLiteral("x.ID, x.SPBM, x.rowid");
    return k;
}

// Purchases and purchase returns differ only in the paid column: SF 实付 for the first, SS 实收 for
// the second.
std::vector<QueryColumn> PurchaseColumns(const char* paidField, const char* paidLabel)
{
    return {Text("ID", "单号"),          Text("RQ", "日期"),          Text("GHSBM", "供货商编码"),
            Text("GHSMC", "供货商名称"), Text("JBR", "经办人"),       Text("ZDR", "制单人"),
            Quantity("ZSL", "总数量"),   Money("ZJE", "总金额"),      Money(paidField, paidLabel),
            Money("QK", "欠款"),         Money("HK", "还款", false),  Text("BZ", "备注"),
            Flag("SH", "审核")};
}

std::vector<QueryColumn> VoucherColumns()
{
    return {Text("ID", "单号"), Text("XM", "项目"), Text("RQ", "日期"), Emphasised(Money("JE", "金额")),
            Text("BZ", "备注")};
}

std::vector<QueryColumn> GoodsLineColumns()
{
    return {Text("ID", "单号"),      Text("SPBM", "商品编码"), Text("SPMC", "商品名称"), Text("TXM", "条形码"),
            Text("XH", "型号"),      Text("DW", "单位"),       Text("SCCJ", "其他属性"), Text("YXQZ", "有效期至"),
            Quantity("SL", "数量"),  Money("DJ", "单价", false), Money("JE", "金额"),    Text("BZ", "备注")};
}

// With the header, the date and customer follow the document number; sales returns pass false
// because ApprovedLines selects only x.* for them.
std::vector<QueryColumn> SalesLineColumns(bool withHeader)
{
    std::vector<QueryColumn> c = {Text("ID", "单号")};
    if (withHeader) {
        c.push_back(Text("RQ", "开单日期"));
        c.push_back(Text("KHMC", "客户姓名"));
    }
    for (QueryColumn col : {Text("SPBM", "商品编码"), Text("SPMC", "商品名称"), Text("TXM", "条形码"),
                            Text("XH", "型号"), Text("DW", "单位"), Text("SCCJ", "其他属性"), Text("YXQZ", "有效期至"),
                            Money("ZQDJ", "原价", false), Quantity("SL", "数量"), Text("ZK", "折扣"),
                            Money("DJ", "单价", false), Money("JE", "金额"), Cost(Money("JJ", "进价")),
                            Cost(Money("ML", "毛利")), Text("BZ", "备注")})
        c.push_back(col);
    return c;
}

std::vector<QueryColumn> SettlementLineColumns()
{
    return {Text("ID", "单号"),        Text("DJLX", "单据类型"),   Text("DJ_ID", "单据单号"),
            Text("RQ", "日期"),        Text("JBR", "经办人"),      Text("ZDR", "制单人"),
            Quantity("ZSL", "总数量"), Money("ZJE", "总金额"),      Money("SS", "实收"),
            Money("QK", "欠款"),       Emphasised(Money("BCSK", "本次收款")), Text("BZ", "备注")};
}

// The kinds are pushed in table order; QueryKinds and FindQueryKind see them in this order.
std::vector<QueryKind> MakeKinds()
{
    std::vector<QueryKind> kinds;
    // Shared by purchases, purchase returns and payments, which all name a supplier.
    const QStringList partnerFilter = Fields({"id", "ghsmc", "bz"});

    kinds.push_back(HeaderKind(
        "Tbbxsd", "销售出库单查询", "BB_XSDCX", "xsd_zb", "bb_xsd", "YW_XSD", "Edit_id", StateBoxes::ApprovalPayment,
        Fields({"id", "khmc", "jbr", "bz"}),
        {Text("ID", "单号"), Text("RQ", "日期"), Text("KHBM", "客户编码"), Text("KHMC", "客户名称"),
         Text("JBR", "经办人"), Text("ZDR", "制单人"), Quantity("ZSL", "总数量"), Money("ZJE", "总金额"),
         Money("SK", "收款"), Money("ZL", "找零"), Money("SS", "现金金额"), Money("SS_CZ", "充值金额"),
         Money("SS_SK", "刷卡金额"), Money("SS_DJQ", "代金券"), Money("QK", "欠款"), Money("HK", "还款"),
         Cost(Money("ZML", "总毛利")), Text("JF", "本单积分"), Text("BZ", "备注"), Flag("SH", "审核")}));
    kinds.push_back(HeaderKind(
        "Tbbxtd", "销售退货单查询", "BB_XTDCX", "xtd_zb", "bb_xtd", "YW_XTD", "Edit_id", StateBoxes::ApprovalPayment,
        Fields({"id", "khmc", "bz"}),
        {Text("ID", "单号"), Text("RQ", "日期"), Text("KHBM", "客户编码"), Text("KHMC", "客户"), Text("JBR", "经办人"),
         Text("ZDR", "制单人"), Quantity("ZSL", "总数量"), Money("ZJE", "总金额", false), Money("SF", "实付"),
         Money("QK", "欠款"), Money("HK", "还款", false), Text("JF", "积分"), Text("BZ", "备注"), Flag("SH", "审核")}));
    kinds.push_back(HeaderKind("Tbbrkd", "采购入库单查询", "BB_RKDCX", "rkd_zb", "bb_rkd", "YW_RKD", "Edit_id",
                               StateBoxes::ApprovalPayment, partnerFilter, PurchaseColumns("SF", "实付")));
    kinds.push_back(HeaderKind("Tbbthd", "采购退货单查询", "BB_THDCX", "thd_zb", "bb_thd", "YW_THD", "Edit_id",
                               StateBoxes::ApprovalPayment, partnerFilter, PurchaseColumns("SS", "实收")));

    QueryKind rental = HeaderKind(
        "Tbbczghd", "出租、归还单查询", "BB_CZGHDCX", "czghd_zb", "bb_czghd", "YW_CZGHD", "Edit_id", StateBoxes::Rental,
        Fields({"id", "khmc", "khbm", "id", "ZDR", "JBR", "khbzr", "khqt", "bz"}),
        {Text("ID", "单号"), Text("RQ", "日期"), Text("JBR", "经办人"), Text("ZDR", "制单人"),
         Text("KHBM", "客户编码"), Text("KHMC", "客户名称"), Text("HYLX", "会员类型"), Text("YXQZ", "有效期至"),
         Text("KHBZR", "电话"), Text("KHQT", "婚期"), Text("ZJRQ", "借出日期"), Text("GHRQ", "归还日期"),
         Money("YSYJ", "应收押金"), Money("YSZJ", "应收租金"), Money("YS", "应收合计"), Money("YYSK", "预约收款"),
         Text("YYSK_RQ", "预约收款日期"), Text("YYSK_FS", "预约收款方式"), Money("SS", "出租收款"),
         Text("SS_RQ", "出租收款日期"), Text("SS_FS", "出租收款方式"), Money("QXSK", "归还收款"),
         Text("QXSK_RQ", "归还收款日期"), Text("QXSK_FS", "归还收款方式"), Money("SSJE", "实收金额"),
         Money("QK", "欠款"), Text("BZ", "备注"), Flag("YYSH", "预约审核"), Flag("SH", "租借审核"),
         Flag("QX", "归还审核", CellKind::Returned)});
    // The rental header list offers five bases, 按婚期 among them, but not 按租借日期 or 按归还日期.
    rental.build = &RentalList;
    rental.bases = QStringList{QStringLiteral("按开单日期"), QStringLiteral("按预约审核日期"),
                               QStringLiteral("按出租审核日期"), QStringLiteral("按归还审核日期"),
                               QStringLiteral("按婚期")};
    rental.designWaits = false;
    rental.gridHint = true;
    kinds.push_back(rental);

    // The stocktaking header keeps no open amount: it has no payment choice.
    kinds.push_back(HeaderKind("Tbbpdd", "盘点单查询", "BB_PDDCX", "pdd_zb", "bb_pdd", "YW_PDD", "Edit_id",
                               StateBoxes::Approval, Fields({"id", "bz"}),
                               {Text("ID", "单号"), Text("RQ", "日期"), Text("JBR", "经办人"), Text("ZDR", "制单人"),
                                Quantity("ZSL", "盈亏数量"), Money("ZJE", "盈亏金额"), Text("BZ", "备注"),
                                Flag("SH", "审核")}));
    kinds.push_back(HeaderKind("Tbbskd", "收款单查询", "BB_SKDCX", "skd_zb", "bb_skd", "YW_SKD", "Edit_id",
                               StateBoxes::Approval, Fields({"id", "khmc", "bz"}),
                               {Text("ID", "单号"), Text("RQ", "日期"), Text("KHBM", "客户编码"),
                                Text("KHMC", "客户姓名"), Text("JBR", "经办人"), Text("ZDR", "制单人"),
                                Money("SS", "实收"), Text("BZ", "备注"), Flag("SH", "审核")}));
    kinds.push_back(HeaderKind("Tbbfkd", "付款单查询", "BB_FKDCX", "fkd_zb", "bb_fkd", "YW_FKD", "Edit_id",
                               StateBoxes::Approval, partnerFilter,
                               {Text("ID", "单号"), Text("RQ", "日期"), Text("GHSBM", "供货商编码"),
                                Text("GHSMC", "供货商名称"), Text("JBR", "经办人"), Text("ZDR", "制单人"),
                                Money("SS", "收款"), Text("BZ", "备注"), Flag("SH", "审核")}));
    kinds.push_back(HeaderKind("Tbbsrd", "其它收入单查询", "BB_SRDCX", "srd_zb", "bb_srd", "YW_SRD", "Edit_ID",
                               StateBoxes::None, Fields({"id", "xm", "bz"}), VoucherColumns()));
    kinds.push_back(HeaderKind("Tbbzcd", "费用支出单查询", "BB_ZCDCX", "zcd_zb", "bb_zcd", "YW_ZCD", "Edit_ID",
                               StateBoxes::None, Fields({"id", "xm", "bz"}), VoucherColumns()));
    kinds.push_back(HeaderKind("Tbbczd", "充值单查询", "BB_CZDCX", "czd_zb", "bb_czd", "JC_CZD", "Edit_ID",
                               StateBoxes::None, Fields({"id", "kh", "bz"}),
                               {Text("ID", "单号"), Text("KH", "客户"), Text("RQ", "日期"),
                                Emphasised(Money("JE", "金额")), Text("BZ", "备注"), Flag("SH", "审核状态")}));
    // The redemption list prints with the recharge list's template row.
    kinds.push_back(HeaderKind("Tbbdxjfd", "积分兑现单查询", "BB_DXJFCX", "djf_zb", "bb_czd", "JC_DXJF", "Edit_id",
                               StateBoxes::None, Fields({"id", "kh", "bz"}),
                               {Text("ID", "单号"), Text("KH", "客户"), Text("RQ", "日期"),
                                Emphasised(Quantity("BCJF", "兑现积分")), Text("BZ", "备注"),
                                Flag("SH", "审核状态")}));

    // Line details.
    const QStringList goodsFilter = Fields({"id", "spmc", "spbm"});
    // Purchase and purchase-return lines keep LineKind's default order and states.
    kinds.push_back(LineKind("Tbbrkdmx", "采购入库明细", "BB_RKDMXCX", "rkd_mx", "rkd_zb", "bb_rkdmx", "YW_RKD",
                             goodsFilter, GoodsLineColumns()));
    kinds.push_back(LineKind("Tbbthdmx", "采购退货明细", "BB_THDMXCX", "thd_mx", "thd_zb", "bb_thdmx", "YW_THD",
                             goodsFilter, GoodsLineColumns()));
    QueryKind salesLines = LineKind("Tbbxsdmx", "销售出库明细", "BB_XSDMXCX", "xsd_mx", "xsd_zb", "bb_xsdmx",
                                    "YW_XSD", SalesLineFilterColumns(kAll), SalesLineColumns(true));
    // PaymentOnly makes ApprovedLines add the header date and customer and apply the payment
    // choice to the header's open amount.
    salesLines.states = StateBoxes::PaymentOnly;
    // Led by "z.RQ," so this is the only approved-lines kind that can be read in date parts.
    salesLines.lineOrder = QStringLiteral("z.RQ, x.ID, x.SPBM, x.rowid");
    salesLines.lineChooser = true;
    kinds.push_back(salesLines);
    kinds.push_back(LineKind("Tbbxtdmx", "销售退货明细", "BB_XTDMXCX", "xtd_mx", "xtd_zb", "bb_xtdmx", "YW_XTD",
                             goodsFilter, SalesLineColumns(false)));
    const QStringList settlementFilter = Fields({"id", "dj_id", "djlx", "bz"});
    // Settlement lines come by the settled document's date.
    for (QueryKind k : {LineKind("Tbbskdmx", "收款单明细", "BB_SKDMXCX", "skd_mx", "skd_zb", "bb_skdmx", "YW_SKD",
                                 settlementFilter, SettlementLineColumns()),
                        LineKind("Tbbfkdmx", "付款单明细", "BB_FKDMXCX", "fkd_mx", "fkd_zb", "bb_fkdmx", "YW_FKD",
                                 settlementFilter, SettlementLineColumns())}) {
        k.lineOrder = QStringLiteral("x.RQ, x.ID, x.rowid");
        kinds.push_back(k);
    }

    QueryKind rentalLines = LineKind(
        "Tbbczghdmx", "出租、归还单明细", "BB_CZGHDMXCX", "czghd_mx", "czghd_zb", "bb_czghdmx", "YW_CZGHD",
        Fields({"id", "khmc", "spmc", "spbm"}),
        {Text("ID", "单号"), Text("SPBM", "商品编码"), Text("SPMC", "商品名称"), Hidden(Text("TXM", "附加特性")),
         Text("DW", "单位"), Text("SCPH", "颜色"), Text("SCPH1", "尺码"), Cost(Money("CBJJ", "成本价", false)),
         Money("YJ", "押金"), Money("ZJ", "租金"), Quantity("SL", "租借数量", false), Text("KHMC", "客户姓名"),
         Text("ZJRQ", "租借日期"), Text("GHRQ", "归还日期"), Quantity("TS", "时间（天）", false),
         Money("ZZJ", "租金合计"), Text("BZ", "备注"), Flag("YYSH", "预约审核"), Flag("SH", "出租审核"),
         Flag("QX", "归还审核")});
    // Rental lines take the rental state boxes and six bases: the two rental dates in place of
    // 按婚期.
    rentalLines.states = StateBoxes::Rental;
    rentalLines.build = &RentalLines;
    rentalLines.bases = QStringList{QStringLiteral("按开单日期"),     QStringLiteral("按预约审核日期"),
                                    QStringLiteral("按出租审核日期"), QStringLiteral("按归还审核日期"),
                                    QStringLiteral("按租借日期"),     QStringLiteral("按归还日期")};
    rentalLines.categoryBox = true;
    kinds.push_back(rentalLines);
    return kinds;
}

}  // namespace

const std::vector<QueryKind>& QueryKinds()
{
    // A function-local static, built on first use only; the references and pointers handed out
    // stay valid for the rest of the program.
    static const std::vector<QueryKind> kinds = MakeKinds();
    return kinds;
}

const QueryKind* FindQueryKind(const QString& menuItemOrClass)
{
    // Either the menu item or the window class matches, ignoring case; the first match in table
    // order wins.
    for (const QueryKind& k : QueryKinds())
        if (k.menuItem.compare(menuItemOrClass, Qt::CaseInsensitive) == 0
            || k.windowClass.compare(menuItemOrClass, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

ListStatement BuildListStatement(const QueryKind& kind, const ListConditions& conditions)
{
    // A kind without a builder gives an empty statement.
    return kind.build ? kind.build(kind, conditions) : ListStatement{};
}

ListStatement BuildListStatement(const QString& menuItem, const ListConditions& conditions)
{
    // An unknown name gives an empty statement; a window class is accepted as well as a menu item.
    const QueryKind* kind = FindQueryKind(menuItem);
    return kind ? BuildListStatement(*kind, conditions) : ListStatement{};
}

RecordSet::ReadRows ReadListRows(Database& db, const QueryKind& kind, const ListConditions& conditions,
                                 ReadProgress& progress, int firstRows,
                                 const std::function<void(RecordSet::ReadRows)>& firstScreen)
{
    const ListStatement whole = BuildListStatement(kind, conditions);
    // The read goes on until a stop is requested; the row count passed in is not used.
    auto goOn = [&progress](int) { return !progress.stopRequested(); };
    // A list in another order would have to be sorted again after its parts; those
    // lists are the short ones (lines of purchases, returns and settlements, rentals by
    // a date other than the order's) and are read in one piece.
    if (!whole.partsKeepOrder || !whole.isValid() || conditions.from >= conditions.to)
        return RecordSet::readQuery(db, whole.sql, whole.params, goOn, firstRows, firstScreen);

    // Starts as true when no first-screen callback was given, so that screen never calls it.
    bool screenGiven = !firstScreen;
    // Only the first non-empty batch is handed on, and it carries the whole statement's SQL and
    // parameters instead of those of the part it came from.
    auto screen = [&](RecordSet::ReadRows rows) {
        if (screenGiven || !rows.rows || rows.rows->rowCount() == 0)
            return;
        screenGiven = true;
        rows.sql = whole.sql;
        rows.params = whole.params;
        firstScreen(std::move(rows));
    };
    RecordSet::ReadRows all;
    DateParts parts(conditions.from, conditions.to, ReadPartMs);
    // The copy keeps every other choice; next() fills in from and before, which switches AddRange
    // to its half-open form.
    ListConditions part = conditions;
    while (parts.next(&part.from, &part.before)) {
        const ListStatement s = BuildListStatement(kind, part);
        // firstRows and the screen callback apply only until a first screen has been given; the
        // rows read so far are handed to each part's read.
        RecordSet::ReadRows rows = RecordSet::readQuery(db, s.sql, s.params, goOn, screenGiven ? 0 : firstRows,
                                                        screenGiven ? std::function<void(RecordSet::ReadRows)>() : screen,
                                                        0, all.rows);
        all.fields = rows.fields;
        all.declaredTypes = rows.declaredTypes;
        all.rows = rows.rows;
        // A stop leaves all.complete at its earlier value, because it is set only once the last
        // part has been read.
        if (!rows.complete || progress.stopRequested())
            break;  // stopped: the rows so far
        // The last part breaks out before the report and the slice end, so nothing is reported
        // once all rows are in.
        all.complete = parts.isLast();
        parts.done();
        if (all.complete)
            break;
        progress.report(parts.daysDone(), parts.days());
        try {
            // endSlice may throw ReadStopped; that is caught here, so the rows read so far are
            // returned, while any other exception goes to the caller.
            progress.endSlice();
        } catch (const ReadStopped&) {
            break;  // a stop at the boundary keeps the parts read
        }
    }
    // The result carries the whole statement, not the last part's.
    all.sql = whole.sql;
    all.params = whole.params;
    return all;
}

QStringList SalesLineFilterColumns(const QString& choice)
{
    // "全部" searches five fields; a single choice maps to one field, and an unknown text gives an
    // empty list.
    if (choice == kAll)
        return Fields({"id", "khmc", "spmc", "bz", "spbm"});
    static const QHash<QString, QString> single = {
        {QStringLiteral("单号"), QStringLiteral("id")},       {QStringLiteral("客户名称"), QStringLiteral("khmc")},
        {QStringLiteral("商品编码"), QStringLiteral("spbm")}, {QStringLiteral("商品名称"), QStringLiteral("spmc")},
        {QStringLiteral("备注"), QStringLiteral("bz")},
    };
    const QString field = single.value(choice);
    return field.isEmpty() ? QStringList() : QStringList{field};
}

QString ApprovalWord(const QVariant& flag)
{
    // Anything other than "T", a null value or "F" included, reads as 未审核.
    return flag.toString() == QLatin1String("T") ? kApproved : kUnapproved;
}

QString ReturnWord(const QVariant& flag)
{
    return flag.toString() == QLatin1String("T") ? QStringLiteral("已归还") : QStringLiteral("未归还");
}

QString ListDateText(const QDate& date)
{
    // Every bound date goes through this, so the SQL compares dates in their stored text form.
    return StoredDate(date);
}

}  // namespace zq
