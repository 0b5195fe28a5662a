#pragma once
// Stock figures: the current stock summed by an attribute of the goods (the stock
// view's grouped totals) and the stock movement per goods over a date range.
#include "money/decimal.h"
#include "report_table.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace zq {

class Database;
class ReadProgress;

// ---- grouped stock totals

// The grouping column for a choice of "汇总方式：" ("按类别" b.LB, "按其他属性" b.SCCJ,
// "按备注" b.BZ); empty for any other text.
QString GroupedStockColumn(const QString& choice);
// The statement for a grouping column of the fixed list (throws std::invalid_argument
// otherwise): group value, SUM(KCSL), SUM(KCJE), category name (category grouping only).
QString GroupedStockSql(const QString& column);
// MC (50 wide, shown 20), ZSL "库存数量", ZJE "库存金额".
QList<ReportTableField> GroupedStockFields(const QString& label);
// Empties the table, orders it by MC and fills it: one row per group value of the goods
// that have stock rows; in the category grouping MC is code + ":" + category name.
// Throws DbError.
void FillGroupedStockTotals(Database& db, ReportTable& table, const QString& column);

// ---- stock movement

// SPBM, SPMC, XH, SCCJ, QCSL, RKSL, CKSL, JCSL, BZ.
QList<ReportTableField> StockMovementFields();

// "全部" (or an empty key) lists every category; any other key is a category code whose
// sub-categories (codes beginning with it) count too.
const QString& AllCategoriesKey();  // "%"

class StockMovement {
public:
    struct Row {
        QString code;
        QString name, model, attribute, remark;
        std::optional<Decimal> before, added, removed, remaining;
    };

    explicit StockMovement(QString categoryKey = AllCategoriesKey());

    // Adds the approved movements dated from..to of the five sources to the rows.
    // Throws DbError.
    void Calculate(Database& db, const QDate& from, const QDate& to);
    // The whole summary: before-range, range, goods look-up, remaining. Throws DbError
    // (ReadStopped when a background read is stopped between its steps). With a
    // progress the stock before the range is one slice of the background read and the
    // range's lines follow in date parts, a slice each; every row's figures still
    // agree (remaining = before + added - removed).
    void Summarize(Database& db, const QDate& from, const QDate& to, ReadProgress* progress = nullptr);

    const std::vector<Row>& rows() const { return rows_; }
    // The rows into the table (ordered by SPBM, "合  计" last, filter JCSL <> 0).
    void fillTable(ReportTable& table) const;

    // The category condition's pattern: the code with LIKE wildcards escaped, then "%".
    static QString CategoryPattern(const QString& code);

private:
    Row& rowFor(const QString& code);
    // `sql` selects the code and the quantity of each line; its sums per code go into the rows.
    void addSource(Database& db, const QString& sql, const QVariantList& params, int direction);
    // The approved lines of the five sources whose document date meets `dates` (the
    // condition on Z.RQ with its parameters first), in the category.
    void addLines(Database& db, const QString& dates, QVariantList params);
    // Calculate in date parts, a slice of the read each.
    void calculateInParts(Database& db, const QDate& from, const QDate& to, ReadProgress& progress);
    // A stocktaking's lines count as added or removed by the sign of the code's sum over
    // the whole range, not of one part: summed apart, then put on their side here.
    void settleStocktaking();
    // The stock before `from` into the rows' `before`.
    void addBefore(Database& db, const QDate& from);
    // " AND column IN (the category's goods)" with its parameter, or nothing for all.
    QString categoryFilter(const QString& column, QVariantList& params) const;

    QString category_;
    std::vector<Row> rows_;
    QHash<QString, int> index_;  // code (case-folded) -> row
    QHash<int, Decimal> stocktaking_;  // row -> the stocktaking's sum not yet settled
};

}  // namespace zq
