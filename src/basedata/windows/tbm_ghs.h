#pragma once
// The supplier window "供货商信息", with the number of suppliers under "客户数量：".
#include "master_data_form.h"

class QLineEdit;

namespace zq {

class TBM_GHS : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBM_GHS(QWidget* parent = nullptr);

    // The count box, read on creation and after every successful save.
    void RefreshSupplierCount();

protected:
    void afterSave() override;

private:
    QLineEdit* Edit2 = nullptr;
};

}  // namespace zq
