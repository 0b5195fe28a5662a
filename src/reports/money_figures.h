#pragma once
// Money figures: the profit and cash sums of a date range, today's cash, and the cash
// journal with its carried balances. Plain rules over the database; the windows only
// show what these return.
#include "money/decimal.h"
#include "report_table.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

class Database;

// ---- profit and cash

// Every figure of the profit window by the name of the box that shows it ("Edit1",
// "CZ_Edit01", ...). A sum over no rows is 0.
class ProfitFigures {
public:
    // Sums the documents dated from..to in the window's order, writing each figure as
    // soon as it is read, then the summary figures. Throws DbError at the first failing
    // sum; the figures read before stay.
    void Compute(Database& db, const QDate& from, const QDate& to);

    bool has(const QString& box) const { return values_.contains(box); }
    Decimal value(const QString& box) const { return values_.value(box); }
    // Filled boxes in the order they were filled.
    const QStringList& filled() const { return order_; }
    // True once the summary (the last step) is done.
    bool complete() const { return complete_; }

    // The box's text: "0.00" form, except the four general-form figures (and every
    // figure while the computation did not finish, as the sums were read).
    QString text(const QString& box) const;
    // The rental 现金, 抵扣充值 and 其他 figures and 充值、刷卡、代金券.
    static bool IsGeneralForm(const QString& box);

private:
    void set(const QString& box, const Decimal& value);
    QHash<QString, Decimal> values_;
    QStringList order_;
    bool complete_ = false;
};

// ---- daily cash

// The eight sums of today's documents and 本日现金收入, by box name: Edit1 采购入库单,
// Edit2 采购退货单, Edit3 销售出库单, Edit4 销售退货单, Edit5 收款单, Edit6 付款单,
// Edit7 其他收入单, Edit8 其它支出单, Edit9 本日现金收入. Throws DbError.
QList<std::pair<QString, Decimal>> DailyCash(Database& db, const QDate& day);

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

// DJLX, ID, RQ, MX, SRJE, ZCJE.
QList<ReportTableField> JournalFields();
void FillJournal(ReportTable& table, const std::vector<JournalRow>& rows);
// The zero-row filter: income or expense not zero.
ReportTable::Predicate NonZeroJournalRows();

}  // namespace zq
