#pragma once
// The points-goods window "积分兑换商品": gifts members redeem for points.
#include "master_data_form.h"

namespace zq {

class TJFSP : public MasterDataForm {
    Q_OBJECT
public:
    explicit TJFSP(QWidget* parent = nullptr);

};

}  // namespace zq
