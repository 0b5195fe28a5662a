#pragma once
// "有效期报警": stock rows in stock whose expiry date is near or past.
#include "reminder_window.h"

class QCheckBox;
class QRadioButton;

namespace zq {

class TYXQ : public ReminderWindow {
    Q_OBJECT

public:
    // Runs the list once, as at its first opening.
    explicit TYXQ(QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr;  // 未过期药品
    QRadioButton* RadioButton2 = nullptr;  // 已过期药品
    QCheckBox* CheckBox1 = nullptr;        // 查询离过期天数<=
    QLineEdit* Edit1 = nullptr;            // days

    void BitBtn1Click();  // 查询[&H]

protected:
    void onClose() override;
};

}  // namespace zq
