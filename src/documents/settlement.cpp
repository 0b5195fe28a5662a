#include "settlement.h"

#include "customer_account.h"
#include "document_numbering.h"

namespace zq {

namespace {

QString q(const QString& table)
{
    return Database::quoteIdentifier(table);
}

const QString Approved = QStringLiteral("T");

QVariantMap rowMap(const Statement& s)
{
    QVariantMap row;
    for (int i = 0; i < s.columnCount(); ++i)
        row.insert(s.columnName(i).toUpper(), s.value(i));
    return row;
}

// The kind of settled document a line names, by its DJLX; null for another text.
const SettledDocumentKind* kindOfLine(const SettlementKind& kind, const QString& lineKind)
{
    if (lineKind == kind.debts.lineKind)
        return &kind.debts;
    if (lineKind == kind.returns.lineKind)
        return &kind.returns;
    return nullptr;
}

// QK -= BCSK and HK += BCSK (a return with BCSK negated), `direction` -1 for the
// cancel. Several lines may name one document: their BCSK are added up, as the old
// engine applied every matching line.
void settle(Database& db, const SettlementKind& kind, const SettledDocumentKind& doc, const QString& number,
            const QString& partnerCode, int direction)
{
    const QString settledNow =
        QStringLiteral("(SELECT coalesce(SUM(coalesce(s.BCSK,0)),0) FROM %1 s WHERE s.ID=:doc AND s.DJLX=:kind "
                       "AND s.DJ_ID=%2.ID)")
            .arg(q(kind.tables.lines), q(doc.table));
    Statement s = db.prepare(
        QStringLiteral("UPDATE %1 SET QK=round(coalesce(QK,0) - :factor * %2, 2), "
                       "HK=round(coalesce(HK,0) + :factor * %2, 2) "
                       "WHERE SH=:flag AND ID IN (SELECT DJ_ID FROM %3 WHERE ID=:doc AND DJLX=:kind) "
                       "AND EXISTS (SELECT 1 FROM %4 WHERE BM=:partner)")
            .arg(q(doc.table), settledNow, q(kind.tables.lines), q(kind.partnerTable)));
    s.bind(QStringLiteral(":factor"), doc.sign * direction);
    s.bind(QStringLiteral(":flag"), Approved);
    s.bind(QStringLiteral(":doc"), number);
    s.bind(QStringLiteral(":kind"), doc.lineKind);
    s.bind(QStringLiteral(":partner"), partnerCode);
    s.exec();
}

// Every listed document must be an approved document of the receipt's partner:
// a stored line kept after the partner was changed would otherwise settle (and
// lower the arrears of) someone else's debt, and a document approved no more
// would lower the arrears without being settled.
void checkLines(Database& db, const SettlementKind& kind, const QList<QVariantMap>& lines, const QString& partnerCode)
{
    for (const QVariantMap& line : lines) {
        const QString docNumber = line.value(QStringLiteral("DJ_ID")).toString();
        if (docNumber.isEmpty())
            continue;
        const SettledDocumentKind* doc = kindOfLine(kind, line.value(QStringLiteral("DJLX")).toString());
        QVariantMap found;
        if (doc) {
            Statement s = db.prepare(QStringLiteral("SELECT %1 AS PARTNER, SH FROM %2 WHERE ID=?")
                                         .arg(q(kind.documentPartnerField), q(doc->table)));
            s.bind(1, docNumber);
            if (s.step())
                found = rowMap(s);
        }
        if (found.isEmpty() || found.value(QStringLiteral("SH")).toString().trimmed().toUpper() != Approved)
            throw DbError(QStringLiteral("单据“%1”不存在或未审核，不能在本单结算！").arg(docNumber));
        // The columns compare without regard to case, as the database does.
        if (found.value(QStringLiteral("PARTNER")).toString().compare(partnerCode, Qt::CaseInsensitive) != 0)
            throw DbError(
                QStringLiteral("单据“%1”不属于当前%2，不能在本单结算！").arg(docNumber, kind.partnerWord));
    }
}

}  // namespace

namespace {

// The two sides differ only in their tables, columns and words.
SettlementKind sideKind(bool receipt)
{
    SettlementKind k;
    k.tables = receipt ? DocumentTables{QStringLiteral("skd_zb"), QStringLiteral("skd_mx"), DocumentType::Receipt}
                       : DocumentTables{QStringLiteral("fkd_zb"), QStringLiteral("fkd_mx"), DocumentType::Payment};
    k.partnerTable = receipt ? QStringLiteral("bm_kh") : QStringLiteral("bm_ghs");
    k.partnerCodeField = receipt ? QStringLiteral("KHBM") : QStringLiteral("GHSBM");
    k.partnerNameField = receipt ? QStringLiteral("KHMC") : QStringLiteral("GHSMC");
    k.documentPartnerField = k.partnerCodeField;
    // What was paid on a document when it was made: the sale's SS and the return's SF;
    // the purchase receipt's SF and the purchase return's SS.
    k.debts = receipt ? SettledDocumentKind{QStringLiteral("xsd_zb"), QStringLiteral("销售出库单"), QStringLiteral("SS"), 1}
                      : SettledDocumentKind{QStringLiteral("rkd_zb"), QStringLiteral("采购入库单"), QStringLiteral("SF"), 1};
    k.returns = receipt
                    ? SettledDocumentKind{QStringLiteral("xtd_zb"), QStringLiteral("销售退货单"), QStringLiteral("SF"), -1}
                    : SettledDocumentKind{QStringLiteral("thd_zb"), QStringLiteral("采购退货单"), QStringLiteral("SS"), -1};
    k.storedValue = receipt;
    k.partnerWord = receipt ? QStringLiteral("客户") : QStringLiteral("供货商");
    return k;
}

}  // namespace

const SettlementKind& ReceiptSettlement()
{
    static const SettlementKind kind = sideKind(true);
    return kind;
}

const SettlementKind& PaymentSettlement()
{
    static const SettlementKind kind = sideKind(false);
    return kind;
}

std::optional<SettlementPartner> FindSettlementPartner(Database& db, const SettlementKind& kind, const QString& code)
{
    Statement s = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE BM=?").arg(q(kind.partnerTable)));
    s.bind(1, code);
    if (!s.step())
        return std::nullopt;
    const QVariantMap row = rowMap(s);
    SettlementPartner partner;
    partner.code = row.value(QStringLiteral("BM")).toString();
    partner.name = row.value(QStringLiteral("MC")).toString();
    if (kind.storedValue)
        partner.balance = Decimal::fromVariant(row.value(QStringLiteral("ZHYE")));
    return partner;
}

QList<QVariantMap> OpenDocumentLines(Database& db, const SettlementKind& kind, const QString& partnerCode)
{
    QList<QVariantMap> lines;
    if (partnerCode.isEmpty())
        return lines;
    for (const SettledDocumentKind* doc : {&kind.debts, &kind.returns}) {
        Statement s = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2=? AND SH=? AND QK<>0 ORDER BY rowid")
                                     .arg(q(doc->table), q(kind.documentPartnerField)));
        s.bindAll({partnerCode, Approved});
        while (s.step()) {
            const QVariantMap row = rowMap(s);
            const Decimal open = Decimal::fromVariant(row.value(QStringLiteral("QK")));
            const double owed = (doc->sign < 0 ? -open : open).toDouble();
            QVariantMap line;
            line.insert(QStringLiteral("DJLX"), doc->lineKind);
            line.insert(QStringLiteral("DJ_ID"), row.value(QStringLiteral("ID")));
            for (const char* field : {"RQ", "JBR", "ZDR", "ZSL", "ZJE", "BZ"})
                line.insert(QString::fromLatin1(field), row.value(QString::fromLatin1(field)));
            line.insert(QStringLiteral("SS"), row.value(doc->paidField.toUpper()));
            line.insert(QStringLiteral("QK"), owed);
            line.insert(QStringLiteral("BCSK"), owed);
            lines << line;
        }
    }
    return lines;
}

Decimal SettlementTotal(const RecordSet& lines)
{
    Decimal total;
    if (!lines.isOpen())
        return total;
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (!lines.value(row, QStringLiteral("DJ_ID")).toString().isEmpty())
            total = total + Decimal::fromVariant(lines.value(row, QStringLiteral("BCSK")));
    }
    return total;
}

void SettleDocuments(ApprovalContext& c, const SettlementKind& kind)
{
    const QVariantMap header = ReadStoredHeader(c.db, kind.tables.header, c.number);
    const QString stored = StoredApprovalFlag(c.db, kind.tables.header, c.number);
    // Another installation may have approved (or cancelled) it meanwhile: never twice.
    if (c.approve && stored == Approved)
        throw DbError(QStringLiteral("当前单据已审核，不能重复审核！"));
    if (!c.approve && stored != Approved)
        throw DbError(QStringLiteral("当前单据未审核，不能取消审核！"));

    const QString partnerCode = header.value(kind.partnerCodeField).toString();
    if (c.approve)
        checkLines(c.db, kind, ReadStoredLines(c.db, kind.tables.lines, c.number), partnerCode);

    const int direction = c.approve ? 1 : -1;
    settle(c.db, kind, kind.debts, c.number, partnerCode, direction);
    settle(c.db, kind, kind.returns, c.number, partnerCode, direction);

    // The amounts are bound: a negative total (a refund) is a number, never text after a minus.
    const Decimal cash = Decimal::fromVariant(header.value(QStringLiteral("SS")));
    const Decimal fromBalance = kind.storedValue ? Decimal::fromVariant(header.value(QStringLiteral("CS"))) : Decimal();
    const Decimal total = c.approve ? cash + fromBalance : -(cash + fromBalance);
    const Decimal balance = c.approve ? fromBalance : -fromBalance;
    if (kind.storedValue) {
        // The balance as it is now, under the write lock: never what the window showed.
        RequireStoredValue(c.db, partnerCode, balance);
        c.db.exec(QStringLiteral("UPDATE %1 SET ZHQK=round(coalesce(ZHQK,0) - ?, 2), ZHYE=round(coalesce(ZHYE,0) - ?, 2) "
                                 "WHERE BM=?")
                      .arg(q(kind.partnerTable)),
                  {total.toDouble(), balance.toDouble(), partnerCode});
    } else {
        c.db.exec(QStringLiteral("UPDATE %1 SET ZHQK=round(coalesce(ZHQK,0) - ?, 2) WHERE BM=?").arg(q(kind.partnerTable)),
                  {total.toDouble(), partnerCode});
    }
    WriteApprovalFlag(c.db, kind.tables.header, c.number, c.approve);
}

}  // namespace zq
