#pragma once
// The member-card recharge "客户充值单" (TCZD): one row of czd_zb with the customer,
// the amount paid, the bonus, their total and bonus points. Its approval credits the
// total to the customer's stored value and the points to the customer's points; the
// cancel takes back what the stored row holds.
#include "document_form.h"

class QLineEdit;
class QToolButton;

namespace zq {

class TCZD : public DocumentForm {
    Q_OBJECT

public:
    explicit TCZD(QWidget* parent = nullptr);

    static DocumentKind Kind();

protected:
    bool isNewDocument() override;
    void afterLoad() override;
    bool saveChecks() override;
    void afterSave() override { edited_ = false; }
    void refreshExtraControls(bool approved) override;
    void afterApproval(bool approve) override;
    bool hasUnsavedChanges() const override;
    QWidget* firstEntryBox() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void xmxzClick();
    // KHBMExit: the typed text looked up as code, card, name, initials or phone.
    // True when the box then names one customer.
    bool KHBMExit();
    // SRD_JEExit / ZS_JEExit: the total follows the amount and the bonus.
    bool amountExit(QLineEdit* left);
    bool pointsExit();
    // Reads a box: an amount (or points) or, for text that is no number, the message,
    // the focus back and nullopt.
    std::optional<Decimal> readBox(QLineEdit* box, bool points);
    void showCustomer(const QString& code, const QString& name, const QVariant& balance, const QVariant& points);
    void refreshCustomerFigures();
    void setBoxText(QLineEdit* box, const QString& text);

    QLineEdit* code_ = nullptr;      // KHBM
    QToolButton* picker_ = nullptr;  // xmxz
    QLineEdit* name_ = nullptr;      // KHMC
    QLineEdit* amount_ = nullptr;    // SRD_JE
    QLineEdit* bonus_ = nullptr;     // ZS_JE
    QLineEdit* total_ = nullptr;     // ZJE
    QLineEdit* balance_ = nullptr;   // TYE
    QLineEdit* points_ = nullptr;    // ZS_JF
    QLineEdit* left_ = nullptr;      // TSYJF
    // The code whose customer the boxes show (a choice or a look-up found it).
    QString resolvedCode_;
    bool edited_ = false;
    bool filling_ = false;
};

}  // namespace zq
