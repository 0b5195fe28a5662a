#pragma once
// The collection-method window "收款方式" (codes of at most 10 characters; row by row).
#include "master_data_form.h"

namespace zq {

class TBM_FKFS : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBM_FKFS(QWidget* parent = nullptr);

};

}  // namespace zq
