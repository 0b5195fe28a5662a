/*
 * Reads members and gifts by bound code and computes line points and coverage.
 * ApprovePointsRedemption is the approval rule run inside RunApproval's transaction. It reads the
 * stored header and checks the stored SH against the asked direction; on approval it also checks
 * the member's current SYJF against BCJF. It then adjusts gift stock from djf_mx, moves BCJF
 * between SYJF and DXJF, and writes SH last, so any throw before the end leaves the flag
 * untouched.
 */
#include "points_redemption.h"

namespace zq {

std::optional<MemberPoints> ReadMemberPoints(Database& db, const QString& code)
{
    Statement s = db.prepare(QStringLiteral("SELECT BM, MC, ZJF, DXJF, SYJF FROM bm_kh WHERE BM=?"));
    s.bindAll({code});
    // No row for the code gives nullopt rather than an error.
    if (!s.step())
        return std::nullopt;
    MemberPoints m;
    m.BM = s.value(0).toString();
    m.MC = s.value(1).toString();
    m.ZJF = Decimal::fromVariant(s.value(2));
    m.DXJF = Decimal::fromVariant(s.value(3));
    m.SYJF = Decimal::fromVariant(s.value(4));
    return m;
}

std::optional<PointsGift> ReadPointsGift(Database& db, const QString& code)
{
    Statement s = db.prepare(QStringLiteral("SELECT BM, MC, DW, JF FROM bm_jfsp WHERE BM=?"));
    s.bindAll({code});
    if (!s.step())
        return std::nullopt;
    PointsGift g;
    g.BM = s.value(0).toString();
    g.MC = s.value(1).toString();
    g.DW = s.value(2).toString();
    g.JF = Decimal::fromVariant(s.value(3));
    return g;
}

Decimal RedemptionLinePoints(const Decimal& quantity, const Decimal& pointsPerPiece)
{
    // For example, 3 pieces at 40 points each give 120.
    return quantity * pointsPerPiece;
}

bool RedemptionCovered(const Decimal& points, const Decimal& remaining)
{
    return points <= remaining;
}

void ApprovePointsRedemption(ApprovalContext& c)
{
    const QVariantMap header = ReadStoredHeader(c.db, c.tables.header, c.number);
    const QString flag = StoredApprovalFlag(c.db, c.tables.header, c.number);
    if (c.approve && flag == QLatin1String("T"))
        throw DbError(QStringLiteral("当前单据已审核。"));
    if (!c.approve && flag != QLatin1String("T"))
        throw DbError(QStringLiteral("当前单据未审核。"));
    const QString member = header.value(QStringLiteral("KHBM")).toString();
    const Decimal points = Decimal::fromVariant(header.value(QStringLiteral("BCJF")));
    const QString failed = c.approve ? QStringLiteral("审核通过失败！") : QStringLiteral("取消审核失败！");
    const auto withReason = [](const QString& text, const QString& reason) {
        // An empty reason gives the bare failure text; otherwise the reason goes on a second line.
        return ApprovalFailure(reason.isEmpty() ? text : text + QLatin1Char('\n') + reason);
    };

    if (c.approve) {
        // The member's points as they are now, not as a window showed them.
        std::optional<MemberPoints> m;
        try {
            m = ReadMemberPoints(c.db, member);
        } catch (const std::exception& e) {
            throw withReason(failed + QLatin1Char('4'), QString::fromUtf8(e.what()));
        }
        if (!m)
            throw withReason(failed + QLatin1Char('4'), QStringLiteral("客户“%1”不存在。").arg(member));
        // Only an approval checks coverage: BCJF 50 against SYJF 50 passes, while against 49 it is
        // refused. A cancel gives points back and needs no check.
        if (!RedemptionCovered(points, m->SYJF))
            throw ApprovalFailure(QStringLiteral("可兑换积分不足以兑换本单商品！"));
    }

    // Gift stock: a gift on several lines gives out all of them.
    try {
        // %1 becomes "-" on approval and "+" on cancel, and ?1 is the document number used in both
        // subqueries. A gift on two lines with SL 2 and 3 and KCSL 10 drops to 5, and cancelling
        // returns it to 10.
        c.db.exec(QStringLiteral("UPDATE bm_jfsp SET KCSL=round(KCSL%1coalesce((SELECT SUM(x.SL) FROM djf_mx x "
                                 "WHERE x.ID=?1 AND x.SPBM=bm_jfsp.BM),0),2) "
                                 "WHERE BM IN (SELECT SPBM FROM djf_mx WHERE ID=?1)")
                      .arg(c.approve ? QLatin1Char('-') : QLatin1Char('+')),
                  {c.number});
    } catch (const std::exception& e) {
        // Only approval failures get the step digit appended; a cancel shows the plain failure
        // text.
        throw withReason(c.approve ? failed + QLatin1Char('1') : failed, QString::fromUtf8(e.what()));
    }

    // Member points, from the stored header.
    const Decimal change = c.approve ? points : -points;
    int changed = 0;
    try {
        changed = c.db.exec(QStringLiteral("UPDATE bm_kh SET SYJF=round(SYJF-?1,2), DXJF=round(DXJF+?1,2) WHERE BM=?2"),
                            {change.toDouble(), member});
    } catch (const std::exception& e) {
        throw withReason(c.approve ? failed + QLatin1Char('4') : failed, QString::fromUtf8(e.what()));
    }
    // No member row matched, so the member was deleted after the document was stored.
    if (changed == 0)
        throw withReason(c.approve ? failed + QLatin1Char('4') : failed, QStringLiteral("客户“%1”不存在。").arg(member));

    // Written last, so any refusal above leaves SH as it was.
    WriteApprovalFlag(c.db, c.tables.header, c.number, c.approve);
}

}  // namespace zq
