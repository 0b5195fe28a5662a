#pragma once
// "客户流失提醒": members who have bought nothing for N days.
#include "reminder_window.h"

namespace zq {

class TXFTX : public ReminderWindow {
    Q_OBJECT

public:
    // Runs the list for 365 days, as at program start.
    explicit TXFTX(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;  // day count
    QLineEdit* Edit2 = nullptr;  // number of members listed

    // The fields the list shows (and reads).
    static const QStringList& ListColumns();

    void BitBtn1Click();  // 查询[&H]
    void Edit1Change();

protected:
    void onClose() override;
};

}  // namespace zq
