#pragma once
// "销售退货单": goods a customer brings back. The twin of the sales window with the
// opposite effects: lines come from the goods alone (no stock needed), the refund is
// one cash amount (实付, the rest 未结), and the approval puts the goods back into
// stock and takes the sale back from the customer's account.
#include "document_form.h"
#include "money/decimal.h"

class QComboBox;
class QLineEdit;

namespace zq {

DocumentKind SalesReturnKind();

class Txtd : public DocumentForm {
    Q_OBJECT

public:
    explicit Txtd(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr;  // price column "0".."5"
    QLineEdit* YS = nullptr;         // "应收：" (ZJE)
    QLineEdit* SS = nullptr;         // "实付：" (SF), the refund
    QLineEdit* WF = nullptr;         // "未结：" (QK)
    QLineEdit* JF = nullptr;         // "本单积分:", shaded

    Decimal discountFactor() const { return discountFactor_; }
    void LookupCustomer(bool exact);

protected:
    void configureLineGrid(DataGrid& grid) override;
    void resetEntryState() override;
    void newDocumentDefaults() override;
    void afterLoad() override;
    void lineFieldSet(int row, const QString& field) override;
    void updateTotals() override;
    void refreshExtraControls(bool approved) override;
    void choosePartner() override;
    bool quickEntry() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readStoreFactors(bool tell = true);
    // `tell`: a read that fails is told (not while the window is made: its showing reads
    // them again and tells it, once).
    void applyRights(bool tell = true);
    void fillLine(int row);
    void customerFactor();
    void showBoxes();
    void refundEntered();
    void refundChanged();
    void refundFinished();

    Decimal discountFactor_{1};
    Decimal storeFactor_{1};
    Decimal amountPerPoint_;  // the store's (bm_gsxx.XJF), read when the window shows
    bool refundArmed_ = false;
    QString shownRefund_;
};

}  // namespace zq
