#pragma once
// "销售出库单": goods sold to one customer at the counter. The operator scans or
// types goods (quick entry over the stock rows), picks the customer, whose price
// column and discount price the lines, and sees totals, points and the customer's
// balance follow. The line arithmetic is sales_lines.h.
#include "checkout_split.h"
#include "document_form.h"
#include "money/decimal.h"
#include "sales_lines.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zq {

class PictureLabel;

DocumentKind SalesKind();

// The customer look-up of the sales and return windows: exact (after the picker,
// "999") or by any part of code, card, name, initials or telephone; several open the
// customer picker with the typed text; one sets code, name and price column, and
// makes the name typable for the walk-in customer only. The code taken, or nothing.
struct SalesCustomerBoxes {
    QWidget* owner;
    QLineEdit* code;
    QLineEdit* name;
    QComboBox* priceColumn;
    QString pickerTag;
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
                            const QVariant& expiry);
// The typed-figure checks of SL, ZK, DJ, JE, ZQDJ and JJ: a number, not empty, in range,
// and one whose line still computes; else a message and the old value stays.
void InstallSalesLineChecks(DocumentForm* owner, RecordSet& mx);
// The line rule of a changed SL, DJ, ZK, JE or JJ.
void RecomputeSalesRow(QWidget* owner, RecordSet& mx, int row, const QString& field);
// The sales grid's columns (ID and TJFJE hidden), formats, "..." on SPBM and footers;
// `marginTitle` "毛利" or "扣出毛利".
void SetSalesLineColumns(DataGrid& grid, const char* marginTitle);
// Rights 10 (JJ, ML shown) and 14 (ZQDJ, ZK, DJ, JE typable; else read-only and shaded).
void ApplySalesPriceRights(DataGrid& grid);
// The store's factor (bm_gsxx.TZK, 1 when empty); sets AmountPerPoint from bm_gsxx.XJF.
Decimal ReadStoreSalesFactors();
// The factor of the customer of that code against the store's (the store's when none).
Decimal CustomerFactorOfCode(const QString& code, const Decimal& storeFactor);
// The price column of the customer of that code ("0" when it has none).
QString PriceColumnOfCustomer(const QString& code);
// A stored figure as the boxes show it: money "0.00", or a plain decimal ("12", "9.5");
// what cannot be read shows as 0.
QString StoredMoneyText(const QVariant& value);
QString StoredPlainText(const QVariant& value);
// The header totals of the line set.
SalesTotals SalesTotalsOfRows(const RecordSet& mx, const QString& customerCode, const Decimal& paid);

class Txsd : public DocumentForm {
    Q_OBJECT

public:
    explicit Txsd(QWidget* parent = nullptr);
    ~Txsd() override;

    QLineEdit* E_zhye = nullptr;   // "账户余额："
    QLineEdit* E_zhqk = nullptr;   // "账户欠款："
    QLineEdit* SJ = nullptr;       // time of day, read-only
    QComboBox* ComboBox1 = nullptr;  // price column "0".."5"
    QToolButton* TTJKH = nullptr;  // "添加新客户"
    QToolButton* BitBtn4 = nullptr;  // "未审核单据列表"
    QLineEdit* YS = nullptr;       // "应收：" (ZJE)
    QLineEdit* JF = nullptr;       // "本单积分:"
    QPushButton* Button1 = nullptr;  // "双倍积分"
    QPushButton* Button2 = nullptr;  // "取消双倍"
    QToolButton* BitBtn2 = nullptr;  // "结　账 (/或F5)"
    QToolButton* BitBtn3 = nullptr;  // "打印设置"
    QCheckBox* CheckBox3 = nullptr;  // "显示预览图"
    QWidget* Panel5 = nullptr;
    PictureLabel* Image1 = nullptr;

    // The factor discountable goods get (the current customer's).
    Decimal discountFactor() const { return discountFactor_; }

    // The customer look-up of the code box: exact (after the picker, "999") or by any
    // part of code, card, name, initials or telephone.
    void LookupCustomer(bool exact);
    // Balance, arrears and the customer's discount factor.
    void ShowCustomerAccount();
    // The text receipt of the document shown ([xsd] gdxp); true when it was sent.
    bool PrintXP();
    // "结　账 (/或F5)": the save, then the checkout with the amount due.
    void BitBtn2Click();
    // What the checkout hands back: the split into the header, then the approval.
    void takePayment(const CheckoutSplit& split, const Decimal& change);

protected:
    void configureLineGrid(DataGrid& grid) override;
    void newDocumentDefaults() override;
    void afterLoad() override;
    void afterSave() override;
    void lineFieldSet(int row, const QString& field) override;
    void updateTotals() override;
    void refreshExtraControls(bool approved) override;
    void afterApproval(bool approve) override;
    void print() override;
    void choosePartner() override;
    bool quickEntry() override;
    bool hasUnsavedChanges() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildSalesControls();
    void applyRights();
    void readStoreFactors();
    void fillLine(int row);
    void recompute(int row, const QString& field);
    void installLineChecks();
    void chooseStockRow();
    void showPicture(const QString& goodsCode);
    void showPointsBox(const QString& text);
    void pointsEdited();
    void doublePoints(bool twice);
    void showMoneyBoxes();
    void openCashDrawer();
    void deleteCurrentLine();

    Decimal discountFactor_{1};
    Decimal storeFactor_{1};
    bool pointsButtonsArmed_ = false;
    bool headerEditing_ = false;  // loading puts the header into edit; a save ends it
    QString shownPoints_;
    // Hidden payment boxes the checkout fills.
    QLineEdit* SS = nullptr;
    QLineEdit* SS_CZ = nullptr;
    QLineEdit* SS_SK = nullptr;
    QLineEdit* SS_DJQ = nullptr;
    QLineEdit* ZL = nullptr;
    QLineEdit* WF = nullptr;
    QLineEdit* ZSL = nullptr;
    QLineEdit* ZML = nullptr;
    QToolButton* BitBtn_sh = nullptr;  // "审核通过", never visible
};

}  // namespace zq
