#pragma once
// The colour window "色码资料": codes and names of the colours (row by row, never asks).
#include "master_data_form.h"

namespace zq {

class TBMSM : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBMSM(QWidget* parent = nullptr);

};

}  // namespace zq
