#include "sales_approval.h"

#include "customer_account.h"
#include "sales_lines.h"
#include "stock_posting.h"

namespace zq {

namespace {

// Each line at the cost it was entered with, never the row's average of today; the
// amount is rounded once, so the cancel takes back exactly what went out. `sign` -1
// takes the lines out of stock, +1 puts them back.
QStringList postLines(ApprovalContext& c, int sign)
{
    StockPosting posting(c.db, NegativeStock::RefuseWhenSet);
    for (const QVariantMap& line : ReadStoredLines(c.db, c.tables.lines, c.number)) {
        const Decimal quantity = Decimal::fromVariant(line.value(QStringLiteral("SL")));
        const Decimal value = RoundHalfUp2(Decimal::fromVariant(line.value(QStringLiteral("JJ"))) * quantity);
        StockMove move;
        move.SPBM = line.value(QStringLiteral("SPBM")).toString();
        move.SCPH = line.value(QStringLiteral("SCPH")).toString();
        move.SCPH1 = line.value(QStringLiteral("SCPH1")).toString();
        move.YXQZ = line.value(QStringLiteral("YXQZ")).toString();
        move.dQ = sign > 0 ? quantity : -quantity;
        move.dV = sign > 0 ? value : -value;
        posting.post(move);
    }
    return posting.warnings();
}

}  // namespace

void ApproveSale(ApprovalContext& c)
{
    const QVariantMap header = ReadStoredHeader(c.db, c.tables.header, c.number);
    const auto money = [&](const char* field) { return Decimal::fromVariant(header.value(QString::fromLatin1(field))); };
    const QStringList warnings = postLines(c, c.approve ? -1 : 1);

    // The last purchase date is the document's in both directions (the older date is not kept).
    c.db.exec(QStringLiteral("UPDATE bm_kh SET ZJRQ=(SELECT x.RQ FROM xsd_zb x WHERE x.ID=?) "
                             "WHERE BM=(SELECT x.KHBM FROM xsd_zb x WHERE x.ID=?)"),
              {c.number, c.number});
    PostCustomerAccount(c.db, header.value(QStringLiteral("KHBM")).toString(), c.approve, money("ZJE"), money("QK"),
                        money("SS_CZ"), money("JF"));
    WriteApprovalFlag(c.db, c.tables.header, c.number, c.approve);
    c.warnings << warnings;
}

void ApproveSalesReturn(ApprovalContext& c)
{
    const QVariantMap header = ReadStoredHeader(c.db, c.tables.header, c.number);
    const auto money = [&](const char* field) { return MoneyValue(header.value(QString::fromLatin1(field)), QString::fromLatin1(field)); };
    const QStringList warnings = postLines(c, c.approve ? 1 : -1);
    // The approval takes the open amount from the stored total and refund, whatever a
    // window left in QK; the cancel takes back exactly what the approval stored.
    Decimal open = money("QK");
    if (c.approve) {
        open = SalesReturnOpenAmount(header.value(QStringLiteral("ZJE")), money("SF"));
        c.db.exec(QStringLiteral("UPDATE xtd_zb SET QK=? WHERE ID=?"), {open.toDouble(), c.number});
    }
    PostCustomerAccount(c.db, header.value(QStringLiteral("KHBM")).toString(), !c.approve, money("ZJE"), open,
                        Decimal(), money("JF"));
    WriteApprovalFlag(c.db, c.tables.header, c.number, c.approve);
    c.warnings << warnings;
}

}  // namespace zq
