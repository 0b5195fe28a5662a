#pragma once
// "积分修改": overwrites one member's total, redeemed and remaining points by hand
// (points_adjustment.h). A small stay-on-top window centred on the screen, opened by
// the member list for one member; each opening draws an adjustment number
// and every close uses it up, stored or not.
#include "money/decimal.h"

#include <QWidget>
#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QLabel;

namespace zq {

class TJFXG : public QWidget {
    Q_OBJECT

public:
    explicit TJFXG(QWidget* parent = nullptr);
    // The member whose points the window loads when it draws its number.
    void setMemberCode(const QString& code) { memberCode_ = code; }

    // Runs after a stored adjustment, before "修改成功！" (the member list reloads).
    void setAfterAdjustment(std::function<void()> action) { afterAdjustment_ = std::move(action); }

    QDateEdit* RQ = nullptr;
    QLineEdit* KHBM = nullptr;
    QLineEdit* KHMC = nullptr;
    QLineEdit* ZJF = nullptr;
    QLineEdit* DXJF = nullptr;
    QLineEdit* SYJF = nullptr;
    QLineEdit* X_ZJF = nullptr;
    QLineEdit* X_DXJF = nullptr;
    QLineEdit* X_SYJF = nullptr;
    QPushButton* BitBtn1 = nullptr;  // 清空积分
    QPushButton* BitBtn2 = nullptr;  // 确 定
    QPushButton* BitBtn3 = nullptr;  // 退 出
    QLineEdit* Edit_ID = nullptr;
    QLabel* Label_ID = nullptr;
    QToolButton* SpeedButton1 = nullptr;  // 新增[&A], hidden
    QTimer* Timer1 = nullptr;

    void SpeedButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString memberCode_;
    void Edit_IDChange();
    // The rule of leaving a figure box; false when a figure was no number.
    bool leaveBox(QLineEdit* box);
    bool X_ZJFExit();
    bool X_DXJFExit();
    bool X_SYJFExit();
    std::optional<Decimal> figure(QLineEdit* box);
    void setFigure(QLineEdit* box, const Decimal& value);

    std::function<void()> afterAdjustment_;
    bool newDocument_ = false;
    bool started_ = false;
    bool inRule_ = false;
};

// Opens the adjustment window for the member from the member list `from` (one at a
// time: a second call brings the open one forward, still on its own member).
void OpenPointsAdjustment(QWidget* from, const QString& memberCode);

}  // namespace zq
