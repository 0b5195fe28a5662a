#include "money_figures.h"

#include "db/database.h"

#include <stdexcept>

namespace zq {

namespace {

QString DateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

Decimal Exact(const QVariant& v)
{
    try {
        return Decimal::fromVariant(v);
    } catch (const std::invalid_argument&) {
        return Decimal();  // a text that is no number counts 0, as in the sums
    }
}

// One row of sums over from..to (bound twice when the statement has two ranges).
QVariantList Sums(Database& db, const QString& sql, const QVariantList& params)
{
    Statement st = db.prepare(sql);
    st.bindAll(params);
    QVariantList values;
    if (st.step())
        for (int c = 0; c < st.columnCount(); ++c)
            values << st.value(c);
    return values;
}

}  // namespace

// ---------------------------------------------------------------- profit

using P = ProfitFigure;

bool ProfitFigures::IsGeneralForm(ProfitFigure f)
{
    return f == P::RentalCash || f == P::RentalStoredValue || f == P::RentalOtherMethods ||
           f == P::SalesStoredValueCardVouchers;
}

void ProfitFigures::set(ProfitFigure f, const Decimal& value)
{
    if (!filled_[int(f)])
        order_ << f;
    filled_[int(f)] = true;
    values_[int(f)] = value;
}

QString ProfitFigures::text(ProfitFigure f) const
{
    if (!has(f))
        return {};
    const Decimal v = value(f);
    if (!complete_ || IsGeneralForm(f))
        return v.toPlainString();
    return FormatMoney(v);
}

void ProfitFigures::Compute(Database& db, const QDate& from, const QDate& to)
{
    *this = ProfitFigures();
    const QVariantList range{DateText(from), DateText(to)};
    auto sums = [&](const char* sql) {
        QVariantList v = Sums(db, QString::fromUtf8(sql), range);
        QList<Decimal> out;
        for (const QVariant& x : v)
            out << Exact(x);
        return out;
    };

    // 1. Document sums.
    QList<Decimal> s = sums("SELECT SUM(ZJE), SUM(SF), SUM(QK) FROM rkd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set(P::PurchaseTotal, s[0]), set(P::PurchaseCash, s[1]), set(P::PurchaseArrears, s[2]);
    s = sums("SELECT SUM(ZJE), SUM(SF), SUM(QK), SUM(ZML) FROM xtd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set(P::SalesReturnTotal, s[0]), set(P::SalesReturnCash, s[1]), set(P::SalesReturnArrears, s[2]);
    set(P::SalesReturnProfit, s[3]);
    s = sums("SELECT SUM(JE) FROM zcd_zb WHERE RQ BETWEEN ? AND ?");
    set(P::ExpenseTotal, s[0]), set(P::ExpenseCash, s[0]);
    s = sums("SELECT SUM(ZJE), SUM(SS), SUM(QK) FROM thd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set(P::PurchaseReturnTotal, s[0]), set(P::PurchaseReturnCash, s[1]), set(P::PurchaseReturnArrears, s[2]);
    s = sums("SELECT SUM(JE) FROM czd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set(P::TopUpTotal, s[0]), set(P::TopUpCash, s[0]);
    // The sales' cash is what was paid less the change (0 when no sale is in range).
    s = sums("SELECT SUM(ZJE), SUM(SS), SUM(ZL), SUM(SS_CZ), SUM(SS_SK), SUM(SS_DJQ), SUM(QK), SUM(ZML) "
             "FROM xsd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set(P::SalesTotal, s[0]), set(P::SalesCash, s[1] - s[2]), set(P::SalesArrears, s[6]), set(P::SalesProfit, s[7]);
    set(P::SalesStoredValueCardVouchers, s[3] + s[4] + s[5]);
    s = sums("SELECT SUM(JE) FROM srd_zb WHERE RQ BETWEEN ? AND ?");
    set(P::OtherIncomeTotal, s[0]), set(P::OtherIncomeCash, s[0]);
    s = sums("SELECT SUM(SS) FROM fkd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set(P::PaymentsCash, s[0]);
    s = sums("SELECT SUM(SS) FROM skd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set(P::ReceiptsCash, s[0]);

    // 2. Rental receipts, each step by its own date and flag; deposit and rent by RQ.
    // 3. By collection method; a receipt without a method counts in 共收 only.
    // One statement per step gives both: the same rows in the same order as a statement
    // per figure would read, each sum adding only the rows its condition picks.
    struct Step {
        ProfitFigure figure;
        const char* amount;
        const char* method;
        const char* flag;
        const char* date;
    } steps[] = {{P::RentalBookingReceipts, "YYSK", "YYSK_FS", "YYSH", "YYSK_RQ"},
                 {P::RentalRentingReceipts, "SS", "SS_FS", "SH", "SS_RQ"},
                 {P::RentalReturnReceipts, "QXSK", "QXSK_FS", "QX", "QXSK_RQ"}};
    Decimal cash, stored, other;
    for (const Step& st : steps) {
        const QString sql =
            QStringLiteral("SELECT SUM(%1), SUM(CASE WHEN %2 = '现金' THEN %1 END), "
                           "SUM(CASE WHEN %2 = '充值金额' THEN %1 END), "
                           "SUM(CASE WHEN (%2 <> '充值金额' AND %2 <> '现金') THEN %1 END) "
                           "FROM czghd_zb WHERE %3 = 'T' AND %4 BETWEEN ? AND ?")
                .arg(QLatin1String(st.amount), QLatin1String(st.method), QLatin1String(st.flag), QLatin1String(st.date));
        const QVariantList v = Sums(db, sql, range);
        set(st.figure, Exact(v.value(0)));
        cash += Exact(v.value(1));
        stored += Exact(v.value(2));
        other += Exact(v.value(3));
    }
    QList<Decimal> booked = sums("SELECT SUM(YSYJ), SUM(YSZJ) FROM czghd_zb WHERE (YYSH = 'T' OR SH = 'T') AND RQ BETWEEN ? AND ?");
    set(P::RentalDepositTotal, booked[0]);
    set(P::RentalRentTotal, booked[1]);
    QList<Decimal> returned = sums("SELECT SUM(YSYJ), SUM(YSZJ) FROM czghd_zb WHERE QX = 'T' AND RQ BETWEEN ? AND ?");
    set(P::RentalDepositSettled, returned[0]);
    set(P::RentalRentSettled, returned[1]);
    set(P::RentalDepositLeft, value(P::RentalDepositTotal) - value(P::RentalDepositSettled));
    set(P::RentalRentLeft, value(P::RentalRentTotal) - value(P::RentalRentSettled));
    set(P::RentalReceipts,
        value(P::RentalBookingReceipts) + value(P::RentalRentingReceipts) + value(P::RentalReturnReceipts));
    set(P::RentalCash, cash);
    set(P::RentalStoredValue, stored);
    set(P::RentalOtherMethods, other);

    // 4. Summary, on the unrounded figures.
    auto v = [this](ProfitFigure f) { return value(f); };
    set(P::SummaryTotal, v(P::RentalReceipts) + v(P::PurchaseReturnTotal) + v(P::TopUpTotal) + v(P::SalesTotal) +
                             v(P::OtherIncomeTotal) - v(P::PurchaseTotal) - v(P::SalesReturnTotal) - v(P::ExpenseTotal));
    set(P::SummaryCash, v(P::RentalReceipts) + v(P::PurchaseReturnCash) + v(P::TopUpTotal) + v(P::SalesCash) +
                            v(P::OtherIncomeCash) + v(P::ReceiptsCash) - v(P::PurchaseCash) - v(P::PaymentsCash) -
                            v(P::SalesReturnCash) - v(P::ExpenseCash));
    set(P::SummaryArrears,
        v(P::PurchaseReturnArrears) + v(P::SalesArrears) - v(P::PurchaseArrears) - v(P::SalesReturnArrears));
    set(P::SummaryProfit, v(P::RentalRentSettled) + v(P::SalesProfit) - v(P::SalesReturnProfit));
    complete_ = true;
}

// ---------------------------------------------------------------- daily cash

DailyCashFigures DailyCash(Database& db, const QDate& day)
{
    const QVariantList at{DateText(day)};
    auto sum = [&](const char* sql) { return Exact(Sums(db, QString::fromLatin1(sql), at).value(0)); };
    DailyCashFigures f;
    f.purchases = sum("SELECT SUM(SF) FROM rkd_zb WHERE SH = 'T' AND RQ = ?");
    f.purchaseReturns = sum("SELECT SUM(SS) FROM thd_zb WHERE SH = 'T' AND RQ = ?");
    // What stayed in the till: tendered less the change, as the journal counts it.
    f.sales = sum("SELECT SUM(ROUND(IFNULL(SS, 0) - IFNULL(ZL, 0), 2)) FROM xsd_zb WHERE SH = 'T' AND RQ = ?");
    f.salesReturns = sum("SELECT SUM(SF) FROM xtd_zb WHERE SH = 'T' AND RQ = ?");
    f.receipts = sum("SELECT SUM(SS) FROM skd_zb WHERE SH = 'T' AND RQ = ?");
    f.payments = sum("SELECT SUM(SS) FROM fkd_zb WHERE SH = 'T' AND RQ = ?");
    f.otherIncome = sum("SELECT SUM(JE) FROM srd_zb WHERE RQ = ?");
    f.expenses = sum("SELECT SUM(JE) FROM zcd_zb WHERE RQ = ?");
    // Returns in, receipts in, other income in; purchases, refunds, payments, expenses out.
    f.dayCash = f.purchaseReturns - f.purchases + f.sales - f.salesReturns + f.receipts - f.payments + f.otherIncome -
                f.expenses;
    return f;
}

// ---------------------------------------------------------------- journal

namespace {

struct JournalKind {
    const char* text;
    const char* table;
    const char* condition;
    const char* detail;  // SQL of MX
    const char* income;
    const char* expense;
};

const JournalKind kJournalKinds[] = {
    {"采购入库单", "rkd_zb", "SH = 'T'", "IFNULL(GHSBM, '') || '-' || IFNULL(GHSMC, '')", "0", "SF"},
    {"采购退货单", "thd_zb", "SH = 'T'", "IFNULL(GHSBM, '') || '-' || IFNULL(GHSMC, '')", "SS", "0"},
    // What stayed in the till: the cash tendered less the change given back, as profit and cash counts it.
    {"销售出库单", "xsd_zb", "SH = 'T'", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')",
     "ROUND(IFNULL(SS, 0) - IFNULL(ZL, 0), 2)", "0"},
    {"销售退货单", "xtd_zb", "SH = 'T'", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')", "0", "SF"},
    {"出租归还单", "czghd_zb", "(SH = 'T' OR YYSH = 'T')", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')",
     "IFNULL(YYSK, 0) + IFNULL(SS, 0) + IFNULL(QXSK, 0)", "0"},
    {"付款单", "fkd_zb", "SH = 'T'", "IFNULL(GHSBM, '') || '-' || IFNULL(GHSMC, '')", "0", "SS"},
    {"收款单", "skd_zb", "SH = 'T'", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')", "SS", "0"},
    {"充值单", "czd_zb", "SH = 'T'", "KH", "JE", "0"},
    {"其他收入单", "srd_zb", "1 = 1", "XM", "JE", "0"},
    {"费用支出单", "zcd_zb", "1 = 1", "XM", "0", "JE"},
};

}  // namespace

QDate JournalEpoch()
{
    return QDate(1905, 6, 20);
}

std::vector<JournalRow> JournalRows(Database& db, const QDate& from, const QDate& to)
{
    std::vector<JournalRow> rows;
    const QVariantList range{DateText(from), DateText(to)};
    for (const JournalKind& k : kJournalKinds) {
        const QString sql = QStringLiteral("SELECT ID, RQ, %1, %2, %3 FROM %4 WHERE %5 AND RQ BETWEEN ? AND ?")
                                .arg(QLatin1String(k.detail), QLatin1String(k.income), QLatin1String(k.expense),
                                     QLatin1String(k.table), QLatin1String(k.condition));
        Statement st = db.prepare(sql);
        st.bindAll(range);
        const QString kind = QString::fromUtf8(k.text);  // one string shared by the kind's rows
        while (st.step()) {
            rows.push_back({kind, st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                            Exact(st.value(3)), Exact(st.value(4))});
        }
    }
    return rows;
}

JournalTotals JournalSums(Database& db, const QDate& from, const QDate& to)
{
    JournalTotals totals;
    const QVariantList range{DateText(from), DateText(to)};
    for (const JournalKind& k : kJournalKinds) {
        const QString sql = QStringLiteral("SELECT SUM(%1), SUM(%2) FROM %3 WHERE %4 AND RQ BETWEEN ? AND ?")
                                .arg(QLatin1String(k.income), QLatin1String(k.expense), QLatin1String(k.table),
                                     QLatin1String(k.condition));
        const QVariantList s = Sums(db, sql, range);
        totals.income += Exact(s.value(0));
        totals.expense += Exact(s.value(1));
    }
    return totals;
}

QList<ReportTableField> JournalFields()
{
    auto text = [](const char* name, int width, const char* label, int shown) {
        return ReportTableField{QString::fromLatin1(name), ReportFieldKind::Text, width, QString::fromUtf8(label), shown, true};
    };
    return {text("DJLX", 20, "单据类型", 15),
            text("ID", 20, "单号", 20),
            text("RQ", 20, "开单日期", 0),
            text("MX", 60, "明细内容", 30),
            {QStringLiteral("SRJE"), ReportFieldKind::Float, 0, QStringLiteral("收入金额"), 0, true},
            {QStringLiteral("ZCJE"), ReportFieldKind::Float, 0, QStringLiteral("支出金额"), 0, true}};
}

void FillJournal(ReportTable& table, const std::vector<JournalRow>& rows)
{
    ReportTable::Batch batch(table);
    table.clear();
    for (const JournalRow& r : rows)
        table.append({r.kind, r.id, r.date, r.detail, r.income.toDouble(), r.expense.toDouble()});
}

ReportTable::Predicate NonZeroJournalRows()
{
    return [](const ReportTable& t, const QVariantList& values) {
        return !Exact(values.value(t.fieldIndex(QStringLiteral("SRJE")))).isZero() ||
               !Exact(values.value(t.fieldIndex(QStringLiteral("ZCJE")))).isZero();
    };
}

}  // namespace zq
