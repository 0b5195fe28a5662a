/*
 * Builds the label list's rows from the goods catalogue, the stock totals or a purchase receipt,
 * and turns a stored list into print rows. The goods look-up and the stock fill read their rows
 * through goodsRow, which takes the first six result columns in a fixed order; the receipt fill
 * reads its own columns, and both fills add SL as a whole label count from WholeLabelCount.
 * SaveLabelList and DeleteLabelList keep each operator's rows apart through the ID column.
 */
#include "label_rules.h"

#include "db/database.h"
#include "db/recordset.h"
#include "db/search_text.h"
#include "money/decimal.h"

namespace zq {

namespace {

// Column order is the contract: callers must select BM, MC, XH, LSJ, SJ1, TXM as columns 0 to 5.
LabelRow goodsRow(const Statement& st)
{
    LabelRow r;
    r.SPBM = st.value(0).toString();
    r.SPMC = st.value(1).toString();
    r.TXH = st.value(2).toString();
    r.LSJ = st.value(3);
    r.SJ1 = st.value(4);
    r.TXM = st.value(5).toString();
    return r;
}

}  // namespace

LabelSearch LabelCodeSearch(const QString& text)
{
    // "%" and "_" keep their LIKE meaning in this box (a "%" lists every goods with initials).
    return {QStringLiteral("SELECT BM, MC, XH, LSJ, SJ1, TXM FROM bm_sp WHERE (BM = ? OR JP LIKE ?) ORDER BY LB, BM"),
            {text, QStringLiteral("%") + BoundedSearchText(text) + QStringLiteral("%")}};
}

QList<LabelRow> FindLabelGoods(Database& db, const QString& text)
{
    const LabelSearch search = LabelCodeSearch(text);
    // The whole prepare-and-read is handed to RunLookUp as one callable, so the rows come back
    // only through its result.
    return RunLookUp([&] {
        Statement st = db.prepare(search.sql);
        st.bindAll(search.params);
        QList<LabelRow> rows;
        while (st.step())
            rows << goodsRow(st);
        return rows;
    });
}

qint64 WholeLabelCount(const QVariant& quantity)
{
    // An invalid or NULL quantity counts as 0 before any conversion.
    if (!quantity.isValid() || quantity.isNull())
        return 0;
    // The quantity becomes a text with no decimals, which is then read as a whole number.
    return Decimal::fromVariant(quantity).toString(0).toLongLong();
}

qint64 TypedLabelCount(Database& db, const QString& code)
{
    const qint64 n = WholeLabelCount(db.scalar(QStringLiteral("SELECT SUM(KCSL) FROM kc_kcdtb WHERE SPBM = ?"), {code}));
    // A goods with no stock rows sums to NULL, hence 0, and still gets one label; so does a
    // negative total.
    return n < 1 ? 1 : n;
}

QList<LabelRow> StockLabelRows(Database& db, const QString& category)
{
    QString sql = QStringLiteral(
        "SELECT Y.BM, Y.MC, Y.XH, Y.LSJ, Y.SJ1, Y.TXM, K.SL FROM bm_sp Y "
        "INNER JOIN (SELECT SPBM, SUM(KCSL) AS SL FROM kc_kcdtb GROUP BY SPBM) AS K ON Y.BM = K.SPBM");
    QVariantList params;
    // "%" means every category and adds no WHERE; any other code matches itself and its
    // sub-categories, "01" taking "0101".
    if (category != QLatin1String("%")) {
        sql += QStringLiteral(" WHERE Y.LB LIKE ?");
        params << category + QStringLiteral("%");
    }
    sql += QStringLiteral(" ORDER BY Y.LB, Y.BM");
    Statement st = db.prepare(sql);
    st.bindAll(params);
    QList<LabelRow> rows;
    while (st.step()) {
        LabelRow r = goodsRow(st);
        r.SL = WholeLabelCount(st.value(6));
        rows << r;
    }
    return rows;
}

QList<LabelRow> ReceiptLabelRows(Database& db, const QString& receipt)
{
    // The retail price comes from the catalogue through a subquery, NULL when the goods is gone.
    // SJ1 is always 0 here, and rowid keeps the receipt's line order.
    Statement st = db.prepare(QStringLiteral("SELECT M.SPBM, M.SPMC, M.XH, (SELECT Y.LSJ FROM bm_sp Y WHERE Y.BM = M.SPBM),"
                                             " M.TXM, M.SL FROM rkd_mx M WHERE M.ID = ? ORDER BY M.rowid"));
    st.bindAll({receipt});
    QList<LabelRow> rows;
    while (st.step()) {
        LabelRow r;
        r.SPBM = st.value(0).toString();
        r.SPMC = st.value(1).toString();
        r.TXH = st.value(2).toString();
        r.LSJ = st.isNull(3) ? QVariant(0) : st.value(3);
        r.SJ1 = 0;
        r.TXM = st.value(4).toString();
        r.SL = WholeLabelCount(st.value(5));
        rows << r;
    }
    return rows;
}

void WriteBackBarcode(Database& db, const QString& code, const QString& barcode)
{
    // No transaction is opened here; the update runs as a single statement.
    db.exec(QStringLiteral("UPDATE bm_sp SET TXM = ? WHERE BM = ?"), {barcode, code});
}

std::shared_ptr<report::MemoryDataSet> ExpandLabelRows(const RecordSet& list)
{
    auto out = std::make_shared<report::MemoryDataSet>();
    // XH and SL become integer fields and LSJ and SJ1 float fields, matched regardless of case;
    // other columns keep ReportField's default type.
    for (const QString& name : list.fieldNames()) {
        report::ReportField f;
        f.name = name;
        f.label = name;
        if (name.compare(QLatin1String("XH"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0)
            f.type = report::FieldType::Integer;
        else if (name.compare(QLatin1String("LSJ"), Qt::CaseInsensitive) == 0
                 || name.compare(QLatin1String("SJ1"), Qt::CaseInsensitive) == 0)
            f.type = report::FieldType::Float;
        out->addField(f);
    }
    for (int row = 0; row < list.rowCount(); ++row) {
        // An SL of 3 adds the row three times; 0, a negative number or NULL adds none.
        const qint64 copies = WholeLabelCount(list.value(row, QStringLiteral("SL")));
        const QVariantList values = list.rowValues(row);
        for (qint64 i = 0; i < copies; ++i)
            out->addRow(values);
    }
    return out;
}

void DeleteLabelList(Database& db, const QString& owner)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM BM_TXM WHERE ID = ?"), {owner});
    t.commit();
}

void SaveLabelList(Database& db, RecordSet& list, const QString& owner)
{
    // A row that never got a goods (added and left empty, or its code refused) is no
    // label: it goes, and a stored one of that kind goes from the table too.
    list.post();
    // Rows are deleted from the end, so the indexes of rows not yet visited stay valid.
    for (int row = list.rowCount() - 1; row >= 0; --row) {
        if (list.value(row, QStringLiteral("SPBM")).toString().trimmed().isEmpty())
            list.deleteRow(row);
    }
    for (int row = 0; row < list.rowCount(); ++row) {
        // Numbering runs after the deletes, so XH has no gaps: three rows left get 1, 2 and 3.
        list.setValue(row, QStringLiteral("XH"), row + 1);
        list.setValue(row, QStringLiteral("ID"), owner);
    }
    Transaction t(db);
    list.post();
    list.applyUpdates(db);
    t.commit();
}

}  // namespace zq
