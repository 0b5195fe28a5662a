#include "recharge_rules.h"

#include "customer_account.h"
#include "db/search_text.h"

namespace zq {

namespace {

RechargeCustomer customerOf(const Statement& s)
{
    RechargeCustomer c;
    c.BM = s.value(0).toString();
    c.MC = s.value(1).toString();
    c.ZHYE = s.value(2);
    c.SYJF = s.value(3);
    return c;
}

}  // namespace

QList<RechargeCustomer> FindRechargeCustomers(Database& db, const QString& text, int limit)
{
    const QString pattern = LikeContainsPattern(text);
    return RunLookUp([&] {
        Statement s = db.prepare(QStringLiteral(
            "SELECT BM, MC, ZHYE, SYJF FROM bm_kh WHERE BM LIKE ?1 ESCAPE '\\' OR KH LIKE ?1 ESCAPE '\\' "
            "OR MC LIKE ?1 ESCAPE '\\' OR JP LIKE ?1 ESCAPE '\\' OR DH LIKE ?1 ESCAPE '\\' ORDER BY BM LIMIT ?2"));
        s.bindAll({pattern, limit});
        QList<RechargeCustomer> found;
        while (s.step())
            found << customerOf(s);
        return found;
    });
}

std::optional<RechargeCustomer> ReadRechargeCustomer(Database& db, const QString& code)
{
    Statement s = db.prepare(QStringLiteral("SELECT BM, MC, ZHYE, SYJF FROM bm_kh WHERE BM=?"));
    s.bindAll({code});
    if (!s.step())
        return std::nullopt;
    return customerOf(s);
}

Decimal RechargeTotal(const Decimal& amount, const Decimal& bonus)
{
    return amount + bonus;
}

void RechargeApprovalRule(ApprovalContext& c)
{
    const QVariantMap row = ReadStoredHeader(c.db, c.tables.header, c.number);
    const QString flag = StoredApprovalFlag(c.db, c.tables.header, c.number);
    if (c.approve && flag == QLatin1String("T"))
        throw DbError(QStringLiteral("当前充值单已审核。"));
    if (!c.approve && flag != QLatin1String("T"))
        throw DbError(QStringLiteral("当前充值单未审核。"));
    const QString code = row.value(QStringLiteral("KHBM")).toString();
    const Decimal total = Decimal::fromVariant(row.value(QStringLiteral("ZJE")));
    const Decimal points = Decimal::fromVariant(row.value(QStringLiteral("ZSJF")));
    // The recharge is stored value spent backwards: approving raises ZHYE by the total, a
    // cancel takes it back and is refused when the customer has spent part of it meanwhile.
    // Throws for a customer that is gone, which rolls everything back.
    PostCustomerAccount(c.db, code, c.approve, Decimal(0), Decimal(0), -total, points);
    WriteApprovalFlag(c.db, c.tables.header, c.number, c.approve);
}

}  // namespace zq
