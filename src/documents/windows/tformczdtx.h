#pragma once
// "商品已出租提示框": the bookings of a goods code in a period (availability.h), in a
// small window on top of the others, centred on the screen, one instance reused by
// every check. "汇总" runs the list and closes the window at once when it is empty.
#include <QDate>
#include <QString>
#include <QWidget>

class QPushButton;

namespace zq {

class DataGrid;
class RecordSet;

// The values the checks hand the list and read back.
extern QString ClashGoodsCode;
extern QDate ClashDateFrom;
extern QDate ClashDateTo;
extern int ClashCount;  // bookings the last run found

class TFormCZDTX : public QWidget {
    Q_OBJECT

public:
    explicit TFormCZDTX(QWidget* parent = nullptr);
    ~TFormCZDTX() override;

    QPushButton* Button1 = nullptr;  // "汇总"
    QPushButton* Button2 = nullptr;  // "退出"
    DataGrid* grid() const { return grid_; }

    void Button1Click();

private:
    RecordSet* rows_;
    DataGrid* grid_;
};

// The open list, or null.
TFormCZDTX* ClashListWindow();
// Sets the three values, shows the list without waiting (made when none is open) and
// runs "汇总"; returns ClashCount.
int ShowClashList(const QString& goodsCode, const QDate& from, const QDate& to);

}  // namespace zq
