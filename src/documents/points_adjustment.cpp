/*
 * Turns the text of the points boxes into decimals and keeps the three figures related by SYJF =
 * ZJF - DXJF. StorePointsAdjustment first validates the new figures. Then, in one transaction, it
 * reads the member's current figures, logs the before and after sets into jf_xg and overwrites
 * bm_kh.
 */
#include "points_adjustment.h"
#include "db/value_kinds.h"

#include "customer_account.h"

namespace zq {

std::optional<Decimal> PointsFigureValue(const QString& text)
{
    // Blank or whitespace-only text gives no value instead of being parsed.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return Decimal::parse(t);
}

QString PointsFigureText(const Decimal& value)
{
    return value.toPlainString();
}

Decimal RemainingFromTotal(const Decimal& total, const Decimal& redeemed)
{
    return total - redeemed;
}

Decimal RedeemedFromRemaining(const Decimal& total, const Decimal& remaining)
{
    return total - remaining;
}

bool PointsFiguresConsistent(const PointsFigures& f)
{
    // An exact decimal comparison with no rounding tolerance: ZJF 800 and DXJF 300 need SYJF of
    // exactly 500.
    return f.SYJF == f.ZJF - f.DXJF;
}

void StorePointsAdjustment(Database& db, const PointsAdjustment& a)
{
    // Both checks run before the transaction opens, so invalid figures never reach the database.
    if (!PointsFiguresConsistent(a.after))
        throw DbError(QStringLiteral("总积分减去兑现积分应该等于剩余积分！"));
    // Remaining points below zero would be points spent that the member never had.
    if (a.after.SYJF < Decimal())
        throw DbError(PointsShortMessage);
    Transaction t(db);
    PointsFigures before;
    {
        Statement row =
            db.prepare(QStringLiteral("SELECT ZJF, DXJF, SYJF FROM bm_kh WHERE BM=? ORDER BY rowid LIMIT 1"));
        row.bind(1, a.memberCode);
        if (!row.step())
            throw DbError(QStringLiteral("客户“%1”不存在。").arg(a.memberCode));
        before = {MoneyValue(row.value(0), QStringLiteral("bm_kh.ZJF")), MoneyValue(row.value(1), QStringLiteral("bm_kh.DXJF")),
                  MoneyValue(row.value(2), QStringLiteral("bm_kh.SYJF"))};
    }
    db.exec(QStringLiteral("INSERT INTO jf_xg (ID, RQ, KHBM, KHMC, ZJF, DXJF, SYJF, X_ZJF, X_DXJF, X_SYJF) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?)"),
            {a.number, StoredDate(a.date), a.memberCode, a.memberName,
             before.ZJF.toDouble(), before.DXJF.toDouble(), before.SYJF.toDouble(), a.after.ZJF.toDouble(),
             a.after.DXJF.toDouble(), a.after.SYJF.toDouble()});
    const int changed = db.exec(QStringLiteral("UPDATE bm_kh SET ZJF=?, DXJF=?, SYJF=? WHERE BM=?"),
                                {a.after.ZJF.toDouble(), a.after.DXJF.toDouble(), a.after.SYJF.toDouble(), a.memberCode});
    // The UPDATE matched no row, for example because the member was deleted after the SELECT.
    // Throwing leaves t uncommitted.
    if (changed == 0)
        throw DbError(QStringLiteral("客户“%1”不存在。").arg(a.memberCode));
    t.commit();
}

}  // namespace zq
