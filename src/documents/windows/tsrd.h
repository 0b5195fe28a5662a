#pragma once
// The other-income voucher "其它收入单" (TSRD) and, in its second configuration,
// the expense voucher "费用支出单" (TZCD): one row each of srd_zb / zcd_zb with an
// item (stored by name), a date, an amount and a remark; no lines, no approval.
#include "document_form.h"

class QLineEdit;
class QToolButton;

namespace zq {

enum class VoucherSide { Income, Expense };

class TSRD : public DocumentForm {
    Q_OBJECT

public:
    explicit TSRD(VoucherSide side = VoucherSide::Income, QWidget* parent = nullptr);

    static DocumentKind Kind(VoucherSide side);
    // The window's DirtyFlag: set when the item box, the memo or a non-empty amount
    // box is left (or an item is picked), cleared by a successful save or a load.
    bool dirtyFlag() const { return dirtyFlag_; }

protected:
    bool isNewDocument() override;
    void afterLoad() override;
    bool saveChecks() override;
    void afterSave() override;
    void refreshExtraControls(bool approved) override;
    bool hasUnsavedChanges() const override;
    QWidget* firstEntryBox() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void xmxzClick();
    // SRD_JEExit: a negative amount shows red, DirtyFlag is set. False (focus back) for
    // text that is no number.
    bool amountExit();
    bool storeAmount();
    void showAmountColour();

    VoucherSide side_;
    QLineEdit* item_ = nullptr;
    QToolButton* picker_ = nullptr;
    QLineEdit* amount_ = nullptr;
    bool dirtyFlag_ = false;
    bool filling_ = false;
};

class TZCD : public TSRD {
    Q_OBJECT

public:
    explicit TZCD(QWidget* parent = nullptr) : TSRD(VoucherSide::Expense, parent) {}
};

}  // namespace zq
