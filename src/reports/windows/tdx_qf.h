#pragma once
// "短信群发": one text message to many mobile numbers through the SMS gateway.
// Members are ticked in the member list or numbers imported, the message is
// written or imported, checked against the provider's forbidden words and sent
// with the shop's signature. Also keeps the gateway account, shows the balance,
// changes the account password and runs the automatic birthday greetings.
#include "sms.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace zq {

class DataGrid;
class RecordSet;
struct BoundStatement;

class TDX_QF : public QWidget {
    Q_OBJECT

public:
    explicit TDX_QF(QWidget* parent = nullptr);

    // Account bar.
    QLineEdit* UserNameEdt = nullptr;  // 用户名
    QLineEdit* PwdMsk = nullptr;       // 密码 (masked)
    QLineEdit* GSMMEdt = nullptr;      // 公司名称 (the signature)
    QPushButton* btnSave = nullptr;    // 保 存
    QPushButton* btnChangePwd = nullptr;
    QPushButton* btnBalance = nullptr;
    QPushButton* btnOpenAccount = nullptr;
    QPushButton* btnExit = nullptr;
    // Member bar and list.
    QLineEdit* Edit4 = nullptr;  // 过滤
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
    QPushButton* btnAddPhones = nullptr;
    QPushButton* btnImportPhones = nullptr;
    QPushButton* btnImportMessage = nullptr;
    QLineEdit* Edit5 = nullptr;       // days of the birthday-only list
    QCheckBox* CheckBox1 = nullptr;   // 仅显示
    RecordSet* ADOQuery1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    // Message.
    QPlainTextEdit* mmoMsg = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblLimit = nullptr;
    // Recipients.
    QLineEdit* Edit6 = nullptr;  // 群发手机号 entry
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClear = nullptr;
    QPlainTextEdit* mmoPhone = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnDedupe = nullptr;
    // Birthday greetings.
    QLineEdit* Edit7 = nullptr;  // days ahead
    QLineEdit* Edit8 = nullptr;  // greeting text
    QPushButton* btnGreetSave = nullptr;
    QPushButton* btnGreetSend = nullptr;  // 查询并发送
    QCheckBox* CheckBox2 = nullptr;       // 自动发送
    QTextBrowser* Memo1 = nullptr;        // terms of use

    // Ticks of the member list (kept in memory only).
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);

    void btnSaveClick();
    void btnChangePwdClick();
    void btnBalanceClick();
    void btnOpenAccountClick();
    void Edit4Change();
    void btnSelectAllClick();
    void btnSelectNoneClick();
    void btnAddPhonesClick();
    void btnImportPhonesClick();
    void btnImportMessageClick();
    void CheckBox1Click();
    void mmoMsgChange();
    void btnAddClick();
    void btnDeleteClick();
    void btnClearClick();
    void btnDedupeClick();
    void btnCheckClick();
    void btnGreetSaveClick();
    void CheckBox2Click();
    // Sends the message to the list; true when the gateway accepted it.
    bool btnSendClick();
    void btnGreetSendClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Opens the member list with every tick cleared; false (message shown) on failure.
    bool openMembers(const BoundStatement& query);
    void appendRecipient(const QString& phone);
    // One gateway call in the wait box; failures are told and give false.
    bool callGateway(const std::function<void()>& call);
    // The message as it will be checked, or empty (the operator told) when there is none.
    bool haveMessage();
    // The greeting box's day count, or 0 (the operator told) when it is no count.
    int greetingDays();

    SmsAccount account_;  // as read when the window opened
    QString signature_;
    bool placed_ = false;
};

}  // namespace zq
