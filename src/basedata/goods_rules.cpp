/*
 * Holds the goods catalogue's rules over bm_sp without widgets: code proposals built on
 * NextSequenceCode, a delete guard that asks a fixed list of tables in turn, whole-table updates,
 * pinyin regeneration, row copy and paste, picture paths and the quick add insert. Length checks
 * through TextLengthProblem are meant to run before a write, so a text too long for its column is
 * reported before anything is stored. Each writer opens a Transaction and reaches commit only when
 * its statement did not throw.
 */
#include "goods_rules.h"

#include "next_sequence_code.h"
#include "pinyin.h"
#include "shared_routines.h"
#include "text_lengths.h"

#include "money/decimal.h"

namespace zq {

namespace {

// Documents and stock that name goods, in the order the guard asks them.
struct GoodsUse {
    const char* sql;
    const char* name;
};
// Order matters: GoodsInUseBy stops at the first query with a count above 0, so the message names
// only that one. A stock row blocks a delete only while KCSL or JCSL is non-zero, so emptied stock
// rows do not.
const GoodsUse GoodsUses[] = {
    {"SELECT count(*) FROM rkd_mx WHERE SPBM = ?", "入库单"},
    {"SELECT count(*) FROM xsd_mx WHERE SPBM = ?", "销售单"},
    {"SELECT count(*) FROM pdd_mx WHERE SPBM = ?", "盘点单"},
    {"SELECT count(*) FROM thd_mx WHERE SPBM = ?", "采购退货单"},
    {"SELECT count(*) FROM xtd_mx WHERE SPBM = ?", "销售退货单"},
    {"SELECT count(*) FROM czghd_mx WHERE SPBM = ?", "出租、归还单"},
    {"SELECT count(*) FROM kc_kcdtb WHERE SPBM = ? AND (KCSL <> 0 OR JCSL <> 0)", "库存"},
};

// A typed price: a number rounded half up to the cent (on its magnitude), 0 when
// the text is no number.
double PriceOf(const QString& text)
{
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value)
        return 0.0;
    // Rounding is on the magnitude, so "-1.005" becomes -1.01 and "12.345" becomes 12.35.
    return RoundHalfUp2(*value).toDouble();
}

}  // namespace

QString ProposeGoodsCode(const QString& category, bool listHadRows, const QString& lastCode)
{
    // An empty list has no last code to step from, so the first code is built directly: category
    // "01" gives "010001".
    if (!listHadRows)
        return category + QStringLiteral("0001");
    return NextSequenceCode(lastCode, category);
}

QString ProposeQuickAddCode(Database& db, const QString& category)
{
    // LB = ? matches only that exact category, not its sub-categories. With no goods the max is
    // NULL and highest is an empty string, which NextSequenceCode receives as is.
    const QString highest = db.scalar(QStringLiteral("SELECT max(BM) FROM bm_sp WHERE LB = ?"), {category}).toString();
    return NextSequenceCode(highest, category);
}

QString GoodsInUseBy(Database& db, const QString& code)
{
    for (const GoodsUse& use : GoodsUses) {
        // Each query runs on its own, with the code bound as its one parameter; the first count
        // above 0 ends the loop.
        if (db.scalar(QString::fromUtf8(use.sql), {code}).toLongLong() > 0)
            return QString::fromUtf8(use.name);
    }
    return {};
}

QString GoodsInUseMessage(const QString& usedBy)
{
    return QStringLiteral("当前商品在") + usedBy + QStringLiteral("使用过，无法删除！");
}

void ClearGoodsCatalogue(Database& db)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM bm_sp"));
    tx.commit();
}

void ResetOpeningStock(Database& db)
{
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE bm_sp SET QCKC = 0"));
    tx.commit();
}

int PushCategoryPointsRules(Database& db)
{
    Transaction tx(db);
    // The EXISTS clause keeps goods whose LB names no category from getting a NULL rule from the
    // subquery. The count returned is what exec reports for this update.
    const int changed = db.exec(QStringLiteral(
        "UPDATE bm_sp SET JFGZ = (SELECT l.JFGZ FROM bm_splb l WHERE l.BM = bm_sp.LB) "
        "WHERE EXISTS (SELECT 1 FROM bm_splb l WHERE l.BM = bm_sp.LB)"));
    tx.commit();
    return changed;
}

void RegenerateGoodsPinyin(Database& db, RecordSet& goods, const std::function<void(int)>& progress)
{
    // A long name of letters keeps every letter in its initials: one that no longer
    // fits the column stops the run before any row changes.
    for (int row = 0; row < goods.rowCount(); ++row) {
        const QString problem = TextLengthProblem(
            QStringLiteral("bm_sp"), QStringLiteral("JP"), PinyinInitials(db, goods.value(row, QStringLiteral("MC")).toString()));
        if (!problem.isEmpty())
            throw DbError(QStringLiteral("商品“%1”的").arg(goods.value(row, QStringLiteral("BM")).toString()) + problem);
    }
    Transaction tx(db);
    // This second pass recomputes the initials instead of keeping them from the check pass. Values
    // are only set in the record set here, and progress is called with 1 up to rowCount.
    for (int row = 0; row < goods.rowCount(); ++row) {
        goods.setValue(row, QStringLiteral("JP"), PinyinInitials(db, goods.value(row, QStringLiteral("MC")).toString()));
        if (progress)
            progress(row + 1);
    }
    // applyUpdates writes every pending change the set holds, inside the transaction opened above,
    // so an error here stops the commit.
    goods.applyUpdates(db);
    tx.commit();
}

std::optional<QVariantMap> ReadGoodsRow(Database& db, const QString& code)
{
    Statement st = db.prepare(QStringLiteral("SELECT * FROM bm_sp WHERE BM = ?"));
    st.bind(1, code);
    // Only the first matching row is read; no row for the code gives nullopt.
    if (!st.step())
        return std::nullopt;
    QVariantMap row;
    // Keys are the column names the statement reports, so the map mirrors SELECT * on bm_sp.
    for (int c = 0; c < st.columnCount(); ++c)
        row.insert(st.columnName(c), st.value(c));
    return row;
}

void PasteGoodsRow(RecordSet& goods, int row, const QVariantMap& source)
{
    for (auto it = source.begin(); it != source.end(); ++it) {
        // The code column is skipped whatever its case ("bm" or "BM"), so the target row keeps its
        // own code; keys the set lacks are ignored rather than failing.
        if (it.key().compare(QLatin1String("BM"), Qt::CaseInsensitive) == 0 || !goods.hasField(it.key()))
            continue;
        goods.setValue(row, it.key(), it.value());
    }
}

GoodsPicture ReadGoodsPicture(Database& db, const QString& code)
{
    Statement st = db.prepare(QStringLiteral("SELECT TP FROM bm_sp WHERE BM = ?"));
    st.bind(1, code);
    GoodsPicture picture;
    // A goods without a picture still sets found; a NULL TP becomes an empty path.
    if (st.step()) {
        picture.found = true;
        picture.path = st.value(0).toString();
    }
    return picture;
}

bool StoreGoodsPicture(Database& db, const QString& code, const QString& path)
{
    Transaction tx(db);
    const int changed = db.exec(QStringLiteral("UPDATE bm_sp SET TP = ? WHERE BM = ?"), {path, code});
    tx.commit();
    // changed is 0 when no row has that code, which gives false.
    return changed > 0;
}

std::vector<CategoryChoice> CategoriesInTableOrder(Database& db)
{
    std::vector<CategoryChoice> list;
    // Ordered by rowid, not by code as ReadCategoryNodes is.
    Statement st = db.prepare(QStringLiteral("SELECT BM, MC, JFGZ FROM bm_splb ORDER BY rowid"));
    while (st.step())
        list.push_back({st.value(0).toString(), st.value(1).toString(), st.value(2).toString()});
    return list;
}

std::optional<CategoryChoice> CategoryByName(Database& db, const QString& name)
{
    // Names are matched exactly; with several categories of one name, rowid order and LIMIT 1 pick
    // the earliest row.
    Statement st = db.prepare(QStringLiteral("SELECT BM, MC, JFGZ FROM bm_splb WHERE MC = ? ORDER BY rowid LIMIT 1"));
    st.bind(1, name);
    if (!st.step())
        return std::nullopt;
    return CategoryChoice{st.value(0).toString(), st.value(1).toString(), st.value(2).toString()};
}

bool GoodsCodeExists(Database& db, const QString& code)
{
    return CodeTaken(db, QStringLiteral("bm_sp"), code);
}

QString NewGoodsProblem(Database& db, const NewGoods& g)
{
    const QString table = QStringLiteral("bm_sp");
    // Pointers to the struct's texts, paired with their columns; the order decides which problem
    // is reported when several texts are too long.
    const std::pair<const char*, const QString*> texts[] = {
        {"BM", &g.BM}, {"MC", &g.MC}, {"TXM", &g.TXM}, {"XH", &g.XH},     {"DW", &g.DW},
        {"SCCJ", &g.SCCJ}, {"BZ", &g.BZ}, {"LB", &g.LB}, {"JFGZ", &g.JFGZ},
    };
    for (const auto& [column, text] : texts) {
        const QString problem = TextLengthProblem(table, QString::fromLatin1(column), *text);
        if (!problem.isEmpty())
            return problem;
    }
    // JP is checked last, on the initials built from MC, since AddGoods stores those initials in
    // JP.
    return TextLengthProblem(table, QStringLiteral("JP"), PinyinInitials(db, g.MC));
}

void AddGoods(Database& db, const NewGoods& g)
{
    Transaction tx(db);
    // TDZ and TJF are the literal 1. JJ and LSJ pass through PriceOf, so a typed "abc" stores 0.
    db.exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JJ, LSJ, TXM, XH, DW, SCCJ, BZ, TDZ, TJF, LB, JP, JFGZ) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?)"),
            {g.BM, g.MC, PriceOf(g.JJ), PriceOf(g.LSJ), g.TXM, g.XH, g.DW, g.SCCJ, g.BZ, g.LB, PinyinInitials(db, g.MC),
             g.JFGZ});
    tx.commit();
}

}  // namespace zq
