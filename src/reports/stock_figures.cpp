#include "stock_figures.h"
#include "db/value_kinds.h"

#include "db/background_read.h"
#include "db/database.h"
#include "db/search_text.h"
#include "date_parts.h"
#include "grouped_sums.h"
#include "stock_month_sums.h"

#include <array>
#include <stdexcept>

namespace zq {

namespace {

Decimal Exact(const QVariant& v)
{
    try {
        return Decimal::fromVariant(v);
    } catch (const std::exception&) {
        return Decimal();
    }
}

QVariant Shown(const std::optional<Decimal>& d)
{
    return d ? QVariant(d->toDouble()) : QVariant();
}


}  // namespace

// ---------------------------------------------------------------- grouped totals

QString GroupedStockColumn(const QString& choice)
{
    if (choice == QStringLiteral("按类别"))
        return QStringLiteral("b.LB");
    if (choice == QStringLiteral("按其他属性"))
        return QStringLiteral("b.SCCJ");
    if (choice == QStringLiteral("按备注"))
        return QStringLiteral("b.BZ");
    return {};
}

QString GroupedStockSql(const QString& column)
{
    if (column == QStringLiteral("b.LB")) {
        // The category names in the same statement, not one look-up per row.
        return QStringLiteral("SELECT b.LB, SUM(k.KCSL), SUM(k.KCJE), MAX(c.MC) "
                              "FROM bm_sp b JOIN kc_kcdtb k ON b.BM = k.SPBM "
                              "LEFT JOIN bm_splb c ON c.BM = b.LB GROUP BY b.LB");
    }
    if (column != QStringLiteral("b.SCCJ") && column != QStringLiteral("b.BZ"))
        throw std::invalid_argument("grouped stock column");
    return QStringLiteral("SELECT %1, SUM(k.KCSL), SUM(k.KCJE), NULL "
                          "FROM bm_sp b JOIN kc_kcdtb k ON b.BM = k.SPBM GROUP BY %1")
        .arg(column);
}

QList<ReportTableField> GroupedStockFields(const QString& label)
{
    return {{QStringLiteral("MC"), ReportFieldKind::Text, 50, label, 20, true},
            {QStringLiteral("ZSL"), ReportFieldKind::Float, 0, QStringLiteral("库存数量"), 0, true},
            {QStringLiteral("ZJE"), ReportFieldKind::Money, 0, QStringLiteral("库存金额"), 0, true}};
}

void FillGroupedStockTotals(Database& db, ReportTable& table, const QString& column)
{
    const bool category = column == QStringLiteral("b.LB");
    ReportTable::Batch batch(table);
    table.clear();
    table.setOrder(QStringLiteral("MC"));
    Statement st = db.prepare(GroupedStockSql(column));
    while (st.step()) {
        QString name = st.value(0).toString();
        if (category)
            name += QLatin1Char(':') + st.value(3).toString();
        table.append({name, st.value(1), st.value(2)});
    }
}

// ---------------------------------------------------------------- movement

QList<ReportTableField> StockMovementFields()
{
    auto text = [](const char* name, int width, const char* label) {
        return ReportTableField{QString::fromLatin1(name), ReportFieldKind::Text, width, QString::fromUtf8(label), 0, true};
    };
    auto number = [](const char* name, const char* label) {
        return ReportTableField{QString::fromLatin1(name), ReportFieldKind::Float, 0, QString::fromUtf8(label), 0, true};
    };
    // The remark is wide enough for the deleted-goods note in full.
    return {text("SPBM", 10, "商品编码"),        text("SPMC", 20, "商品名称"),   text("XH", 5, "型号"),
            text("SCCJ", 10, "其他属性"),        number("QCSL", "日期范围之前数量"), number("RKSL", "增加数量"),
            number("CKSL", "减少数量"),          number("JCSL", "剩余数量"),     text("BZ", 20, "备注")};
}

const QString& AllCategoriesKey()
{
    static const QString key = QStringLiteral("%");
    return key;
}

StockMovement::StockMovement(QString categoryKey) : category_(std::move(categoryKey)) {}

QString StockMovement::CategoryPattern(const QString& code)
{
    return LikeLiteral(code) + QLatin1Char('%');
}

StockMovement::Row& StockMovement::rowFor(const QString& code)
{
    const QString key = code.toCaseFolded();
    auto it = index_.constFind(key);
    if (it != index_.constEnd())
        return rows_[size_t(*it)];
    index_.insert(key, int(rows_.size()));
    rows_.push_back(Row{code, {}, {}, {}, {}, {}, {}, {}, {}});
    return rows_.back();
}

// direction: +1 added, -1 removed, 0 by the sign of the code's sum (stocktaking).
void StockMovement::addSource(Database& db, const QString& sql, const QVariantList& params, int direction)
{
    auto add = [this, direction](const QVariant& code, const QVariant& quantity) {
        Row& row = rowFor(code.toString());
        const Decimal q = Exact(quantity);
        if (direction == 0)
            stocktaking_[int(&row - rows_.data())] += q;  // its side once the whole range is in
        else if (direction > 0)
            row.added = row.added.value_or(Decimal()) + q;
        else
            row.removed = row.removed.value_or(Decimal()) + q;
    };
    // The lines summed per code here rather than by the engine's GROUP BY, which sorts
    // every line of the years before the range first; the engine groups only lines it
    // would add up otherwise.
    Statement lines = db.prepare(sql);
    lines.bindAll(params);
    if (const auto groups = SumGroupsCaseBlind(lines, 1, 1)) {
        for (const SummedGroup& g : *groups)
            add(g.keys[0], g.sums[0]);
        return;
    }
    Statement st = db.prepare(sql + QStringLiteral(" GROUP BY M.SPBM"));
    st.bindAll(params);
    while (st.step())
        add(st.value(0), st.value(1));
}

void StockMovement::Calculate(Database& db, const QDate& from, const QDate& to)
{
    addLines(db, QStringLiteral("Z.RQ BETWEEN ? AND ?"), {StoredDate(from), StoredDate(to)});
    settleStocktaking();
}

void StockMovement::settleStocktaking()
{
    for (auto it = stocktaking_.constBegin(); it != stocktaking_.constEnd(); ++it) {
        Row& row = rows_[size_t(it.key())];
        if (*it > Decimal())
            row.added = row.added.value_or(Decimal()) + *it;
        else
            row.removed = row.removed.value_or(Decimal()) + it->abs();
    }
    stocktaking_.clear();
}

void StockMovement::calculateInParts(Database& db, const QDate& from, const QDate& to, ReadProgress& progress)
{
    if (from >= to) {
        Calculate(db, from, to);
        return;
    }
    ReadInDateParts(
        from, to, progress,
        [&](const DatePart& part) {
            addLines(db, QString(part.condition).replace(QStringLiteral("%D"), QStringLiteral("Z.RQ")), part.bounds);
        },
        [&progress](qint64 done, qint64 days) { progress.report(days + done, 3 * days); });
    settleStocktaking();
}

QString StockMovement::categoryFilter(const QString& column, QVariantList& params) const
{
    if (category_.isEmpty() || category_ == AllCategoriesKey())
        return {};
    params << CategoryPattern(category_);
    return QStringLiteral(" AND %1 IN (SELECT BM FROM bm_sp WHERE LB LIKE ? ESCAPE '\\')").arg(column);
}

void StockMovement::addLines(Database& db, const QString& dates, QVariantList params)
{
    const QString filter = categoryFilter(QStringLiteral("M.SPBM"), params);
    for (const StockSource& s : StockSources()) {
        const QString sql = QStringLiteral("SELECT M.SPBM, M.%3 FROM %1 Z JOIN %2 M ON Z.ID = M.ID "
                                           "WHERE Z.SH = 'T' AND %4%5")
                                .arg(QLatin1String(s.header), QLatin1String(s.lines), QLatin1String(s.quantity), dates,
                                     filter);
        addSource(db, sql, params, s.direction);
    }
}

// The earliest date the summary counts from.
static const QDate kEpoch(1905, 1, 1);

void StockMovement::addBefore(Database& db, const QDate& from)
{
    const QDate last = from.addDays(-1);
    const QString month = last.toString(QStringLiteral("yyyy-MM"));
    const QString epochMonth = kEpoch.toString(QStringLiteral("yyyy-MM"));
    if (month <= epochMonth) {
        Calculate(db, kEpoch, last);
    } else {
        // The whole months before the month of the range's eve from the monthly sums:
        // a date text is before that month exactly when its first seven characters
        // are. The epoch's own month and the days of the eve's month come from the
        // lines, through the date indexes.
        QVariantList params{epochMonth, month};
        const QString filter = categoryFilter(QStringLiteral("SPBM"), params);
        // Read per goods from the covering index, in its order (+YF: not through the
        // months' index, whose rows would need sorting and a look-up each).
        Statement st = db.prepare(QStringLiteral("SELECT SPBM, SUM(SL) FROM kc_spyhz WHERE +YF > ? AND +YF < ?%1 "
                                                 "GROUP BY SPBM HAVING SUM(N) > 0")
                                      .arg(filter));
        st.bindAll(params);
        while (st.step())
            rowFor(st.value(0).toString()).before = Decimal::fromRaw(st.value(1).toLongLong());
        addLines(db, QStringLiteral("Z.RQ >= ? AND Z.RQ < ?"),
                 {StoredDate(kEpoch), kEpoch.addMonths(1).toString(QStringLiteral("yyyy-MM"))});
        addLines(db, QStringLiteral("Z.RQ BETWEEN ? AND ?"), {month, StoredDate(last)});
    }
    settleStocktaking();
    for (Row& r : rows_) {
        r.before = r.before.value_or(Decimal()) + r.added.value_or(Decimal()) - r.removed.value_or(Decimal());
        r.added.reset();
        r.removed.reset();
    }
}

void StockMovement::Summarize(Database& db, const QDate& from, const QDate& to, ReadProgress* progress)
{
    const auto step = [progress](int index) {
        if (progress) {
            progress->check();
            progress->step(index, 3);
        }
    };
    rows_.clear();
    index_.clear();
    stocktaking_.clear();
    step(0);
    addBefore(db, from);
    step(1);
    if (progress) {
        // The stock before the range is one slice; the range's lines follow in date
        // parts, a slice each, so another till's save waits for one part at most.
        progress->endSlice();
        calculateInParts(db, from, to, *progress);
    } else {
        Calculate(db, from, to);
    }
    step(2);

    // One pass over the goods instead of one look-up per code.
    Statement st = db.prepare(QStringLiteral("SELECT BM, MC, XH, SCCJ, BZ FROM bm_sp"));
    QHash<QString, std::array<QVariant, 4>> goods;
    while (st.step())
        goods.insert(st.value(0).toString().toCaseFolded(), {st.value(1), st.value(2), st.value(3), st.value(4)});
    for (Row& r : rows_) {
        auto it = goods.constFind(r.code.toCaseFolded());
        if (it == goods.constEnd()) {
            r.remark = QStringLiteral("该商品可能已删除！");
        } else {
            r.name = (*it)[0].toString();
            r.model = (*it)[1].toString();
            r.attribute = (*it)[2].toString();
            r.remark = (*it)[3].toString();
        }
        r.remaining = r.before.value_or(Decimal()) + r.added.value_or(Decimal()) - r.removed.value_or(Decimal());
    }
}

void StockMovement::fillTable(ReportTable& table) const
{
    ReportTable::Batch batch(table);
    table.setFilter({});
    table.clear();
    table.setOrder(QStringLiteral("SPBM"));
    for (const Row& r : rows_) {
        table.append({r.code, r.name, r.model, r.attribute, Shown(r.before), Shown(r.added), Shown(r.removed),
                      Shown(r.remaining), r.remark});
    }
    // The totals row carries no figure; the filter below hides it (NULL <> 0 is false).
    table.append({QVariant(), QStringLiteral("合  计")});
    table.setFilter([](const ReportTable& t, const QVariantList& values) {
        const QVariant v = values.value(t.fieldIndex(QStringLiteral("JCSL")));
        return v.isValid() && !v.isNull() && !Exact(v).isZero();
    });
}

}  // namespace zq
