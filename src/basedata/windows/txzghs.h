#pragma once
// The supplier picker "供货商选择" (Txzghs). See pickers.h.
#include "windows/picker_window.h"

namespace zq {

class Txzghs : public PickerForm {
    Q_OBJECT
public:
    explicit Txzghs(QWidget* parent = nullptr);

protected:
    void pickerShown() override;
};

}  // namespace zq
