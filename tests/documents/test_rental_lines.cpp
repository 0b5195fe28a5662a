// The rent arithmetic of the rental lines and the rental customer look-up, without
// widgets: charging modes, write-off units, discount then days, the time-card
// cascade, the automatic day count, and which customers a typed or picked code finds.
#include "rental_customer.h"
#include "rental_document.h"
#include "rental_lines.h"

#include "support/test_env.h"

namespace zq::test {

namespace {

// Builds a Decimal straight from the literal text, so the expected figures below are exact and
// never pass through a double.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Every goods code gets the same deposit, 300 unless another is given. The default write-off unit
// "不抹零" leaves amounts unchanged, as the WriteOffUnits cases show.
RentalLineRules rulesOf(bool timed, bool timeCard = false, const char* writeOff = "不抹零", const char* deposit = "300")
{
    RentalTerms t;
    t.timed = timed;
    t.timeCard = timeCard;
    t.writeOff = QString::fromUtf8(writeOff);
    const Decimal d = D(deposit);
    // The deposit is captured by value, so the callable does not refer to the local d after
    // rulesOf returns.
    t.goodsDeposit = [d](const QString&) { return d; };
    return RentalLineRules(t);
}

}  // namespace

// Per rental, the rent is rent times quantity: 200 x 2 = 400, and the 3 days are ignored. Timed,
// the rent is also multiplied by the days: 200 x 2 x 3 = 1200, and 100 x 1 x 2.5 = 250. The last
// case shows a half cent rounds up: 0.005 gives 0.01.
TEST(RentalLineRules, ModesQuantityAndDays)
{
    struct Case {
        bool timed;
        const char* zj;
        const char* sl;
        const char* ts;
        const char* zzj;
    } cases[] = {
        {false, "200", "2", "3", "400"},  {true, "200", "2", "3", "1200"}, {true, "100", "1", "2.5", "250"},
        {true, "33.333", "1", "1", "33.33"},  // a rent of more than two places is kept to the cent
        {false, "0.005", "1", "1", "0.01"},
    };
    // Each setter recomputes ZZJ from the fields set so far, so the figure checked is the one left
    // by the days rule.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zj) + (c.timed ? " timed" : " per rental"));
        const RentalLineRules r = rulesOf(c.timed);
        RentalLine l;
        r.setZJ(l, D(c.zj));
        r.setSL(l, D(c.sl));
        r.setTS(l, D(c.ts));
        EXPECT_EQ(l.ZZJ, D(c.zzj));
    }
    // Switching the mode recomputes at once.
    RentalLine l;
    // fill sets the quantity to 1 and the days to 3. Per rental this gives 200. After the switch
    // to timed, it gives 200 x 1 x 3 = 600.
    rulesOf(false).fill(l, {D("300"), D("200")}, 3);
    EXPECT_EQ(l.ZZJ, D("200"));
    rulesOf(true).applyMode(l);
    EXPECT_EQ(l.ZZJ, D("600"));
}

TEST(RentalLineRules, QuantityTakesTheGoodsDepositAfresh)
{
    const RentalLineRules r = rulesOf(false);
    RentalLine l;
    r.fill(l, {D("300"), D("200")}, 1);
    EXPECT_EQ(l.SL, Decimal(1));
    EXPECT_EQ(l.YJ, D("300"));
    l.YJ = D("50");  // typed by hand
    // The quantity rule takes the goods deposit again, 300 x 2 = 600, and drops the typed 50. The
    // rent becomes 200 x 2 = 400.
    r.setSL(l, 2);
    EXPECT_EQ(l.YJ, D("600"));
    EXPECT_EQ(l.ZZJ, D("400"));
}

// Write-off cuts to the unit and never rounds up. 元 keeps whole yuan (99.5 gives 99), 拾 keeps tens
// (129.99 gives 120, and 9.99 gives 0), and 角 keeps tenths. An unknown unit leaves the value as it
// is.
TEST(RentalLineRules, WriteOffUnits)
{
    struct Case {
        const char* unit;
        const char* value;
        const char* result;
    } cases[] = {
        {"不抹零", "456.78", "456.78"}, {"元", "456.78", "456"}, {"拾", "129.99", "120"}, {"拾", "9.99", "0"},
        {"角", "64.6", "64.6"},  // exact: a double would give 64.5
        {"角", "64.69", "64.6"},      {"分", "12.34", "12.34"}, {"元", "99.5", "99"}, {"元", "100", "100"},
        {"什么", "12.34", "12.34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.value);
        EXPECT_EQ(WriteOff(D(c.value), QString::fromUtf8(c.unit)), D(c.result));
    }
}

TEST(RentalLineRules, WriteOffRunsAtTheFillTheRentRuleAndTheDiscountOnly)
{
    const RentalLineRules r = rulesOf(false, false, "元");
    RentalLine l;
    // With 元, the filled rent 99.5 x 1 is written off to 99.
    r.fill(l, {D("300"), D("99.5")}, 1);
    EXPECT_EQ(l.ZZJ, D("99"));
    r.setSL(l, 3);  // the quantity rule does not write off
    // 99.5 x 3 = 298.5 stays unrounded, because the quantity rule works from the rent, not from
    // the written-off 99.
    EXPECT_EQ(l.ZZJ, D("298.5"));
    r.setTS(l, 2);  // nor the days rule
    EXPECT_EQ(l.ZZJ, D("298.5"));
    r.applyMode(l);  // nor the mode
    EXPECT_EQ(l.ZZJ, D("298.5"));
    r.setZJ(l, D("99.5"));  // the rent rule does
    EXPECT_EQ(l.ZZJ, D("298"));
    // The discount starts from the unrounded 298.5, not from the written-off 298.
    r.applyDiscount(l, *DiscountFactor(QStringLiteral("95折")));  // 298.5 x 0.95 = 283.575
    EXPECT_EQ(l.ZZJ, D("283"));
}

TEST(RentalLineRules, DiscountIsForgottenByTheNextRule)
{
    const RentalLineRules r = rulesOf(true);
    RentalLine l;
    // Timed, 100 x 1 x 3 = 300. The 8折 discount brings it to 240.
    r.fill(l, {D("0"), D("100")}, 3);
    EXPECT_EQ(l.ZZJ, D("300"));
    r.applyDiscount(l, *DiscountFactor(QStringLiteral("8折")));
    EXPECT_EQ(l.ZZJ, D("240"));
    r.setTS(l, 4);
    // The days rule recomputes 100 x 4 = 400 and keeps no trace of the discount.
    EXPECT_EQ(l.ZZJ, D("400"));
    EXPECT_EQ(DiscountEntries().size(), 11);
    EXPECT_EQ(*DiscountFactor(QStringLiteral("不打折")), Decimal(1));
    // "不打折" maps to the factor 1. "0" is not an entry, so it gives no factor.
    EXPECT_FALSE(DiscountFactor(QStringLiteral("0")));
}

TEST(RentalLineRules, TimeCardZeroesDepositAndRentWhateverIsTyped)
{
    // The time card zeroes the line the same way in both charging modes.
    for (bool timed : {false, true}) {
        SCOPED_TRACE(timed);
        const RentalLineRules r = rulesOf(timed, true, "不抹零");
        RentalLine l;
        r.fill(l, {D("300"), D("200")}, 2);
        EXPECT_EQ(l.YJ, Decimal(0));
        EXPECT_EQ(l.ZJ, Decimal(0));
        EXPECT_EQ(l.ZZJ, Decimal(0));
        r.setZJ(l, D("150"));  // typed rent: the rent rule runs, nothing zeroes it until quantity or days
        r.setSL(l, 2);
        EXPECT_EQ(l.YJ, Decimal(0));
        EXPECT_EQ(l.ZJ, Decimal(0));
        EXPECT_EQ(l.ZZJ, Decimal(0));  // the zeroing's ZJ := 0 re-ran the rent rule
        r.setZJ(l, D("150"));
        r.setTS(l, 5);
        EXPECT_EQ(l.ZZJ, Decimal(0));
    }
}

TEST(RentalLineRules, AutomaticDayCount)
{
    const QDate today(2026, 1, 15);
    struct Case {
        QDate rental;
        int hour;
        int after;
        int days;
    } cases[] = {
        {today.addDays(-2), 12, 12, 3}, {today.addDays(-2), 13, 12, 4}, {today, 12, 12, 1},
        {today, 13, 12, 2},             {today.addDays(5), 20, 12, 1},  {today.addDays(-2), 1, 0, 4},
        {today.addDays(-2), 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rental.toString().toStdString() + " " + std::to_string(c.hour));
        // The days run from the rental date to today, both counted. One more day is added when the
        // hour is strictly past the limit. Two days back at 12 with limit 12 gives 3, and at 13
        // gives 4. With limit 0, hour 0 gives 3 and hour 1 gives 4. A rental date after today
        // gives 1 even past the limit.
        EXPECT_EQ(AutomaticRentalDays(c.rental, today, c.hour, c.after), c.days);
    }
    // Every mode multiplies by the days; no write-off.
    const RentalLineRules r = rulesOf(false, false, "拾");
    RentalLine l;
    r.fill(l, {D("0"), D("99.5")}, 1);
    // With 拾, the filled 99.5 is written off to 90.
    EXPECT_EQ(l.ZZJ, D("90"));
    r.applyAutomaticDays(l, 3);
    EXPECT_EQ(l.TS, Decimal(3));
    // The automatic days give 99.5 x 3 = 298.5 even per rental, and 拾 does not cut it to 290.
    EXPECT_EQ(l.ZZJ, D("298.5"));
}

TEST(RentalLineRules, Totals)
{
    // YSYJ adds the deposits as stored, 300 + 100, without multiplying by the quantity 2. YSZJ
    // adds the line rents, 200 + 99.5. YS is the sum of both, 699.5.
    const RentalTotals t = SumRentalLines({{{}, 1, 1, D("300"), D("200"), D("200")}, {{}, 2, 1, D("100"), D("50"), D("99.5")}});
    EXPECT_EQ(t.YSYJ, D("400"));
    EXPECT_EQ(t.YSZJ, D("299.5"));
    EXPECT_EQ(t.YS, D("699.5"));
}

// ---- customer look-up -------------------------------------------------------------

class RentalCustomerTest : public DbTest {
protected:
    // The phone and the member columns are passed as QVariant, so a default QVariant() stores NULL
    // in that column.
    void customer(const char* bm, const char* kh, const char* mc, const char* jp, const QVariant& dh,
                  const QVariant& hylx = {}, const QVariant& yxqz = {}, const QVariant& hq = {})
    {
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, KH, MC, JP, DH, HYLX, YXQZ, HQ) VALUES (?,?,?,?,?,?,?,?)"),
                        {QString::fromUtf8(bm), QString::fromUtf8(kh), QString::fromUtf8(mc), QString::fromUtf8(jp), dh,
                         hylx, yxqz, hq});
    }
    // Returns only the BM of each row, in the order FindRentalCustomers gives them, so the cases
    // also check that order.
    QStringList codes(const QString& text, bool exact)
    {
        QStringList out;
        for (const QVariantMap& row : FindRentalCustomers(database(), text, exact))
            out << row.value(QStringLiteral("BM")).toString();
        return out;
    }
};

TEST_F(RentalCustomerTest, TypedTextIsFoundInsideCodeCardNameInitialsOrPhone)
{
    customer("1", "K01", "张三", "zs", QStringLiteral("13900000001"));
    customer("10", "K02", "李四", "ls", QVariant());
    customer("11", "V13", "王五", "ww", QStringLiteral("800"));
    // The card, name and initials hold LIKE wildcards and a quote. This checks that typed text is
    // matched literally.
    customer("20", "K%", "赵_六", "z'l", QStringLiteral("700"));
    struct Case {
        const char* text;
        bool exact;
        QStringList found;
    } cases[] = {
        {"13", false, {"1", "11"}},  // phone of 1, card of 11
        {"1", true, {"1"}},          // picked: exactly, not inside "10", "11"
        {"1", false, {"1", "10", "11"}},
        {"999", true, {"999"}},
        {"%", false, {"20"}},  // literally
        {"_", false, {"20"}},
        {"z'l", false, {"20"}},
        {"ZS", false, {"1"}},
        {"四", false, {"10"}},
        {"nobody", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // "13" is found inside a phone and inside a card. "ZS" finds the initials "zs" regardless
        // of case. An exact "999" yields one row with that code although no such customer was
        // inserted.
        EXPECT_EQ(codes(QString::fromUtf8(c.text), c.exact), c.found);
    }
}

TEST_F(RentalCustomerTest, OneRowWritesItsCardAndKeepsPhoneAndWeddingWhenNull)
{
    customer("2", "K2", "会员", "hy", QVariant(), QStringLiteral("限时卡"), QStringLiteral("2026-01-15"),
             QStringLiteral("2026-05-01"));
    customer("3", "K3", "散客", "sk", QStringLiteral("138"));
    const QDate today(2026, 1, 15);
    // Looked up exactly, so only customer "2" comes back and first() is that row.
    const RentalCustomerFields member = RentalCustomerFieldsOf(FindRentalCustomers(database(), "2", true).first());
    EXPECT_EQ(member.HYLX, QStringLiteral("限时卡"));
    EXPECT_EQ(member.YXQZ, QStringLiteral("2026-01-15"));
    EXPECT_FALSE(member.KHBZR);  // keep the phone shown
    EXPECT_EQ(member.KHQT.value_or(QString()), QStringLiteral("2026-05-01"));
    const RentalCustomerFields plain = RentalCustomerFieldsOf(FindRentalCustomers(database(), "3", true).first());
    EXPECT_EQ(plain.HYLX, QString());  // NULL becomes empty: no card inherited
    EXPECT_EQ(plain.YXQZ, QString());
    EXPECT_EQ(plain.KHBZR.value_or(QString()), QStringLiteral("138"));
    EXPECT_FALSE(plain.KHQT);

    struct Case {
        const char* hylx;
        const char* yxqz;
        bool runOut;
    } cases[] = {
        {"限时卡", "2026-01-15", false}, {"限时卡", "2026-01-14", true}, {"限时卡", "", true},
        {"储值卡", "2020-01-01", false}, {"", "", false},
    };
    // A 限时卡 runs out once its expiry is before today or is empty. The expiry day itself still
    // counts. Another card type, or none, never runs out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yxqz);
        RentalCustomerFields f;
        f.HYLX = QString::fromUtf8(c.hylx);
        f.YXQZ = QString::fromUtf8(c.yxqz);
        EXPECT_EQ(TimeCardRunOut(f, today), c.runOut);
    }
}

TEST_F(RentalCustomerTest, AccountShowsZeroForNoRow)
{
    customer("5", "K5", "有余额", "yye", QVariant());
    // The balance and the debt are set after the insert, because customer() does not write these
    // columns.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHYE=120.5, ZHQK=30 WHERE BM='5'"));
    const CustomerAccountTexts t = CustomerAccountOf(database(), QStringLiteral("5"));
    EXPECT_EQ(t.ZHYE, QStringLiteral("120.5"));
    EXPECT_EQ(t.ZHQK, QStringLiteral("30"));
    // A code with no row shows "0" in both texts.
    const CustomerAccountTexts none = CustomerAccountOf(database(), QStringLiteral("nobody"));
    EXPECT_EQ(none.ZHYE, QStringLiteral("0"));
    EXPECT_EQ(none.ZHQK, QStringLiteral("0"));
}

TEST(RentalButtons, FollowTheStoredFlags)
{
    struct Case {
        RentalFlags flags;
        const char* enabled;  // reserve, cancel reserve, rent, cancel rent, return, cancel return; lock
    } cases[] = {
        {{false, false, false}, "YNYNNN-"},
        {{true, false, false}, "NYYNNN-"},
        {{false, true, false}, "NNNYYNL"},
        {{true, true, false}, "NNNYYNL"},
        {{true, true, true}, "NNNNNYL"},
    };
    // Reserved alone allows cancelling the reservation and renting. Rented, with or without a
    // reservation, allows cancelling the rent and returning, and locks entry. Returned leaves only
    // cancelling the return.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled);
        const RentalButtons b = RentalButtonsFor(c.flags);
        // The seven flags are joined into one string, so a failure shows the whole button state at
        // once.
        const QString got = QString::fromLatin1("%1%2%3%4%5%6%7")
                                .arg(b.reserve ? 'Y' : 'N')
                                .arg(b.cancelReserve ? 'Y' : 'N')
                                .arg(b.rent ? 'Y' : 'N')
                                .arg(b.cancelRent ? 'Y' : 'N')
                                .arg(b.giveBack ? 'Y' : 'N')
                                .arg(b.cancelGiveBack ? 'Y' : 'N')
                                .arg(b.entryLocked ? 'L' : '-');
        EXPECT_EQ(got, QString::fromLatin1(c.enabled));
    }
}

// The open amount per stage state: a stored document neither reserved nor rented
// owes nothing yet; otherwise the total less what the stages took in.
TEST(RentalOpenAmount, FollowsTheStoredStages)
{
    // 449.5 = 1000 - 200 - 300.5 - 50, the total less the three stage amounts.
    const RentalMoney m{D("1000"), D("200"), D("300.5"), D("50")};
    struct Case {
        RentalFlags flags;
        bool stored;
        const char* owed;  // nullptr: no figure, the box keeps its own
    };
    // An unstored document always gets a figure. A stored one gets none when it is neither
    // reserved nor rented, even if the returned flag is set.
    const Case cases[] = {
        {{false, false, false}, false, "449.5"},
        {{false, false, false}, true, nullptr},
        {{true, false, false}, true, "449.5"},
        {{false, true, false}, true, "449.5"},
        {{true, true, false}, true, "449.5"},
        {{true, true, true}, true, "449.5"},
        {{false, false, true}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags.reserved << c.flags.rented << c.flags.returned << c.stored);
        const std::optional<Decimal> got = RentalOpenAmount(c.flags, c.stored, m);
        if (!c.owed)
            EXPECT_FALSE(got.has_value());
        else
            EXPECT_EQ(got.value_or(D("-1")), D(c.owed));
    }
    // The owed amount may be negative: 80 - 100 = -20.
    EXPECT_EQ(RentalOwed({D("80"), D("100"), D("0"), D("0")}), D("-20"));
}

TEST(RentalDatesRefusal, OnlyAReturnBeforeTheRentalDate)
{
    const QDate rent(2026, 3, 10);
    struct Case {
        QDate giveBack;
        bool refused;
    } cases[] = {
        {QDate(2026, 3, 9), true},
        {QDate(2025, 12, 31), true},
        {QDate(2026, 3, 10), false},  // the same day
        {QDate(2026, 3, 11), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.giveBack.toString(Qt::ISODate).toStdString());
        // Only a return date strictly before the rental date is refused. The same day or a later
        // one gives no message.
        const std::optional<QString> refusal = RentalDatesRefusal(rent, c.giveBack);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(*refusal, QStringLiteral("归还日期不能早于租借日期！"));
        }
    }
}

}  // namespace zq::test
