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

// The documents that move money, each with the columns of the cash it brought in and
// paid out (a constant "0" on the side it never touches), the rows that count, and
// what the journal writes as its detail. The profit and cash figures, the daily cash
// and the journal all read their cash from here, so a mend to a kind's cash is made
// once. In the journal's order.
enum class CashKind {
    Purchase, PurchaseReturn, Sale, SalesReturn, Rental, Payment, Receipt, TopUp, OtherIncome, Expense,
};

struct CashColumns {
    CashKind kind;
    const char* text;
    const char* table;
    const char* condition;
    const char* detail;  // SQL of MX
    const char* income;
    const char* expense;
};

const CashColumns kCashKinds[] = {
    {CashKind::Purchase, "采购入库单", "rkd_zb", "SH = 'T'", "IFNULL(GHSBM, '') || '-' || IFNULL(GHSMC, '')", "0", "SF"},
    {CashKind::PurchaseReturn, "采购退货单", "thd_zb", "SH = 'T'", "IFNULL(GHSBM, '') || '-' || IFNULL(GHSMC, '')", "SS",
     "0"},
    // What stayed in the till: the cash tendered less the change given back.
    {CashKind::Sale, "销售出库单", "xsd_zb", "SH = 'T'", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')",
     "ROUND(IFNULL(SS, 0) - IFNULL(ZL, 0), 2)", "0"},
    {CashKind::SalesReturn, "销售退货单", "xtd_zb", "SH = 'T'", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')", "0", "SF"},
    // The journal takes a rental's three stage receipts at its own date; the profit and
    // cash window sums each stage by the stage's date and flag instead.
    {CashKind::Rental, "出租归还单", "czghd_zb", "(SH = 'T' OR YYSH = 'T')", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')",
     "IFNULL(YYSK, 0) + IFNULL(SS, 0) + IFNULL(QXSK, 0)", "0"},
    {CashKind::Payment, "付款单", "fkd_zb", "SH = 'T'", "IFNULL(GHSBM, '') || '-' || IFNULL(GHSMC, '')", "0", "SS"},
    {CashKind::Receipt, "收款单", "skd_zb", "SH = 'T'", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')", "SS", "0"},
    {CashKind::TopUp, "充值单", "czd_zb", "SH = 'T'", "KH", "JE", "0"},
    {CashKind::OtherIncome, "其他收入单", "srd_zb", "1 = 1", "XM", "JE", "0"},
    {CashKind::Expense, "费用支出单", "zcd_zb", "1 = 1", "XM", "0", "JE"},
};

const CashColumns& Cash(CashKind kind)
{
    for (const CashColumns& k : kCashKinds)
        if (k.kind == kind)
            return k;
    throw std::logic_error("unknown cash kind");
}

// The kind's cash as one amount: what came in, or what went out (never both).
QString CashFlow(const CashColumns& k)
{
    return QString::fromLatin1(qstrcmp(k.income, "0") != 0 ? k.income : k.expense);
}

// "SELECT <columns> FROM <table> WHERE <condition> AND RQ <range>", where %CASH stands
// for the kind's cash amount.
QString KindSums(CashKind kind, const QString& columns, const QString& range)
{
    const CashColumns& k = Cash(kind);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND RQ %4")
        .arg(QString(columns).replace(QStringLiteral("%CASH"), CashFlow(k)), QLatin1String(k.table),
             QLatin1String(k.condition), range);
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
        QList<Decimal> out;
        for (const QVariant& x : Sums(db, QString::fromUtf8(sql), range))
            out << Exact(x);
        return out;
    };

    // 1. Document sums; each kind's cash is its column of the cash table.
    const QString between = QStringLiteral("BETWEEN ? AND ?");
    auto kindSums = [&](CashKind kind, const char* columns) {
        QList<Decimal> out;
        for (const QVariant& x : Sums(db, KindSums(kind, QString::fromLatin1(columns), between), range))
            out << Exact(x);
        return out;
    };
    QList<Decimal> s = kindSums(CashKind::Purchase, "SUM(ZJE), SUM(%CASH), SUM(QK)");
    set(P::PurchaseTotal, s[0]), set(P::PurchaseCash, s[1]), set(P::PurchaseArrears, s[2]);
    s = kindSums(CashKind::SalesReturn, "SUM(ZJE), SUM(%CASH), SUM(QK), SUM(ZML)");
    set(P::SalesReturnTotal, s[0]), set(P::SalesReturnCash, s[1]), set(P::SalesReturnArrears, s[2]);
    set(P::SalesReturnProfit, s[3]);
    s = kindSums(CashKind::Expense, "SUM(%CASH)");
    set(P::ExpenseTotal, s[0]), set(P::ExpenseCash, s[0]);
    s = kindSums(CashKind::PurchaseReturn, "SUM(ZJE), SUM(%CASH), SUM(QK)");
    set(P::PurchaseReturnTotal, s[0]), set(P::PurchaseReturnCash, s[1]), set(P::PurchaseReturnArrears, s[2]);
    s = kindSums(CashKind::TopUp, "SUM(%CASH)");
    set(P::TopUpTotal, s[0]), set(P::TopUpCash, s[0]);
    s = kindSums(CashKind::Sale, "SUM(ZJE), SUM(%CASH), SUM(SS_CZ), SUM(SS_SK), SUM(SS_DJQ), SUM(QK), SUM(ZML)");
    set(P::SalesTotal, s[0]), set(P::SalesCash, s[1]), set(P::SalesArrears, s[5]), set(P::SalesProfit, s[6]);
    set(P::SalesStoredValueCardVouchers, s[2] + s[3] + s[4]);
    s = kindSums(CashKind::OtherIncome, "SUM(%CASH)");
    set(P::OtherIncomeTotal, s[0]), set(P::OtherIncomeCash, s[0]);
    s = kindSums(CashKind::Payment, "SUM(%CASH)");
    set(P::PaymentsCash, s[0]);
    s = kindSums(CashKind::Receipt, "SUM(%CASH)");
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
    auto sum = [&](CashKind kind) {
        return Exact(Sums(db, KindSums(kind, QStringLiteral("SUM(%CASH)"), QStringLiteral("= ?")), at).value(0));
    };
    DailyCashFigures f;
    f.purchases = sum(CashKind::Purchase);
    f.purchaseReturns = sum(CashKind::PurchaseReturn);
    f.sales = sum(CashKind::Sale);
    f.salesReturns = sum(CashKind::SalesReturn);
    f.receipts = sum(CashKind::Receipt);
    f.payments = sum(CashKind::Payment);
    f.otherIncome = sum(CashKind::OtherIncome);
    f.expenses = sum(CashKind::Expense);
    // Returns in, receipts in, other income in; purchases, refunds, payments, expenses out.
    f.dayCash = f.purchaseReturns - f.purchases + f.sales - f.salesReturns + f.receipts - f.payments + f.otherIncome -
                f.expenses;
    return f;
}

// ---------------------------------------------------------------- journal

QDate JournalEpoch()
{
    return QDate(1905, 6, 20);
}

std::vector<JournalRow> JournalRows(Database& db, const QDate& from, const QDate& to)
{
    std::vector<JournalRow> rows;
    const QVariantList range{DateText(from), DateText(to)};
    for (const CashColumns& k : kCashKinds) {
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
    for (const CashColumns& k : kCashKinds) {
        const QString sql = QStringLiteral("SELECT SUM(%1), SUM(%2) FROM %3 WHERE %4 AND RQ BETWEEN ? AND ?")
                                .arg(QLatin1String(k.income), QLatin1String(k.expense), QLatin1String(k.table),
                                     QLatin1String(k.condition));
        const QVariantList s = Sums(db, sql, range);
        totals.income += Exact(s.value(0));
        totals.expense += Exact(s.value(1));
    }
    return totals;
}

JournalBalances JournalBalancesOf(Database& db, const std::vector<JournalRow>& rows, const QDate& from,
                                  const QDate& to, const QDate& today)
{
    JournalBalances b;
    for (const JournalRow& r : rows) {
        b.range.income += r.income;
        b.range.expense += r.expense;
    }
    b.carriedIn = JournalSums(db, JournalEpoch(), from.addDays(-1));
    b.carriedOut = JournalSums(db, to.addDays(1), today.addDays(1));
    return b;
}

QList<ReportTableField> JournalFields()
{
    auto text = [](const char* name, int width, const char* label, int shown) {
        return ReportTableField{QString::fromLatin1(name), ReportFieldKind::Text, width, QString::fromUtf8(label), shown, true};
    };
    return {text("DJLX", 20, "单据类型", 15),
            text("ID", 20, "单号", 20),
            // The grid shows the stored text; print and export write a date cell that a
            // spreadsheet sorts and filters as a date.
            {QStringLiteral("RQ"), ReportFieldKind::Date, 20, QStringLiteral("开单日期"), 0, true},
            text("MX", 60, "明细内容", 30),
            {QStringLiteral("SRJE"), ReportFieldKind::Money, 0, QStringLiteral("收入金额"), 0, true},
            {QStringLiteral("ZCJE"), ReportFieldKind::Money, 0, QStringLiteral("支出金额"), 0, true}};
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
