#pragma once
// "盘点单": the stocktaking document. Lines are generated from the stock rows or
// chosen from the stock picker; the operator types the counted quantity, the line
// shows the difference in quantity and value, and the approval adds the differences
// to the stock rows (stocktaking_rules.h).
#include "document_form.h"

class QCheckBox;
class QToolButton;

namespace zq {

DocumentKind StocktakingKind();

class Tpdd : public DocumentForm {
    Q_OBJECT

public:
    explicit Tpdd(QWidget* parent = nullptr);

    QToolButton* BitBtn2 = nullptr;  // "生 成"
    QCheckBox* CheckBox3 = nullptr;  // "含库存为零商品"

    // "生 成": one line per stock row, appended after the lines already there.
    void BitBtn2Click();

protected:
    void configureLineGrid(DataGrid& grid) override;
    void afterLoad() override;
    bool saveChecks() override;
    bool approvalChecks(bool approve) override;
    void lineDefaults(int row) override;
    void lineFieldSet(int row, const QString& field) override;
    void updateTotals() override;
    void refreshExtraControls(bool approved) override;

private:
    void fillFromCode(int row);
    void recount(int row, bool quantityChanged);
    void keepToTheCent(int row);
    void installCountChecks();
    void chooseStockRow();

    bool generating_ = false;
};

}  // namespace zq
