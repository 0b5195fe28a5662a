#pragma once
// The company window "公司信息" and the one row of bm_gsxx it edits: the shop's
// name, telephone and address, the main window's background picture, the backup
// folder, the default supplier and customer, the money per point and the
// store-wide discount factor.
#include "money/decimal.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace zq {

class Database;

struct CompanyInfo {
    bool exists = false;  // the table held a row
    QString GSMC, DH, DZ, LOG, BF, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC;
    QVariant XJF;  // null when the column is empty
    QVariant TZK;  // null when the column is empty (counts as 1)
};

// The first row of bm_gsxx (exists = false when the table has none).
CompanyInfo ReadCompanyInfo(Database& db);
// Stores the record in the one row, in one transaction; a table without a row gets one.
// `xjf` and `tzk` are the checked numbers of the window.
void WriteCompanyInfo(Database& db, const CompanyInfo& info, int xjf, const Decimal& tzk);

// Full path of the record's background picture (named relative to the program
// folder); empty when the record names none.
QString CompanyPicturePath(const CompanyInfo& info);

// A whole number 1 to 10000 ("消费 ... 元，积一分"), or nothing.
std::optional<int> ParsePointsAmount(const QString& text);
// A discount factor rounded to the two places the column keeps, 0.01 to 1; an empty text is 1.
std::optional<Decimal> ParseDiscountFactor(const QString& text);

// The default supplier and customer are chosen in the partner pickers of the
// master-data layer, which fills these at start (this layer cannot include it).
// Each shows its picker modally for the caller tag ("TGSXX") and answers the
// chosen code and name, or nothing when the picker was closed without a choice.
struct PartnerChoice {
    QString code;
    QString name;
};
struct CompanyPartnerPickers {
    using Picker = std::function<std::optional<PartnerChoice>(QWidget* parent, const QString& callerTag)>;
    Picker chooseSupplier;  // Txzghs, SupplierPickerTag
    Picker chooseCustomer;  // Txzkh, CustomerPickerTag

    static CompanyPartnerPickers& instance();
};

class TBM_GSXX : public QWidget {
    Q_OBJECT
public:
    explicit TBM_GSXX(QWidget* parent = nullptr);

    // Handlers, public so tests can drive them as the controls do.
    void Image1Click();
    void Image2Click();
    // Leaving the code boxes: the name from the table, or "您所输入的编码不存在！".
    bool MR_GHSExit();
    bool MR_KHExit();
    // "..." beside the default supplier and customer: the picker writes code and name.
    void BitBtn3Click();
    void BitBtn4Click();
    bool XJFExit();
    bool BitBtn1Click();
    // Hands the stored picture and name to the main window (what closing the window does).
    void ApplyCompanyLook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void loadRecord();
    bool lookUpPartner(const QString& table, QLineEdit* code, QLineEdit* name);
    void pickPartner(const CompanyPartnerPickers::Picker& picker, QLineEdit* code, QLineEdit* name);
    void openSqlConsole();
    void closeWindow();

    QLineEdit* GSMC = nullptr;
    QLineEdit* DH = nullptr;
    QLineEdit* DZ = nullptr;
    QLineEdit* MR_GHS = nullptr;
    QLineEdit* GHSMC = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLineEdit* MR_KH = nullptr;
    QLineEdit* KHMC = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* Image1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolButton* Image2 = nullptr;
    QLineEdit* XJF = nullptr;
    QLineEdit* TZK = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    bool inExit_ = false;
};

}  // namespace zq
