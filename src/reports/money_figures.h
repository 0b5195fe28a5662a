#pragma once
// Money figures: the profit and cash sums of a date range, today's cash, and the cash
// journal with its carried balances. Plain rules over the database; the windows only
// show what these return.
#include "money/decimal.h"
#include "report_table.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

class Database;
class ReadProgress;

// ---- profit and cash

// Every figure of the profit and cash summary, named for what it is; the window decides
// which box shows which. A sum over no rows is 0.
enum class ProfitFigure {
    // Purchases (入库), sales returns, expenses and payments: the money going out.
    PurchaseTotal, PurchaseCash, PurchaseArrears,
    SalesReturnTotal, SalesReturnCash, SalesReturnArrears, SalesReturnProfit,
    ExpenseTotal, ExpenseCash,
    PaymentsCash,
    // Purchase returns, sales, other income, top-ups and receipts: the money coming in.
    PurchaseReturnTotal, PurchaseReturnCash, PurchaseReturnArrears,
    SalesTotal, SalesCash, SalesArrears, SalesProfit, SalesStoredValueCardVouchers,
    OtherIncomeTotal, OtherIncomeCash,
    TopUpTotal, TopUpCash,
    ReceiptsCash,
    // Rental receipts: by step, then the deposits and rents booked, settled and left.
    RentalBookingReceipts, RentalRentingReceipts, RentalReturnReceipts,
    RentalDepositTotal, RentalRentTotal, RentalDepositSettled, RentalRentSettled,
    RentalDepositLeft, RentalRentLeft,
    // Rental receipts in all, and by collection method.
    RentalReceipts, RentalCash, RentalStoredValue, RentalOtherMethods,
    // The summary.
    SummaryTotal, SummaryCash, SummaryArrears, SummaryProfit,
};
inline constexpr int kProfitFigureCount = int(ProfitFigure::SummaryProfit) + 1;

class ProfitFigures {
public:
    // Sums the documents dated from..to in the window's order, writing each figure as
    // soon as it is read, then the summary figures. Throws DbError at the first failing
    // sum; the sums read before stay. With a progress (a background read) a long range
    // is read in date parts, each a slice in which every figure of the part is read,
    // so a till saving meanwhile waits for one part at most.
    void Compute(Database& db, const QDate& from, const QDate& to, ReadProgress* progress = nullptr);

    bool has(ProfitFigure f) const { return filled_[int(f)]; }
    Decimal value(ProfitFigure f) const { return values_[int(f)]; }
    // Filled figures in the order they were filled.
    const QList<ProfitFigure>& filled() const { return order_; }
    // True once the summary (the last step) is done.
    bool complete() const { return complete_; }

    // The figure's text: "0.00" form, except the four general-form figures (and every
    // figure while the computation did not finish, as the sums were read).
    QString text(ProfitFigure f) const;
    // The rental cash, stored value and other methods, and the sales' stored value,
    // card and vouchers.
    static bool IsGeneralForm(ProfitFigure f);

private:
    void set(ProfitFigure f, const Decimal& value);
    void add(ProfitFigure f, const Decimal& value);  // to what the parts before gave
    Decimal values_[kProfitFigureCount];
    bool filled_[kProfitFigureCount] = {};
    QList<ProfitFigure> order_;
    bool complete_ = false;
};

// ---- daily cash

// The eight cash sums of a day's documents and what they leave in the till.
struct DailyCashFigures {
    Decimal purchases;        // 采购入库单, paid out
    Decimal purchaseReturns;  // 采购退货单, taken in
    Decimal sales;            // 销售出库单, tendered less the change
    Decimal salesReturns;     // 销售退货单, paid out
    Decimal receipts;         // 收款单
    Decimal payments;         // 付款单
    Decimal otherIncome;      // 其他收入单
    Decimal expenses;         // 其它支出单
    Decimal dayCash;          // 本日现金收入
};
// Throws DbError.
DailyCashFigures DailyCash(Database& db, const QDate& day);

// ---- cash journal

struct JournalRow {
    QString kind;  // DJLX
    QString id;
    QString date;
    QString detail;  // MX
    Decimal income, expense;
};

struct JournalTotals {
    Decimal income, expense;
    Decimal balance() const { return income - expense; }
};

// The ten kinds' documents dated from..to, one row each, in kind order.
std::vector<JournalRow> JournalRows(Database& db, const QDate& from, const QDate& to);
// The same money summed directly over from..to (reversed bounds give 0).
JournalTotals JournalSums(Database& db, const QDate& from, const QDate& to);
// The day before which the carried-in balance starts.
QDate JournalEpoch();  // 1905-06-20

// The journal's three balances: what was carried in (from the epoch to the day
// before `from`), the rows' own sums, and what came after `to` up to tomorrow.
struct JournalBalances {
    JournalTotals carriedIn, range, carriedOut;
};
// `rows` are the journal's rows of from..to (JournalRows); their sums are the range's.
// Throws DbError.
JournalBalances JournalBalancesOf(Database& db, const std::vector<JournalRow>& rows, const QDate& from,
                                  const QDate& to, const QDate& today);

// DJLX, ID, RQ (a date: printed and exported as one), MX, SRJE, ZCJE.
// The journal whole: the rows of from..to and the three balances, every figure from the
// same documents, each counted once. With a progress (a background read) every range
// is read in date parts, a slice each, so a till saving meanwhile waits for one part
// at most; a document another till moved between two parts still counts once. Throws
// DbError.
struct Journal {
    std::vector<JournalRow> rows;
    JournalBalances balances;
};
Journal ReadJournal(Database& db, const QDate& from, const QDate& to, const QDate& today,
                    ReadProgress* progress = nullptr);

QList<ReportTableField> JournalFields();
void FillJournal(ReportTable& table, const std::vector<JournalRow>& rows);
// The zero-row filter: income or expense not zero.
ReportTable::Predicate NonZeroJournalRows();

}  // namespace zq
