#pragma once
// The sales-line grid that the sale and the sales return share: the line set's
// figures to and from the line arithmetic (sales_lines.h), a line filled from its
// goods, the typed-figure checks, the columns, the price rights, the store's and
// the customer's factors and price column, the customer look-up and the stored
// figures as the boxes show them.
#include "customer_account.h"
#include "document_form.h"
#include "money/decimal.h"
#include "sales_lines.h"

#include <QString>
#include <QVariant>
#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zq {

class DataGrid;
class RecordSet;

// The customer look-up of the sales and return windows: exact (after the picker,
// "999") or by any part of code, card, name, initials or telephone; several open the
// customer picker with the typed text; one sets code, name and price column, and
// makes the name typable for the walk-in customer only. The code taken, or nothing.
// A look-up that cannot be read is told, and puts `shownCode` (the code of the customer
// the boxes show) back into the code box, so no customer's name stands under another's code.
struct SalesCustomerBoxes {
    QWidget* owner;
    QLineEdit* code;
    QLineEdit* name;
    QComboBox* priceColumn;
    QString pickerTag;
    std::optional<QString> shownCode = std::nullopt;
};
std::optional<QString> LookupSalesCustomer(const SalesCustomerBoxes& boxes, bool exact);

// The line set's figures as the line arithmetic takes them, and back.
SalesLine SalesLineOfRow(const RecordSet& mx, int row);
void WriteSalesLineFigures(RecordSet& mx, int row, const SalesLine& line);
// A sale's or a return's line filled from its goods row (SalesLineIncomplete without
// one): texts, flags, prices from the price column's field (empty: none) and the unit
// cost, figures, the expiry given, and the plain colour and size that the pickers and
// the quick entry overwrite after this.
void FillSalesLineFromGoods(RecordSet& mx, int row, const QString& number, const QVariantMap& goods,
                            const QString& priceField, const Decimal& unitCost, const Decimal& discountFactor,
                            const Decimal& amountPerPoint, const QVariant& expiry);
// The typed-figure checks of SL, ZK, DJ, JE, ZQDJ and JJ: a number, not empty, in range,
// and one whose line still computes; else a message and the old value stays.
// `amountPerPoint` is the window's own figure, read at each check.
void InstallSalesLineChecks(DocumentForm* owner, RecordSet& mx, const Decimal* amountPerPoint);
// The line rule of a changed SL, DJ, ZK, JE or JJ.
void RecomputeSalesRow(QWidget* owner, RecordSet& mx, int row, const QString& field,
                       const Decimal& amountPerPoint);
// The sales grid's columns (ID and TJFJE hidden), formats, "..." on SPBM and footers;
// `marginTitle` "毛利" or "扣出毛利".
void SetSalesLineColumns(DataGrid& grid, const char* marginTitle);
// Rights 10 (JJ, ML shown) and 14 (ZQDJ, ZK, DJ, JE typable; else read-only and shaded).
void ApplySalesPriceRights(DataGrid& grid, bool tell = true);
// The store's factor (bm_gsxx.TZK, 1 when empty) and, into `amountPerPoint`, the
// store's amount per point (bm_gsxx.XJF; left as it was when the row cannot be read).
// A row that cannot be read is said over `parent`: the prices then follow no discount.
Decimal ReadStoreSalesFactors(Decimal& amountPerPoint, QWidget* parent = nullptr, bool tell = true);
// The customer of that code, read once: its price column ("0" when it has none), its
// factor against the store's (the store's when none) and its account (0 when none).
// Nothing when it cannot be read: that is said once over `parent` as "读取<what>失败！".
struct CustomerPricing {
    QString column;
    Decimal factor;
    Decimal balance;
    Decimal arrears;
};
std::optional<CustomerPricing> ReadCustomerPricing(const QString& code, const Decimal& storeFactor, QWidget* parent,
                                                   const QString& what);
// A stored figure as the boxes show it: money "0.00", or a plain decimal ("12", "9.5");
// what cannot be read shows as 0.
QString StoredMoneyText(const QVariant& value);
QString StoredPlainText(const QVariant& value);
// The header totals of the line set.
SalesTotals SalesTotalsOfRows(const RecordSet& mx, const QString& customerCode, const Decimal& paid);

}  // namespace zq
