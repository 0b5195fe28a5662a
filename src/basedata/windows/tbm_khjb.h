#pragma once
// The member-level window "会员级别": levels with their discount factor and the
// range of total points each one holds.
#include "master_data_form.h"

namespace zq {

class TBM_KHJB : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBM_KHJB(QWidget* parent = nullptr);
};

// A change of the code of any row of the set sets the given fields of that row
// (the member and level windows reset the price column and the factor).
void ResetWhenCodeChanges(RecordSet* rows, QObject* context, QList<QPair<QString, QVariant>> values);

}  // namespace zq
