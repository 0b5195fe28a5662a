/*
 * Prices and recomputes the lines of a sale in Decimal, sums them into the header with the points
 * earned, and runs the quick-entry and customer look-ups. A line is filled once when its goods are
 * chosen. After each edit it is recomputed only from the edited figure onward. Both paths end in
 * SalesLinePoints, which throws SalesLineIncomplete when no usable divisor exists.
 * ComputeSalesTotals then reads the finished lines. Every look-up binds its text through
 * LikeContainsPattern and runs inside RunLookUp.
 */
#include "sales_lines.h"

#include "customer_account.h"
#include "shared_routines.h"

namespace zq {

SalesLineIncomplete::SalesLineIncomplete() : std::runtime_error("您选择的商品部分资料未输入完整！") {}

QString PriceColumnField(const QString& column)
{
    static const char* const fields[] = {"LSJ", "SJ1", "SJ2", "SJ3", "SJ4", "SJ5"};
    bool ok = false;
    const int n = column.toInt(&ok);
    // toInt alone would accept "01" or "+1". The length check keeps only the single digits 0 to 5.
    if (!ok || column.size() != 1 || n < 0 || n > 5)
        return {};
    return QString::fromLatin1(fields[n]);
}

std::optional<QString> PriceColumnOfLevel(const QString& level)
{
    // The level's position in CustomerPriceLevels is the column number; indexOf gives -1 for
    // unknown text.
    const qsizetype column = CustomerPriceLevels().indexOf(level);
    if (column < 0)
        return std::nullopt;
    return QString::number(column);
}

namespace {

// An empty or unreadable factor counts as none.
std::optional<Decimal> factorOf(const QVariant& value)
{
    // A blank value is caught before parsing, and a parse failure is caught after it; both mean no
    // factor.
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    try {
        return Decimal::fromVariant(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

Decimal CustomerDiscountFactor(const QVariant& storeFactor, const QVariant& customerFactor)
{
    // The smaller factor wins. With a store factor of 0.9, a customer factor of 0.85 gives 0.85
    // and 0.95 leaves 0.9. A customer factor above 1 is never used, even when the store has none.
    Decimal factor = factorOf(storeFactor).value_or(Decimal(1));
    if (const auto own = factorOf(customerFactor); own && *own < factor)
        factor = *own;
    return factor;
}

Decimal SalesLinePoints(const SalesLine& line, const Decimal& amountPerPoint)
{
    Decimal divisor = amountPerPoint;
    // A numeric JFGZ replaces the store's divisor. With TJFJE 25 and JFGZ "10" the line earns 2.5
    // points. Text that IsNumericText accepts but Decimal::parse rejects is refused.
    if (IsNumericText(line.JFGZ)) {
        const std::optional<Decimal> own = Decimal::parse(line.JFGZ);
        if (!own)
            throw SalesLineIncomplete();
        divisor = *own;
    }
    if (divisor.isZero())
        throw SalesLineIncomplete();
    return line.TJFJE / divisor;
}

void FillSalesLinePrices(SalesLine& line, const Decimal& listPrice, const Decimal& unitCost,
                         const Decimal& discountFactor, const Decimal& amountPerPoint)
{
    line.ZQDJ = listPrice;
    line.JJ = unitCost;
    line.SL = 1;
    // Goods that are not discountable keep factor 1 whatever the customer's factor.
    line.ZK = line.TDZ ? discountFactor : Decimal(1);
    // A factor of 0.85 on 12.50 gives 10.625, which ties to 10.62 here; the half-up rounding of a
    // later recompute would give 10.63.
    line.DJ = RoundHalfEven2(line.ZK * line.ZQDJ);
    line.JE = line.DJ;
    line.ML = line.SL * (line.DJ - line.JJ);
    if (line.TJF)
        line.TJFJE = line.JE;
    line.MXJF = SalesLinePoints(line, amountPerPoint);
}

namespace {

void recomputePoints(SalesLine& line, const Decimal& amountPerPoint)
{
    if (line.TJF)
        line.TJFJE = line.JE;
    line.MXJF = SalesLinePoints(line, amountPerPoint);
}

}  // namespace

void RecomputeSalesLine(SalesLine& line, SalesLineChange change, const Decimal& amountPerPoint)
{
    // Discount falls through to QuantityOrPrice, so DJ is rebuilt from the list price before JE,
    // ML and points follow. Cost leaves the points alone because they depend only on JE.
    switch (change) {
    case SalesLineChange::Discount:
        line.DJ = RoundHalfUp2(line.ZK * line.ZQDJ);
        [[fallthrough]];
    case SalesLineChange::QuantityOrPrice:
        line.JE = RoundHalfUp2(line.DJ * line.SL);
        line.ML = RoundHalfUp2(line.SL * (line.DJ - line.JJ));
        recomputePoints(line, amountPerPoint);
        break;
    case SalesLineChange::Amount:
        // DJ is kept, so DJ × SL may no longer equal JE. With JE 100, JJ 7.5 and SL 12, ML is 10.
        line.ML = RoundHalfUp2(line.JE - line.JJ * line.SL);
        recomputePoints(line, amountPerPoint);
        break;
    case SalesLineChange::Cost:
        line.ML = RoundHalfUp2(line.JE - line.SL * line.JJ);
        break;
    case SalesLineChange::ListPrice:
        break;
    }
}

SalesTotals ComputeSalesTotals(const QList<SalesLine>& lines, const QString& customerCode, const Decimal& paid)
{
    SalesTotals t;
    Decimal points;
    for (const SalesLine& l : lines) {
        t.ZJE += l.JE;
        t.ZSL += l.SL;
        t.ZML += l.ML;
        // Points are summed unrounded and truncated once, so fractions from different lines
        // combine: 0.6 and 0.6 count as 1.2 together.
        points += l.MXJF;
    }
    // The walk-in customer earns nothing.
    t.JF = customerCode == WalkInCustomerCode ? QStringLiteral("0") : TruncatePoints(points).toPlainString();
    const Decimal open = t.ZJE - paid;
    // With ZJE 85, paying 100 gives ZL 15 and QK 0, while paying 60 gives QK 25 and ZL 0.
    if (open >= 0) {
        t.QK = open;
        t.ZL = 0;
    } else {
        t.ZL = -open;
        t.QK = 0;
    }
    return t;
}

Decimal SalesReturnOpenAmount(const QVariant& total, const Decimal& refund)
{
    if (total.isNull())
        return Decimal();
    const Decimal open = Decimal::fromVariant(total) - refund;
    // A refund larger than the total leaves 0 open rather than a negative amount.
    return open < Decimal() ? Decimal() : open;
}

std::optional<QString> DoublePointsText(const QString& points)
{
    // Blank text counts as 0, so doubling "" gives "0".
    const std::optional<Decimal> v = Decimal::parse(points.trimmed().isEmpty() ? QStringLiteral("0") : points);
    if (!v)
        return std::nullopt;
    try {
        // A product out of range throws and is reported as no number.
        return (*v * 2).toPlainString();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QString> HalvePointsText(const QString& points)
{
    const std::optional<Decimal> v = Decimal::parse(points.trimmed().isEmpty() ? QStringLiteral("0") : points);
    if (!v)
        return std::nullopt;
    return (*v / 2).toPlainString();
}

// ---- look-ups ----------------------------------------------------------------------

namespace {

QVariantMap upperRow(const Statement& s)
{
    QVariantMap row;
    for (int i = 0; i < s.columnCount(); ++i)
        row.insert(s.columnName(i).toUpper(), s.value(i));
    return row;
}

// KCSL<>0 keeps rows with negative stock as well as positive.
const QString StockMatchFrom = QStringLiteral(
    " FROM bm_sp s, kc_kcdtb k WHERE k.KCSL<>0 AND k.SPBM=s.BM AND "
    "(s.JP LIKE ? ESCAPE '\\' OR k.SPBM LIKE ? ESCAPE '\\' OR s.TXM LIKE ? ESCAPE '\\')");
const QString StockMatchFields = QStringLiteral(
    "SELECT k.rowid AS __rowid, k.SPBM, s.MC AS SPMC, s.TXM, s.XH, s.JX, s.SCCJ, s.PZWH, k.SCPH, k.SCPH1, k.YXQZ, "
    "s.BZ, k.KCSL, s.YJ, s.ZJ, k.CBJJ, k.KCJE, s.LSJ, s.SJ1, s.SJ2, s.SJ3, s.SJ4, s.SJ5, s.LB, s.JP");

}  // namespace

QString LikeExactPattern(const QString& text)
{
    const QString contains = LikeContainsPattern(text);
    // Drops the first and last character of the contains pattern, which are the wildcards around
    // the escaped text.
    return contains.mid(1, contains.size() - 2);
}

int CountSalesStockMatches(Database& db, const QString& text)
{
    const QString p = LikeContainsPattern(text);
    return RunLookUp([&] { return db.scalar(QStringLiteral("SELECT COUNT(s.BM)") + StockMatchFrom, {p, p, p}).toInt(); });
}

std::optional<QVariantMap> FirstSalesStockMatch(Database& db, const QString& text)
{
    const QString p = LikeContainsPattern(text);
    return RunLookUp([&]() -> std::optional<QVariantMap> {
        Statement s = db.prepare(StockMatchFields + StockMatchFrom + QStringLiteral(" ORDER BY k.rowid LIMIT 1"));
        s.bindAll({p, p, p});
        if (!s.step())
            return std::nullopt;
        return upperRow(s);
    });
}

BoundStatement SalesStockMatchListQuery(const QString& text)
{
    const QString p = LikeContainsPattern(text);
    // The values bind in the order JP, k.SPBM, TXM, so only the code must match exactly. The count
    // and first match use contains for all three fields and can find rows this list lacks.
    return {StockMatchFields + StockMatchFrom + QStringLiteral(" ORDER BY k.SPBM ASC"),
            {p, LikeExactPattern(text), p}};
}

BoundStatement ReturnGoodsQuery(const QString& text)
{
    const QString p = LikeContainsPattern(text);
    return {QStringLiteral("SELECT * FROM bm_sp WHERE JP LIKE ? ESCAPE '\\' OR BM LIKE ? ESCAPE '\\' "
                           "OR TXM LIKE ? ESCAPE '\\' ORDER BY rowid"),
            {p, LikeExactPattern(text), p}};
}

QList<QVariantMap> FindCustomers(Database& db, const QString& text, bool exact)
{
    return RunLookUp([&] {
        Statement s = [&] {
            // The walk-in code is always matched exactly, so it never brings up customers whose
            // telephone merely contains it.
            if (exact || text == WalkInCustomerCode) {
                Statement q = db.prepare(QStringLiteral("SELECT * FROM bm_kh WHERE BM=? ORDER BY rowid"));
                q.bindAll({text});
                return q;
            }
            const QString p = LikeContainsPattern(text);
            Statement q = db.prepare(QStringLiteral(
                "SELECT * FROM bm_kh WHERE BM LIKE ? ESCAPE '\\' OR KH LIKE ? ESCAPE '\\' OR MC LIKE ? ESCAPE '\\' "
                "OR JP LIKE ? ESCAPE '\\' OR DH LIKE ? ESCAPE '\\' ORDER BY rowid"));
            q.bindAll({p, p, p, p, p});
            return q;
        }();
        QList<QVariantMap> rows;
        while (s.step())
            rows << upperRow(s);
        return rows;
    });
}

}  // namespace zq
