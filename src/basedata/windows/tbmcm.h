#pragma once
// The size window "尺码资料": codes and names of the sizes (row by row, never asks).
#include "master_data_form.h"

namespace zq {

class TBMCM : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBMCM(QWidget* parent = nullptr);

};

}  // namespace zq
