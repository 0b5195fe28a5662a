#pragma once
// The member window "会员资料": every customer but the walk-in customer, edited
// in a cached list, with numbering of new members, the level statistics, the list
// of recently joined members, pinyin regeneration and the hand-off to the points
// adjustment window.
#include "master_data_form.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zq {

// Opens the points adjustment window for the member (filled by the documents layer
// at start; while empty the button "积分修改" stays disabled).
using PointsAdjustmentOpener = std::function<void(QWidget* from, const QString& memberCode)>;
void SetPointsAdjustmentOpener(PointsAdjustmentOpener opener);

class TBM_KH : public MasterDataForm {
    Q_OBJECT
public:
    explicit TBM_KH(QWidget* parent = nullptr);

    void SpeedButton2Click();  // 简拼
    void BitBtn1Click();       // 查询: the members who joined in the last n days
    void BitBtn2Click();       // 积分修改
    // The statistics box: the count of all customers, one entry per level.
    void RefreshStatistics();

    QToolButton* SpeedButton2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    bool beforeInsert() override;
    void afterInsert(int row) override;
    void afterSave() override;

private:
    QString lastCode_;
};

}  // namespace zq
