#pragma once
// The stock picker "商品选择" (TXZSP_XS): stock rows by category. See pickers.h.
#include "windows/picker_window.h"

class QCheckBox;
class QTreeWidget;

namespace zq {

// The stock rows joined with their goods, as both stock pickers list them; a caller
// adds " AND (...)" with "?" for its own search and " ORDER BY ...".
QString StockRowSelect();

class TXZSP_XS : public PickerForm {
    Q_OBJECT
public:
    explicit TXZSP_XS(QWidget* parent = nullptr);

    QTreeWidget* TV_LB = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // "显示库存数量为零的商品"

protected:
    void pickerShown() override;

private:
    void loadList();
    // The fields hidden for want of right 10 or 11 (left out of the export too).
    QStringList withheldFields() const;

    bool costHidden_ = false;
    bool valueHidden_ = false;
};

}  // namespace zq
