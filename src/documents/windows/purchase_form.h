#pragma once
// What the purchase receipt (Trkd) and the purchase return (Tthd) share on the
// document shape: the supplier look-up when the code box is left, the line
// grid with its "..." goods button, the line amount, the totals with the owed
// amount, the paid (received) box and its flag, and the checks of typed
// quantities and prices. Each window fills its lines from its own source.
#include "document_form.h"

class QLineEdit;

namespace zq {

class PurchaseForm : public DocumentForm {
    Q_OBJECT
public:
    // paidField: "SF" (receipt) or "SS" (return), also the paid box's objectName.
    PurchaseForm(const DocumentKind& kind, const QString& paidField, const QString& totalLabel,
                 const QString& paidLabel, QWidget* parent = nullptr);

    // PaymentEntered: set when the operator enters the paid box, reset by "新增".
    bool paymentEntered() const { return paymentEntered_; }

protected:
    void configureLineGrid(DataGrid& grid) override;
    void resetEntryState() override { paymentEntered_ = false; }
    void afterLoad() override;
    void lineFieldSet(int row, const QString& field) override;
    void updateTotals() override;
    void refreshExtraControls(bool approved) override;
    QString scanNotFoundMessage() const override { return NotFound; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Fills a line from the goods code just put into it; false when the code was not
    // found and the line is gone ("您输入的编码不存！").
    virtual bool fillLine(int row, const QString& code) = 0;
    // The code column's "..." button: the document's goods or stock picker.
    virtual void chooseGoods() = 0;

    // "您输入的编码不存！" and the line removed.
    void removeLine(int row);
    // The goods' name, barcode, model, unit, further attributes into the line.
    void copyGoods(int row, const QVariantMap& goods);
    // JE := SL x DJ rounded to the cent.
    void setLineAmount(int row);

    static const QString NotFound;

    QLineEdit* YS = nullptr;    // ZJE, shown only
    QLineEdit* paid = nullptr;  // SF or SS
    QLineEdit* WF = nullptr;    // QK, shown only

private:
    void supplierLeft();
    void paidEntered();
    void paidEdited(const QString& text);
    void recomputeOwed();
    void showMoney();

    QString paidField_;
    bool paymentEntered_ = false;
};

}  // namespace zq
