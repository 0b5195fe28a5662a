#pragma once
// The shape the three reminder windows share: a separate window kept on top of the
// main window and centred on the screen, a bar of boxes and buttons above a
// read-only list, "查询[&H]" and "退出[&E]". Closing hides the window and closes its
// list; the window lives on with its boxes.
#include "reminders.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace zq {

class DataGrid;
class RecordSet;

class ReminderWindow : public QWidget {
    Q_OBJECT

public:
    RecordSet* ADOQuery1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // 查询[&H]
    QPushButton* BitBtn2 = nullptr;  // 退出[&E]

protected:
    ReminderWindow(const QString& className, const QString& caption, QWidget* parent);

    // The bar above the list: the subclass adds its boxes, then calls addButtons().
    QHBoxLayout* bar() const { return bar_; }
    void addButtons();
    QLineEdit* makeBox(const char* name, int width, bool readOnly = false);
    // "查询范围：" day box `Edit1` + unit text, "客户数量：" read-only box `Edit2`.
    void addDayAndCountBoxes(const QString& unit, QLineEdit*& dayBox, QLineEdit*& countBox);
    // Columns of the list: field and title, in order.
    void setColumns(const QList<QPair<QString, QString>>& columns, const QStringList& moneyFields);

    // Opens the list; a failing statement shows the data layer's message and
    // leaves the list closed. False on failure.
    bool openList(const BoundStatement& query);
    void closeList();

    // Runs before the window hides on close.
    virtual void onClose() {}

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* bar_ = nullptr;
};

// A day box's text checked as a count of 1..max: a bad text shows the message, puts
// "1" back (and, when out of range, the focus into the box). True when it was good.
bool AcceptDayCount(QWidget* owner, QLineEdit* box, int max);

}  // namespace zq
