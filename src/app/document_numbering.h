#pragma once
// Document numbers: the day ("yyyymmdd"), the operator's code and a daily
// counter of five digits, so that several copies of the program sharing one
// database never hand out the same number. In short-number mode the number is
// the date and the normal number's characters from the 13th on: with the usual
// three-character operator codes, the date and four counter digits.
//
// The counters live in GG_XZ, one row per operator, document type and day.
// A proposal never raises the stored counter: only storing a document does,
// so a number proposed and never saved is proposed again.
#include "db/database.h"

#include <QString>

namespace zq {

// Document type codes passed by the document windows.
namespace DocumentType {
inline const QString Sale = QStringLiteral("XSD");
inline const QString SalesReturn = QStringLiteral("XTD");
inline const QString PurchaseReceipt = QStringLiteral("RKD");
inline const QString PurchaseReturn = QStringLiteral("THD");
inline const QString Rental = QStringLiteral("CZGHD");
inline const QString Stocktaking = QStringLiteral("PDD");
inline const QString Receipt = QStringLiteral("SKD");
inline const QString Payment = QStringLiteral("FKD");
inline const QString OtherIncome = QStringLiteral("SRD");
inline const QString Expense = QStringLiteral("ZCD");
inline const QString Recharge = QStringLiteral("CZD");
inline const QString PointsRedemption = QStringLiteral("DJFD");
inline const QString PointsAdjustment = QStringLiteral("JFXG");
}  // namespace DocumentType

// Thrown by NextDocumentNumber when today's counter of the operator and type
// has reached its last number (99999, or 9999 in short mode). It is a DbError,
// so the windows report it as they report any failure of the database.
class DocumentNumbersExhausted : public DbError {
public:
    explicit DocumentNumbersExhausted(const QString& message) : DbError(message) {}
};

// The next number for a new document of the type, for the logged-in operator
// (dm().login.CurrentUserCode, ShortNumberMode) on Clock's today. The first
// proposal of a day clears the operator's older counters of that type.
// Throws DocumentNumbersExhausted past the last number, DbError on database failures.
QString NextDocumentNumber(Database& db, const QString& typeCode);

// Records the number of a document stored for the first time as used (inside the
// caller's transaction on `db` when one is open): its
// counter digits (the last five, four in short mode) become today's counter of
// the operator and type. Nothing happens when those digits are not all digits,
// when today has no counter row yet, or when the number is not above the
// stored counter (a lower number typed in must not let later proposals repeat
// numbers that already have documents).
void CommitDocumentNumber(Database& db, const QString& typeCode, const QString& number);

}  // namespace zq
