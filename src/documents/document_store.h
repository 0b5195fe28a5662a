#pragma once
// The database side of every document window, without widgets: storing a
// document (header, lines and its number in one transaction), deleting it, and
// the approval plumbing into which each document type plugs its own rule.
#include "db/database.h"
#include "db/recordset.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace zq {

// The tables and number type of one kind of document.
struct DocumentTables {
    QString header;    // e.g. "rkd_zb"
    QString lines;     // e.g. "rkd_mx"; empty for the single-record vouchers
    QString typeCode;  // e.g. "RKD" (DocumentType)
};

struct StoreResult {
    QString number;           // the number the document was stored under
    bool renumbered = false;  // its proposed number had been taken meanwhile
};

// Writes the pending changes of `header` (one row) and `lines` (may be null) and,
// for a new document, commits its number, all in ONE transaction (nested in the
// caller's when one is open): on any failure nothing of it stays and the
// number's counter is unchanged.
//
// A new document whose number another installation stored meanwhile is stored
// under the next free number of the same day and operator (never lowering the
// counter): the header's and every line's ID are changed and `renumbered` is
// set. The caller has already removed the lines it does not keep.
//
// `unapprovedOnly`: the window shows the document as not approved, so it is written
// only while the stored one is not approved either. The flag is read inside the
// write's transaction (another till may approve it at any moment before);
// DocumentApprovedElsewhere when it is approved, and nothing is written.
// Throws DbError (DocumentNumbersExhausted past the day's last number).
StoreResult StoreDocument(Database& db, const DocumentTables& tables, RecordSet& header, RecordSet* lines,
                          bool isNew, bool unapprovedOnly = false);

// A save refused because another installation approved the document meanwhile.
class DocumentApprovedElsewhere : public DbError {
public:
    DocumentApprovedElsewhere() : DbError(QStringLiteral("当前单据已被审核，不能保存！")) {}
};

// For tests: runs at the start of every StoreDocument, before its transaction (the
// moment after a window's own checks when another till can still step in). Empty: none.
void SetBeforeStoreHook(std::function<void()> hook);

// The message of a save that moved to another number.
QString RenumberedMessage(const QString& number);

// The next number after `taken` that no header and no line of the tables holds,
// and that is above the day's stored counter of the operator and type. Throws
// DbError when `taken` does not end in counter digits, DocumentNumbersExhausted
// past the last number.
QString NextFreeDocumentNumber(Database& db, const DocumentTables& tables, const QString& taken);

// Deletes header and lines of a number in one transaction.
void DeleteDocument(Database& db, const DocumentTables& tables, const QString& number);

// Runs a query; every row's fields under their upper-case names.
QList<QVariantMap> QueryRows(Database& db, const BoundStatement& query);

// ---- approvals ---------------------------------------------------------------

// What an approval rule gets: the open transaction's database, the document,
// the direction, and a place for the warnings shown after the commit.
struct ApprovalContext {
    Database& db;
    DocumentTables tables;
    QString number;
    bool approve = true;  // false: cancel
    QStringList warnings;
};

// One plain function per document type. Inside the caller's transaction it reads
// the stored header and lines by number, posts stock (StockPosting) and accounts,
// and writes the approval flag (WriteApprovalFlag). It throws to refuse; the
// caller rolls everything back and shows the text.
using ApprovalRule = std::function<void(ApprovalContext& context)>;

// A rule's refusal that carries the whole message to show (which posting failed,
// and why): the window shows it instead of its step's failure text.
class ApprovalFailure : public DbError {
public:
    explicit ApprovalFailure(const QString& message) : DbError(message) {}
};

// The stored header row by number, every column by name (as the table spells it).
// Throws DbError when the number has no header (deleted by another installation).
QVariantMap ReadStoredHeader(Database& db, const QString& table, const QString& number);
// The stored lines of a number in their order (rowid).
QList<QVariantMap> ReadStoredLines(Database& db, const QString& table, const QString& number);
// The stored flag: "T" or "F" (an empty or NULL flag counts as "F").
QString StoredApprovalFlag(Database& db, const QString& table, const QString& number);
// SH := "T" (approve) or "F" (cancel); throws DbError when the header is gone.
void WriteApprovalFlag(Database& db, const QString& table, const QString& number, bool approve);

// Runs the approval rule and then `saveAgain` (the window's nested second save)
// in one transaction; returns the rule's warnings after the commit. Any
// exception rolls everything back and is passed on.
QStringList RunApproval(Database& db, const ApprovalRule& rule, ApprovalContext& context,
                        const std::function<void()>& saveAgain);

}  // namespace zq
