/*
 * Holds the write-off and discount tables, the date and day-count helpers, and the line rules,
 * whose setters call one another. setZJ rounds ZZJ and then writes it off. setSL and setTS
 * recompute ZZJ; under a time card they then zero YJ and run setZJ(0), so they end with YJ, ZJ and
 * ZZJ all at 0. Every ZZJ passes through setZZJ, which is where the rounding to the cent happens.
 * fill, the discount and the automatic days are fixed sequences of these setters.
 */
#include "rental_lines.h"

#include <algorithm>

namespace zq {

namespace {

struct Entry {
    const char* text;
    const char* value;
};

// A null value marks "不抹零". lookUp turns it into nullopt, just as it does for text not in the
// table.
const Entry WriteOffs[] = {{"不抹零", nullptr}, {"分", "0.01"}, {"角", "0.1"}, {"元", "1"}, {"拾", "10"}};
const Entry Discounts[] = {{"不打折", "1"},   {"95折", "0.95"}, {"9折", "0.9"}, {"85折", "0.85"},
                           {"8折", "0.8"},    {"75折", "0.75"}, {"7折", "0.7"}, {"65折", "0.65"},
                           {"6折", "0.6"},    {"55折", "0.55"}, {"5折", "0.5"}};

template <std::size_t N>
std::optional<Decimal> lookUp(const Entry (&entries)[N], const QString& text)
{
    for (const Entry& e : entries) {
        // The whole entry text must match exactly.
        if (text == QString::fromUtf8(e.text))
            return e.value ? std::optional<Decimal>(Decimal::fromString(QString::fromLatin1(e.value))) : std::nullopt;
    }
    return std::nullopt;
}

template <std::size_t N>
QStringList texts(const Entry (&entries)[N])
{
    QStringList list;
    for (const Entry& e : entries)
        list << QString::fromUtf8(e.text);
    return list;
}

// Toward zero, as Trunc does.
Decimal truncate(const Decimal& value)
{
    return Decimal::fromRaw(value.raw() / Decimal::Scale * Decimal::Scale);
}

}  // namespace

std::optional<Decimal> WriteOffUnit(const QString& entry)
{
    return lookUp(WriteOffs, entry);
}

Decimal WriteOff(const Decimal& value, const QString& entry)
{
    const std::optional<Decimal> unit = WriteOffUnit(entry);
    // With no unit ("不抹零" or unknown text), the value comes back unchanged.
    if (!unit)
        return value;
    const Decimal half = *unit / 2;
    // In exact arithmetic the half unit and the added 0.5 cancel. Example: 12.36 at "角" (0.1)
    // gives 12.31 / 0.1 = 123.1, plus 0.5 is 123.6, truncated to 123, and 123 x 0.1 = 12.3.
    return truncate((value - half) / *unit + Decimal::fromString(u"0.5")) * *unit;
}

std::optional<Decimal> DiscountFactor(const QString& entry)
{
    return lookUp(Discounts, entry);
}

QStringList WriteOffEntries()
{
    return texts(WriteOffs);
}

QStringList DiscountEntries()
{
    return texts(Discounts);
}

std::optional<QString> RentalDatesRefusal(const QDate& rentalDate, const QDate& returnDate)
{
    if (returnDate < rentalDate)
        return QStringLiteral("归还日期不能早于租借日期！");
    return std::nullopt;
}

int RentalDays(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    // An invalid date on either side gives 0 days. A return date before the rental date gives a
    // negative count.
    return static_cast<int>(from.daysTo(to));
}

int AutomaticRentalDays(const QDate& rentalDate, const QDate& today, int hour, int afterHour)
{
    // Example with the rental date today and afterHour 18: at hour 18 the end is tomorrow and the
    // count is 1; at hour 19 the end is the day after and the count is 2. A count of 0 or less is
    // lifted to 1 by max.
    const QDate end = today.addDays(hour > afterHour ? 2 : 1);
    return std::max(1, RentalDays(rentalDate, end));
}

Decimal RentalLineRules::lineRent(const RentalLine& line) const
{
    // In per-rental mode TS is ignored. Example: ZJ 50, SL 2 and TS 3 give 100, but 300 when
    // timed.
    return terms_.timed ? line.ZJ * line.SL * line.TS : line.ZJ * line.SL;
}

void RentalLineRules::setZZJ(RentalLine& line, const Decimal& value) const
{
    line.ZZJ = RoundHalfUp2(value);
}

void RentalLineRules::writeOff(RentalLine& line) const
{
    setZZJ(line, WriteOff(line.ZZJ, terms_.writeOff));
}

void RentalLineRules::timeCardZeroing(RentalLine& line) const
{
    if (!terms_.timeCard)
        return;
    line.YJ = 0;
    // This runs the rent rule, so ZZJ becomes 0, and writing off 0 leaves 0.
    setZJ(line, 0);
}

void RentalLineRules::setTS(RentalLine& line, const Decimal& value) const
{
    line.TS = value;
    setZZJ(line, lineRent(line));
    timeCardZeroing(line);
}

void RentalLineRules::setSL(RentalLine& line, const Decimal& value) const
{
    line.SL = value;
    // Without a deposit callback the deposit is 0, so YJ becomes 0.
    const Decimal deposit = terms_.goodsDeposit ? terms_.goodsDeposit(line.SPBM) : Decimal();
    line.YJ = RoundHalfUp2(line.SL * deposit);
    setZZJ(line, lineRent(line));
    timeCardZeroing(line);
}

void RentalLineRules::setZJ(RentalLine& line, const Decimal& value) const
{
    line.ZJ = value;
    setZZJ(line, lineRent(line));
    writeOff(line);
}

void RentalLineRules::fill(RentalLine& line, const RentalGoods& goods, const Decimal& days) const
{
    line.YJ = terms_.timeCard ? Decimal() : goods.YJ;
    setZJ(line, terms_.timeCard ? Decimal() : goods.ZJ);
    setSL(line, 1);
    setTS(line, days);
    // setTS does not write off, so the closing write-off is needed for ZZJ to end written off.
    writeOff(line);
}

void RentalLineRules::applyMode(RentalLine& line) const
{
    setZZJ(line, lineRent(line));
}

void RentalLineRules::applyDiscount(RentalLine& line, const Decimal& factor) const
{
    // The discount works from the line rent, not from the current ZZJ, so 9折 chosen after 8折 gives
    // 0.9 of the rent, not 0.72. Example, timed with ZJ 100, SL 1 and TS 3: 300 x 0.9 = 270, then
    // the write-off.
    setZZJ(line, lineRent(line) * factor);
    writeOff(line);
}

void RentalLineRules::applyAutomaticDays(RentalLine& line, int days) const
{
    setTS(line, days);
    // This replaces the mode-aware ZZJ that setTS left. Under a time card ZJ is already 0, so ZZJ
    // stays 0.
    setZZJ(line, line.ZJ * line.SL * line.TS);
}

RentalTotals SumRentalLines(const QList<RentalLine>& lines)
{
    RentalTotals t;
    for (const RentalLine& l : lines) {
        t.YSYJ += l.YJ;
        t.YSZJ += l.ZZJ;
    }
    // Example: deposits 200 and 0 with rents 270 and 80 give YSYJ 200, YSZJ 350 and YS 550.
    t.YS = t.YSZJ + t.YSYJ;
    return t;
}

}  // namespace zq
