#pragma once
// The points-goods window "积分兑换商品": gifts members redeem for points.
#include "master_data_form.h"

namespace zq {

// The columns of the points goods, as this window and the points-goods picker show them.
QList<MasterColumn> PointsGoodsColumns();

class TJFSP : public MasterDataForm {
    Q_OBJECT
public:
    explicit TJFSP(QWidget* parent = nullptr);

};

}  // namespace zq
