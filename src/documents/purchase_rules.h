#pragma once
// Purchase receipts and purchase returns without widgets: the line amount, the
// owed (or still to be refunded) amount, the goods and stock rows a line is filled
// from, the scan look-ups, and the two approvals with their stock and supplier
// postings.
#include "db/database.h"
#include "document_store.h"
#include "money/decimal.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace zq {

// JE of a line: quantity x unit price, rounded half up to the cent.
Decimal PurchaseLineAmount(const Decimal& quantity, const Decimal& price);

// The amount still open: total - paid (the total when nothing was entered as
// paid), never below 0; a payment above the total leaves 0 and the surplus is
// not recorded.
Decimal OwedAmount(const Decimal& total, const std::optional<Decimal>& paid);

// The stock row a return line of that goods code takes its price and expiry from:
// the first row of the code in table order.
std::optional<QVariantMap> FirstStockRow(Database& db, const QString& code);

// Receipt scan box: initials and barcode contain the text, the code equals it
// (without regard to case); "%" and "_" are taken literally. An empty text
// matches every goods. Goods in table order.
BoundStatement ReceiptScanQuery(const QString& text);

// The stock rows a return can take (quantity not 0), joined with their goods:
// SPBM, SPMC, TXM, XH, JX, SCCJ, PZWH, SCPH, SCPH1, YXQZ, BZ, KCSL, YJ, ZJ, CBJJ,
// KCJE, LSJ, SJ1..SJ5, LB, JP.
// The scan count and the one-row fill: initials, code and barcode contain the text.
BoundStatement ReturnScanQuery(const QString& text);
// The return's match list: initials and barcode contain the text, the code equals
// it; ordered by code. (It can list nothing where the scan counted several rows by
// a part of their code: the list then opens empty.)
BoundStatement ReturnMatchListQuery(const QString& text);

// The goods whose opening stock QCKC is not 0, in table order.
QList<QVariantMap> OpeningStockGoods(Database& db);

// The approval rules (DocumentKind::approvalRule). Inside the approval's one
// transaction: every stored line into stock (receipt +SL/+JE, return -SL/-JE, a
// cancel the reverse; a row below zero is written and warned about), the
// supplier's LJJE and ZHQK moved by the stored ZJE and QK (receipt +, return -,
// cancel reversed), then SH. A supplier code that no supplier has any more fails
// the approval and nothing of it stays.
void ApprovePurchaseReceipt(ApprovalContext& context);
void ApprovePurchaseReturn(ApprovalContext& context);

}  // namespace zq
