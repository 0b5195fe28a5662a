#pragma once
// The product picker "商品选择": every goods, by category. See pickers.h.
#include "windows/picker_window.h"

#include <QStringList>

class QTreeWidget;

namespace zq {

class TXZSP : public PickerForm {
    Q_OBJECT
public:
    explicit TXZSP(QWidget* parent = nullptr);

    // The colour (bm_SM) and size (bm_CM) names in code order, read when the
    // picker was made; the document grids take their pick lists from them.
    const QStringList& SM() const { return SM_; }
    const QStringList& CM() const { return CM_; }

    QTreeWidget* TV_LB = nullptr;

protected:
    void pickerShown() override;

private:
    void TV_LBChange();

    QStringList SM_;
    QStringList CM_;
};

}  // namespace zq
