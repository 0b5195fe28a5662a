#pragma once
// "生日提醒": members whose solar or lunar birthday falls within the next N days;
// also starts the SMS window's automatic birthday greetings once a day.
#include "reminder_window.h"

namespace zq {

class TSRTX : public ReminderWindow {
    Q_OBJECT

public:
    // Reads the day count ([XSD] srtxS) and runs the list, as at program start.
    explicit TSRTX(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;      // day count
    QLineEdit* Edit2 = nullptr;      // number of members listed
    QPushButton* BitBtn3 = nullptr;  // 自动短信

    // The fields the list shows (and reads).
    static const QStringList& ListColumns();

    void BitBtn1Click();  // 查询[&H]
    void BitBtn2Click();  // 退出[&E]
    void BitBtn3Click();  // 自动短信
    void Edit1Change();
    // The automatic greeting check (also run by 退出[&E]).
    void CheckGreetings();
};

}  // namespace zq
