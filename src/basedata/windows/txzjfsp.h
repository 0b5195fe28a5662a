#pragma once
// The points-goods picker "积分兑换商品选择" (TXZJFSP). See pickers.h.
#include "windows/picker_window.h"

namespace zq {

class TXZJFSP : public PickerForm {
    Q_OBJECT
public:
    explicit TXZJFSP(QWidget* parent = nullptr);

protected:
    void pickerShown() override;
};

}  // namespace zq
