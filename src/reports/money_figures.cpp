#include "money_figures.h"
#include "db/value_kinds.h"

#include "date_parts.h"
#include "db/background_read.h"
#include "db/database.h"
#include "rental_approval.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace zq {

namespace {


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

// "SELECT <columns> FROM <table> WHERE <condition> AND <dates>", where %CASH stands
// for the kind's cash amount and %D for the date column RQ in `dates`.
QString KindSums(CashKind kind, const QString& columns, const QString& dates)
{
    const CashColumns& k = Cash(kind);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4")
        .arg(QString(columns).replace(QStringLiteral("%CASH"), CashFlow(k)), QLatin1String(k.table),
             QLatin1String(k.condition), QString(dates).replace(QStringLiteral("%D"), QStringLiteral("RQ")));
}

// Reads from..to part by part (date_parts.h) when there is a progress to end slices
// with; without one, or for a range of one day, the range is one part. Reversed bounds
// read nothing.
void ReadInParts(const QDate& from, const QDate& to, ReadProgress* progress, const std::function<void(const DatePart&)>& read,
                 const std::function<void(qint64 done, qint64 days)>& report = {})
{
    if (from > to)
        return;
    if (!progress || from == to) {
        read(PartOf(from, QDate(), to));
        return;
    }
    ReadInDateParts(from, to, *progress, read, report);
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

void ProfitFigures::add(ProfitFigure f, const Decimal& value)
{
    set(f, has(f) ? this->value(f) + value : value);
}

void ProfitFigures::Compute(Database& db, const QDate& from, const QDate& to, ReadProgress* progress)
{
    *this = ProfitFigures();
    Decimal cash, stored, other;
    // Every sum of one part is read in one slice, so the figures of a part come from one
    // state of the file; a long range adds its parts up (a sum over no rows is 0).
    auto readPart = [&](const DatePart& part) {
        auto sums = [&](const QString& sql) {
            QList<Decimal> out;
            for (const QVariant& x : Sums(db, sql, part.bounds))
                out << Exact(x);
            return out;
        };
        // 1. Document sums; each kind's cash is its column of the cash table.
        auto kindSums = [&](CashKind kind, const char* columns) {
            return sums(KindSums(kind, QString::fromLatin1(columns), part.condition));
        };
        QList<Decimal> s = kindSums(CashKind::Purchase, "SUM(ZJE), SUM(%CASH), SUM(QK)");
        add(P::PurchaseTotal, s[0]), add(P::PurchaseCash, s[1]), add(P::PurchaseArrears, s[2]);
        s = kindSums(CashKind::SalesReturn, "SUM(ZJE), SUM(%CASH), SUM(QK), SUM(ZML)");
        add(P::SalesReturnTotal, s[0]), add(P::SalesReturnCash, s[1]), add(P::SalesReturnArrears, s[2]);
        add(P::SalesReturnProfit, s[3]);
        s = kindSums(CashKind::Expense, "SUM(%CASH)");
        add(P::ExpenseTotal, s[0]), add(P::ExpenseCash, s[0]);
        s = kindSums(CashKind::PurchaseReturn, "SUM(ZJE), SUM(%CASH), SUM(QK)");
        add(P::PurchaseReturnTotal, s[0]), add(P::PurchaseReturnCash, s[1]), add(P::PurchaseReturnArrears, s[2]);
        s = kindSums(CashKind::TopUp, "SUM(%CASH)");
        add(P::TopUpTotal, s[0]), add(P::TopUpCash, s[0]);
        s = kindSums(CashKind::Sale, "SUM(ZJE), SUM(%CASH), SUM(SS_CZ), SUM(SS_SK), SUM(SS_DJQ), SUM(QK), SUM(ZML)");
        add(P::SalesTotal, s[0]), add(P::SalesCash, s[1]), add(P::SalesArrears, s[5]), add(P::SalesProfit, s[6]);
        add(P::SalesStoredValueCardVouchers, s[2] + s[3] + s[4]);
        s = kindSums(CashKind::OtherIncome, "SUM(%CASH)");
        add(P::OtherIncomeTotal, s[0]), add(P::OtherIncomeCash, s[0]);
        s = kindSums(CashKind::Payment, "SUM(%CASH)");
        add(P::PaymentsCash, s[0]);
        s = kindSums(CashKind::Receipt, "SUM(%CASH)");
        add(P::ReceiptsCash, s[0]);

        // 2. Rental receipts, each step by its own date and flag; deposit and rent by RQ.
        // 3. By collection method; a receipt without a method counts in 共收 only.
        // One statement per step gives both: the same rows in the same order as a
        // statement per figure would read, each sum adding only the rows its condition picks.
        struct Step {
            ProfitFigure figure;
            const char* amount;
            const char* method;
            const char* flag;
            const char* date;
        } steps[] = {{P::RentalBookingReceipts, "YYSK", "YYSK_FS", "YYSH", "YYSK_RQ"},
                     {P::RentalRentingReceipts, "SS", "SS_FS", "SH", "SS_RQ"},
                     {P::RentalReturnReceipts, "QXSK", "QXSK_FS", "QX", "QXSK_RQ"}};
        for (const Step& st : steps) {
            const QString sql =
                QStringLiteral("SELECT SUM(%1), SUM(CASE WHEN %2 = ? THEN %1 END), "
                               "SUM(CASE WHEN %2 = ? THEN %1 END), "
                               "SUM(CASE WHEN (%2 <> ? AND %2 <> ?) THEN %1 END) "
                               "FROM czghd_zb WHERE %3 = 'T' AND %4")
                    .arg(QLatin1String(st.amount), QLatin1String(st.method), QLatin1String(st.flag),
                         QString(part.condition).replace(QStringLiteral("%D"), QLatin1String(st.date)));
            QList<Decimal> v;
            for (const QVariant& x : Sums(db, sql,
                                          QVariantList{RentalCashMethod, RentalStoredValueMethod,
                                                       RentalStoredValueMethod, RentalCashMethod} + part.bounds))
                v << Exact(x);
            add(st.figure, v.value(0));
            cash += v.value(1);
            stored += v.value(2);
            other += v.value(3);
        }
        const QString byRentalDate = QString(part.condition).replace(QStringLiteral("%D"), QStringLiteral("RQ"));
        QList<Decimal> booked =
            sums(QStringLiteral("SELECT SUM(YSYJ), SUM(YSZJ) FROM czghd_zb WHERE (YYSH = 'T' OR SH = 'T') AND ") + byRentalDate);
        add(P::RentalDepositTotal, booked[0]);
        add(P::RentalRentTotal, booked[1]);
        QList<Decimal> returned = sums(QStringLiteral("SELECT SUM(YSYJ), SUM(YSZJ) FROM czghd_zb WHERE QX = 'T' AND ") + byRentalDate);
        add(P::RentalDepositSettled, returned[0]);
        add(P::RentalRentSettled, returned[1]);
    };
    if (from > to)
        readPart(PartOf(from, QDate(), to));  // every figure still given, as sums over no rows
    else
        ReadInParts(from, to, progress, readPart);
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
    const QVariantList at{StoredDate(day)};
    auto sum = [&](CashKind kind) {
        return Exact(Sums(db, KindSums(kind, QStringLiteral("SUM(%CASH)"), QStringLiteral("%D = ?")), at).value(0));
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

namespace {

// The journal's documents read part by part. A document is counted in the first part
// that reads it and skipped in any later one: where another till moved a document's
// date between two parts, it still counts once, in one of the three balances.
class JournalReader {
public:
    explicit JournalReader(Database& db) : db_(db), seen_(std::size(kCashKinds)) {}

    // The kinds' documents of one part into `totals`, and into `rows` when given.
    void read(const DatePart& part, JournalTotals& totals, std::vector<JournalRow>* rows)
    {
        const QString dates = QString(part.condition).replace(QStringLiteral("%D"), QStringLiteral("RQ"));
        for (size_t i = 0; i < std::size(kCashKinds); ++i) {
            const CashColumns& k = kCashKinds[i];
            const QString sql = QStringLiteral("SELECT ID, %1, %2, RQ, %3 FROM %4 WHERE %5 AND %6")
                                    .arg(QLatin1String(k.income), QLatin1String(k.expense),
                                         rows ? QLatin1String(k.detail) : QLatin1String("NULL"), QLatin1String(k.table),
                                         QLatin1String(k.condition), dates);
            Statement st = db_.prepare(sql);
            st.bindAll(part.bounds);
            const QString kind = QString::fromUtf8(k.text);  // one string shared by the kind's rows
            QSet<QString> ids;
            while (st.step()) {
                const QString id = st.value(0).toString();
                if (parts_ > 0 && seen_[i].contains(id))
                    continue;
                ids.insert(id);
                const Decimal income = Exact(st.value(1)), expense = Exact(st.value(2));
                totals.income += income;
                totals.expense += expense;
                if (rows)
                    rows->push_back({kind, id, st.value(3).toString(), st.value(4).toString(), income, expense});
            }
            seen_[i].unite(ids);
        }
        ++parts_;
    }

private:
    Database& db_;
    std::vector<QSet<QString>> seen_;  // per kind, the documents of the parts read
    int parts_ = 0;
};

}  // namespace

std::vector<JournalRow> JournalRows(Database& db, const QDate& from, const QDate& to)
{
    std::vector<JournalRow> rows;
    JournalTotals totals;
    if (from <= to)
        JournalReader(db).read(PartOf(from, QDate(), to), totals, &rows);
    return rows;
}

JournalTotals JournalSums(Database& db, const QDate& from, const QDate& to)
{
    JournalTotals totals;
    if (from <= to)
        JournalReader(db).read(PartOf(from, QDate(), to), totals, nullptr);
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

namespace {

// The first day of the journal's documents on or after the epoch (from the date indexes):
// the carried-in range is read in parts from there, not through the empty years before,
// which would grow the parts until one held every year of the shop. The epoch when a
// date text is not a plain day.
QDate FirstJournalDay(Database& db)
{
    QString first;
    for (const CashColumns& k : kCashKinds) {
        const QString day =
            db.scalar(QStringLiteral("SELECT MIN(RQ) FROM %1 WHERE RQ >= ?").arg(QLatin1String(k.table)), {StoredDate(JournalEpoch())})
                .toString();
        if (!day.isEmpty() && (first.isEmpty() || day < first))
            first = day;
    }
    const QDate day = QDate::fromString(first.left(10), DateFormat);
    return day.isValid() && StoredDate(day) == first.left(10) ? std::max(day, JournalEpoch()) : JournalEpoch();
}

}  // namespace

Journal ReadJournal(Database& db, const QDate& from, const QDate& to, const QDate& today, ReadProgress* progress)
{
    Journal j;
    JournalReader reader(db);
    // The range first, then what was carried in and out: a third of the bar each.
    const struct {
        QDate first, last;
        JournalTotals* totals;
        std::vector<JournalRow>* rows;
    } ranges[] = {{from, to, &j.balances.range, &j.rows},
                  {progress ? FirstJournalDay(db) : JournalEpoch(), from.addDays(-1), &j.balances.carriedIn, nullptr},
                  {to.addDays(1), today.addDays(1), &j.balances.carriedOut, nullptr}};
    bool first = true;
    for (int r = 0; r < 3; ++r) {
        const auto& range = ranges[r];
        if (range.first > range.last)
            continue;
        if (progress && !first)
            progress->endSlice();
        first = false;
        ReadInParts(range.first, range.last, progress,
                    [&](const DatePart& part) { reader.read(part, *range.totals, range.rows); },
                    [progress, r](qint64 done, qint64 days) { progress->report(r * days + done, 3 * days); });
    }
    return j;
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
