// The busy-shop generator. It runs the shop day by day: rentals go out, come
// back and are washed on their days, sales take goods out at the stock row's
// average cost, a row that runs short is restocked by that day's purchase
// receipt, credit is settled by later receipts and payments. Every document is
// written once, in the state it has on the last day, and stock rows and
// accounts are written at the end from the same running figures, so they agree
// with the documents exactly.
#include "shop_generator.h"

#include "data_module.h"
#include "db/database.h"
#include "fresh_database.h"
#include "password_hash.h"
#include "pinyin.h"

#include <QDate>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zq::bench {

namespace {

// ------------------------------------------------------------------ sizes

const std::vector<ShopSize>& Sizes()
{
    // Built once, on the first call, and shared by every later call. Small and large get their
    // counts spelled out; medium starts as a copy of large, so any field not reassigned here keeps
    // large's value.
    static const std::vector<ShopSize> sizes = [] {
        ShopSize small;
        small.name = QStringLiteral("small");
        small.goods = 120;
        small.stockRows = 600;
        small.members = 300;
        small.sales = 1500;
        small.salesLines = 6000;
        small.rentals = 400;
        small.salesReturns = 40;
        small.purchaseReturns = 10;
        small.recharges = 120;
        small.redemptions = 40;
        small.incomeVouchers = 30;
        small.expenseVouchers = 60;
        small.pointsAdjustments = 10;

        ShopSize large;
        large.name = QStringLiteral("large");
        large.goods = 3000;
        large.stockRows = 20000;
        large.members = 50000;
        large.sales = 250000;
        large.salesLines = 1000000;
        large.rentals = 60000;
        large.salesReturns = 5000;
        large.purchaseReturns = 600;
        large.recharges = 20000;
        large.redemptions = 8000;
        large.incomeVouchers = 3000;
        large.expenseVouchers = 6000;
        large.pointsAdjustments = 500;

        ShopSize medium = large;
        medium.name = QStringLiteral("medium");
        // Integer division by 5 of each listed count, for example large's 250000 sales become
        // 50000 and its 600 purchase returns become 120; the name is set separately and is not in
        // the list.
        for (int* n : {&medium.goods, &medium.stockRows, &medium.members, &medium.sales, &medium.salesLines,
                       &medium.rentals, &medium.salesReturns, &medium.purchaseReturns, &medium.recharges,
                       &medium.redemptions, &medium.incomeVouchers, &medium.expenseVouchers,
                       &medium.pointsAdjustments})
            *n /= 5;
        // This order (small, medium, large) is the order ShopSizeNames reports and the order
        // ShopSizeByName searches.
        return std::vector<ShopSize>{small, medium, large};
    }();
    return sizes;
}

// ------------------------------------------------------------------ randomness

// splitmix64: the same numbers on every machine and library.
class Rng {
public:
    // The seed becomes the state directly, so one seed always replays one sequence of draws.
    explicit Rng(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        // The state advances by a fixed step on every call, and the output is a mix of the new
        // state, so each call consumes exactly one step.
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // [lo, hi]
    qint64 range(qint64 lo, qint64 hi) { return lo + qint64(next() % quint64(hi - lo + 1)); }
    // The top 53 bits divided by 2^53 give a value in [0, 1), and each such value is exactly
    // representable as a double.
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    // With p at 0 this is never true; with p at 1 or more it is always true.
    bool chance(double p) { return unit() < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[size_t(range(0, qint64(v.size()) - 1))]; }
    // A skewed index: low indexes are chosen far more often (best sellers).
    int skewed(int n) { return std::min(n - 1, int(double(n) * std::pow(unit(), 2.2))); }

private:
    // The whole generator state; copying an Rng copies its future sequence.
    quint64 state_;
};

// Splits total into n parts of random size between lo and hi (each part), exactly.
std::vector<int> SplitExactly(Rng& rng, qint64 total, int n, int lo, int hi)
{
    // A count of zero or less gives an empty result. The split is exact only when n*lo <= total <=
    // n*hi, which the callers' sizes are chosen to keep.
    std::vector<int> parts(size_t(std::max(n, 0)));
    // Amount still to hand out to this part and the ones after it.
    qint64 left = total;
    for (int i = 0; i < n; ++i) {
        // Parts still to come after this one.
        const qint64 rest = n - i - 1;
        // Lowest value for this part that still lets the remaining parts reach the total at most
        // hi each.
        const qint64 min = std::max<qint64>(lo, left - rest * hi);
        // Highest value that still leaves at least lo for each remaining part. For 600 over 120
        // parts in [1, 12], the first part has min 1 and max 12.
        const qint64 max = std::min<qint64>(hi, left - rest * lo);
        const qint64 mid = (lo + hi) / 2;
        // Centre the draw on the mean still needed, so the tail is not forced.
        const qint64 want = rest + 1 > 0 ? left / (rest + 1) : mid;
        qint64 v = want + rng.range(-(hi - lo) / 2, (hi - lo) / 2);
        // The clamp keeps the remainder reachable; on the last part rest is 0, so min and max both
        // equal left and the last part takes exactly what remains.
        v = std::clamp(v, min, max);
        parts[size_t(i)] = int(v);
        left -= v;
    }
    return parts;
}

// Spreads total over days by weight (weekends busier), exactly.
std::vector<int> SpreadOverDays(Rng& rng, qint64 total, const std::vector<double>& weight)
{
    // Each day gets the rise in the floor of the running weighted share, so rounding never
    // accumulates: total 10 over three equal weights gives 3, 3 and 4.
    std::vector<int> perDay(weight.size(), 0);
    double sum = 0;
    for (double w : weight)
        sum += w;
    double carried = 0;
    qint64 given = 0;
    for (size_t d = 0; d < weight.size(); ++d) {
        carried += double(total) * weight[d] / sum;
        // The small slack lets a running sum such as 2.9999999 count as 3 despite floating-point
        // error.
        const qint64 n = qint64(std::floor(carried + 1e-9)) - given;
        perDay[d] = int(n);
        given += n;
    }
    // Any pieces still unassigned after the pass go to uniformly chosen days, so the result always
    // sums to total.
    while (given < total) {
        ++perDay[size_t(rng.range(0, qint64(weight.size()) - 1))];
        ++given;
    }
    return perDay;
}

// ------------------------------------------------------------------ money in cents

QVariant Money(qint64 cents)
{
    // Cents to yuan for binding, for example 12345 becomes 123.45.
    return double(cents) / 100.0;
}

// value / quantity to the cent, half up on the magnitude (the average-cost rule).
qint64 AverageCost(qint64 valueCents, qint64 quantity)
{
    // Rounds half up on the magnitude and then restores the sign: value 5 over 2 pieces gives 3,
    // value -5 over 2 gives -3, and 1000 over 3 gives 333. quantity must be positive; post() only
    // calls this when it is.
    const qint64 magnitude = (2 * std::llabs(valueCents) + quantity) / (2 * quantity);
    return valueCents < 0 ? -magnitude : magnitude;
}

// Rounds half up for non-negative amounts: 12345 cents at 95% is 1172775 / 100 = 11727.75, and
// adding 50 before dividing gives 11728.
qint64 Percent(qint64 cents, int percent)
{
    return (cents * percent + 50) / 100;
}

// ------------------------------------------------------------------ rows

// Writes rows of one table through one prepared INSERT. Columns the table does
// not have (yet) are left out, so the generator follows the schema it finds.
class TableWriter {
public:
    // keep_ records which of the requested columns the table really has. Callers always pass
    // values in the requested order, and write() binds only the kept positions.
    TableWriter(Database& db, const QString& table, const QStringList& columns) : table_(table.toLower())
    {
        // With no such table, statement_ stays empty and every write() on this writer does
        // nothing.
        if (!db.tableExists(table))
            return;
        const QStringList present = db.columnNames(table);
        QStringList used;
        for (int i = 0; i < columns.size(); ++i) {
            // Column names are matched without regard to case.
            if (present.contains(columns[i], Qt::CaseInsensitive)) {
                keep_.push_back(i);
                used << Database::quoteIdentifier(columns[i]);
            }
        }
        // When none of the requested columns exist, no statement is prepared either.
        if (used.isEmpty())
            return;
        // Prepared once and reused for each row, with one ? placeholder per kept column.
        statement_.emplace(db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(Database::quoteIdentifier(table), used.join(QLatin1Char(',')),
                                               QStringList(used.size(), QStringLiteral("?")).join(QLatin1Char(',')))));
    }
    void write(const QVariantList& values)
    {
        // Rows for an absent table or column set are dropped without error and are not counted.
        if (!statement_)
            return;
        // Resets the previous execution before binding the next row's values.
        statement_->reset();
        for (size_t k = 0; k < keep_.size(); ++k)
            statement_->bind(int(k) + 1, values.value(keep_[k]));
        statement_->exec();
        // Counts only inserts that were executed.
        ++rows_;
    }
    QString table() const { return table_; }
    qint64 rows() const { return rows_; }

private:
    QString table_;
    std::optional<Statement> statement_;
    std::vector<int> keep_;
    qint64 rows_ = 0;
};

// ------------------------------------------------------------------ the shop's things

struct Goods {
    // Display texts for one goods entry; initials come from the name through PinyinInitials.
    QString code, name, barcode, unit, category, initials, model, maker;
    // Cost is the purchase price before per-receipt variation; deposit and rent are set only for
    // rental goods.
    qint64 cost = 0, retail = 0, deposit = 0, rent = 0;  // cents
    // rental decides whether the goods' stock rows go to rentalRows_ or saleRows_. discountable
    // lets the member level factor apply. earnsPoints lets a member's line count toward points.
    bool rental = false, discountable = true, earnsPoints = true;
};

// One stock key: a goods entry in one colour and size.
struct StockRow {
    // Index into goods_.
    int goods = 0;
    QString colour, size;
    // quantity is pieces on hand, value their total cost in cents, cost the average per piece, and
    // lent the pieces out on rental. After each post() with quantity above zero, cost equals
    // AverageCost(value, quantity); otherwise it keeps its last value.
    qint64 quantity = 0, value = 0, cost = 0, lent = 0;
};

// A member level; levels_ holds them in ascending point order, and levelOf depends on that order.
struct Level {
    QString code, name;
    // Price percentage applied to discountable goods for members at this level.
    int factorPercent = 100;
    // low is inclusive and high exclusive.
    qint64 low = 0, high = 0;  // points; high 0 = open
};

// Texts are kept in the form they are written in; empty ones go out as null where writeFinalRows
// uses orNull or an isEmpty check.
struct Customer {
    QString code, name, card, phone, initials, sex, birthday, lunarBirthday, wedding, since, cardType, validUntil, lastDay;
    // When false, postCustomer and pointsAdjustment never change the level, so the customer stays
    // at level 0.
    bool autoUpgrade = true;
    // Index into levels_.
    int level = 0;
    // Running totals that writeFinalRows writes at the end; balance is stored value, raised by
    // recharges and lowered by stored-value payments.
    qint64 spending = 0, arrears = 0, balance = 0;  // cents
    // points is everything earned or adjusted; redeemed is the part already spent on gifts; the
    // difference is what can still be spent.
    qint64 points = 0, redeemed = 0;
};

// Operator name goes into handler and maker columns; code goes into document numbers.
struct Operator {
    QString code, name;
};

struct Line {
    int row = 0;
    qint64 quantity = 1;
};

// Out takes a piece from stock and adds it to lent; Back reverses that. Both use the cost captured
// when the rental was entered, so the value returned matches the value taken out.
struct RentalEvent {
    enum Kind { Out, Back } kind = Out;
    int row = 0;
    qint64 quantity = 0, cost = 0;
};

// An open amount settled later by a receipt or a payment.
struct OpenAmount {
    // id and date are the source document's; handler and maker are copied to the settlement line.
    QString id, date, handler, maker;
    // Index into customers_ when sale is true, into suppliers_ otherwise.
    int partner = 0;
    // open is the amount settle() pays in full on the due day.
    qint64 quantity = 0, total = 0, paid = 0, open = 0;
    bool sale = true;  // sale or purchase receipt
};

// Indexed directly by small numbers for operator, supplier and maker names, and drawn at random
// for members.
const QStringList kSurnames = {
    QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"), QStringLiteral("陈"),
    QStringLiteral("杨"), QStringLiteral("黄"), QStringLiteral("赵"), QStringLiteral("吴"), QStringLiteral("周"),
    QStringLiteral("徐"), QStringLiteral("孙"), QStringLiteral("马"), QStringLiteral("朱"), QStringLiteral("胡"),
    QStringLiteral("郭"), QStringLiteral("何"), QStringLiteral("高"), QStringLiteral("林"), QStringLiteral("罗")};
// Given-name characters; operator names use fixed positions, member names random ones.
const QStringList kGiven = {
    QStringLiteral("丽"), QStringLiteral("娜"), QStringLiteral("敏"), QStringLiteral("静"), QStringLiteral("婷"),
    QStringLiteral("雪"), QStringLiteral("芳"), QStringLiteral("颖"), QStringLiteral("慧"), QStringLiteral("晶"),
    QStringLiteral("伟"), QStringLiteral("强"), QStringLiteral("磊"), QStringLiteral("军"), QStringLiteral("杰"),
    QStringLiteral("涛"), QStringLiteral("明"), QStringLiteral("超"), QStringLiteral("华"), QStringLiteral("平"),
    QStringLiteral("欣"), QStringLiteral("怡"), QStringLiteral("佳"), QStringLiteral("琳"), QStringLiteral("萍")};

// One top-level category: its sub-category names and the descriptive words prefixed to goods
// names.
struct Group {
    const char* name;
    // Goods in this group's categories are rented rather than sold.
    bool rental;
    // Indexed by the last two digits of a leaf category code minus one.
    std::array<const char*, 9> subs;
    std::array<const char*, 6> words;
};

// The first three groups are rental groups; categories are taken in this order, so a small
// category limit may use only rental groups.
const std::array<Group, 6> kGroups = {{
    {"婚纱", true, {"齐地婚纱", "拖尾婚纱", "鱼尾婚纱", "抹胸婚纱", "蕾丝婚纱", "复古婚纱", "韩式婚纱", "宫廷婚纱", "简约婚纱"},
     {"梦幻", "唯美", "典雅", "浪漫", "奢华", "公主"}},
    {"礼服", true, {"敬酒服", "晚礼服", "旗袍", "秀禾服", "龙凤褂", "伴娘服", "小礼服", "中式礼服", "演出服"},
     {"红色", "金色", "刺绣", "修身", "长款", "短款"}},
    {"西装", true, {"新郎西装", "燕尾服", "伴郎西装", "中山装", "马甲", "礼服衬衫", "休闲西装", "三件套", "修身西装"},
     {"英伦", "商务", "经典", "修身", "双排扣", "单排扣"}},
    {"女装", false, {"连衣裙", "半身裙", "衬衫", "针织衫", "外套", "风衣", "裤装", "T恤", "大衣"},
     {"新款", "时尚", "雪纺", "真丝", "纯棉", "羊毛"}},
    {"男装", false, {"衬衫", "西裤", "夹克", "毛衣", "T恤", "休闲裤", "外套", "卫衣", "POLO衫"},
     {"新款", "商务", "休闲", "纯棉", "亚麻", "羊绒"}},
    {"配饰", false, {"头纱", "手套", "皇冠", "项链", "耳环", "领结", "胸花", "腰带", "婚鞋"},
     {"水钻", "珍珠", "蕾丝", "真皮", "手工", "精致"}},
}};

// Written with codes counted from 02; stock rows name colours by these texts.
const QStringList kColours = {QStringLiteral("白色"), QStringLiteral("象牙白"), QStringLiteral("香槟色"),
                              QStringLiteral("红色"), QStringLiteral("酒红"), QStringLiteral("粉色"),
                              QStringLiteral("蓝色"), QStringLiteral("黑色"), QStringLiteral("灰色"),
                              QStringLiteral("金色")};
// Also written with codes from 02.
const QStringList kSizes = {QStringLiteral("XS"), QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                            QStringLiteral("XL"), QStringLiteral("XXL"), QStringLiteral("XXXL"),
                            QStringLiteral("定制")};
// method() draws only from the first four for ordinary payments; the fifth is the stored-value
// method.
const QStringList kMethods = {QStringLiteral("现金"), QStringLiteral("刷卡"), QStringLiteral("微信"),
                              QStringLiteral("支付宝"), QStringLiteral("充值金额")};
// Compared with the chosen method to decide whether a payment draws on or refunds to the
// customer's balance.
const QString kStoredValue = QStringLiteral("充值金额");
// Income items get the first item codes and SZ 0, expense items the following codes and SZ 1.
const QStringList kIncomeItems = {QStringLiteral("摄影分成"), QStringLiteral("化妆收入"), QStringLiteral("废品回收")};
const QStringList kExpenseItems = {QStringLiteral("房租"), QStringLiteral("水电费"), QStringLiteral("工资"),
                                   QStringLiteral("干洗费"), QStringLiteral("广告费"), QStringLiteral("维修费")};

// Pads to twelve digits and appends the standard EAN-13 check digit.
QString Ean13(qint64 twelveDigits)
{
    // Zero-padded to exactly twelve decimal digits.
    const QString digits = QStringLiteral("%1").arg(twelveDigits, 12, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i].unicode() - '0') * (i % 2 ? 3 : 1);
    // Check digit is (10 - 36 % 10) % 10 = 4, giving 6900000000014.
    return digits + QChar('0' + (10 - sum % 10) % 10);
}

// ------------------------------------------------------------------ the generator

class Generator {
public:
    // Holds a reference to options, so they must outlive the generator. All random choices come
    // from rng_ seeded here, so equal seed and options give equal data apart from the operators'
    // password hashes.
    explicit Generator(const ShopOptions& options)
        : o_(options), s_(options.size), rng_(options.seed)
    {
    }

    // Creates the file and writes everything; one Generator supports one run.
    ShopCounts run();

private:
    // The callback is optional.
    void progress(const QString& stage, qint64 done, qint64 total)
    {
        if (o_.progress)
            o_.progress(stage, done, total);
    }
    // Commits every few thousand rows, so the file grows in transactions.
    void tick()
    {
        // Counts only rows written through write(); the UPDATE and DELETE statements run inside
        // whatever transaction is open. tx_ must exist before the first write, which run()
        // ensures.
        if (++pending_ >= o_.rowsPerTransaction) {
            tx_->commit();
            tx_ = std::make_unique<Transaction>(*db_);
            pending_ = 0;
        }
    }
    // Every generated row goes through here, so row counts drive the transaction size.
    void write(TableWriter& w, const QVariantList& values)
    {
        w.write(values);
        tick();
    }
    // Numbers are the day code, the operator code, and a five-digit counter per operator and
    // document type, for example day code + "003" + "00012". Counters restart each day because
    // run() clears them. lastDayOf_ is overwritten on each number so it ends with the last day and
    // count for that pair.
    QString nextNumber(const QString& type, const Operator& op)
    {
        int& counter = counters_[{op.code, type}];
        lastDayOf_[{op.code, type}] = {dayCode_, ++counter};
        return dayCode_ + op.code + QStringLiteral("%1").arg(counter, 5, 10, QLatin1Char('0'));
    }
    // Any operator, including "sa".
    const Operator& someOperator() { return rng_.pick(operators_); }
    // Hours 09 to 20, minutes 00 to 59, both zero-padded.
    QString timeOfDay() { return QStringLiteral("%1:%2").arg(rng_.range(9, 20), 2, 10, QLatin1Char('0')).arg(rng_.range(0, 59), 2, 10, QLatin1Char('0')); }
    // Day index counted from start_, as yyyy-MM-dd.
    QString dateOf(int day) const { return start_.addDays(day).toString(QStringLiteral("yyyy-MM-dd")); }

    // Negative deltas take stock out. Average cost is recomputed only while pieces remain: 10
    // pieces worth 10000 plus 5 at 1200 make 16000 over 15, so cost becomes 1067.
    void post(StockRow& r, qint64 dQ, qint64 dV, qint64 dL)
    {
        r.quantity += dQ;
        r.value += dV;
        r.lent += dL;
        if (r.quantity > 0)
            r.cost = AverageCost(r.value, r.quantity);
    }
    // A negative balanceUsed adds to the balance, which is how recharges and stored-value refunds
    // post. The level follows total points, not points left after redemptions.
    void postCustomer(Customer& c, qint64 spending, qint64 arrears, qint64 balanceUsed, qint64 points)
    {
        c.spending += spending;
        c.arrears += arrears;
        c.balance -= balanceUsed;
        c.points += points;
        if (c.autoUpgrade)
            c.level = levelOf(c.points);
    }
    // First level whose [low, high) holds the points, high 0 meaning no upper bound: 2000 points
    // give index 1 because level 0 stops before 2000. Anything matching no level, such as negative
    // points, falls back to 0.
    int levelOf(qint64 points) const
    {
        for (size_t i = 0; i < levels_.size(); ++i)
            if (levels_[i].low <= points && (levels_[i].high > points || levels_[i].high == 0))
                return int(i);
        return 0;
    }
    // Makes sure a row holds `need` pieces, restocking it by today's purchase when short.
    void ensureStock(int row, qint64 need)
    {
        StockRow& r = rows_[size_t(row)];
        if (r.quantity >= need)
            return;
        const Goods& g = goods_[size_t(r.goods)];
        // The stock is posted at once, but the receipt itself is written only when flushPurchases
        // runs at the end of the day.
        qint64 quantity = need - r.quantity + (g.rental ? rng_.range(1, 2) : rng_.range(8, 24));
        addPurchaseLine(row, quantity);
    }
    void addPurchaseLine(int row, qint64 quantity)
    {
        StockRow& r = rows_[size_t(row)];
        const Goods& g = goods_[size_t(r.goods)];
        // Each purchase varies between 94% and 106% of the goods' cost, for example 30000 at 103%
        // is 30900, so the average cost drifts over time.
        const qint64 price = Percent(g.cost, int(rng_.range(94, 106)));
        // Posting quantity and full value together moves the row's average cost toward this price.
        post(r, quantity, price * quantity, 0);
        purchaseToday_.push_back({row, quantity, price});
    }

    void makeMasterData();
    void runDay(int day);
    void flushPurchases(int day);
    void settle(int day);
    void sale(int day);
    void salesReturn();
    void rental(int day);
    void recharge();
    void redemption();
    void voucher(bool expense);
    void purchaseReturn();
    void stocktaking();
    void pointsAdjustment();
    void writeFinalRows();
    // Index 1 upward, so the walk-in customer is never picked; needs at least one member.
    int someMember() { return int(rng_.range(1, qint64(customers_.size()) - 1)); }
    // The skew favours the start of the shuffled list, so best sellers are spread across goods
    // codes.
    int someSaleRow() { return saleRows_[size_t(rng_.skewed(int(saleRows_.size())))]; }
    int someRentalRow() { return rentalRows_[size_t(rng_.skewed(int(rentalRows_.size())))]; }
    // Stored value is chosen only for a real member with enough balance, a positive amount, and a
    // 30% draw. Otherwise one of the first four methods is picked uniformly. The chance draw
    // happens only when the earlier conditions hold, so the number of draws depends on them.
    QString method(const Customer& c, qint64 amount)
    {
        if (&c != &customers_[0] && c.balance >= amount && amount > 0 && rng_.chance(0.3))
            return kStoredValue;
        return kMethods[int(rng_.range(0, 3))];
    }

    // A reference to the caller's options.
    const ShopOptions& o_;
    ShopSize s_;
    Rng rng_;
    // Set only for the duration of run().
    Database* db_ = nullptr;
    // The open transaction; tick() replaces it after each batch of rows.
    std::unique_ptr<Transaction> tx_;
    // Rows written since the last commit.
    int pending_ = 0;

    QDate start_;
    int days_ = 0;
    // Events and settlements are scheduled only for days up to this index.
    int today_ = 0;  // index of the last day
    QString dayCode_;
    QString date_;
    // Set to two fifths of the days in makeMasterData. From this day on, returns pass through
    // washing and may end up unwashed or damaged instead of back in stock.
    int washFrom_ = 0;  // returns before this day go straight back to stock

    std::vector<Goods> goods_;
    std::vector<StockRow> rows_;
    std::vector<int> saleRows_, rentalRows_;
    std::vector<Level> levels_;
    // The walk-in customer is never inserted by this code; writeFinalRows only updates its
    // existing row.
    std::vector<Customer> customers_;  // [0] is the walk-in customer "999"
    std::vector<Operator> operators_;
    std::vector<QString> suppliers_;
    // Same indexing as suppliers_. supplierTotal_ is purchases minus returns; supplierOpen_ is
    // what is still owed after settlements.
    std::vector<qint64> supplierTotal_, supplierOpen_;
    std::vector<std::pair<QString, qint64>> gifts_;  // name, points
    // Starting stock per gift, lowered by each redemption.
    std::vector<qint64> giftStock_;
    std::vector<QString> giftCodes_;

    // Cleared at the start of every day.
    std::map<std::pair<QString, QString>, int> counters_;                      // today's, per operator and type
    // Kept across days; becomes the GG_XZ rows.
    std::map<std::pair<QString, QString>, std::pair<QString, int>> lastDayOf_;  // last day and counter

    struct PurchaseLine {
        int row;
        qint64 quantity, price;
    };
    // Lines bought today, by ensureStock or the opening stock; flushPurchases writes and clears
    // them.
    std::vector<PurchaseLine> purchaseToday_;
    // Rental stock movements, indexed by the day they take effect.
    std::vector<std::vector<RentalEvent>> events_;
    // Open amounts, indexed by the day they are paid.
    std::vector<std::vector<OpenAmount>> settlements_;  // by day

    // linesOfSale_ holds one line count per sale, used in sale order; the per-day sale counts sum
    // to the same total.
    std::vector<int> salesPerDay_, rentalsPerDay_, linesOfSale_;
    // Next entry of linesOfSale_ to use.
    size_t nextSale_ = 0;

    // Writers for documents that are written as the days run; run() creates them and releases them
    // before returning.
    std::unique_ptr<TableWriter> xsdZb_, xsdMx_, xtdZb_, xtdMx_, rkdZb_, rkdMx_, thdZb_, thdMx_, czZb_, czMx_,
        pddZb_, pddMx_, skdZb_, skdMx_, fkdZb_, fkdMx_, srd_, zcd_, czd_, djfZb_, djfMx_, jfxg_;
};

// Writes the lookup tables, operators, categories and goods, and builds the in-memory goods, stock
// rows, customers and gifts that the days then work on.
void Generator::makeMasterData()
{
    progress(QStringLiteral("master data"), 0, 1);
    Database& db = *db_;
    // Starting the day after lastDay minus the configured years makes the range end exactly on
    // lastDay.
    start_ = QDate::fromString(o_.lastDay, QStringLiteral("yyyy-MM-dd")).addYears(-s_.years).addDays(1);
    // Inclusive count of days, so the last day has index days_ - 1.
    days_ = int(start_.daysTo(QDate::fromString(o_.lastDay, QStringLiteral("yyyy-MM-dd")))) + 1;
    today_ = days_ - 1;
    // For example, 1096 days give washFrom_ 438.
    washFrom_ = days_ * 2 / 5;

    // Collection methods, colours, sizes, levels, items.
    TableWriter skfs(db, QStringLiteral("bm_skfs"), {QStringLiteral("BM"), QStringLiteral("MC")});
    // Method codes 01 to 05, in kMethods order.
    for (int i = 0; i < kMethods.size(); ++i)
        write(skfs, {QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), kMethods[i]});
    TableWriter colours(db, QStringLiteral("bm_SM"), {QStringLiteral("BM"), QStringLiteral("MC")});
    for (int i = 0; i < kColours.size(); ++i)
        write(colours, {QStringLiteral("%1").arg(i + 2, 2, 10, QLatin1Char('0')), kColours[i]});
    TableWriter sizes(db, QStringLiteral("bm_CM"), {QStringLiteral("BM"), QStringLiteral("MC")});
    for (int i = 0; i < kSizes.size(); ++i)
        write(sizes, {QStringLiteral("%1").arg(i + 2, 2, 10, QLatin1Char('0')), kSizes[i]});
    // Thresholds in points with factors 100, 95, 90 and 85 percent; the top level's high of 0
    // means no upper bound.
    levels_ = {{QStringLiteral("01"), QStringLiteral("普通会员"), 100, 0, 2000},
               {QStringLiteral("02"), QStringLiteral("银卡会员"), 95, 2000, 10000},
               {QStringLiteral("03"), QStringLiteral("金卡会员"), 90, 10000, 50000},
               {QStringLiteral("04"), QStringLiteral("钻石会员"), 85, 50000, 0}};
    TableWriter khjb(db, QStringLiteral("bm_khjb"),
                     {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("ZK"), QStringLiteral("QJF"),
                      QStringLiteral("ZJF")});
    for (const Level& l : levels_)
        write(khjb, {l.code, l.name, l.factorPercent / 100.0, double(l.low), double(l.high)});
    TableWriter xm(db, QStringLiteral("bm_xm"), {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("SZ")});
    int item = 0;
    for (const QString& name : kIncomeItems)
        write(xm, {QStringLiteral("%1").arg(++item, 2, 10, QLatin1Char('0')), name, 0});
    for (const QString& name : kExpenseItems)
        write(xm, {QStringLiteral("%1").arg(++item, 2, 10, QLatin1Char('0')), name, 1});

    // Operators (document numbers carry their codes) and suppliers.
    TableWriter yg(db, QStringLiteral("bm_yg"),
                   {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("DLMC"), QStringLiteral("MM"),
                    QStringLiteral("ZW"),
                    QStringLiteral("QX1"), QStringLiteral("QX2"), QStringLiteral("QX3"), QStringLiteral("QX4"),
                    QStringLiteral("QXQT")});
    // Operator "000" is only used on documents and gets no bm_yg row here; operators 001 to 006
    // are written.
    operators_.push_back({QStringLiteral("000"), QStringLiteral("sa")});
    for (int i = 1; i <= 6; ++i) {
        Operator op{QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                    kSurnames[i] + kGiven[i] + kGiven[i + 5]};
        // These operators exist for the documents; only "sa" logs in. Their password is
        // a random text nobody knows, never empty.
        write(yg, {op.code, op.name, QStringLiteral("op%1").arg(i),
                   HashPassword(QString::number(QRandomGenerator::system()->generate64(), 36)), QStringLiteral("店员"),
                   QString(), QString(), QString(), QString(), QStringLiteral("QX-10,11,")});
        operators_.push_back(op);
    }
    // Supplier index 0 gets code "001" and no insert here; its totals reach the file through the
    // UPDATE in writeFinalRows, which only touches a row already in the file.
    suppliers_.push_back(QStringLiteral("通用供货商"));
    TableWriter ghs(db, QStringLiteral("bm_ghs"),
                    {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("LXR"), QStringLiteral("DH")});
    const int supplierCount = 20;
    // Indexes 1 to 19 carry the numbers 2 to 20, which writeFinalRows turns into codes 002 to 020.
    for (int i = 2; i <= supplierCount; ++i)
        suppliers_.push_back(QStringLiteral("%1%2服饰有限公司").arg(kSurnames[i % kSurnames.size()]).arg(i));
    supplierTotal_.assign(suppliers_.size(), 0);
    supplierOpen_.assign(suppliers_.size(), 0);

    // Categories: 6 groups, 9 sub-categories each (and the groups), cut to the size.
    TableWriter splb(db, QStringLiteral("bm_splb"), {QStringLiteral("BM"), QStringLiteral("MC")});
    std::vector<std::pair<QString, int>> leafCategories;  // code, group
    int categories = 0;
    // Each group row counts toward s_.categories, then up to nine leaves follow. Codes are "01"
    // for a group and "0101" for its first leaf. With a limit of 12 the result is group 01 and its
    // nine leaves, then group 02 and one leaf.
    for (int g = 0; g < int(kGroups.size()) && categories < s_.categories; ++g) {
        const QString groupCode = QStringLiteral("%1").arg(g + 1, 2, 10, QLatin1Char('0'));
        write(splb, {groupCode, QString::fromUtf8(kGroups[size_t(g)].name)});
        ++categories;
        // The counter advances after each leaf, so the limit check sees the leaf just written.
        for (int k = 0; k < 9 && categories < s_.categories; ++k, ++categories) {
            const QString code = groupCode + QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0'));
            write(splb, {code, QString::fromUtf8(kGroups[size_t(g)].subs[size_t(k)])});
            leafCategories.push_back({code, g});
        }
    }

    // Goods: half for rent (dresses, gowns, suits), half for sale.
    std::map<QString, int> perCategory;
    for (int i = 0; i < s_.goods; ++i) {
        // Goods are dealt round-robin over the leaf categories: goods i takes leaf i modulo the
        // leaf count.
        const auto& [category, group] = leafCategories[size_t(i % leafCategories.size())];
        const Group& gr = kGroups[size_t(group)];
        Goods g;
        g.category = category;
        // A per-category counter, so the third goods in "0103" is "01030003".
        g.code = category + QStringLiteral("%1").arg(++perCategory[category], 4, 10, QLatin1Char('0'));
        // Leaf code "0103" gives sub-category index 2, which selects the name from subs.
        const int sub = category.right(2).toInt() - 1;
        g.name = QString::fromUtf8(gr.words[size_t(rng_.range(0, 5))]) + QString::fromUtf8(gr.subs[size_t(sub)]) +
                 QStringLiteral("%1号").arg(i + 1);
        // Goods barcodes are spaced 7 apart, each with its own check digit.
        g.barcode = Ean13(690000000000LL + i * 7 + 1);
        g.unit = gr.rental ? QStringLiteral("套") : QStringLiteral("件");
        // Initials are computed through the open database, so this needs db_ set.
        g.initials = PinyinInitials(*db_, g.name);
        g.model = QStringLiteral("K%1").arg(i + 1000);
        g.rental = gr.rental;
        g.maker = QStringLiteral("%1服饰").arg(kSurnames[i % kSurnames.size()]);
        g.discountable = !rng_.chance(0.1);
        g.earnsPoints = !rng_.chance(0.05);
        if (g.rental) {
            g.cost = rng_.range(40, 600) * 1000;       // 400 - 6000 yuan
            g.retail = Percent(g.cost, 250);
            // Half the cost rounded down to a 100-yuan step, plus 100 yuan: cost 345000 gives
            // 172500, then 17 steps, then 18, so the deposit is 180000.
            g.deposit = (g.cost / 2 / 10000 + 1) * 10000;
            // A tenth of the cost truncated to 10 yuan with a floor of 50 yuan: 345000 gives
            // 34000, and 40000 gives 4 steps, raised to 5, so 5000.
            g.rent = std::max<qint64>(g.cost / 10 / 1000, 5) * 1000;
        } else {
            g.cost = rng_.range(20, 600) * 100;        // 20 - 600 yuan
            // Shelf prices end in 9 yuan.
            g.retail = (Percent(g.cost, int(rng_.range(160, 260))) / 1000 * 10 + 9) * 100;
        }
        goods_.push_back(g);
    }
    TableWriter sp(db, QStringLiteral("bm_sp"),
                   {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("TXM"), QStringLiteral("XH"),
                    QStringLiteral("DW"), QStringLiteral("SCCJ"), QStringLiteral("TDZ"), QStringLiteral("TJF"),
                    QStringLiteral("JJ"), QStringLiteral("LSJ"), QStringLiteral("SJ1"), QStringLiteral("SJ2"),
                    QStringLiteral("YJ"), QStringLiteral("ZJ"), QStringLiteral("JP"), QStringLiteral("LB"),
                    QStringLiteral("QCKC")});
    for (const Goods& g : goods_)
        write(sp, {g.code, g.name, g.barcode, g.model, g.unit, g.maker, g.discountable ? 1 : 0, g.earnsPoints ? 1 : 0,
                   Money(g.cost), Money(g.retail), Money(Percent(g.retail, 95)), Money(Percent(g.retail, 90)),
                   Money(g.deposit), Money(g.rent), g.initials, g.category, 0});

    // Stock keys: each goods some colours x sizes, exactly stockRows in all.
    const std::vector<int> keysPerGoods = SplitExactly(rng_, s_.stockRows, s_.goods, 1, 12);
    for (int i = 0; i < s_.goods; ++i) {
        std::vector<std::pair<int, int>> combos;
        // One colour per four keys plus one, within [1, 10]: 9 keys give 3 colours.
        const int colourCount = std::clamp(keysPerGoods[size_t(i)] / 4 + 1, 1, int(kColours.size()));
        // A random starting colour; every colour-and-size pair is listed, from that colour on,
        // colour first and size second.
        const int firstColour = int(rng_.range(0, kColours.size() - 1));
        for (int c = 0; c < int(kColours.size()); ++c)
            for (int z = 0; z < int(kSizes.size()); ++z)
                combos.push_back({(firstColour + c) % int(kColours.size()), z});
        // The first colours fill up with sizes first, as a shop buys them.
        std::stable_sort(combos.begin(), combos.end(), [&](const auto& a, const auto& b) {
            const int ca = (a.first - firstColour + int(kColours.size())) % int(kColours.size()) / colourCount;
            const int cb = (b.first - firstColour + int(kColours.size())) % int(kColours.size()) / colourCount;
            return ca < cb;
        });
        // Takes the first keys in that order, so 9 keys from offset 0 are all 8 sizes of the first
        // colour and the first size of the next. Pairs are distinct, so no goods repeats a colour
        // and size.
        for (int k = 0; k < keysPerGoods[size_t(i)]; ++k) {
            StockRow r;
            r.goods = i;
            r.colour = kColours[combos[size_t(k)].first];
            r.size = kSizes[combos[size_t(k)].second];
            (goods_[size_t(i)].rental ? rentalRows_ : saleRows_).push_back(int(rows_.size()));
            rows_.push_back(r);
        }
    }
    // Which rows sell best does not follow the code order.
    for (auto* v : {&saleRows_, &rentalRows_})
        for (size_t i = v->size(); i > 1; --i)
            std::swap((*v)[i - 1], (*v)[size_t(rng_.range(0, qint64(i) - 1))]);
    // sale() and rental() pick from these lists, so both must hold rows before any document is
    // made.
    if (saleRows_.empty() || rentalRows_.empty())
        throw DbError(QStringLiteral("the shop is too small to hold goods for sale and for rent"));

    // Customers: the walk-in customer, then the members.
    Customer walkIn;
    // The walk-in customer stays at level 0, is never picked as a member, and is written only by
    // an UPDATE at the end.
    walkIn.code = QStringLiteral("999");
    walkIn.name = QStringLiteral("普通客户");
    walkIn.autoUpgrade = false;
    customers_.push_back(walkIn);
    for (int i = 1; i <= s_.members; ++i) {
        Customer c;
        // Member code is 6 digits, card number "8" plus 7 digits.
        c.code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        c.name = kSurnames[int(rng_.range(0, kSurnames.size() - 1))] + kGiven[int(rng_.range(0, kGiven.size() - 1))];
        if (rng_.chance(0.6))
            c.name += kGiven[int(rng_.range(0, kGiven.size() - 1))];
        c.card = QStringLiteral("8%1").arg(i, 7, 10, QLatin1Char('0'));
        // The modulo binds before the addition: member 1 gives 100000037, so the phone is
        // 13100000037.
        c.phone = QStringLiteral("13%1").arg(qint64(100000000) + i * 37 % 900000000, 9, 10, QLatin1Char('0'));
        c.initials = PinyinInitials(*db_, c.name);
        c.sex = rng_.chance(0.8) ? QStringLiteral("女") : QStringLiteral("男");
        // Days stop at 28 so every month gives a valid date.
        c.birthday = QDate(int(rng_.range(1970, 2002)), int(rng_.range(1, 12)), int(rng_.range(1, 28)))
                         .toString(QStringLiteral("yyyy-MM-dd"));
        if (rng_.chance(0.15))
            std::swap(c.birthday, c.lunarBirthday);  // kept by the lunar calendar instead
        // Member-since is any day of the range; wedding dates run from the first day to 180 days
        // past the last.
        c.since = dateOf(int(rng_.range(0, today_)));
        c.wedding = start_.addDays(rng_.range(0, days_ + 180)).toString(QStringLiteral("yyyy-MM-dd"));
        if (rng_.chance(0.05)) {
            c.cardType = QStringLiteral("限时卡");
            // Valid-until runs from mid-range to a year past the end; other card types keep it
            // empty and it goes out as null.
            c.validUntil = start_.addDays(rng_.range(days_ / 2, days_ + 365)).toString(QStringLiteral("yyyy-MM-dd"));
        } else {
            c.cardType = QStringLiteral("储值卡");
        }
        // About 5% never change level automatically.
        c.autoUpgrade = !rng_.chance(0.05);
        customers_.push_back(c);
    }

    // Points goods.
    const QStringList giftNames = {QStringLiteral("抱枕"), QStringLiteral("相框"), QStringLiteral("保温杯"),
                                   QStringLiteral("雨伞"), QStringLiteral("香薰"), QStringLiteral("手链"),
                                   QStringLiteral("化妆包"), QStringLiteral("毛巾礼盒"), QStringLiteral("首饰盒"),
                                   QStringLiteral("婚礼请柬")};
    for (int i = 0; i < giftNames.size(); ++i) {
        // Gifts cost 200, 400 and so on up to 2000 points, coded JF001 to JF010; redemption()
        // treats index 0 as the cheapest.
        gifts_.push_back({giftNames[i], (i + 1) * 200});
        giftCodes_.push_back(QStringLiteral("JF%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        // Starting stock per gift, then lowered by redemptions and written by writeFinalRows.
        giftStock_.push_back(100 + s_.redemptions);  // written at the end, after the redemptions
    }

    // Company record: the money per point stays 1 (one point per yuan).
    db.exec(QStringLiteral("UPDATE bm_gsxx SET GSMC = ?, DH = ?, DZ = ?"),
            {QStringLiteral("喜嫁婚纱礼服馆"), QStringLiteral("0571-88886666"), QStringLiteral("和平路88号")});
}

// Builds the file, runs the days in order, writes the final rows, commits, checkpoints, then
// returns row counts for every table.
ShopCounts Generator::run()
{
    // Never writes over an existing file.
    if (QFileInfo::exists(o_.path))
        throw DbError(QStringLiteral("the file exists already: ") + o_.path);
    // An empty key falls back to the default database key.
    const std::unique_ptr<Database> file = CreateFreshDatabase(o_.path, o_.key.isEmpty() ? DefaultDatabaseKey() : o_.key);
    db_ = file.get();
    // Our own file being made: no need to wait for the disk at every commit.
    db_->scalar(QStringLiteral("PRAGMA synchronous=OFF"));
    // In SQLite a negative cache_size is a size in KiB, so this is 65536 KiB.
    db_->scalar(QStringLiteral("PRAGMA cache_size=-65536"));
    // Opened before makeMasterData, because every write() may commit and replace it.
    tx_ = std::make_unique<Transaction>(*db_);
    makeMasterData();

    Database& db = *db_;
    const QStringList lineColumns = {QStringLiteral("ID"), QStringLiteral("SPBM"), QStringLiteral("SPMC"),
                                     QStringLiteral("TXM"), QStringLiteral("XH"), QStringLiteral("DW"),
                                     QStringLiteral("SCCJ"), QStringLiteral("SCPH"), QStringLiteral("SCPH1")};
    // Appends b to a copy of a, so the shared line columns stay unchanged.
    auto with = [](QStringList a, const QStringList& b) { return a << b; };
    // Each document's values in the write calls below follow these column lists position by
    // position.
    xsdZb_ = std::make_unique<TableWriter>(
        db, QStringLiteral("xsd_zb"),
        QStringList{"ID", "RQ", "SJ", "KHBM", "KHMC", "JBR", "ZDR", "ZSL", "ZJE", "SS", "SS_CZ", "SS_SK", "SS_DJQ",
                    "ZL", "QK", "HK", "ZML", "JF", "BZ", "SH"});
    xsdMx_ = std::make_unique<TableWriter>(
        db, QStringLiteral("xsd_mx"),
        with(lineColumns, {"ZQDJ", "SL", "ZK", "DJ", "JE", "JJ", "ML", "TDZ", "TJF", "TJFJE", "MXJF"}));
    xtdZb_ = std::make_unique<TableWriter>(
        db, QStringLiteral("xtd_zb"),
        QStringList{"ID", "RQ", "KHBM", "KHMC", "JBR", "ZDR", "ZSL", "ZJE", "SF", "QK", "HK", "JF", "ZML", "BZ", "SH"});
    xtdMx_ = std::make_unique<TableWriter>(
        db, QStringLiteral("xtd_mx"), with(lineColumns, {"ZQDJ", "SL", "ZK", "DJ", "JE", "JJ", "ML", "TDZ", "TJF"}));
    const QStringList purchaseHeader = {"ID", "RQ", "GHSBM", "GHSMC", "JBR", "ZDR", "ZSL", "ZJE", "SF", "QK", "HK", "BZ", "SH"};
    rkdZb_ = std::make_unique<TableWriter>(db, QStringLiteral("rkd_zb"), purchaseHeader);
    rkdMx_ = std::make_unique<TableWriter>(db, QStringLiteral("rkd_mx"), with(lineColumns, {"SL", "DJ", "JE"}));
    QStringList returnHeader = purchaseHeader;
    // Position 8 is SF in the purchase header; return receipts use SS there instead.
    returnHeader[8] = QStringLiteral("SS");
    thdZb_ = std::make_unique<TableWriter>(db, QStringLiteral("thd_zb"), returnHeader);
    thdMx_ = std::make_unique<TableWriter>(db, QStringLiteral("thd_mx"), with(lineColumns, {"SL", "DJ", "JE"}));
    czZb_ = std::make_unique<TableWriter>(
        db, QStringLiteral("czghd_zb"),
        QStringList{"ID", "RQ", "JBR", "ZDR", "KHBM", "KHMC", "KHQT", "ZJRQ", "GHRQ", "ZJTS", "SSYJ", "YYSK",
                    "YYSK_RQ", "YYSK_FS", "SS", "SS_RQ", "SS_FS", "QXSK", "QXSK_RQ", "QXSK_FS", "YYSH", "SH", "QX",
                    "YSYJ", "YSZJ", "YS", "SSJE", "QK", "QK_YY", "QK_XS", "SFFS", "HYLX", "YXQZ", "BZ", "ZSL", "ZJE"});
    czMx_ = std::make_unique<TableWriter>(
        db, QStringLiteral("czghd_mx"),
        with(lineColumns, {"CBJJ", "KCSL", "SL", "TS", "YJ", "ZJ", "ZZJ", "LSJ", "ZT"}));
    pddZb_ = std::make_unique<TableWriter>(db, QStringLiteral("pdd_zb"),
                                           QStringList{"ID", "RQ", "JBR", "ZDR", "ZSL", "ZJE", "BZ", "SH"});
    pddMx_ = std::make_unique<TableWriter>(
        db, QStringLiteral("pdd_mx"), with(lineColumns, {"SL", "XSL", "YKSL", "XJE", "YKJE", "JE"}));
    const QStringList settleLine = {"ID", "DJLX", "DJ_ID", "RQ", "JBR", "ZDR", "ZSL", "ZJE", "SS", "QK", "BCSK"};
    skdZb_ = std::make_unique<TableWriter>(
        db, QStringLiteral("skd_zb"), QStringList{"ID", "RQ", "KHBM", "KHMC", "JBR", "ZDR", "SS", "CS", "SH", "ZSL", "ZJE"});
    skdMx_ = std::make_unique<TableWriter>(db, QStringLiteral("skd_mx"), settleLine);
    fkdZb_ = std::make_unique<TableWriter>(
        db, QStringLiteral("fkd_zb"), QStringList{"ID", "RQ", "GHSBM", "GHSMC", "JBR", "ZDR", "SS", "SH", "ZSL", "ZJE"});
    fkdMx_ = std::make_unique<TableWriter>(db, QStringLiteral("fkd_mx"), settleLine);
    srd_ = std::make_unique<TableWriter>(db, QStringLiteral("srd_zb"), QStringList{"ID", "XM", "RQ", "JE", "BZ"});
    zcd_ = std::make_unique<TableWriter>(db, QStringLiteral("zcd_zb"), QStringList{"ID", "XM", "RQ", "JE", "BZ"});
    czd_ = std::make_unique<TableWriter>(
        db, QStringLiteral("czd_zb"), QStringList{"ID", "KHBM", "KH", "RQ", "JE", "ZS", "ZJE", "ZSJF", "BZ", "SH"});
    djfZb_ = std::make_unique<TableWriter>(
        db, QStringLiteral("djf_zb"), QStringList{"ID", "JBR", "ZDR", "KHBM", "KH", "RQ", "BCJF", "ZSL", "BZ", "SH", "ZJE"});
    djfMx_ = std::make_unique<TableWriter>(db, QStringLiteral("djf_mx"),
                                           QStringList{"ID", "SPBM", "SPMC", "DW", "SL", "JF", "BZ"});
    jfxg_ = std::make_unique<TableWriter>(
        db, QStringLiteral("jf_xg"),
        QStringList{"ID", "RQ", "KHBM", "KHMC", "ZJF", "DXJF", "SYJF", "X_ZJF", "X_DXJF", "X_SYJF"});

    // Busy weekends, quieter winters, a shop that grows a little every year.
    std::vector<double> weight(static_cast<size_t>(days_));
    // A May Saturday a year in weighs 2.5 * 1.6 * 1.08 = 4.32; a January weekday on the first day
    // weighs 0.7.
    for (int d = 0; d < days_; ++d) {
        const QDate date = start_.addDays(d);
        double w = date.dayOfWeek() >= 6 ? 2.5 : 1.0;
        if (date.month() == 5 || date.month() == 10)
            w *= 1.6;  // the wedding months
        if (date.month() == 1 || date.month() == 2)
            w *= 0.7;
        w *= 1.0 + 0.08 * double(d) / 365.0;
        weight[size_t(d)] = w;
    }
    salesPerDay_ = SpreadOverDays(rng_, s_.sales, weight);
    rentalsPerDay_ = SpreadOverDays(rng_, s_.rentals, weight);
    // hi is twice the mean minus 1, so parts in [1, hi] average salesLines / sales: small gives
    // [1, 7] with a mean of 4 and exactly 6000 lines.
    linesOfSale_ = SplitExactly(rng_, s_.salesLines, s_.sales, 1, std::max(1, 2 * s_.salesLines / std::max(1, s_.sales) - 1));
    // Flat weights spread purchase returns, vouchers and points adjustments evenly over the days.
    const std::vector<double> flat(static_cast<size_t>(days_), 1.0);
    const auto returnsPerDay = SpreadOverDays(rng_, s_.salesReturns, weight);
    const auto purchaseReturnsPerDay = SpreadOverDays(rng_, s_.purchaseReturns, flat);
    const auto rechargesPerDay = SpreadOverDays(rng_, s_.recharges, weight);
    // Points are redeemed once members have collected some: from the second year on.
    std::vector<double> laterWeight = weight;
    // The first fifth of the days get no weight; the rest keep their normal weights.
    std::fill(laterWeight.begin(), laterWeight.begin() + std::min<int>(days_ / 5, days_ - 1), 0.0);
    const auto redemptionsPerDay = SpreadOverDays(rng_, s_.redemptions, laterWeight);
    const auto incomePerDay = SpreadOverDays(rng_, s_.incomeVouchers, flat);
    const auto expensePerDay = SpreadOverDays(rng_, s_.expenseVouchers, flat);
    const auto adjustmentsPerDay = SpreadOverDays(rng_, s_.pointsAdjustments, flat);
    // Sized past the last day; only entries up to today_ are filled.
    events_.assign(size_t(days_) + 400, {});
    settlements_.assign(size_t(days_) + 400, {});

    // Opening stock: every key bought in on the first day.
    for (int d = 0; d < days_; ++d) {
        // Today's counters restart, so numbers begin at 00001 for each operator and type.
        counters_.clear();
        date_ = dateOf(d);
        dayCode_ = start_.addDays(d).toString(QStringLiteral("yyyyMMdd"));
        // On day 0 each row buys 1 to 3 pieces for rent or 10 to 30 for sale, and these lines
        // become day 0's receipts.
        if (d == 0)
            for (size_t r = 0; r < rows_.size(); ++r)
                addPurchaseLine(int(r), goods_[size_t(rows_[r].goods)].rental ? rng_.range(1, 3) : rng_.range(10, 30));
        // Scheduled rental movements run before today's documents, so a piece washed back today
        // can be rented again today. An Out first makes sure there is stock, which may add a
        // purchase line for today.
        for (const RentalEvent& e : events_[size_t(d)]) {
            StockRow& r = rows_[size_t(e.row)];
            if (e.kind == RentalEvent::Out) {
                ensureStock(e.row, e.quantity);
                post(r, -e.quantity, -e.cost * e.quantity, e.quantity);
            } else {
                post(r, e.quantity, e.cost * e.quantity, -e.quantity);
            }
        }
        // The order of these steps is part of the data: changing it changes every later random
        // draw, and recharges must come before sales to give members balance to spend.
        for (int i = 0; i < rechargesPerDay[size_t(d)]; ++i)
            recharge();
        for (int i = 0; i < rentalsPerDay_[size_t(d)]; ++i)
            rental(d);
        for (int i = 0; i < salesPerDay_[size_t(d)]; ++i)
            sale(d);
        for (int i = 0; i < returnsPerDay[size_t(d)]; ++i)
            salesReturn();
        for (int i = 0; i < redemptionsPerDay[size_t(d)]; ++i)
            redemption();
        for (int i = 0; i < incomePerDay[size_t(d)]; ++i)
            voucher(false);
        for (int i = 0; i < expensePerDay[size_t(d)]; ++i)
            voucher(true);
        for (int i = 0; i < adjustmentsPerDay[size_t(d)]; ++i)
            pointsAdjustment();
        for (int i = 0; i < purchaseReturnsPerDay[size_t(d)]; ++i)
            purchaseReturn();
        // A stocktaking runs whenever the next day is the 1st, meaning on each month's last day.
        if (start_.addDays(d + 1).day() == 1)
            stocktaking();
        // Settlements due today come from earlier days. flushPurchases then schedules its own
        // payments at least 10 days ahead, so settle must run before flushPurchases.
        settle(d);
        flushPurchases(d);
        // Reports every 30 days and on the last one.
        if (d % 30 == 0 || d == today_)
            progress(QStringLiteral("documents"), d + 1, days_);
    }
    // Stock rows and accounts are written only after every day has run, so they reflect the final
    // figures.
    writeFinalRows();
    tx_->commit();
    tx_.reset();
    progress(QStringLiteral("checkpoint"), 0, 1);
    // TRUNCATE folds the write-ahead log into the main file and empties it before full disk sync
    // is turned back on.
    db_->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db_->scalar(QStringLiteral("PRAGMA synchronous=FULL"));
    progress(QStringLiteral("checkpoint"), 1, 1);

    ShopCounts counts;
    QStringList names;
    {
        // Counts every table in the file, including the lookup tables, keyed by lower-case name.
        Statement tables = db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (tables.step())
            names << tables.value(0).toString();
    }
    for (const QString& t : names)
        counts[t.toLower()] = db.scalar(QStringLiteral("SELECT count(*) FROM ") + Database::quoteIdentifier(t)).toLongLong();
    // Releases the writers' prepared statements while the file is still open; `file` is destroyed
    // when the function returns.
    for (auto* w : {&xsdZb_, &xsdMx_, &xtdZb_, &xtdMx_, &rkdZb_, &rkdMx_, &thdZb_, &thdMx_, &czZb_, &czMx_, &pddZb_,
                    &pddMx_, &skdZb_, &skdMx_, &fkdZb_, &fkdMx_, &srd_, &zcd_, &czd_, &djfZb_, &djfMx_, &jfxg_})
        w->reset();
    db_ = nullptr;
    return counts;
}

// One sales slip, written whether or not it is approved, with a number from today's counter.
void Generator::sale(int day)
{
    const Operator& op = someOperator();
    // 35% of sales go to a member.
    const bool member = rng_.chance(0.35);
    Customer& c = customers_[member ? size_t(someMember()) : 0];
    const QString id = nextNumber(QStringLiteral("XSD"), op);
    // The last days still hold a few documents nobody has checked out yet.
    const bool approved = day < today_ - 2 || rng_.chance(0.95);
    // The member's level at the moment of sale; walk-ins pay full price.
    const int factor = member ? levels_[size_t(c.level)].factorPercent : 100;
    // Sales use the line counts in order, one per sale.
    const int lineCount = linesOfSale_[nextSale_++];
    qint64 quantity = 0, total = 0, margin = 0, pointsBase = 0;
    for (int i = 0; i < lineCount; ++i) {
        const int row = someSaleRow();
        StockRow& r = rows_[size_t(row)];
        const Goods& g = goods_[size_t(r.goods)];
        // 85% of lines are one piece, the rest 2 or 3.
        const qint64 sl = rng_.chance(0.85) ? 1 : rng_.range(2, 3);
        if (approved)
            ensureStock(row, sl);
        // Read after ensureStock, because a restock can change the average.
        const qint64 cost = r.cost;
        const int lineFactor = g.discountable ? factor : 100;
        // Retail 24900 at 95% is 23655 per piece.
        const qint64 price = Percent(g.retail, lineFactor);
        const qint64 amount = price * sl;
        const qint64 lineMargin = amount - cost * sl;
        // Only member lines on goods that earn points count toward points; MXJF is one point per
        // whole yuan, truncated.
        const qint64 pointAmount = member && g.earnsPoints ? amount : 0;
        write(*xsdMx_, {id, g.code, g.name, g.barcode, g.model, g.unit, g.maker, r.colour, r.size, Money(g.retail),
                        double(sl), lineFactor / 100.0, Money(price), Money(amount), Money(cost), Money(lineMargin),
                        g.discountable ? 1 : 0, g.earnsPoints ? 1 : 0, Money(pointAmount), double(pointAmount / 100)});
        if (approved)
            post(r, -sl, -cost * sl, 0);
        quantity += sl;
        total += amount;
        margin += lineMargin;
        pointsBase += pointAmount;
    }
    // The payment split: cash + stored value + card + voucher + credit - change = total.
    qint64 cash = 0, stored = 0, card = 0, credit = 0, change = 0;
    // Exactly one way pays the whole total: stored value, credit, card, or cash with change.
    if (member && c.balance >= total && rng_.chance(0.4))
        stored = total;
    else if (member && rng_.chance(0.03))
        credit = total;
    else if (rng_.chance(0.45))
        card = total;
    else {
        // Cash is rounded up to 10 yuan: 23655 becomes 24000, and change is 345.
        cash = (total + 999) / 1000 * 1000;  // notes: rounded up to 10 yuan
        change = cash - total;
    }
    // One point per whole yuan: 23655 gives 236 points.
    const qint64 points = pointsBase / 100;
    qint64 open = credit, settled = 0;
    // A credit sale due 5 to 60 days later is scheduled if it falls in range; the slip then shows
    // it as already repaid (HK) rather than owed (QK). Otherwise it stays open.
    if (approved && credit > 0) {
        const int settleDay = day + int(rng_.range(5, 60));
        if (settleDay <= today_) {
            // Partner index from the customer's position in customers_.
            OpenAmount a{id, date_, op.name, op.name, int(&c - customers_.data()), quantity, total, 0, credit, true};
            settlements_[size_t(settleDay)].push_back(a);
            open = 0;
            settled = credit;
        }
    }
    write(*xsdZb_, {id, date_, timeOfDay(), c.code, c.name, op.name, op.name, double(quantity), Money(total),
                    Money(cash), Money(stored), Money(card), 0.0, Money(change), Money(open), Money(settled),
                    Money(margin), double(points), QString(), approved ? QStringLiteral("T") : QStringLiteral("F")});
    if (approved) {
        // Arrears rise by the credit even when a settlement is scheduled; settle() lowers them on
        // the due day.
        postCustomer(c, total, credit, stored, points);
        c.lastDay = date_;
    }
}

// A sales return: always approved, 1 or 2 lines of one piece each, priced at the customer's
// current level.
void Generator::salesReturn()
{
    const Operator& op = someOperator();
    // Half of returns are from a member.
    const bool member = rng_.chance(0.5);
    Customer& c = customers_[member ? size_t(someMember()) : 0];
    const QString id = nextNumber(QStringLiteral("XTD"), op);
    const int factor = member ? levels_[size_t(c.level)].factorPercent : 100;
    const int lineCount = int(rng_.range(1, 2));
    qint64 quantity = 0, total = 0, margin = 0;
    for (int i = 0; i < lineCount; ++i) {
        const int row = someSaleRow();
        StockRow& r = rows_[size_t(row)];
        const Goods& g = goods_[size_t(r.goods)];
        const int lineFactor = g.discountable ? factor : 100;
        const qint64 price = Percent(g.retail, lineFactor);
        const qint64 cost = r.cost;
        const qint64 lineMargin = price - cost;
        write(*xtdMx_, {id, g.code, g.name, g.barcode, g.model, g.unit, g.maker, r.colour, r.size, Money(g.retail),
                        1.0, lineFactor / 100.0, Money(price), Money(price), Money(cost), Money(lineMargin),
                        g.discountable ? 1 : 0, g.earnsPoints ? 1 : 0});
        // The piece comes back at the current average cost, so the average stays put.
        post(r, 1, cost, 0);
        ++quantity;
        total += price;
        margin += lineMargin;
    }
    write(*xtdZb_, {id, date_, c.code, c.name, op.name, op.name, double(quantity), Money(total), Money(total), 0.0,
                    0.0, 0.0, Money(margin), QString(), QStringLiteral("T")});
    // Spending falls by the refund; points are not taken back.
    postCustomer(c, -total, 0, 0, 0);
}

// A rental order. It may be only reserved, rented, or rented and returned, depending on where its
// days fall against the last day; all stages are written on the one entry date.
void Generator::rental(int day)
{
    const Operator& op = someOperator();
    // 90% of rentals go to a member.
    const bool member = rng_.chance(0.9);
    Customer& c = customers_[member ? size_t(someMember()) : 0];
    const QString id = nextNumber(QStringLiteral("CZGHD"), op);
    const bool reserved = rng_.chance(0.7);
    // 70% are reservations that go out 3 to 60 days later; the rest go out today. A reservation
    // going out past the last day is never rented.
    const int out = reserved ? day + int(rng_.range(3, 60)) : day;
    const int rentDays = int(rng_.range(1, 3));
    const int back = out + rentDays;
    // A draft (0.5%) is never rented, and no reservation money is taken.
    const bool draft = rng_.chance(0.005);
    const bool rented = !draft && out <= today_;
    // Returned needs both rented and the return day on or before the last day; for example, out in
    // five days with 3 rental days before a 4-day end is rented but not returned.
    const bool returned = rented && back <= today_;
    const int lineCount = rng_.chance(0.6) ? 1 : int(rng_.range(2, 3));

    qint64 deposit = 0, rent = 0, quantity = 0;
    struct RentalLine {
        int row;
        qint64 cost, stockAtEntry;
        QString state;
    };
    std::vector<RentalLine> lines;
    for (int i = 0; i < lineCount; ++i) {
        const int row = someRentalRow();
        const StockRow& r = rows_[size_t(row)];
        const Goods& g = goods_[size_t(r.goods)];
        QString state;
        if (returned) {
            // Early returns go straight back to stock on the return day.
            if (back < washFrom_) {
                events_[size_t(back)].push_back({RentalEvent::Back, row, 1, r.cost});
            } else {
                // From washFrom_ on, a piece is washed 1 to 4 days after return. A wash past the
                // last day leaves it out of stock in the waiting-to-wash state; 1.5% are marked
                // damaged and never come back.
                const int washed = back + int(rng_.range(1, 4));
                if (washed > today_)
                    state = QStringLiteral("待清洗");
                else if (rng_.chance(0.015))
                    state = QStringLiteral("损坏");
                else {
                    state = QStringLiteral("已清洗并入库");
                    events_[size_t(washed)].push_back({RentalEvent::Back, row, 1, r.cost});
                }
            }
        }
        // Stock at entry is taken before this line moves any pieces.
        lines.push_back({row, r.cost, r.quantity, state});
        // Today's scheduled events have already run, so a same-day rental posts directly. A later
        // one is queued as an Out event for its day.
        if (rented && out == day) {
            // Rented on the spot: the goods leave now (today's events have run already).
            ensureStock(row, 1);
            post(rows_[size_t(row)], -1, -lines.back().cost, 1);
        } else if (rented) {
            events_[size_t(out)].push_back({RentalEvent::Out, row, 1, lines.back().cost});
        }
        // Deposit and rent add up per piece.
        deposit += g.deposit;
        rent += g.rent;
        ++quantity;
    }
    for (const RentalLine& l : lines) {
        const StockRow& r = rows_[size_t(l.row)];
        const Goods& g = goods_[size_t(r.goods)];
        write(*czMx_, {id, g.code, g.name, g.barcode, g.model, g.unit, g.maker, r.colour, r.size, Money(l.cost),
                       double(l.stockAtEntry), 1.0, double(rentDays), Money(g.deposit), Money(g.rent), Money(g.rent),
                       Money(g.retail), l.state});
    }

    // Stage money as the approvals leave it.
    const qint64 due = deposit + rent;
    // 30% of the amount due, rounded up to whole yuan: deposit 180000 plus rent 34000 give due
    // 214000, and the reservation is 64200.
    const qint64 reservation = reserved && !draft ? (Percent(due, 30) + 99) / 100 * 100 : 0;
    const QString reservationMethod = reservation ? method(c, reservation) : QString();
    if (reservation)
        postCustomer(c, reservation, due - reservation, reservationMethod == kStoredValue ? reservation : 0, 0);
    const qint64 rentalMoney = rented ? due - reservation : 0;
    const QString rentalMethod = rented ? method(c, rentalMoney) : QString();
    if (rented) {
        // Rental: the rest is paid, the rent earns points, the reservation's arrears are gone.
        postCustomer(c, rentalMoney, -(reservation ? due - reservation : 0),
                     rentalMethod == kStoredValue ? rentalMoney : 0, rent / 100);
        // yyyy-MM-dd texts compare in date order, so max keeps the later day; an empty lastDay is
        // always smaller.
        c.lastDay = std::max(c.lastDay, date_);  // the approvals set it to the document date
    }
    const qint64 returnMoney = returned ? -deposit : 0;
    // The deposit goes back to stored value if the rental was paid that way, otherwise in cash; a
    // negative balanceUsed puts it back on the balance.
    const QString returnMethod = returned ? (rentalMethod == kStoredValue ? kStoredValue : QStringLiteral("现金")) : QString();
    if (returned)
        postCustomer(c, returnMoney, 0, returnMethod == kStoredValue ? returnMoney : 0, 0);
    // Not reserved but returned: taken is due - deposit, which is the rent, and open is due - rent
    // - deposit = 0. Reserved only: open is due minus the reservation.
    const qint64 taken = reservation + rentalMoney + returnMoney;
    const qint64 open = returned ? due - taken - deposit : due - taken;
    const QString t = QStringLiteral("T"), f = QStringLiteral("F");
    // SSYJ shows the deposit only once rented; QK_YY is what the reservation left unpaid.
    write(*czZb_, {id, date_, op.name, op.name, c.code, c.name, c.wedding, dateOf(out), dateOf(back), double(rentDays),
                   Money(rented ? deposit : 0), Money(reservation), reservation ? date_ : QString(), reservationMethod,
                   Money(rentalMoney), rented ? dateOf(out) : QString(), rentalMethod, Money(returnMoney),
                   returned ? dateOf(back) : QString(), returnMethod, reservation ? t : f, rented ? t : f,
                   returned ? t : f, Money(deposit), Money(rent), Money(due), Money(taken), Money(open),
                   Money(reservation ? due - reservation : 0), 0.0, QStringLiteral("计次收费"),
                   c.cardType, c.validUntil, QString(), double(quantity), Money(rent)});
}

void Generator::recharge()
{
    // Only members recharge.
    Customer& c = customers_[size_t(someMember())];
    const QString id = nextNumber(QStringLiteral("CZD"), someOperator());
    // Recharges of 500 to 5000 yuan.
    static const std::array<qint64, 5> amounts = {50000, 100000, 200000, 300000, 500000};
    const qint64 paid = amounts[size_t(rng_.range(0, 4))];
    // A 10% bonus on top: 100000 adds 10000, so the card gains 110000.
    const qint64 bonus = Percent(paid, 10);
    // One point per 10 yuan paid, bonus excluded: 100000 gives 100.
    const qint64 points = paid / 1000;
    write(*czd_, {id, c.code, c.name, date_, Money(paid), Money(bonus), Money(paid + bonus), double(points), QString(),
                  QStringLiteral("T")});
    // Adds to balance and points but not to spending.
    postCustomer(c, 0, 0, -(paid + bonus), points);
}

void Generator::redemption()
{
    // A member with enough points left chooses one or two gifts.
    const int first = someMember();
    // Walk-in excluded.
    const int members = int(customers_.size()) - 1;
    for (int attempt = 0; attempt < members; ++attempt) {
        // Walks through member indexes from the random start with a fixed stride, modulo the
        // member count.
        Customer& c = customers_[size_t((first - 1 + attempt * 7919) % members + 1)];
        size_t gift = size_t(rng_.range(0, qint64(gifts_.size()) - 1));
        qint64 quantity = rng_.chance(0.8) ? 1 : 2;
        // After 50 tries the request drops to one of the 200-point gift.
        if (attempt > 50) {  // few members have points yet: the cheapest gift
            gift = 0;
            quantity = 1;
        }
        const qint64 points = gifts_[gift].second * quantity;
        // Only points not yet redeemed can be spent.
        if (c.points - c.redeemed < points)
            continue;
        const Operator& op = someOperator();
        const QString id = nextNumber(QStringLiteral("DJFD"), op);
        write(*djfMx_, {id, giftCodes_[gift], gifts_[gift].first, QStringLiteral("个"), double(quantity),
                        double(gifts_[gift].second), QString()});
        write(*djfZb_, {id, op.name, op.name, c.code, c.name, date_, double(points), double(quantity), QString(),
                        QStringLiteral("T"), double(points)});
        c.redeemed += points;
        giftStock_[gift] -= quantity;
        // One redemption per call; if no member qualifies, nothing is written.
        return;
    }
}

void Generator::voucher(bool expense)
{
    const QString id = nextNumber(expense ? QStringLiteral("ZCD") : QStringLiteral("SRD"), someOperator());
    // Builds a vector from the item list on each call, because pick() takes a std::vector.
    const QString item = expense ? rng_.pick(std::vector<QString>(kExpenseItems.begin(), kExpenseItems.end()))
                                 : rng_.pick(std::vector<QString>(kIncomeItems.begin(), kIncomeItems.end()));
    // 50 to 8000 yuan in 10-yuan steps.
    const qint64 amount = rng_.range(5, 800) * 1000;
    write(expense ? *zcd_ : *srd_, {id, item, date_, Money(amount), QString()});
}

void Generator::purchaseReturn()
{
    const Operator& op = someOperator();
    // Any supplier, including index 0, code "001".
    const int supplier = int(rng_.range(0, qint64(suppliers_.size()) - 1));
    const QString id = nextNumber(QStringLiteral("THD"), op);
    const int lineCount = int(rng_.range(1, 3));
    qint64 quantity = 0, total = 0;
    for (int i = 0; i < lineCount; ++i) {
        int row = someSaleRow();
        // Up to 20 retries for a sale row with stock; the last pick may still be empty.
        for (int attempt = 0; attempt < 20 && rows_[size_t(row)].quantity <= 0; ++attempt)
            row = someSaleRow();
        StockRow& r = rows_[size_t(row)];
        const Goods& g = goods_[size_t(r.goods)];
        // Never returns more than is on hand; an empty row's line is skipped, and if all are
        // skipped the header is still written with zero totals.
        const qint64 sl = std::min<qint64>(r.quantity, rng_.range(1, 3));
        if (sl <= 0)
            continue;
        write(*thdMx_, {id, g.code, g.name, g.barcode, g.model, g.unit, g.maker, r.colour, r.size, double(sl),
                        Money(r.cost), Money(r.cost * sl)});
        total += r.cost * sl;
        quantity += sl;
        // Goes out at the current average cost, so the returned value equals the line amount.
        post(r, -sl, -r.cost * sl, 0);
    }
    write(*thdZb_, {id, date_, supplier ? QStringLiteral("%1").arg(supplier + 1, 3, 10, QLatin1Char('0')) : QStringLiteral("001"),
                    suppliers_[size_t(supplier)], op.name, op.name, double(quantity), Money(total), Money(total), 0.0,
                    0.0, QString(), QStringLiteral("T")});
    // Lowers the supplier's purchase total; the return is settled in full, so the amount owed is
    // not touched.
    supplierTotal_[size_t(supplier)] -= total;
}

void Generator::stocktaking()
{
    const Operator& op = someOperator();
    const QString id = nextNumber(QStringLiteral("PDD"), op);
    // Up to 40 draws; repeated rows are skipped, so the count may have fewer lines.
    const int lineCount = std::min<int>(40, int(saleRows_.size()));
    qint64 difference = 0, value = 0;
    std::vector<int> chosen;
    for (int i = 0; i < lineCount; ++i) {
        const int row = saleRows_[size_t(rng_.range(0, qint64(saleRows_.size()) - 1))];
        if (std::find(chosen.begin(), chosen.end(), row) != chosen.end())
            continue;
        chosen.push_back(row);
        StockRow& r = rows_[size_t(row)];
        const Goods& g = goods_[size_t(r.goods)];
        qint64 counted = r.quantity;
        // Below 0.1, one piece is missing if any are on hand; below 0.15, or below 0.1 at zero
        // stock, one extra is found; otherwise the count matches.
        const double u = rng_.unit();
        if (u < 0.1 && counted > 0)
            counted -= 1;
        else if (u < 0.15)
            counted += 1;
        const qint64 diff = counted - r.quantity;
        write(*pddMx_, {id, g.code, g.name, g.barcode, g.model, g.unit, g.maker, r.colour, r.size, double(r.quantity),
                        double(counted), double(diff), Money(counted * r.cost), Money(diff * r.cost),
                        Money(r.quantity * r.cost)});
        difference += diff;
        value += diff * r.cost;
        // The difference is posted at the current cost, so stock then equals the count.
        post(r, diff, diff * r.cost, 0);
    }
    write(*pddZb_, {id, date_, op.name, op.name, double(difference), Money(value), QStringLiteral("月末盘点"),
                    QStringLiteral("T")});
}

// Rewrites a member's total points, recording before and after with redeemed unchanged.
void Generator::pointsAdjustment()
{
    Customer& c = customers_[size_t(someMember())];
    const QString id = nextNumber(QStringLiteral("JFXG"), someOperator());
    const qint64 before = c.points;
    // A change of -200 to +500 in steps of 100, never below what is already redeemed: 350 with 200
    // redeemed and a draw of -2 gives 150, raised to 200.
    const qint64 after = std::max(c.redeemed, c.points + rng_.range(-2, 5) * 100);
    write(*jfxg_, {id, date_, c.code, c.name, double(before), double(c.redeemed), double(before - c.redeemed),
                   double(after), double(c.redeemed), double(after - c.redeemed)});
    c.points = after;
    if (c.autoUpgrade)
        c.level = levelOf(c.points);
}

// Receipts and payments settle the open amounts that fall due today, one
// document per customer or supplier.
void Generator::settle(int day)
{
    // Grouped by kind and partner, so each customer or supplier gets one document per day. The map
    // puts purchase payments (false) before sales receipts, and that order fixes numbering and
    // random draws.
    std::map<std::pair<bool, int>, std::vector<OpenAmount>> byPartner;
    for (const OpenAmount& a : settlements_[size_t(day)])
        byPartner[{a.sale, a.partner}].push_back(a);
    for (const auto& [key, amounts] : byPartner) {
        const auto& [sale, partner] = key;
        const Operator& op = someOperator();
        const QString id = nextNumber(sale ? QStringLiteral("SKD") : QStringLiteral("FKD"), op);
        qint64 paid = 0, total = 0, quantity = 0;
        for (const OpenAmount& a : amounts) {
            write(sale ? *skdMx_ : *fkdMx_,
                  {id, sale ? QStringLiteral("销售出库单") : QStringLiteral("采购入库单"), a.id, a.date, a.handler,
                   a.maker, double(a.quantity), Money(a.total), Money(a.paid), Money(a.open), Money(a.open)});
            // Each open amount is paid in full.
            paid += a.open;
            total += a.total;
            quantity += a.quantity;
        }
        if (sale) {
            Customer& c = customers_[size_t(partner)];
            write(*skdZb_, {id, date_, c.code, c.name, op.name, op.name, Money(paid), 0.0, QStringLiteral("T"),
                            double(quantity), Money(total)});
            // Takes back the arrears the credit sale added.
            c.arrears -= paid;
        } else {
            write(*fkdZb_, {id, date_, partner ? QStringLiteral("%1").arg(partner + 1, 3, 10, QLatin1Char('0')) : QStringLiteral("001"),
                            suppliers_[size_t(partner)], op.name, op.name, Money(paid), QStringLiteral("T"),
                            double(quantity), Money(total)});
            // Takes back the amount flushPurchases added for this receipt.
            supplierOpen_[size_t(partner)] -= paid;
        }
    }
}

// Today's purchase receipts: what ran short (and, on the first day, the opening
// stock), up to 50 lines a receipt, each from one supplier.
void Generator::flushPurchases(int day)
{
    // Batches of 50 lines, each batch with its own operator, supplier and number: 600 opening
    // lines give 12 receipts on day 0.
    for (size_t first = 0; first < purchaseToday_.size(); first += 50) {
        const size_t last = std::min(purchaseToday_.size(), first + 50);
        const Operator& op = someOperator();
        const int supplier = int(rng_.range(0, qint64(suppliers_.size()) - 1));
        const QString supplierCode =
            supplier ? QStringLiteral("%1").arg(supplier + 1, 3, 10, QLatin1Char('0')) : QStringLiteral("001");
        const QString id = nextNumber(QStringLiteral("RKD"), op);
        qint64 quantity = 0, total = 0;
        for (size_t i = first; i < last; ++i) {
            const PurchaseLine& p = purchaseToday_[i];
            const StockRow& r = rows_[size_t(p.row)];
            const Goods& g = goods_[size_t(r.goods)];
            write(*rkdMx_, {id, g.code, g.name, g.barcode, g.model, g.unit, g.maker, r.colour, r.size,
                            double(p.quantity), Money(p.price), Money(p.price * p.quantity)});
            quantity += p.quantity;
            total += p.price * p.quantity;
        }
        // Most receipts are paid at once; some on credit, paid a few weeks later.
        qint64 paidNow = total, open = 0, settled = 0;
        // 30% go on credit, paid 10 to 45 days later if that day is in range; the receipt then
        // shows it as repaid.
        if (rng_.chance(0.3)) {
            paidNow = 0;
            open = total;
            const int payDay = day + int(rng_.range(10, 45));
            if (payDay <= today_) {
                settlements_[size_t(payDay)].push_back({id, date_, op.name, op.name, supplier, quantity, total, 0, total, false});
                open = 0;
                settled = total;
            }
        }
        write(*rkdZb_, {id, date_, supplierCode, suppliers_[size_t(supplier)], op.name, op.name, double(quantity),
                        Money(total), Money(paidNow), Money(open), Money(settled), QString(), QStringLiteral("T")});
        supplierTotal_[size_t(supplier)] += total;
        // On credit receipts open + settled equals the total; settle() later subtracts the settled
        // part, so only unsettled amounts stay owed.
        supplierOpen_[size_t(supplier)] += open + settled;
    }
    // Cleared so the next day starts with no lines.
    purchaseToday_.clear();
}

// Writes the final state held in memory: stock rows, members, suppliers, gifts and number
// counters. Runs once, after all days.
void Generator::writeFinalRows()
{
    Database& db = *db_;
    progress(QStringLiteral("stock and accounts"), 0, 1);
    TableWriter stock(db, QStringLiteral("kc_kcdtb"),
                      {QStringLiteral("SPBM"), QStringLiteral("SCPH"), QStringLiteral("SCPH1"), QStringLiteral("KCSL"),
                       QStringLiteral("KCJE"), QStringLiteral("CBJJ"), QStringLiteral("JCSL")});
    // One row per stock key with final quantity, value, average cost and pieces lent.
    for (const StockRow& r : rows_)
        write(stock, {goods_[size_t(r.goods)].code, r.colour, r.size, double(r.quantity), Money(r.value),
                      Money(r.cost), double(r.lent)});

    TableWriter kh(db, QStringLiteral("bm_kh"),
                   {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("HYLX"), QStringLiteral("KH"),
                    QStringLiteral("XB"), QStringLiteral("DH"), QStringLiteral("SR"), QStringLiteral("SRBAK"),
                    QStringLiteral("HQ"),
                    QStringLiteral("JB"), QStringLiteral("JG"), QStringLiteral("ZK"), QStringLiteral("ZJF"),
                    QStringLiteral("DXJF"), QStringLiteral("SYJF"), QStringLiteral("LJXF"), QStringLiteral("ZHYE"),
                    QStringLiteral("ZHQK"), QStringLiteral("JP"), QStringLiteral("RQ"), QStringLiteral("YXQZ"),
                    QStringLiteral("ZJRQ"), QStringLiteral("TSJ"), QStringLiteral("DZ")});
    // Members only; index 0 is the walk-in customer, handled by the UPDATE below.
    for (size_t i = 1; i < customers_.size(); ++i) {
        const Customer& c = customers_[i];
        const Level& l = levels_[size_t(c.level)];
        auto orNull = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
        // The level's name and factor follow the customer's final level; ZJF is total points, DXJF
        // redeemed, SYJF what is left.
        write(kh, {c.code, c.name, c.cardType, c.card, c.sex, c.phone, orNull(c.birthday), orNull(c.lunarBirthday),
                   c.wedding, l.name,
                   QStringLiteral("原价"), l.factorPercent / 100.0, double(c.points), double(c.redeemed),
                   double(c.points - c.redeemed), Money(c.spending), Money(c.balance), Money(c.arrears), c.initials,
                   c.since, c.validUntil.isEmpty() ? QVariant() : QVariant(c.validUntil),
                   c.lastDay.isEmpty() ? QVariant() : QVariant(c.lastDay), c.autoUpgrade ? 1 : 0,
                   QStringLiteral("幸福路%1号").arg(i)});
    }
    const Customer& w = customers_[0];
    // Updates the walk-in customer's existing row; this code never inserts it.
    db.exec(QStringLiteral("UPDATE bm_kh SET LJXF = ?, ZHQK = ?, ZHYE = ?, ZJRQ = ? WHERE BM = ?"),
            {Money(w.spending), Money(w.arrears), Money(w.balance), w.lastDay, w.code});

    TableWriter ghs(db, QStringLiteral("bm_ghs"),
                    {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("LXR"), QStringLiteral("DH"),
                     QStringLiteral("LJJE"), QStringLiteral("ZHQK")});
    // Suppliers 1 onward get codes 002 and up with their totals and amounts owed; index 0 is
    // updated below under code 001.
    for (size_t i = 1; i < suppliers_.size(); ++i)
        write(ghs, {QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), suppliers_[i], kSurnames[i % 20] + QStringLiteral("经理"),
                    QStringLiteral("0571-8%1").arg(qint64(1000000 + i * 7919), 7, 10, QLatin1Char('0')),
                    Money(supplierTotal_[i]), Money(supplierOpen_[i])});
    db.exec(QStringLiteral("UPDATE bm_ghs SET LJJE = ?, ZHQK = ? WHERE BM = ?"),
            {Money(supplierTotal_[0]), Money(supplierOpen_[0]), QStringLiteral("001")});

    TableWriter jfsp(db, QStringLiteral("bm_jfsp"),
                     {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("DW"), QStringLiteral("KCSL"),
                      QStringLiteral("JF")});
    // Gift stock after all redemptions.
    for (size_t i = 0; i < gifts_.size(); ++i)
        write(jfsp, {giftCodes_[i], gifts_[i].first, QStringLiteral("个"), double(giftStock_[i]), double(gifts_[i].second)});

    // Each operator's counter row holds the last day it numbered a document of a type.
    db.exec(QStringLiteral("DELETE FROM GG_XZ"));
    TableWriter xz(db, QStringLiteral("GG_XZ"),
                   {QStringLiteral("YGBM"), QStringLiteral("DJLX"), QStringLiteral("RQ"), QStringLiteral("DJSL")});
    for (const auto& [key, last] : lastDayOf_)
        write(xz, {key.first, key.second, last.first, last.second});
    progress(QStringLiteral("stock and accounts"), 1, 1);
}

}  // namespace

// Writes *size only on a match; on no match it returns false and leaves *size as it was.
bool ShopSizeByName(const QString& name, ShopSize* size)
{
    for (const ShopSize& s : Sizes()) {
        if (s.name == name) {
            *size = s;
            return true;
        }
    }
    return false;
}

// Size names in Sizes() order: small, medium, large.
QStringList ShopSizeNames()
{
    QStringList names;
    for (const ShopSize& s : Sizes())
        names << s.name;
    return names;
}

// A fresh generator per call, so each call starts from the options' seed and needs a path that
// does not exist yet.
ShopCounts MakeShop(const ShopOptions& options)
{
    Generator generator(options);
    return generator.run();
}

}  // namespace zq::bench
