#pragma once
// The item picker "项目选择" (Txz_xm): income or expense items, editable in place.
// See pickers.h.
#include "windows/picker_window.h"

namespace zq {

class Txz_xm : public PickerForm {
    Q_OBJECT
public:
    explicit Txz_xm(QWidget* parent = nullptr);
    // Expense items (the expense voucher) or income items; expense items at first.
    void setListsExpenses(bool expense) { expense_ = expense; }
    bool listsExpenses() const { return expense_; }

protected:
    void pickerShown() override;
    void afterInsert(int row) override;

private:
    bool expense_ = true;
};

}  // namespace zq
