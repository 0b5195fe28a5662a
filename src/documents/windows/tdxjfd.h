#pragma once
// "兑换积分单": a member exchanges remaining points for gifts (the points goods).
// The lines take the gift by code (typed or from the points-goods picker); the
// approval gives the gifts out of their stock and moves the points from the
// member's remaining to the redeemed points (points_redemption.h).
#include "document_form.h"

class QLineEdit;

namespace zq {

class TDXJFD : public DocumentForm {
    Q_OBJECT

public:
    explicit TDXJFD(QWidget* parent = nullptr);

    static DocumentKind Kind();

protected:
    void configureLineGrid(DataGrid& grid) override;
    void newDocumentDefaults() override;
    void afterLoad() override;
    bool approvalChecks(bool approve) override;
    void lineDefaults(int row) override;
    void lineFieldSet(int row, const QString& field) override;
    void updateTotals() override;
    void afterApproval(bool approve) override;
    void choosePartner() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // KHBMExit: the member of the typed code, or "您所输入的编码不存在！".
    void memberLeft();
    // TYE: the member's remaining points as they are now (empty without a member).
    void refreshRedeemable();
    void giftChosen(int row);
    void quantityChanged(int row);
    void chooseGift();

    QLineEdit* TYE = nullptr;  // 可兑换积分
    QLineEdit* YS = nullptr;   // 总积分 (BCJF)
    QLineEdit* zsl = nullptr;  // ZSL, hidden
};

}  // namespace zq
