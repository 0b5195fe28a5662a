/*
 * Persists document windows' data. StoreDocument writes the header and lines and, for a new
 * document, commits its number, all inside one Transaction. When another stored header already
 * holds the proposed number, it renumbers through NextFreeDocumentNumber. A test hook set by
 * SetBeforeStoreHook runs just before that transaction. RunApproval runs a document type's rule
 * and an optional second save in one transaction; the rules read through ReadStoredHeader,
 * ReadStoredLines and StoredApprovalFlag and end with WriteApprovalFlag. Deletion and generic
 * queries use the same quoted table names and bound numbers.
 */
#include "document_store.h"

#include "data_module.h"
#include "document_numbering.h"

namespace zq {

namespace {

// Table names are quoted through Database::quoteIdentifier before being pasted into SQL text; the
// numbers themselves are always bound as parameters.
QString q(const QString& table)
{
    return Database::quoteIdentifier(table);
}

// A number counts as used when any header row holds it or, for a kind with a lines table, any line
// row does. Kinds with an empty lines name check the header alone.
bool numberUsed(Database& db, const DocumentTables& tables, const QString& number)
{
    if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE ID=? LIMIT 1").arg(q(tables.header)), {number}).isValid())
        return true;
    return !tables.lines.isEmpty() &&
           db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE ID=? LIMIT 1").arg(q(tables.lines)), {number}).isValid();
}

// The width of the counter at the end of a number is 4 digits when the login's ShortNumberMode is
// "T", otherwise 5. NextFreeDocumentNumber's capacity follows from it: 9999 or 99999.
int counterDigits()
{
    return dm().login.ShortNumberMode == QLatin1String("T") ? 4 : 5;
}

// The stored header row of another document holding the number (not the row
// this window loaded, whose rowid is `ownRowId`).
bool takenByAnother(Database& db, const DocumentTables& tables, const QString& number, qint64 ownRowId)
{
    Statement s = db.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE ID=?").arg(q(tables.header)));
    s.bind(1, number);
    // Several stored rows may share the number. Any one whose rowid differs from ownRowId makes it
    // taken; no row at all leaves it free.
    while (s.step()) {
        if (s.value(0).toLongLong() != ownRowId)
            return true;
    }
    return false;
}

std::function<void()>& beforeStoreHook()
{
    // A function-local static, so SetBeforeStoreHook and StoreDocument share the one hook.
    // Default-constructed, it is empty and StoreDocument skips it.
    static std::function<void()> hook;
    return hook;
}

QVariantMap rowMap(const Statement& s)
{
    QVariantMap row;
    // Keys keep the column names as the statement reports them, unlike QueryRows, which
    // upper-cases them.
    for (int i = 0; i < s.columnCount(); ++i)
        row.insert(s.columnName(i), s.value(i));
    return row;
}

}  // namespace

QString RenumberedMessage(const QString& number)
{
    return QStringLiteral("单号已被占用，已改存为：") + number;
}

QString NextFreeDocumentNumber(Database& db, const DocumentTables& tables, const QString& taken)
{
    const int digits = counterDigits();
    const QString counterText = taken.right(digits);
    // The number must be longer than the counter and end in digits only, so a non-empty prefix
    // remains. With 5 digits, "ABCDEFGH00012" splits into prefix "ABCDEFGH" and counter 12.
    bool ok = taken.size() > digits;
    for (const QChar c : counterText)
        ok = ok && c >= u'0' && c <= u'9';
    if (!ok)
        throw DbError(QStringLiteral("单号已被占用：") + taken);
    const QString prefix = taken.left(taken.size() - digits);
    qint64 counter = counterText.toLongLong();
    // Numbers up to the stored counter were handed out to documents already stored.
    const qint64 stored = db.scalar(QStringLiteral("SELECT DJSL FROM GG_XZ WHERE YGBM=? AND DJLX=? AND RQ=?"),
                                    {dm().login.CurrentUserCode, tables.typeCode, taken.left(8)})
                              .toLongLong();
    // Starting from the larger of the two means no number at or below the stored counter is handed
    // out again. A taken counter of 12 with stored 15 tries 16 first; a missing counter row reads
    // as 0 and tries 13.
    counter = std::max(counter, stored);
    const qint64 capacity = digits == 4 ? 9999 : 99999;
    for (;;) {
        ++counter;
        if (counter > capacity)
            throw DocumentNumbersExhausted(
                QStringLiteral("今天本操作员的此类单据编号已用完（每天最多 %1 张），不能再新建单据！").arg(capacity));
        // The counter is zero-padded back to full width, so 16 becomes "00016". A candidate held
        // by any header or line is skipped, and the counter climbs until a free one is found or
        // capacity is passed.
        const QString candidate = prefix + QString::number(counter).rightJustified(digits, QLatin1Char('0'));
        if (!numberUsed(db, tables, candidate))
            return candidate;
    }
}

void SetBeforeStoreHook(std::function<void()> hook)
{
    beforeStoreHook() = std::move(hook);
}

StoreResult StoreDocument(Database& db, const DocumentTables& tables, RecordSet& header, RecordSet* lines, bool isNew,
                          bool unapprovedOnly)
{
    if (header.rowCount() != 1)
        throw DbError(QStringLiteral("单据表头不存在。"));
    StoreResult result;
    result.number = header.value(0, QStringLiteral("ID")).toString();
    const QString proposed = result.number;

    // Runs before the transaction opens, so a test can let another connection store or approve the
    // same document in between.
    if (beforeStoreHook())
        beforeStoreHook()();
    Transaction tx(db);
    // Read under the write lock: an approval by another till after this read cannot come first.
    if (unapprovedOnly && !isNew && StoredApprovalFlag(db, tables.header, proposed) != QLatin1String("F"))
        throw DocumentApprovedElsewhere();
    // Only a new document is renumbered; an existing one keeps its ID even when other rows share
    // it.
    if (isNew && takenByAnother(db, tables, proposed, header.rowId(0))) {
        result.number = NextFreeDocumentNumber(db, tables, proposed);
        result.renumbered = true;
    }
    // The header and every line must carry the same ID, so both recordsets are rewritten together.
    auto setNumber = [&](const QString& number) {
        header.setValue(0, QStringLiteral("ID"), number);
        if (lines) {
            for (int row = 0; row < lines->rowCount(); ++row)
                lines->setValue(row, QStringLiteral("ID"), number);
        }
    };
    try {
        if (result.renumbered)
            setNumber(result.number);
        header.applyUpdates(db);
        if (lines)
            lines->applyUpdates(db);
        if (isNew)
            CommitDocumentNumber(db, tables.typeCode, result.number);
        tx.commit();
    } catch (...) {
        if (result.renumbered)
            setNumber(proposed);
        throw;
    }
    return result;
}

void DeleteDocument(Database& db, const DocumentTables& tables, const QString& number)
{
    // Both deletes run in one transaction; kinds without a lines table delete the header only.
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(q(tables.header)), {number});
    if (!tables.lines.isEmpty())
        db.exec(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(q(tables.lines)), {number});
    tx.commit();
}

QVariantMap ReadStoredHeader(Database& db, const QString& table, const QString& number)
{
    Statement s = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE ID=?").arg(q(table)));
    s.bind(1, number);
    // A missing header is an error rather than an empty map.
    if (!s.step())
        throw DbError(QStringLiteral("单据不存在，可能已被其他用户删除：") + number);
    return rowMap(s);
}

QList<QVariantMap> ReadStoredLines(Database& db, const QString& table, const QString& number)
{
    Statement s = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE ID=? ORDER BY rowid").arg(q(table)));
    s.bind(1, number);
    QList<QVariantMap> rows;
    while (s.step())
        rows << rowMap(s);
    return rows;
}

QString StoredApprovalFlag(Database& db, const QString& table, const QString& number)
{
    const QString flag =
        db.scalar(QStringLiteral("SELECT SH FROM %1 WHERE ID=?").arg(q(table)), {number}).toString().trimmed();
    // A NULL or blank SH reads as "F". Any other text is returned trimmed, and WriteApprovalFlag
    // counts it as approved.
    return flag.isEmpty() ? QStringLiteral("F") : flag;
}

void WriteApprovalFlag(Database& db, const QString& table, const QString& number, bool approve)
{
    // Only a real change of state counts: another till that approved (or cancelled) the same
    // document first would otherwise have its stock and accounts posted a second time.
    const QString stored = StoredApprovalFlag(db, table, number);  // refuses a deleted header
    // Refuses when the stored state already equals the asked one: a stored "T" with approve, or a
    // stored "F" with cancel.
    if ((stored != QLatin1String("F")) == approve)
        throw DbError(approve ? QStringLiteral("当前单据已审核，不能重复审核！")
                              : QStringLiteral("当前单据未审核，不能取消审核！"));
    const int changed = db.exec(QStringLiteral("UPDATE %1 SET SH=? WHERE ID=?").arg(q(table)),
                                {approve ? QStringLiteral("T") : QStringLiteral("F"), number});
    // The UPDATE matched no header row, so the document was deleted between the read and the
    // write.
    if (changed == 0)
        throw DbError(QStringLiteral("单据不存在，可能已被其他用户删除：") + number);
}

QStringList RunApproval(Database& db, const ApprovalRule& rule, ApprovalContext& context,
                        const std::function<void()>& saveAgain)
{
    // The rule and the second save share one transaction. If either throws, commit is never
    // reached and no warnings are returned.
    Transaction tx(db);
    rule(context);
    if (saveAgain)
        saveAgain();
    tx.commit();
    return context.warnings;
}

QList<QVariantMap> QueryRows(Database& db, const BoundStatement& query)
{
    Statement s = db.prepare(query.sql);
    s.bindAll(query.params);
    QList<QVariantMap> rows;
    while (s.step()) {
        QVariantMap row;
        for (int i = 0; i < s.columnCount(); ++i)
            row.insert(s.columnName(i).toUpper(), s.value(i));
        rows << row;
    }
    return rows;
}

}  // namespace zq
