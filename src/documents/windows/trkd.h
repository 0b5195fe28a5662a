#pragma once
// The purchase receipt "采购入库单": goods received from a supplier, paid at once
// in part or in full. Goods come by code, barcode or initials, through the goods
// picker, through the size dialog (one line per size), by quick add of new goods,
// or as the opening stock of every goods.
#include "windows/purchase_form.h"

#include <QList>

class QCheckBox;
class QToolButton;

namespace zq {

struct SizeQuantity;

class Trkd : public PurchaseForm {
    Q_OBJECT
public:
    explicit Trkd(QWidget* parent = nullptr);
    static DocumentKind Kind();

    void SpeedButton7Click();  // 快速添加新商品
    void Button1Click();       // 导入期初库存

    QToolButton* SpeedButton7 = nullptr;
    QToolButton* Button1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 弹出尺码选择框, [RKD] TCM

protected:
    bool fillLine(int row, const QString& code) override;
    void chooseGoods() override;
    void choosePartner() override;
    void refreshExtraControls(bool approved) override;
    QList<QVariantMap> scanLookup(const QString& text) override;
    void fillLineFromScan(int row, const QVariantMap& goods) override;
    void showScanMatches(const QString& text) override;

private:
    // Steps 1 to 4 of the fill: the goods' data, price, expiry, quantity 1, colour
    // and size defaults. False when the code is no goods (the line is gone).
    bool fillFromGoods(int row, const QString& code, QString* name = nullptr);
    // The size dialog's answer: the filled line replaced by one line per size.
    void applySizes(int row, const QString& code, const QString& colour, const QList<SizeQuantity>& sizes);

    // While the sizes' lines are filled, no line opens the dialog again.
    bool applyingSizes_ = false;
};

}  // namespace zq
