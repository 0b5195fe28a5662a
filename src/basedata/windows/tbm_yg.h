#pragma once
// The employee window "员工资料". The administrator "000" is left out, and so are the
// password hash and the remembered-login token: they never reach the grid, an export or a write.
// The rights columns are hidden: only a new row's are written (none granted).
#include "master_data_form.h"

namespace zq {

class TBM_YG : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBM_YG(QWidget* parent = nullptr);

protected:
    // A new employee starts without rights: an empty rights column would allow every
    // menu item, 权限设置 included.
    void afterInsert(int row) override;
    // Windows listing the employees (the rights editor) read them again.
    void afterWrite() override;
};

}  // namespace zq
