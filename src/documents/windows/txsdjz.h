#pragma once
// "付款": the checkout of a sale. Made once at start and reused, shown without
// waiting over the sales window: the amount due split over cash, stored value,
// card, credit and voucher, the change computed and shown on the customer display,
// then the split handed back to the caller (the sale writes it and approves).
#include "checkout_split.h"
#include "money/decimal.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;
class QToolButton;

namespace zq {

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

    // What a confirmed checkout hands back: the split and the change.
    using PaymentTaker = std::function<void(const CheckoutSplit& split, const Decimal& change)>;

    // Shows the checkout for an amount due (text of ZJE) and the customer's stored-value
    // balance; `take` receives the split once it is confirmed.
    void openFor(const QString& due, const Decimal& balance, PaymentTaker take);
    void ApplyPaymentMode();
    // Confirm: checks, the split handed back, closing.
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void recomputeChange();
    void Timer1Timer();

    Decimal balance_;
    PaymentTaker take_;
};

// The one checkout (the start-up one, or made when missing).
TXSDJZ* CheckoutDialog();

}  // namespace zq
