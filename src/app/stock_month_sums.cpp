/*
 * Builds the SQL that keeps kc_spyhz, one row per month of the document date (YF) and goods code
 * (SPBM) holding the summed quantity in ten-thousandths (SL) and the count of lines (N) of
 * approved documents. For each StockSource, header triggers move all of a document's lines in or
 * out when it is added, deleted or its ID, date or approval changes, and line triggers move a
 * single line when its document is approved. RebuildStockMonthSums creates any missing triggers,
 * then recounts the whole table from the documents in one grouped insert.
 */
#include "stock_month_sums.h"

namespace zq {

namespace {

// A line's quantity in ten-thousandths, signed by its kind's direction; `row` is
// the line's alias (M, OLD or NEW).
QString Units(const StockSource& s, const QString& row)
{
    // Integers keep the running sums exact: a quantity of 1.5 becomes 15000, and -15000 for a kind
    // with direction -1; direction 0 keeps the stored quantity's own sign.
    const QString units = QStringLiteral("CAST(ROUND(%1.%2 * 10000) AS INTEGER)").arg(row, QLatin1String(s.quantity));
    return s.direction < 0 ? QStringLiteral("-") + units : units;
}

// The lines of the document `row` (OLD or NEW of its header) into or out of the
// month of its date. A NULL goods code counts as the empty one, as the report does.
QString MoveDocument(const StockSource& s, const QString& row, int sign)
{
    const QString lines = QLatin1String(s.lines);
    const QString ofDocument =
        QStringLiteral("FROM %1 M WHERE M.ID = %2.ID AND IFNULL(M.SPBM, '') = kc_spyhz.SPBM").arg(lines, row);
    QString sql;
    // Only an addition may meet a month and code with no row yet, so only it inserts one; OR
    // IGNORE leaves an existing row untouched.
    if (sign > 0)
        sql += QStringLiteral("INSERT OR IGNORE INTO kc_spyhz (YF, SPBM) "
                              "SELECT substr(%2.RQ, 1, 7), IFNULL(M.SPBM, '') FROM %1 M WHERE M.ID = %2.ID;\n")
                   .arg(lines, row);
    // Each row of the document's month whose code appears among its lines gets that document's
    // lines of the same code: two lines of code A with 2 and 3 change SL by 50000 and N by 2.
    sql += QStringLiteral("UPDATE kc_spyhz SET SL = SL %1 (SELECT IFNULL(SUM(%2), 0) %3), N = N %1 (SELECT count(*) %3) "
                          "WHERE YF = substr(%4.RQ, 1, 7) AND SPBM IN (SELECT IFNULL(M.SPBM, '') FROM %5 M "
                          "WHERE M.ID = %4.ID);\n")
               .arg(sign > 0 ? QStringLiteral("+") : QStringLiteral("-"), Units(s, QStringLiteral("M")), ofDocument,
                    row, lines);
    return sql;
}

// The line `row` (OLD or NEW of a line) into or out of the month of its document,
// when that document is approved.
QString MoveLine(const StockSource& s, const QString& row, int sign)
{
    const QString header = QLatin1String(s.header);
    // Approval is checked here rather than in a trigger's WHEN, since it lives on the header, not
    // on the line.
    const QString approved = QStringLiteral("FROM %1 Z WHERE Z.ID = %2.ID AND Z.SH = 'T'").arg(header, row);
    QString sql;
    if (sign > 0)
        sql += QStringLiteral("INSERT OR IGNORE INTO kc_spyhz (YF, SPBM) "
                              "SELECT substr(Z.RQ, 1, 7), IFNULL(%1.SPBM, '') %2 AND Z.RQ IS NOT NULL;\n")
                   .arg(row, approved);
    // The count of approved headers with the line's ID in that month scales the change, so a line
    // whose document is unapproved or in another month changes nothing.
    const QString documents = QStringLiteral("(SELECT count(*) %1 AND substr(Z.RQ, 1, 7) = kc_spyhz.YF)").arg(approved);
    sql += QStringLiteral("UPDATE kc_spyhz SET SL = SL %1 %2 * %3, N = N %1 %3 "
                          "WHERE SPBM = IFNULL(%4.SPBM, '') AND YF IN (SELECT substr(Z.RQ, 1, 7) %5);\n")
               .arg(sign > 0 ? QStringLiteral("+") : QStringLiteral("-"), Units(s, row), documents, row, approved);
    return sql;
}

QString Trigger(const QString& name, const QString& event, const QString& when, const QString& body)
{
    // An empty condition gives a trigger that fires on every row of the event.
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2%3\nBEGIN\n%4END")
        .arg(name, event, when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when, body);
}

}  // namespace

const std::array<StockSource, 5>& StockSources()
{
    // Stocktaking lines use their difference column YKSL with direction 0, so a shortage is
    // already negative.
    static const std::array<StockSource, 5> sources{{{"rkd_zb", "rkd_mx", "SL", 1},
                                                     {"xtd_zb", "xtd_mx", "SL", 1},
                                                     {"xsd_zb", "xsd_mx", "SL", -1},
                                                     {"thd_zb", "thd_mx", "SL", -1},
                                                     {"pdd_zb", "pdd_mx", "YKSL", 0}}};
    return sources;
}

QStringList StockMonthSumTriggers()
{
    QStringList out;
    for (const StockSource& s : StockSources()) {
        const QString header = QLatin1String(s.header);
        const QString lines = QLatin1String(s.lines);
        // Names come out as, for example, tr_rkd_zb_yhz_out and tr_rkd_mx_yhz_add, which IF NOT
        // EXISTS relies on to find existing triggers.
        const QString name = QStringLiteral("tr_%1_yhz_%2");
        const auto approved = [](const char* row) {
            return QStringLiteral("%1.SH = 'T' COLLATE NOCASE AND %1.RQ IS NOT NULL").arg(QLatin1String(row));
        };
        // A header change fires out for the approved old row and in for the approved new row;
        // approving fires only in, cancelling only out, and a date change between months moves the
        // lines across.
        const QString headerChange = QStringLiteral("UPDATE OF ID, RQ, SH ON ") + header;
        out << Trigger(name.arg(header, QStringLiteral("out")), headerChange, approved("OLD"),
                       MoveDocument(s, QStringLiteral("OLD"), -1))
            << Trigger(name.arg(header, QStringLiteral("in")), headerChange, approved("NEW"),
                       MoveDocument(s, QStringLiteral("NEW"), 1))
            << Trigger(name.arg(header, QStringLiteral("add")), QStringLiteral("INSERT ON ") + header, approved("NEW"),
                       MoveDocument(s, QStringLiteral("NEW"), 1))
            << Trigger(name.arg(header, QStringLiteral("del")), QStringLiteral("DELETE ON ") + header, approved("OLD"),
                       MoveDocument(s, QStringLiteral("OLD"), -1))
            << Trigger(name.arg(lines, QStringLiteral("add")), QStringLiteral("INSERT ON ") + lines, {},
                       MoveLine(s, QStringLiteral("NEW"), 1))
            << Trigger(name.arg(lines, QStringLiteral("del")), QStringLiteral("DELETE ON ") + lines, {},
                       MoveLine(s, QStringLiteral("OLD"), -1))
            << Trigger(name.arg(lines, QStringLiteral("upd")),
                       QStringLiteral("UPDATE OF ID, SPBM, %1 ON %2").arg(QLatin1String(s.quantity), lines), {},
                       MoveLine(s, QStringLiteral("OLD"), -1) + MoveLine(s, QStringLiteral("NEW"), 1));
    }
    return out;
}

void RebuildStockMonthSums(Database& db)
{
    // Triggers that already exist stay as they are; only missing ones are created.
    for (const QString& sql : StockMonthSumTriggers())
        db.exec(sql);
    QStringList parts;
    for (const StockSource& s : StockSources())
        parts << QStringLiteral("SELECT substr(Z.RQ, 1, 7) AS YF, IFNULL(M.SPBM, '') AS SPBM, %3 AS U "
                                "FROM %1 Z JOIN %2 M ON Z.ID = M.ID WHERE Z.SH = 'T' AND Z.RQ IS NOT NULL")
                     .arg(QLatin1String(s.header), QLatin1String(s.lines), Units(s, QStringLiteral("M")));
    // Clearing first makes the recount replace, not add to, whatever the triggers had gathered.
    db.exec(QStringLiteral("DELETE FROM kc_spyhz"));
    // Grouping ignores case, so codes or months differing only in letter case land in one row.
    db.exec(QStringLiteral("INSERT INTO kc_spyhz (YF, SPBM, SL, N) SELECT YF, SPBM, SUM(U), count(*) FROM (") +
            parts.join(QStringLiteral(" UNION ALL ")) +
            QStringLiteral(") GROUP BY YF COLLATE NOCASE, SPBM COLLATE NOCASE"));
}

}  // namespace zq
