#pragma once
// The customer picker "客户选择" (Txzkh). See pickers.h.
#include "windows/picker_window.h"

namespace zq {

class Txzkh : public PickerForm {
    Q_OBJECT
public:
    explicit Txzkh(QWidget* parent = nullptr);

    // The search text the caller places in the filter box for the next showing
    // (each showing uses it once; none leaves the box empty).
    void setSearchText(const QString& text) { searchText_ = text; }

protected:
    void pickerShown() override;

private:
    QString searchText_;
};

}  // namespace zq
