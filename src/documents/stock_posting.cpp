#include "stock_posting.h"

#include "settings_catalog.h"

namespace zq {

namespace {

// A null colour or size means the row without one, never a second row beside it.
QString keyText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

Decimal AverageCost(const Decimal& kcje, const Decimal& kcsl)
{
    // The quotient cut toward zero at four places rounds to the same cent as the
    // exact one (a cut never crosses the half-cent boundary), whereas the quotient
    // rounded to four places first can: 200.99 / 200 = 1.00495 would become 1.0050
    // and then 1.01 instead of 1.00.
    const __int128 raw = static_cast<__int128>(kcje.raw()) * Decimal::Scale / kcsl.raw();
    if (raw > INT64_MAX || raw < -INT64_MAX)
        throw std::overflow_error("Decimal: average cost out of range");
    return RoundHalfUp2(Decimal::fromRaw(static_cast<std::int64_t>(raw)));
}

StockPosting::StockPosting(Database& db, NegativeStock behaviour) : db_(db), behaviour_(behaviour) {}

void StockPosting::post(const StockMove& move)
{
    if (db_.transactionDepth() == 0)
        throw DbError(QStringLiteral("库存只能在审核的事务中改动。"));
    const QString spbm = keyText(move.SPBM);
    const QString scph = keyText(move.SCPH);
    const QString scph1 = keyText(move.SCPH1);

    // The key columns compare without regard to case (COLLATE NOCASE).
    Statement find = db_.prepare(QStringLiteral(
        "SELECT rowid, KCSL, KCJE, CBJJ, JCSL FROM kc_kcdtb WHERE SPBM=? AND SCPH=? AND SCPH1=? ORDER BY rowid LIMIT 1"));
    find.bindAll({spbm, scph, scph1});
    qint64 rowid = 0;
    Decimal kcsl, kcje, cbjj, jcsl;
    if (find.step()) {
        rowid = find.value(0).toLongLong();
        kcsl = Decimal::fromVariant(find.value(1));
        kcje = Decimal::fromVariant(find.value(2));
        cbjj = Decimal::fromVariant(find.value(3));
        jcsl = Decimal::fromVariant(find.value(4));
    }

    kcsl += move.dQ;
    kcje += move.dV;
    jcsl += move.dL;
    if (kcsl > 0) {
        cbjj = AverageCost(kcje, kcsl);
    } else if (kcsl < 0) {
        switch (behaviour_) {
        case NegativeStock::WarnPurchase:
            warnings_ << StockNegativePurchaseWarning;
            break;
        case NegativeStock::WarnStocktaking:
            warnings_ << StockNegativeStocktakingWarning;
            break;
        case NegativeStock::RefuseWhenSet:
            // Read at the moment of the check: the setting may have changed since the window opened.
            if (ReadSetting(settings::xsd_NOFKC) == QLatin1String("T"))
                throw StockRefused(StockNegativeRefusal);
            break;
        }
    }

    if (rowid != 0) {
        if (move.YXQZ) {
            db_.exec(QStringLiteral("UPDATE kc_kcdtb SET YXQZ=?, KCSL=?, KCJE=?, CBJJ=?, JCSL=? WHERE rowid=?"),
                     {*move.YXQZ, kcsl.toDouble(), kcje.toDouble(), cbjj.toDouble(), jcsl.toDouble(), rowid});
        } else {
            db_.exec(QStringLiteral("UPDATE kc_kcdtb SET KCSL=?, KCJE=?, CBJJ=?, JCSL=? WHERE rowid=?"),
                     {kcsl.toDouble(), kcje.toDouble(), cbjj.toDouble(), jcsl.toDouble(), rowid});
        }
    } else {
        db_.exec(QStringLiteral(
                     "INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, YXQZ, KCSL, KCJE, CBJJ, JCSL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {spbm, scph, scph1, move.YXQZ ? QVariant(*move.YXQZ) : QVariant(), kcsl.toDouble(), kcje.toDouble(),
                  cbjj.toDouble(), jcsl.toDouble()});
    }
}

}  // namespace zq
