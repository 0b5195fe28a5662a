#pragma once
// The receipt "收款单" (Tskd) and the payment "付款单" (Tfkd): one window on the
// document shape, configured for its side. Its lines are the partner's open
// documents (settlement.h); only the amount settled now (BCSK) and the remark
// of a line can be changed. The receipt can take its total from the customer's
// stored value ("使用预存款抵扣欠款").
#include "document_form.h"
#include "settlement.h"

class QCheckBox;
class QLineEdit;

namespace zq {

DocumentKind ReceiptKind();  // Tskd, YW_SKD
DocumentKind PaymentKind();  // Tfkd, YW_FKD

class SettlementWindow : public DocumentForm {
    Q_OBJECT

public:
    // `receipt`: the customer's receipt; otherwise the supplier's payment.
    explicit SettlementWindow(bool receipt, QWidget* parent = nullptr);

    // LoadOpenDocuments: the stored lines of the number again (unsaved ones are
    // dropped), then the partner's open documents not listed yet.
    void LoadOpenDocuments();

protected:
    void configureLineGrid(DataGrid& grid) override;
    void newDocumentDefaults() override;
    void afterLoad() override;
    bool saveChecks() override;
    bool approvalChecks(bool approve) override;
    bool printChecks() override;
    void lineFieldSet(int row, const QString& field) override;
    void updateTotals() override;
    void refreshExtraControls(bool approved) override;
    void choosePartner() override;
    void pickerFlagSet(const QString& name, const QString& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // "T": the partner's open documents are loaded again when its name changes
    // (set by a partner typed or picked, "F" for a stored document loaded).
    QString reloadFlag_;
    void partnerCodeLeft();       // KHBMExit
    void partnerNameChanged();    // KHMCChange
    void showPartnerBalance();
    // The header total from the lines: into SS, or CS with the stored-value box ticked.
    void computeTotal();
    void showTotals();

    const bool receipt_;
    const SettlementKind& settlement_;
    QLineEdit* balanceBox_ = nullptr;     // TYE
    QCheckBox* storedValueBox_ = nullptr;  // CheckBox3
    QLineEdit* cashBox_ = nullptr;        // SS
    QLineEdit* fromBalanceBox_ = nullptr;  // CS
};

}  // namespace zq
