#pragma once
// Points redemption without widgets: the member's points, the gifts of bm_jfsp,
// the points of a line, and the approval that gives the gifts out of their stock
// and moves the document's points from the member's remaining to the redeemed
// points. The total points ZJF never change, so SYJF = ZJF - DXJF still holds
// after an approval and its cancel.
#include "document_store.h"
#include "money/decimal.h"

#include <QString>
#include <optional>

namespace zq {

// A member's three point figures.
struct MemberPoints {
    QString BM;
    QString MC;
    Decimal ZJF;   // total points
    Decimal DXJF;  // redeemed points
    Decimal SYJF;  // remaining points
};
// The member of that exact code (bound, so quotes and "%" are literal). Throws DbError.
std::optional<MemberPoints> ReadMemberPoints(Database& db, const QString& code);

// A gift of bm_jfsp.
struct PointsGift {
    QString BM;
    QString MC;
    QString DW;
    Decimal JF;  // points per piece (empty counts as 0)
};
// The gift of that exact code. Throws DbError.
std::optional<PointsGift> ReadPointsGift(Database& db, const QString& code);

// JF of a line: the quantity times the gift's points per piece.
Decimal RedemptionLinePoints(const Decimal& quantity, const Decimal& pointsPerPiece);

// Whether a member with `remaining` points can redeem `points` (equal is enough).
bool RedemptionCovered(const Decimal& points, const Decimal& remaining);

// The approval rule of djf_zb, inside the approval's one transaction, from the
// STORED document: approving checks the member's SYJF as it is now against BCJF
// ("可兑换积分不足以兑换本单商品！"), lowers every gift's KCSL by the sum of its
// lines' SL ("审核通过失败！1" when that fails), moves BCJF from SYJF to DXJF
// ("审核通过失败！4" when that fails or the member is gone), then writes SH.
// Cancelling reverses both postings. Refuses a document already in the asked state.
void ApprovePointsRedemption(ApprovalContext& context);

}  // namespace zq
