#pragma once
// The goods category window "商品类别": codes, names and points rules of the
// categories, stored row by row, with the push of each category's rule to its goods.
#include "master_data_form.h"

class QPushButton;

namespace zq {

class TBM_SPLB : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBM_SPLB(QWidget* parent = nullptr);

    // 统一修改积分规则: every goods of a stored category takes its rule.
    void Button1Click();

    QPushButton* Button1 = nullptr;
};

}  // namespace zq
