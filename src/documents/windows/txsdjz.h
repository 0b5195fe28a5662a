#pragma once
// "付款": the checkout of a sale. Made once at start and reused, shown without
// waiting over the sales window: the amount due split over cash, stored value,
// card, credit and voucher, the change computed and shown on the customer display,
// then the split written into the sale and its approval pressed.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;
class QToolButton;

namespace zq {

class Txsd;

// Which window opened the checkout ("THT": the sales window, the only one).
extern QString CheckoutCallerTag;

class TXSDJZ : public QWidget {
    Q_OBJECT

public:
    explicit TXSDJZ(QWidget* parent = nullptr);

    QLabel* Label6 = nullptr;  // amount due
    QLineEdit* Edit1 = nullptr;  // 现金
    QLineEdit* Edit2 = nullptr;  // 充值
    QLineEdit* Edit3 = nullptr;  // 刷卡
    QLineEdit* edit6 = nullptr;  // 欠款
    QLineEdit* Edit4 = nullptr;  // 代金券
    QLineEdit* Edit5 = nullptr;  // 找零
    QRadioButton* modes[6] = {};  // 现金 充值 刷卡 欠款 代金券 联合结账
    QToolButton* BitBtn1 = nullptr;  // "确　定 (/或F5)"
    QToolButton* BitBtn2 = nullptr;  // "退　出 (F4)"
    QTimer* Timer1 = nullptr;

    // Shows the checkout for a sale with its amount due (text of ZJE).
    void openFor(Txsd* sale, const QString& due);
    void ApplyPaymentMode();
    // Confirm: checks, the split into the sale, its approval, closing.
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void recomputeChange();
    void Timer1Timer();

    QPointer<Txsd> sale_;
};

// The one checkout (the start-up one, or made when missing).
TXSDJZ* CheckoutDialog();

}  // namespace zq
