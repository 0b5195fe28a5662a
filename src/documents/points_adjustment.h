#pragma once
// Points adjustment without widgets: the member's three figures overwritten by
// hand, with a row in jf_xg holding the figures before and after. The member's
// level and discount are left as they are.
#include "points_redemption.h"

#include <QDate>
#include <QString>
#include <optional>

namespace zq {

struct PointsFigures {
    Decimal ZJF;   // total
    Decimal DXJF;  // redeemed
    Decimal SYJF;  // remaining
};

// The text of a figure box: a number, or nothing for an empty box or text that is no number.
std::optional<Decimal> PointsFigureValue(const QString& text);
// A figure as the boxes show it: a plain decimal number ("800", "12.5").
QString PointsFigureText(const Decimal& value);

// Remaining = total - redeemed, and the other way round.
Decimal RemainingFromTotal(const Decimal& total, const Decimal& redeemed);
Decimal RedeemedFromRemaining(const Decimal& total, const Decimal& remaining);
// Exactly SYJF = ZJF - DXJF.
bool PointsFiguresConsistent(const PointsFigures& f);

struct PointsAdjustment {
    QString number;  // jf_xg.ID
    QDate date;
    QString memberCode;
    QString memberName;
    PointsFigures after;
};

// Stores the log row and the member's three "after" figures in ONE transaction.
// The log's "before" figures are the member's as stored, read inside that
// transaction (another till may have changed them since the window showed them).
// Throws DbError (nothing stored) when the figures break SYJF = ZJF - DXJF, the
// member is gone, or the database fails.
void StorePointsAdjustment(Database& db, const PointsAdjustment& adjustment);

}  // namespace zq
