#pragma once
// "出租、归还单": one booking of one customer from the reservation through the
// rental to the return. The header carries the customer (rental_customer.h), the
// dates and the stage money; the lines the goods with their deposit and rent
// (rental_lines.h); six stage buttons follow the stored flags.
#include "document_form.h"
#include "rental_approval.h"
#include "rental_document.h"
#include "rental_lines.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

namespace zq {

DocumentKind RentalKind();

class Tczghd : public DocumentForm {
    Q_OBJECT

public:
    explicit Tczghd(QWidget* parent = nullptr);
    ~Tczghd() override;

    // Customer block.
    QLineEdit* KHBZR = nullptr;          // "电话："
    QDateEdit* KHQT = nullptr;           // "婚期："
    QLineEdit* HYLX = nullptr;           // "会员类型："
    QLineEdit* T_YXQZ = nullptr;         // "有效期至："
    QToolButton* TTJKH = nullptr;        // "添加新客户"
    QLineEdit* E_zhye = nullptr;         // "账户余额："
    QLineEdit* E_zhqk = nullptr;         // "账户欠款："
    // Dates and charging.
    QDateEdit* ZJRQ = nullptr;           // "租借日期：" (DBDateTimeEditEh3)
    QDateEdit* GHRQ = nullptr;           // "归还日期：" (DBDateTimeEditEh1)
    QComboBox* ComboBox1 = nullptr;      // "选择折扣："
    QComboBox* SFFS = nullptr;           // "收费方式："
    QComboBox* ComboBox2 = nullptr;      // "抹零至："
    QComboBox* ComboBox3 = nullptr;      // "超过几点增加一天："
    QLineEdit* Edit2 = nullptr;          // "当前时间："
    QToolButton* Button2 = nullptr;      // "自动计时"
    QToolButton* BitBtn2 = nullptr;      // "未审核单据列表(F6)"
    // Money.
    QLineEdit* Edit1 = nullptr;          // "收  款："
    QComboBox* TSKFS = nullptr;          // "收款方式："
    QLabel* Label11 = nullptr;           // after "本单应收押金为："
    QToolButton* BitBtn_YY = nullptr;    // "预约审核"
    QToolButton* BitBtn_FYY = nullptr;   // "取消预约"
    QToolButton* BitBtn_qx = nullptr;    // "归还审核"
    QToolButton* BitBtn_fqx = nullptr;   // "取消归还"
    QCheckBox* CheckBox3 = nullptr;      // "显示预览图"
    QLabel* Panel5 = nullptr;            // the picture

    // The customer look-up of the code box (typed: contains-search; picked: exact).
    void LookupCustomer();
    void ShowCustomerAccount();
    // "自动计时".
    void Button2Click();

protected:
    void configureLineGrid(DataGrid& grid) override;
    void newDocumentDefaults() override;
    void afterLoad() override;
    bool saveChecks() override;
    void lineDefaults(int row) override;
    void lineFieldSet(int row, const QString& field) override;
    void updateTotals() override;
    RentalMoney headerMoney();
    void refreshExtraControls(bool approved) override;
    QList<QVariantMap> scanLookup(const QString& text) override;
    void fillLineFromScan(int row, const QVariantMap& goods) override;
    void showScanMatches(const QString& text) override;
    QString scanNotFoundMessage() const override { return QStringLiteral("您输入的商品不存在！"); }
    void emptyScan() override;
    QString deleteRefusalText() override;
    void choosePartner() override;
    void print() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildRentalControls();
    void applyRights();
    RentalLineRules rules() const;
    RentalLine lineAt(int row) const;
    void writeLine(int row, const RentalLine& line);
    void fillLine(int row);
    void removeLine(int row);
    void walkInRule();
    void datesLeft(QDateEdit* box);
    void applyModeToLines();
    void applyDiscount(const QString& entry);
    void showPicture(const QString& code);
    void chooseStockForLine();
    void installLineChecks();
    bool handleKey(QKeyEvent* key);
    void setLabel11();
    void runStage(RentalStage stage);
    // What the reservation check found: each line's warning, its bookings in the
    // list window, and the refusal where it found some.
    void showReservationCheck(const QList<ReservationShortage>& shortages);
    void reloadQuietly();
    void afterRentalStep();

    bool picked_ = false;       // the customer came from the picker: exact search
    bool lookedUp_ = false;     // the code box's text was looked up since it last changed
    QString shownCustomer_;     // the code whose name, phone and account the boxes show
    QDate lastZJRQ_;
    QDate lastGHRQ_;
    bool rentedFlag_ = false;   // SH "T" as stored
    RentalFlags flags_;         // the stage flags as last read, with whether the number was open
    bool stored_ = false;
    bool quietLoad_ = false;    // reloading after a stage: no question
};

}  // namespace zq
