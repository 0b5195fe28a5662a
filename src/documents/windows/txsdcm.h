#pragma once
// The size dialog "数量选择" of the purchase receipt: one chosen goods becomes one
// line per size. Made once at start and reused; shown modally, on top, centred on
// the screen. Its size list is a copy of bm_CM whose quantities start from the
// stored SL at every showing and are never written back.
#include "db/recordset.h"
#include "money/decimal.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace zq {

class DataGrid;

struct SizeQuantity {
    QString size;  // bm_CM.MC
    Decimal quantity;
};

class TXSDCM : public QDialog {
    Q_OBJECT
public:
    explicit TXSDCM(QWidget* parent = nullptr);
    ~TXSDCM() override;

    // The goods the next showing is for (what the receipt hands the dialog).
    void setProduct(const QString& code, const QString& name);
    // Reads colours and sizes afresh and shows the goods; exec() then waits and
    // answers Accepted after "确 定".
    void FormShow();
    void Button1Click();  // 确 定
    void Button2Click();  // 退 出

    // The colour text and the size rows in their order (size names ascending).
    QString colour() const;
    QList<SizeQuantity> sizes() const;

    QComboBox* TYS = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label2 = nullptr;
    DataGrid* DBGridEh1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordSet Query_SPCM;
    QString productCode_;
    QString productName_;
};

// The one size dialog (the start-up one, or made on first use when there is none).
TXSDCM* SizeDialog();

}  // namespace zq
