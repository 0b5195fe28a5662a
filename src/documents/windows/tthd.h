#pragma once
// The purchase return "采购退货单": goods sent back to their supplier from the
// stock rows, at the rows' average cost; the refund received with it or later.
#include "windows/purchase_form.h"

namespace zq {

class Tthd : public PurchaseForm {
    Q_OBJECT
public:
    explicit Tthd(QWidget* parent = nullptr);
    static DocumentKind Kind();

protected:
    bool fillLine(int row, const QString& code) override;
    void chooseGoods() override;
    void choosePartner() override;
    QList<QVariantMap> scanLookup(const QString& text) override;
    void fillLineFromScan(int row, const QVariantMap& stockRow) override;
    void showScanMatches(const QString& text) override;
    QString scanNotFoundMessage() const override { return QStringLiteral("您输入的商品不存在！"); }
};

}  // namespace zq
