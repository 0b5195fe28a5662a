#pragma once
// Receipts from customers and payments to suppliers: documents that settle the
// open amounts (QK) that approved documents left.
//
// A receipt lists a customer's approved sales (money the customer still owes)
// and sales returns (refunds the shop still owes); a payment lists a supplier's
// approved purchase receipts and purchase returns. Each line carries the
// settled document's number (DJ_ID) and the amount settled now (BCSK); a
// return enters with its open amount and BCSK negated, so a positive BCSK is
// always money from the customer (or to the supplier).
//
// Approval lowers QK and raises HK of every listed document by the BCSK of its
// lines, and lowers the partner's arrears ZHQK by the header total (and, in a
// receipt paid from stored value, the balance ZHYE by CS). Cancelling applies
// exactly the opposite from the lines and header as stored.
#include "db/database.h"
#include "db/recordset.h"
#include "document_store.h"
#include "money/decimal.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace zq {

// One of the two kinds of settled documents of a side.
struct SettledDocumentKind {
    QString table;      // "xsd_zb"
    QString lineKind;   // DJLX of its lines: "销售出库单"
    QString paidField;  // the column the line's SS takes: "SS" / "SF"
    int sign = 1;       // +1: the partner owes on it; -1: a return, owed the other way
};

struct SettlementKind {
    DocumentTables tables;      // skd_zb / skd_mx / "SKD"
    QString partnerTable;       // bm_kh / bm_ghs
    QString partnerCodeField;   // header: KHBM / GHSBM
    QString partnerNameField;   // header: KHMC / GHSMC
    QString documentPartnerField;  // in the settled documents: KHBM / GHSBM
    SettledDocumentKind debts;  // sales / purchase receipts
    SettledDocumentKind returns;  // sales returns / purchase returns
    bool storedValue = false;   // the receipt can take its total from ZHYE (CS)
    QString partnerWord;        // "客户" / "供货商", for the refusal text
};

const SettlementKind& ReceiptSettlement();
const SettlementKind& PaymentSettlement();

// The partner of a code (bound as typed), or nothing.
struct SettlementPartner {
    QString code;
    QString name;
    Decimal balance;  // ZHYE (customers only; 0 for suppliers)
};
std::optional<SettlementPartner> FindSettlementPartner(Database& db, const SettlementKind& kind, const QString& code);

// The partner's approved documents with an open amount, as new lines (DJLX,
// DJ_ID, RQ, JBR, ZDR, ZSL, ZJE, SS, QK, BCSK, BZ): the debts first, then the
// returns, each in the order they were stored; a return with QK and BCSK
// negated. Empty for an empty code.
QList<QVariantMap> OpenDocumentLines(Database& db, const SettlementKind& kind, const QString& partnerCode);

// The header total: the BCSK sum of the lines that carry a settled document number.
Decimal SettlementTotal(const RecordSet& lines);

// The approval rule (and its cancel) of a receipt or payment, inside the
// caller's transaction: every settled document and the partner, then SH. An
// approval is refused when a listed document is not an approved document of the
// receipt's partner; neither is ever settled twice (the stored flag must be the
// opposite of the step).
void SettleDocuments(ApprovalContext& context, const SettlementKind& kind);

}  // namespace zq
