/*
 * Holds the customer price levels and moves a customer's running totals in bm_kh.
 * PostCustomerAccount reads the customer's row, applies the signed amounts in memory and refuses
 * any result that leaves stored value or remaining points short. It may then pick a new level from
 * bm_khjb, and writes everything back under a savepoint. StoredValueCovers is the balance rule
 * shared by that posting and by RequireStoredValue, which checks a spend before posting.
 */
#include "customer_account.h"


namespace zq {

const QStringList& CustomerPriceLevels()
{
    // The list is built once, on first use. Its order follows the goods' price columns, and the
    // first entry is the plain level that PlainPriceLevel returns.
    static const QStringList levels = {QStringLiteral("原价"), QStringLiteral("售价一"), QStringLiteral("售价二"),
                                       QStringLiteral("售价三"), QStringLiteral("售价四"), QStringLiteral("售价五")};
    return levels;
}

const QString& PlainPriceLevel()
{
    return CustomerPriceLevels().first();
}

namespace {

// A yes/no column: stored as 1/0; a text "T"/"True"/"Y" from older data also counts as yes.
bool isYes(const QVariant& value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        // Numeric text is tried first, so "1" gives yes and "0.0" gives no; "F", an empty text or
        // any other word gives no.
        bool numeric = false;
        const double number = text.toDouble(&numeric);
        if (numeric)
            return number != 0;
        return text.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0
               || text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
               || text.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    }
    default:
        // For numbers and booleans, any non-zero value is yes.
        return value.toDouble() != 0;
    }
}

}  // namespace

bool StoredValueCovers(const Decimal& balance, const Decimal& spend)
{
    // Examples: a balance of 50 with a spend of 80 is refused; a spend of 0 or less passes even
    // when the balance is negative.
    return spend <= Decimal() || spend <= balance;
}

void RequireStoredValue(Database& db, const QString& customerCode, const Decimal& spend)
{
    Statement row = db.prepare(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM=? ORDER BY rowid LIMIT 1"));
    row.bind(1, customerCode);
    if (!row.step())
        throw DbError(QStringLiteral("客户“%1”不存在，无法更新客户账户！").arg(customerCode));
    if (!StoredValueCovers(MoneyValue(row.value(0), QStringLiteral("bm_kh.ZHYE")), spend))
        throw AccountShort(StoredValueShortMessage);
}

void PostCustomerAccount(Database& database, const QString& customerCode, bool add, const Decimal& spending,
                         const Decimal& arrears, const Decimal& storedValueUsed, const Decimal& points)
{
    Transaction tx(database);  // a savepoint inside the caller's transaction

    qint64 rowId = 0;
    Decimal spent, owed, balance, totalPoints, redeemed;
    bool autoUpgrade = false;
    {
        Statement row = database.prepare(QStringLiteral(
            "SELECT rowid, LJXF, ZHQK, ZHYE, ZJF, DXJF, TSJ FROM bm_kh WHERE BM=? ORDER BY rowid LIMIT 1"));
        row.bind(1, customerCode);
        // An unknown code must not quietly add a half-empty customer row.
        if (!row.step())
            throw DbError(QStringLiteral("客户“%1”不存在，无法更新客户账户！").arg(customerCode));
        rowId = row.value(0).toLongLong();
        spent = MoneyValue(row.value(1), QStringLiteral("bm_kh.LJXF"));
        owed = MoneyValue(row.value(2), QStringLiteral("bm_kh.ZHQK"));
        balance = MoneyValue(row.value(3), QStringLiteral("bm_kh.ZHYE"));
        totalPoints = MoneyValue(row.value(4), QStringLiteral("bm_kh.ZJF"));
        redeemed = MoneyValue(row.value(5), QStringLiteral("bm_kh.DXJF"));
        autoUpgrade = isYes(row.value(6));
    }

    // Keeping both before-values lets the checks below refuse only a change that lowers a figure.
    // A balance of 100 with 30 used leaves 70 and passes; 130 used would leave -30 and is refused;
    // a reversal that raises ZHYE always passes.
    const Decimal balanceBefore = balance;
    const Decimal remainingBefore = totalPoints - redeemed;
    const Decimal p = TruncatePoints(points);
    if (add) {
        spent += spending;
        totalPoints += p;
        owed += arrears;
        balance -= storedValueUsed;
    } else {
        spent -= spending;
        totalPoints -= p;
        owed -= arrears;
        balance += storedValueUsed;
    }
    const Decimal remaining = totalPoints - redeemed;
    if (balance < balanceBefore && !StoredValueCovers(balanceBefore, balanceBefore - balance))
        throw AccountShort(StoredValueShortMessage);
    // Points example: a total of 50 with 45 redeemed leaves 5. Reversing 8 points gives a total of
    // 42 and -3 remaining, which is lower and below zero, so it throws.
    if (remaining < remainingBefore && remaining < Decimal())
        throw AccountShort(PointsShortMessage);

    QVariant levelName;
    QVariant levelFactor;
    bool levelFound = false;
    if (autoUpgrade) {
        // Level ranges are meant not to overlap; where they do, the first level entered wins.
        Statement level = database.prepare(QStringLiteral(
            "SELECT MC, ZK FROM bm_khjb WHERE QJF<=? AND (ZJF>? OR ZJF=0) ORDER BY rowid LIMIT 1"));
        // Both placeholders take the new total. A level whose upper bound ZJF is 0 has no upper
        // bound, so with levels 0–100 and 100–0 a total of 150 falls in the second.
        level.bind(1, totalPoints.toDouble());
        level.bind(2, totalPoints.toDouble());
        if (level.step()) {
            levelFound = true;
            levelName = level.value(0);
            levelFactor = level.value(1);
        }
    }

    // No level holds the total: keep JB and ZK, since the sales window prices by ZK.
    if (levelFound) {
        database.exec(QStringLiteral("UPDATE bm_kh SET LJXF=?, ZHQK=?, ZHYE=?, ZJF=?, SYJF=?, JB=?, ZK=? WHERE rowid=?"),
                      {spent.toDouble(), owed.toDouble(), balance.toDouble(), totalPoints.toDouble(),
                       remaining.toDouble(), levelName, levelFactor, rowId});
    } else {
        database.exec(QStringLiteral("UPDATE bm_kh SET LJXF=?, ZHQK=?, ZHYE=?, ZJF=?, SYJF=? WHERE rowid=?"),
                      {spent.toDouble(), owed.toDouble(), balance.toDouble(), totalPoints.toDouble(),
                       remaining.toDouble(), rowId});
    }
    tx.commit();
}

}  // namespace zq
