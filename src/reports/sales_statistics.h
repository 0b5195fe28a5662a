#pragma once
// The sales ranking, the sales totals per customer, handler or maker, and the rental
// statistics per state: the statements and the in-memory tables they fill.
#include "report_table.h"

#include <QDate>
#include <QString>

namespace zq {

class Database;
class ReadProgress;

// ---- sales ranking

// SPBM, SPMC, TXM, XH, DW, SCCJ, SXSL, SXJE, SXML, MC. The profit SXML is a hidden
// field (not shown, printed nor exported) for an operator who may not see costs.
QList<ReportTableField> SalesRankingFields(bool seesProfit = true);
// The statement: approved sales summed per goods, code, name, barcode, model and unit.
QString SalesRankingSql();
// The lines that statement sums, not grouped: the ranking sums them itself (the same
// groups, figures and order) and lets the engine group only lines it would add up otherwise.
QString SalesRankingLinesSql();
// Empties the table, orders it by SPBM and appends one row per group of approved sales
// dated from..to (both ends included); the ranks stay empty. With `progress` (a
// background read) a long range is read in date parts, each a slice of the read, and
// summed as the one statement sums. Throws DbError (ReadStopped on a stop).
void FillSalesRanking(Database& db, ReportTable& table, const QDate& from, const QDate& to,
                      ReadProgress* progress = nullptr);
// Ranks by one measure (SXSL, SXJE or SXML): ascending by it, the last row gets 1,
// the one before 2, ...; then the table is ordered by MC.
void RankSalesBy(ReportTable& table, const QString& measureField);

// ---- sales totals

// The grouping column for a choice of "汇总方式：" ("客户" KHMC, "经办人" JBR, "制单人"
// ZDR); empty for any other text.
QString SalesTotalsColumn(const QString& choice);
// The statement for a grouping column of the fixed list (throws std::invalid_argument
// for any other).
QString SalesTotalsSql(const QString& column);
// The group column (named as the column), ZSL, ZJE, QK.
QList<ReportTableField> SalesTotalsFields(const QString& column, const QString& label);
// Empties the table and fills it with the approved sales from..to summed per group,
// in group order. Throws DbError.
void FillSalesTotals(Database& db, ReportTable& table, const QString& column, const QDate& from, const QDate& to);

// ---- rental statistics

enum class RentalState { BookedOnly, RentedOut, AwaitingWash, Damaged };

// SPBM, SPMC, TXM, SCPH, SCPH1, SL (a number text).
QList<ReportTableField> RentalStatisticsFields();
QString RentalStatisticsSql(RentalState state);
// Empties the table, orders it by SPBM and appends the rented goods of the state whose
// document is dated from..to. Throws DbError.
void FillRentalStatistics(Database& db, ReportTable& table, RentalState state, const QDate& from, const QDate& to);
// The filter: the code or the name contains the text literally (no wildcards).
ReportTable::Predicate CodeOrNameContains(const QString& text);

}  // namespace zq
