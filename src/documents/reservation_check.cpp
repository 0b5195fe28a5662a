#include "reservation_check.h"

namespace zq {

ReservationFigures ReservationFiguresOf(Database& db, const QString& goodsCode, const QString& colour,
                                        const QString& size)
{
    ReservationFigures f;
    f.reserved = Decimal::fromVariant(db.scalar(
        QStringLiteral("SELECT SUM(SL) FROM czghd_mx WHERE SPBM=? AND SCPH=? AND SCPH1=? AND ID IN "
                       "(SELECT ID FROM czghd_zb WHERE YYSH='T' AND (SH IS NULL OR SH='F'))"),
        {goodsCode, colour, size}));
    f.inStock = Decimal::fromVariant(db.scalar(
        QStringLiteral("SELECT SUM(KCSL) FROM kc_kcdtb WHERE SPBM=? AND SCPH=? AND SCPH1=?"), {goodsCode, colour, size}));
    return f;
}

std::optional<QString> ReservationWarning(const ReservationFigures& figures)
{
    if (figures.inStock > figures.reserved)
        return std::nullopt;
    return QStringLiteral("本商品已预约出%1件，库存量为%2件，请慎重选择！")
        .arg(figures.reserved.toPlainString(), figures.inStock.toPlainString());
}

std::optional<QString> ReservationWarning(Database& db, const QString& goodsCode, const QString& colour,
                                          const QString& size)
{
    return ReservationWarning(ReservationFiguresOf(db, goodsCode, colour, size));
}

QList<ReservationShortage> ReservationShortages(Database& db, const QList<ReservationLine>& lines)
{
    QList<ReservationShortage> out;
    for (const ReservationLine& l : lines) {
        if (l.code.isEmpty())
            continue;
        // Against the line's own quantity: the message names it in place of the reserved sum.
        const ReservationFigures figures{l.quantity, ReservationFiguresOf(db, l.code, l.colour, l.size).inStock};
        if (const std::optional<QString> warning = ReservationWarning(figures))
            out.append({l.code, *warning});
    }
    return out;
}

}  // namespace zq
