#pragma once
// The employee window "员工资料". The administrator "000" is left out, and so are the
// password hash and the remembered-login token: they never reach the grid, an export or a write.
#include "master_data_form.h"

namespace zq {

class TBM_YG : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBM_YG(QWidget* parent = nullptr);

};

}  // namespace zq
