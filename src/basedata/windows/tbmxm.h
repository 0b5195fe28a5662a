#pragma once
// The income and expense item window "收支项目资料"; a new item is an expense item.
#include "master_data_form.h"

namespace zq {

class TBMXM : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBMXM(QWidget* parent = nullptr);

protected:
    void afterInsert(int row) override;
};

}  // namespace zq
