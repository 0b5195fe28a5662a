#pragma once
// "销售出库单": goods sold to one customer at the counter. The operator scans or
// types goods (quick entry over the stock rows), picks the customer, whose price
// column and discount price the lines, and sees totals, points and the customer's
// balance follow. The line arithmetic is sales_lines.h.
#include "checkout_split.h"
#include "document_form.h"
#include "money/decimal.h"
#include "sales_lines.h"
#include "windows/sales_line_grid.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zq {

class PictureLabel;

DocumentKind SalesKind();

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
    // The customer of the code box, read once: its discount and account (while a name
    // is shown) and, when asked, its own price column. A read that fails is told once.
    void showCustomer(bool priceColumn);
    QString shownCustomer_;  // the code whose name and account the boxes show
    void buildSalesControls();
    // `tell`: a read that fails is told (not while the window is made: its showing reads
    // them again and tells it, once).
    void applyRights(bool tell = true);
    void readStoreFactors(bool tell = true);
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
    Decimal amountPerPoint_;  // the store's (bm_gsxx.XJF), read when the window shows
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
