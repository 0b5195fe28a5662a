#pragma once
// The rent arithmetic of a rental line, without widgets. Each assignment of a
// line's quantity, days or rent runs its rule at once, and a rule that assigns
// another field runs that field's rule in turn, so the end state of every
// sequence is the one the counter staff know:
//
//   days rule      (TS)  ZZJ := line rent of the mode; then the time-card zeroing
//   quantity rule  (SL)  YJ := SL x the goods' deposit; ZZJ := line rent; zeroing
//   rent rule      (ZJ)  ZZJ := line rent; write-off
//   zeroing              under a "限时卡": YJ := 0, ZJ := 0 (which runs the rent rule)
//
// The line rent is ZJ x SL x TS when charging by the day, ZJ x SL otherwise. A
// rent of more than two places is kept rounded to the cent (RoundHalfUp2).
#include "member_rules.h"
#include "money/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zq {

inline const QString RentalTimedMode = QStringLiteral("计时收费");
inline const QString RentalPerRentalMode = QStringLiteral("计次收费");
inline const QString& RentalTimeCard = TimeCardType;

// The figures of one line (czghd_mx).
struct RentalLine {
    QString SPBM;
    Decimal SL;
    Decimal TS;
    Decimal YJ;
    Decimal ZJ;
    Decimal ZZJ;
};

// What the rules read besides the line.
struct RentalTerms {
    bool timed = false;      // the mode box reads "计时收费"
    bool timeCard = false;   // the header's card type is "限时卡"
    QString writeOff;        // "抹零至": "不抹零", "分", "角", "元", "拾"
    // The goods' deposit (bm_sp.YJ), read afresh by the quantity rule.
    std::function<Decimal(const QString& spbm)> goodsDeposit;
};

// The goods' own figures a line is filled from.
struct RentalGoods {
    Decimal YJ;  // deposit of one piece
    Decimal ZJ;  // rent of one piece
};

// The write-off unit of an entry of "抹零至" (nullopt: "不抹零" or anything unknown).
std::optional<Decimal> WriteOffUnit(const QString& entry);
// Trunc((value - unit/2) / unit + 0.5) x unit, exactly.
Decimal WriteOff(const Decimal& value, const QString& entry);
// The factor of an entry of "选择折扣：" (nullopt: not a discount entry).
std::optional<Decimal> DiscountFactor(const QString& entry);
// The entries of the two boxes in their order.
QStringList WriteOffEntries();
QStringList DiscountEntries();

// "归还日期不能早于租借日期！" when the return date lies before the rental date.
std::optional<QString> RentalDatesRefusal(const QDate& rentalDate, const QDate& returnDate);

// Days from the rental date to the return date (may be 0 or negative).
int RentalDays(const QDate& from, const QDate& to);
// The automatic day count: the end is tomorrow, or the day after when the current
// hour is past the chosen one; both the rental day and the end count; at least 1.
int AutomaticRentalDays(const QDate& rentalDate, const QDate& today, int hour, int afterHour);

class RentalLineRules {
public:
    explicit RentalLineRules(RentalTerms terms) : terms_(std::move(terms)) {}
    const RentalTerms& terms() const { return terms_; }

    Decimal lineRent(const RentalLine& line) const;

    // Assignments that run their rules.
    void setTS(RentalLine& line, const Decimal& value) const;
    void setSL(RentalLine& line, const Decimal& value) const;
    void setZJ(RentalLine& line, const Decimal& value) const;

    // The fill of a line from its goods (step 4 and the closing write-off of step 7):
    // YJ and ZJ from the goods (0 under a time card; ZJ first, so its rule runs on the
    // quantity the line had), then SL := 1 and TS := days.
    void fill(RentalLine& line, const RentalGoods& goods, const Decimal& days) const;
    // The write-off of ZZJ.
    void writeOff(RentalLine& line) const;
    // Mode rule: ZZJ := line rent of the (new) mode, no write-off.
    void applyMode(RentalLine& line) const;
    // Discount: ZZJ := line rent x factor, then the write-off.
    void applyDiscount(RentalLine& line, const Decimal& factor) const;
    // Automatic day count: TS := days (its rule runs), then ZZJ := ZJ x SL x TS
    // whatever the mode, no write-off.
    void applyAutomaticDays(RentalLine& line, int days) const;

private:
    void setZZJ(RentalLine& line, const Decimal& value) const;
    void timeCardZeroing(RentalLine& line) const;
    RentalTerms terms_;
};

// The header totals of the lines.
struct RentalTotals {
    Decimal YSYJ;  // deposits
    Decimal YSZJ;  // rents
    Decimal YS;    // YSZJ + YSYJ
};
RentalTotals SumRentalLines(const QList<RentalLine>& lines);

}  // namespace zq
