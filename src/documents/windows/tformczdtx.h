#pragma once
// "商品已出租提示框": the bookings of a goods code in a period (reservation_check.h),
// in a small window centred on the screen, one instance reused by every check. The
// check hands it what it looked for and the bookings it found; the window closes at
// once when there are none. "汇总" looks again.
//
// It stays above the program's window it belongs to, never above a message box: a
// refusal shown after it is on top and answered first, then the list takes clicks.
#include "reservation_check.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

class QPushButton;

namespace zq {

class DataGrid;
class RecordSet;

class TFormCZDTX : public QWidget {
    Q_OBJECT

public:
    explicit TFormCZDTX(QWidget* parent = nullptr);
    ~TFormCZDTX() override;

    QPushButton* Button1 = nullptr;  // "汇总"
    QPushButton* Button2 = nullptr;  // "退出"
    DataGrid* grid() const { return grid_; }

    // Shows these bookings of the query; closes the window when there are none.
    void showBookings(const BookingQuery& query, const QList<QVariantMap>& rows);
    void Button1Click();

private:
    BookingQuery query_;
    RecordSet* rows_;
    DataGrid* grid_;
};

// The open list, or null.
TFormCZDTX* ClashListWindow();
// Shows the bookings found for the query without waiting (the list is made when
// none is open, belonging to the window of `over`); an empty list closes at once.
void ShowClashList(const BookingQuery& query, const QList<QVariantMap>& rows, QWidget* over = nullptr);

}  // namespace zq
