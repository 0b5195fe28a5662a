#include "sales_statistics.h"

#include "db/value_kinds.h"
#include "db/database.h"
#include "date_parts.h"
#include "db/background_read.h"
#include "grouped_sums.h"

#include <stdexcept>

namespace zq {

namespace {

ReportTableField Text(const char* name, int width, const char* label, int shown = 0)
{
    return {QString::fromLatin1(name), ReportFieldKind::Text, width, QString::fromUtf8(label), shown, true};
}

ReportTableField Number(const char* name, ReportFieldKind kind, const char* label)
{
    return {QString::fromLatin1(name), kind, 0, QString::fromUtf8(label), 0, true};
}

// A barcode column shows a whole EAN-13 (and a little more): a barcode read short
// names other goods.
constexpr int kBarcodeShown = 16;

// Copies every result row into the table, columns in field order.
void CopyRows(Statement& st, ReportTable& table)
{
    const int columns = st.columnCount();
    ReportTable::Batch batch(table);
    while (st.step()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << st.value(c);
        table.append(row);
    }
}

}  // namespace

// ---------------------------------------------------------------- ranking

QList<ReportTableField> SalesRankingFields(bool seesProfit)
{
    ReportTableField profit = Number("SXML", ReportFieldKind::Money, "销售利润");
    // Amount minus profit is the cost: without other right 10 neither is shown, printed or exported.
    profit.visible = seesProfit;
    return {Text("SPBM", 10, "商品编码"),
            Text("SPMC", 20, "商品名称", 15),
            Text("TXM", 10, "条形码", kBarcodeShown),
            Text("XH", 10, "型号"),
            Text("DW", 10, "单位"),
            Text("SCCJ", 10, "生产厂家", 10),
            Number("SXSL", ReportFieldKind::Float, "销售数量"),
            Number("SXJE", ReportFieldKind::Money, "销售金额"),
            profit,
            Number("MC", ReportFieldKind::Integer, "名次")};
}

QString SalesRankingSql()
{
    return QStringLiteral(
        "SELECT M.SPBM, M.SPMC, M.TXM, M.XH, M.DW, NULL, SUM(M.SL), SUM(M.JE), SUM(M.ML) "
        "FROM xsd_zb Z JOIN xsd_mx M ON Z.ID = M.ID "
        "WHERE Z.SH = 'T' AND Z.RQ >= ? AND Z.RQ <= ? "
        "GROUP BY M.SPBM, M.SPMC, M.TXM, M.XH, M.DW");
}

namespace {

// The ranking's lines from a first day on; the statement ends with the last day's test.
QString RankingLinesFrom()
{
    return QStringLiteral(
        "SELECT M.SPBM, M.SPMC, M.TXM, M.XH, M.DW, M.SL, M.JE, M.ML "
        "FROM xsd_zb Z JOIN xsd_mx M ON Z.ID = M.ID "
        "WHERE Z.SH = 'T' AND Z.RQ >= ? AND ");
}

}  // namespace

QString SalesRankingLinesSql()
{
    return RankingLinesFrom() + QStringLiteral("Z.RQ <= ?");
}

namespace {

// The ranking's lines summed in date parts, a slice of the read each: the parts come
// one after the other in the order the one statement reads them (by the sale's date),
// so every sum adds the same figures in the same order. Nothing when a line would be
// grouped or added up otherwise.
std::optional<std::vector<SummedGroup>> SumRankingInParts(Database& db, const QDate& from, const QDate& to,
                                                          ReadProgress& progress)
{
    GroupSums sums(5, 3);
    DateParts parts(from, to, ReadPartMs);
    QDate start, before;
    while (parts.next(&start, &before)) {
        // A part ends before the next one's first day; the last one with `to`.
        Statement lines =
            db.prepare(before.isValid() ? RankingLinesFrom() + QStringLiteral("Z.RQ < ?") : SalesRankingLinesSql());
        lines.bindAll({StoredDate(start), StoredDate(before.isValid() ? before : to)});
        if (!sums.add(lines))
            return std::nullopt;
        const bool last = parts.isLast();
        parts.done();
        if (last)
            break;
        progress.report(parts.daysDone(), parts.days());
        progress.endSlice();
    }
    return sums.take();
}

}  // namespace

void FillSalesRanking(Database& db, ReportTable& table, const QDate& from, const QDate& to, ReadProgress* progress)
{
    ReportTable::Batch batch(table);
    table.clear();
    table.setOrder(QStringLiteral("SPBM"));
    const QVariantList range{StoredDate(from), StoredDate(to)};
    // The lines summed here rather than by the engine's GROUP BY, which sorts every line first.
    std::optional<std::vector<SummedGroup>> groups;
    if (progress && from < to) {
        // (A line the engine must group, rare enough, leaves the parts for one statement.)
        groups = SumRankingInParts(db, from, to, *progress);
    } else {
        Statement lines = db.prepare(SalesRankingLinesSql());
        lines.bindAll(range);
        groups = SumGroupsCaseBlind(lines, 5, 3);
    }
    if (groups) {
        for (const SummedGroup& g : *groups)
            table.append({g.keys[0], g.keys[1], g.keys[2], g.keys[3], g.keys[4], QVariant(), g.sums[0], g.sums[1],
                          g.sums[2]});
        return;
    }
    Statement st = db.prepare(SalesRankingSql());
    st.bindAll(range);
    CopyRows(st, table);
}

void RankSalesBy(ReportTable& table, const QString& measureField)
{
    ReportTable::Batch batch(table);
    table.setOrder(measureField);
    // Ascending, numbered from the end: the largest value gets 名次 1.
    for (int row = table.rowCount() - 1, rank = 1; row >= 0; --row, ++rank)
        table.setValue(row, QStringLiteral("MC"), rank);
    table.setOrder(QStringLiteral("MC"));
}

// ---------------------------------------------------------------- totals

QString SalesTotalsColumn(const QString& choice)
{
    if (choice == QStringLiteral("客户"))
        return QStringLiteral("KHMC");
    if (choice == QStringLiteral("经办人"))
        return QStringLiteral("JBR");
    if (choice == QStringLiteral("制单人"))
        return QStringLiteral("ZDR");
    return {};
}

QString SalesTotalsSql(const QString& column)
{
    // The column comes from the fixed list above, never from the operator's text.
    if (column != QStringLiteral("KHMC") && column != QStringLiteral("JBR") && column != QStringLiteral("ZDR"))
        throw std::invalid_argument("sales totals column");
    return QStringLiteral("SELECT %1, SUM(ZSL), SUM(ZJE), SUM(QK) FROM xsd_zb "
                          "WHERE SH = 'T' AND RQ BETWEEN ? AND ? GROUP BY %1 ORDER BY %1")
        .arg(column);
}

QList<ReportTableField> SalesTotalsFields(const QString& column, const QString& label)
{
    return {{column, ReportFieldKind::Text, 0, label, 0, true},
            Number("ZSL", ReportFieldKind::Float, "总数量"),
            Number("ZJE", ReportFieldKind::Money, "总金额"),
            Number("QK", ReportFieldKind::Money, "总欠款")};
}

void FillSalesTotals(Database& db, ReportTable& table, const QString& column, const QDate& from, const QDate& to)
{
    ReportTable::Batch batch(table);
    table.clear();
    Statement st = db.prepare(SalesTotalsSql(column));
    st.bindAll({StoredDate(from), StoredDate(to)});
    CopyRows(st, table);
}

// ---------------------------------------------------------------- rental statistics

QList<ReportTableField> RentalStatisticsFields()
{
    return {Text("SPBM", 10, "商品编码"),   Text("SPMC", 20, "商品名称", 15), Text("TXM", 10, "条形码", kBarcodeShown),
            Text("SCPH", 10, "颜色"),       Text("SCPH1", 10, "尺码"),         Text("SL", 10, "数量")};
}

QString RentalStatisticsSql(RentalState state)
{
    QString condition;
    switch (state) {
    case RentalState::BookedOnly:
        condition = QStringLiteral("Z.YYSH = 'T' AND Z.SH = 'F'");
        break;
    case RentalState::RentedOut:
        condition = QStringLiteral("Z.SH = 'T' AND (Z.QX IS NULL OR Z.QX = 'F')");
        break;
    case RentalState::AwaitingWash:
        condition = QStringLiteral("M.ZT = '待清洗'");
        break;
    case RentalState::Damaged:
        condition = QStringLiteral("M.ZT = '损坏'");
        break;
    }
    return QStringLiteral("SELECT M.SPBM, M.SPMC, M.TXM, M.SCPH, M.SCPH1, SUM(M.SL) "
                          "FROM czghd_zb Z JOIN czghd_mx M ON Z.ID = M.ID "
                          "WHERE %1 AND Z.RQ >= ? AND Z.RQ <= ? "
                          "GROUP BY M.SPBM, M.SPMC, M.TXM, M.SCPH, M.SCPH1")
        .arg(condition);
}

void FillRentalStatistics(Database& db, ReportTable& table, RentalState state, const QDate& from, const QDate& to)
{
    ReportTable::Batch batch(table);
    table.clear();
    table.setOrder(QStringLiteral("SPBM"));
    Statement st = db.prepare(RentalStatisticsSql(state));
    st.bindAll({StoredDate(from), StoredDate(to)});
    while (st.step()) {
        table.append({st.value(0), st.value(1), st.value(2), st.value(3), st.value(4),
                      ShortNumberText(st.value(5))});
    }
}

ReportTable::Predicate CodeOrNameContains(const QString& text)
{
    if (text.isEmpty())
        return {};
    return [text](const ReportTable& table, const QVariantList& values) {
        const int code = table.fieldIndex(QStringLiteral("SPBM"));
        const int name = table.fieldIndex(QStringLiteral("SPMC"));
        return values.value(code).toString().contains(text, Qt::CaseInsensitive) ||
               values.value(name).toString().contains(text, Qt::CaseInsensitive);
    };
}

}  // namespace zq
