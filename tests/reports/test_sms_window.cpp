// The SMS window against the loopback gateway: the member list and its ticks,
// the recipient list, every reply branch of send, check, balance and password
// change, and the birthday greetings once a day.
#include "all_windows.h"
#include "db/recordset.h"
#include "lunar_calendar.h"
#include "net/http_client.h"
#include "reminders.h"
#include "settings_catalog.h"
#include "sms.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/fake_gateway.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "text/gbk.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/tdx_qf.h"
#include "windows/tform1.h"
#include "windows/tsrtx.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

namespace zq::test {

// The SMS window runs against a loopback fake gateway through the curl client, with an account in
// the settings and six members whose phones cover the 11-digit, landline, 10-digit, 12-digit and
// empty cases.
class SmsWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // This 1.5 s time-out is what ends the "no answer" case below.
        http.setTimeoutMs(1500);
        // Installed as the instance, this client carries the window's requests; TearDown unsets it
        // before the client is destroyed.
        HttpClient::setInstance(&http);
        WriteSetting(settings::dxqf_GatewayUrl, gateway.baseUrl());
        WriteSetting(settings::dxqf_UserNameEdt, QStringLiteral("shop"));
        // The password is stored scrambled with a newly made key, which the window uses on opening
        // to show "pw".
        WriteSetting(settings::dxqf_PwdMsk, ScramblePassword(QStringLiteral("pw"), SmsPasswordKey(true)));
        WriteSetting(settings::dxqf_GSMM, QStringLiteral("婚纱店"));
        addMember(QStringLiteral("m1"), QStringLiteral("张三"), QStringLiteral("13800000001"));
        addMember(QStringLiteral("m2"), QStringLiteral("李四"), QStringLiteral("13800000002"));
        addMember(QStringLiteral("m3"), QStringLiteral("王五"), QStringLiteral("057188888888"));
        addMember(QStringLiteral("m4"), QStringLiteral("赵六"), QStringLiteral("1380000000"));
        addMember(QStringLiteral("m5"), QStringLiteral("钱七"), QStringLiteral("138000000012"));
        addMember(QStringLiteral("m6"), QStringLiteral("孙八"), QString());
        // Ticks stored by some other program never show; the walk-in customer is never listed.
        database().exec(QStringLiteral("UPDATE bm_kh SET QF = 1"));
        // The walk-in customer gets a valid mobile number, so its absence from the opening list
        // cannot come from a missing phone.
        database().exec(QStringLiteral("UPDATE bm_kh SET DH = '13999999999' WHERE BM = '999'"));
    }
    void TearDown() override
    {
        HttpClient::setInstance(nullptr);
        ReminderHooks::runBirthdayGreetings() = nullptr;
        DbTest::TearDown();
    }
    void addMember(const QString& code, const QString& name, const QString& phone, const QVariant& sr = {})
    {
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, DH, SR, JP) VALUES (?, ?, ?, ?, ?)"),
                        {code, name, phone, sr, code.toUpper()});
    }
    // Codes of the rows the window's query holds, in its order, after any filter.
    static QStringList codes(const TDX_QF& w)
    {
        QStringList list;
        for (int r = 0; r < w.ADOQuery1->rowCount(); ++r)
            list << w.ADOQuery1->value(r, QStringLiteral("BM")).toString();
        return list;
    }
    // Only rows shown are walked, so ticks on rows hidden by a filter are not counted.
    static QStringList ticked(const TDX_QF& w)
    {
        QStringList list;
        for (int r = 0; r < w.ADOQuery1->rowCount(); ++r)
            if (w.isTicked(r))
                list << w.ADOQuery1->value(r, QStringLiteral("BM")).toString();
        return list;
    }
    // Both replies of a send that the gateway takes.
    void gatewayAccepts()
    {
        // A send first checks the keywords, an empty reply meaning nothing forbidden, and only
        // then posts the message.
        gateway.reply(QByteArray());
        gateway.reply(QByteArray("State:1"));
    }
    FakeDialogs dialogs;
    FakeGateway gateway;
    CurlHttpClient http;
};

TEST_F(SmsWindowTest, OpensWithTheAccountAndTheMembersUnticked)
{
    TDX_QF w;
    EXPECT_EQ(codes(w), (QStringList{"m1", "m2", "m3", "m4", "m5", "m6"})) << "the walk-in customer is left out";
    EXPECT_TRUE(ticked(w).isEmpty());
    // The account fields come from the settings written in SetUp, the password unscrambled back to
    // "pw".
    EXPECT_EQ(w.UserNameEdt->text(), QStringLiteral("shop"));
    EXPECT_EQ(w.PwdMsk->text(), QStringLiteral("pw"));
    EXPECT_EQ(w.PwdMsk->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.GSMMEdt->text(), QStringLiteral("婚纱店"));
    // Edit5 holds the days of the birthday list, Edit7 the greeting lead and Edit8 the greeting
    // text.
    EXPECT_EQ(w.Edit5->text(), QStringLiteral("1"));
    EXPECT_EQ(w.Edit7->text(), QStringLiteral("7"));
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("生日快乐"));
    EXPECT_FALSE(w.CheckBox2->isChecked());
    // The window shows 0 for an empty message, although the counter itself counts 8 for one.
    EXPECT_EQ(w.lblCount->text(), QStringLiteral("您已输入了0个字符。分为1条发送（70字符/条）字数会加“公司名称”"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Without a key file the password box stays empty.
    QFile::remove(SmsKeyFilePath());
    // Without the key the stored password cannot be read back, and the box stays empty rather than
    // showing the scrambled text.
    TDX_QF again;
    EXPECT_TRUE(again.PwdMsk->text().isEmpty());
}

TEST_F(SmsWindowTest, FilterTicksAndAddingPhones)
{
    TDX_QF w;
    w.resize(1000, 700);
    w.show();
    // A tick by a click on its cell.
    QTableView* view = w.DBGridEh1->view();
    // Row 1 is m2 in code order; two clicks on its first cell tick and then untick it.
    const QModelIndex m2 = view->model()->index(1, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m2).center());
    EXPECT_EQ(ticked(w), QStringList{"m2"});
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m2).center());
    EXPECT_TRUE(ticked(w).isEmpty());

    w.Edit4->setText(QStringLiteral("张"));
    EXPECT_EQ(codes(w), QStringList{"m1"});
    // Filter text is matched against phones too: "0000000" is in the phones of m1, m2, m4 and m5
    // but not of m3 or m6.
    w.Edit4->setText(QStringLiteral("0000000"));  // phones hold it
    EXPECT_EQ(codes(w), (QStringList{"m1", "m2", "m4", "m5"}));
    // "%" is not a wildcard here, so no row holds it.
    w.Edit4->setText(QStringLiteral("%"));  // taken literally
    EXPECT_TRUE(codes(w).isEmpty());
    // Select all on "m" ticks all six, then select none on "m3" unticks only m3, so five stay
    // ticked once the filter is cleared.
    w.Edit4->setText(QStringLiteral("m"));
    ASSERT_TRUE(click(w, QStringLiteral("btnSelectAll")));
    w.Edit4->setText(QStringLiteral("m3"));
    ASSERT_TRUE(click(w, QStringLiteral("btnSelectNone")));
    w.Edit4->clear();
    EXPECT_EQ(ticked(w), (QStringList{"m1", "m2", "m4", "m5", "m6"})) << "全撤 acts on the rows shown";

    // Phones of ticked rows are added in reverse code order: m4's 10 digits and m6's empty phone
    // are left out, m5's 12 digits go in.
    ASSERT_TRUE(click(w, QStringLiteral("btnAddPhones")));
    EXPECT_EQ(w.mmoPhone->toPlainText(), QStringLiteral("138000000012\n13800000002\n13800000001"));

    // A new list clears every tick.
    w.CheckBox1->setChecked(false);
    // Set false first, the click turns the box on, which reloads the list as birthdays within
    // Edit5's 1 day and stores that day count.
    ASSERT_TRUE(click(w, QStringLiteral("CheckBox1")));
    EXPECT_TRUE(ticked(w).isEmpty());
    EXPECT_EQ(ReadSetting(settings::dxqf_ts), QStringLiteral("1"));
}

TEST_F(SmsWindowTest, BirthdayOnlyList)
{
    // With today at 2026-01-15 and 3 days, the range runs from the 15th to the 17th, so m2's solar
    // birthday on the 16th and m4's lunar one on the 17th are in.
    database().exec(QStringLiteral("UPDATE bm_kh SET SR = '1990-01-16' WHERE BM = 'm2'"));
    database().exec(QStringLiteral("UPDATE bm_kh SET SRBAK = ? WHERE BM = 'm4'"),
                    {QStringLiteral("1980-") + LunarMonthDay(QDate(2026, 1, 17))});
    TDX_QF w;
    w.show();
    w.Edit5->setText(QStringLiteral("3"));
    ASSERT_TRUE(click(w, QStringLiteral("CheckBox1")));
    EXPECT_EQ(codes(w), (QStringList{"m2", "m4"}));
    EXPECT_EQ(ReadSetting(settings::dxqf_ts), QStringLiteral("3"));
    // Turning the box off brings back the full list.
    ASSERT_TRUE(click(w, QStringLiteral("CheckBox1")));
    EXPECT_EQ(codes(w), (QStringList{"999", "m1", "m2", "m3", "m4", "m5", "m6"}));

    // A day count that is not a number is refused, the box goes back off and the stored count
    // stays 3.
    w.Edit5->setText(QStringLiteral("abc"));
    ASSERT_TRUE(click(w, QStringLiteral("CheckBox1")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入1至366之间的整数！"));
    EXPECT_FALSE(w.CheckBox1->isChecked());
    EXPECT_EQ(ReadSetting(settings::dxqf_ts), QStringLiteral("3"));
}

TEST_F(SmsWindowTest, RecipientListEditing)
{
    TDX_QF w;
    w.show();
    // A blank entry adds nothing while a repeated number is added again; only the dedupe button
    // removes repeats.
    for (const char* phone : {"13800000001", "  ", "13800000002", "13800000001"}) {
        w.Edit6->setText(QString::fromLatin1(phone));
        ASSERT_TRUE(click(w, QStringLiteral("btnAdd")));
    }
    EXPECT_EQ(w.mmoPhone->toPlainText(), QStringLiteral("13800000001\n13800000002\n13800000001"));
    ASSERT_TRUE(click(w, QStringLiteral("btnDedupe")));
    EXPECT_EQ(w.mmoPhone->toPlainText(), QStringLiteral("13800000001\n13800000002"));
    // The cursor goes on the second line, which delete then removes.
    w.mmoPhone->setTextCursor(QTextCursor(w.mmoPhone->document()->findBlockByNumber(1)));
    ASSERT_TRUE(click(w, QStringLiteral("btnDelete")));
    EXPECT_EQ(w.mmoPhone->toPlainText(), QStringLiteral("13800000001"));
    ASSERT_TRUE(click(w, QStringLiteral("btnDedupe")));
    EXPECT_EQ(w.mmoPhone->toPlainText(), QStringLiteral("13800000001"));
    ASSERT_TRUE(click(w, QStringLiteral("btnClear")));
    EXPECT_TRUE(w.mmoPhone->toPlainText().isEmpty());

    // CR LF lines, blanks around numbers and empty lines: three numbers are kept, and the message
    // counts those.
    home->write(QStringLiteral("phones.txt"), "\r\n 13800000001 \r\n13800000002\r\n\r\n13900000003\r\n\r\n");
    dialogs.answerFile(home->file(QStringLiteral("phones.txt")));
    ASSERT_TRUE(click(w, QStringLiteral("btnImportPhones")));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("载入纯号码文件(注意, 系统不进行重号检查)"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("本次共导入3个手机号码"));
    EXPECT_EQ(w.mmoPhone->toPlainText(), QStringLiteral("13800000001\n13800000002\n13900000003"));

    // The message file is GBK, with empty lines and spaces around the text, all trimmed on import.
    home->write(QStringLiteral("msg.txt"), ToGbk(QStringLiteral("\r\n  新品到店，欢迎光临！ \r\n")));
    dialogs.clear();
    dialogs.answerFile(home->file(QStringLiteral("msg.txt")));
    ASSERT_TRUE(click(w, QStringLiteral("btnImportMessage")));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("载入文件"));
    EXPECT_EQ(w.mmoMsg->toPlainText(), QStringLiteral("新品到店，欢迎光临！"));
    // 10 + signature 3 + 【】退订请回复T 8
    EXPECT_EQ(w.lblCount->text(), QStringLiteral("您已输入了21个字符。分为1条发送（70字符/条）字数会加“公司名称”"));
    // The limit label is hidden at 21 and shows for 300 x's, which with signature and fixed part
    // count 300 + 3 + 8 = 311.
    EXPECT_FALSE(w.lblLimit->isVisibleTo(&w));
    w.mmoMsg->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_TRUE(w.lblLimit->isVisibleTo(&w));
    EXPECT_EQ(w.mmoMsg->toPlainText().size(), 300) << "the text is not cut";
}

TEST_F(SmsWindowTest, SendSucceedsWithOneCheckAndOneSend)
{
    TDX_QF w;
    w.show();
    // Empty lines in the recipient box are dropped and the rest joined with commas.
    w.mmoPhone->setPlainText(QStringLiteral("13800000001\n\n13800000002\n"));
    // Only ASCII letters are lowered before both the check and the send: "Hello" becomes "hello"
    // while ＡＢ stay.
    w.mmoMsg->setPlainText(QStringLiteral("Hello 生日ＡＢ"));
    gatewayAccepts();
    ASSERT_TRUE(click(w, QStringLiteral("btnSend")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("发送成功！"));
    const QList<GatewayRequest> requests = gateway.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, "/service.asmx/CheckKeywordsStr");
    // The check posts the account and the text, not the phones.
    EXPECT_EQ(requests[0].fieldNames(), (QStringList{"Id", "Name", "Psw", "Keywords"}));
    EXPECT_EQ(requests[0].field(QStringLiteral("Keywords")), QStringLiteral("hello 生日ＡＢ"));
    EXPECT_EQ(requests[1].path, "/service.asmx/SendMessageStr");
    EXPECT_EQ(requests[1].fieldNames(), (QStringList{"Id", "Name", "Psw", "Message", "Phone", "Timestamp"}));
    EXPECT_EQ(requests[1].field(QStringLiteral("Id")), QStringLiteral("9472"));
    EXPECT_EQ(requests[1].field(QStringLiteral("Name")), QStringLiteral("shop"));
    EXPECT_EQ(requests[1].field(QStringLiteral("Psw")), QStringLiteral("pw"));
    // The shop name from GSMM follows the text in 【】; the 退订请回复T counted in the label is not
    // posted.
    EXPECT_EQ(requests[1].field(QStringLiteral("Message")), QStringLiteral("hello 生日ＡＢ【婚纱店】"));
    EXPECT_EQ(requests[1].field(QStringLiteral("Phone")), QStringLiteral("13800000001,13800000002"));
    EXPECT_EQ(requests[1].field(QStringLiteral("Timestamp")), QStringLiteral("0"));
}

TEST_F(SmsWindowTest, SendRefusalsAndFailuresKeepListAndMessage)
{
    // replies are what the case's own gateway answers in turn, shown the start of the one message
    // expected, and requests how many reached that gateway.
    struct Case {
        const char* name;
        QString phones;
        QString message;
        QList<GatewayReply> replies;
        QString shown;        // the message shown (a prefix)
        int requests;
    };
    const QString ok = QStringLiteral("13800000001");
    const QString msg = QStringLiteral("生日快乐");
    // Phone and message faults are caught before any request; "-3" on the keyword check means a
    // wrong account; a GBK reply is decoded; HTTP errors and silence are reported with the gateway
    // URL; a redirect with a Location leads to a second request.
    const Case cases[] = {
        {"no recipients", QStringLiteral("\n\n"), msg, {}, QStringLiteral("请先添加接收短信的手机号码！"), 0},
        {"blanks in a number", QStringLiteral("138 0000 0001"), msg, {}, QStringLiteral("以下手机号码不正确"), 0},
        {"letters", QStringLiteral("1380000000a"), msg, {}, QStringLiteral("以下手机号码不正确"), 0},
        {"ten digits", QStringLiteral("1380000000\n") + ok, msg, {}, QStringLiteral("以下手机号码不正确"), 0},
        {"twelve digits", QStringLiteral("138000000012"), msg, {}, QStringLiteral("以下手机号码不正确"), 0},
        {"no message", ok, QStringLiteral(" \n"), {}, QStringLiteral("请输入短信内容！"), 0},
        {"wrong account", ok, msg, {GatewayReply{200, "-3", {}, false, false}}, QStringLiteral("用户名或密码出错！"), 1},
        {"forbidden words in GBK", ok, msg, {GatewayReply{200, ToGbk(QStringLiteral("违禁,广告")), {}, false, false}},
         QStringLiteral("您发送的以下内容不合法，请检查并删除：违禁,广告"), 1},
        {"send refused", ok, msg, {GatewayReply{}, GatewayReply{200, "State:0", {}, false, false}},
         QStringLiteral("发送失败：State:0"), 2},
        {"server error", ok, msg, {GatewayReply{500, "oops", {}, false, false}}, QStringLiteral("“http://127.0.0.1"), 1},
        {"no answer", ok, msg, {GatewayReply{200, {}, {}, false, true}}, QStringLiteral("等待“http://127.0.0.1"), 1},
        {"redirect without a target", ok, msg, {GatewayReply{302, {}, {}, false, false}},
         QStringLiteral("“http://127.0.0.1"), 1},
        {"redirected, then refused", ok, msg,
         {GatewayReply{302, {}, {{"Location", "/service.asmx/Other"}}, false, false},
          GatewayReply{200, "-3", {}, false, false}},
         QStringLiteral("用户名或密码出错！"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A gateway per case keeps queued replies and request counts apart; the window, built
        // after the setting, uses the new address.
        FakeGateway own;
        WriteSetting(settings::dxqf_GatewayUrl, own.baseUrl());
        for (const GatewayReply& r : c.replies)
            own.reply(r);
        TDX_QF w;
        w.show();
        w.mmoPhone->setPlainText(c.phones);
        w.mmoMsg->setPlainText(c.message);
        dialogs.clear();
        ASSERT_TRUE(click(w, QStringLiteral("btnSend")));
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_TRUE(dialogs.lastText().startsWith(c.shown)) << dialogs.lastText().toStdString();
        EXPECT_EQ(own.requests().size(), c.requests);
        // In every case both boxes keep what was typed.
        EXPECT_EQ(w.mmoPhone->toPlainText(), c.phones);
        EXPECT_EQ(w.mmoMsg->toPlainText(), c.message);
    }
}

TEST_F(SmsWindowTest, NoGatewayOrNobodyListening)
{
    // An empty address and a closed port both fail without any request reaching the SetUp gateway.
    TDX_QF* w = nullptr;
    const QPair<QString, QString> cases[] = {
        {QString(), QStringLiteral("未设置短信网关地址（Default.ini [dxqf] GatewayUrl）！")},
        {QStringLiteral("http://127.0.0.1:%1").arg(FakeGateway::closedPort()), QStringLiteral("无法连接到")},
    };
    for (const auto& [url, shown] : cases) {
        WriteSetting(settings::dxqf_GatewayUrl, url);
        TDX_QF window;
        w = &window;
        w->mmoPhone->setPlainText(QStringLiteral("13800000001"));
        w->mmoMsg->setPlainText(QStringLiteral("hi"));
        dialogs.clear();
        ASSERT_TRUE(click(*w, QStringLiteral("btnBalance")));
        ASSERT_TRUE(click(*w, QStringLiteral("btnSend")));
        // Balance and send each show exactly one message with the expected start.
        ASSERT_EQ(dialogs.shown().size(), 2);
        for (const ShownDialog& d : dialogs.shown())
            EXPECT_TRUE(d.text.startsWith(shown)) << d.text.toStdString();
    }
    EXPECT_TRUE(gateway.requests().isEmpty());
}

TEST_F(SmsWindowTest, ContentCheckAndBalance)
{
    TDX_QF w;
    w.show();
    w.mmoMsg->setPlainText(QStringLiteral("SALE 特价"));
    // Three checks in turn: an empty reply is accepted, "-3", which a send takes as a wrong
    // account, is shown here as forbidden content, and the third reply's text is shown as it
    // comes.
    gateway.reply(QByteArray());
    gateway.reply(QByteArray("-3"));
    gateway.reply(GatewayReply{200, QByteArray("特价"), {}, true, false});
    for (const QString& expected : {QStringLiteral("内容合法，可以发送"), QStringLiteral("您发送的以下内容不合法：-3"),
                                    QStringLiteral("您发送的以下内容不合法：特价")}) {
        ASSERT_TRUE(click(w, QStringLiteral("btnCheck")));
        EXPECT_EQ(dialogs.lastText(), expected);
    }
    // Keywords are lowered the same way as on send.
    EXPECT_EQ(gateway.requests().last().field(QStringLiteral("Keywords")), QStringLiteral("sale 特价"));

    // A reply that parses is shown as total, sent and remaining; one that does not follows the
    // failure prefix as received.
    gateway.reply(QByteArray("OK,Balance:1234,Sended:56,Totaled:1290"));
    gateway.reply(QByteArray("error"));
    ASSERT_TRUE(click(w, QStringLiteral("btnBalance")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("总短信条数：1290   已发送条数：56    剩余可用条数：1234"));
    ASSERT_TRUE(click(w, QStringLiteral("btnBalance")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("余额查询失败：error"));
    EXPECT_EQ(gateway.requests().last().fieldNames(), (QStringList{"Id", "Name", "Psw"}));
}

TEST_F(SmsWindowTest, PasswordChangeKeepsTheSecretOutOfSight)
{
    TDX_QF w;
    w.show();
    // Refused by the gateway: nothing stored.
    const QString before = ReadSetting(settings::dxqf_PwdMsk);
    // The two prompts are answered in order: old password, then new.
    dialogs.answerText(QStringLiteral("pw"));
    dialogs.answerText(QStringLiteral("new密码"));
    // "0" from the gateway is a refusal, and the stored password stays as it was.
    gateway.reply(QByteArray("0"));
    ASSERT_TRUE(click(w, QStringLiteral("btnChangePwd")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("修改失败，请检查旧密码是否输入正确！"));
    EXPECT_EQ(ReadSetting(settings::dxqf_PwdMsk), before);

    // An empty new password asks nothing of the gateway.
    dialogs.clear();
    dialogs.answerText(QStringLiteral("pw"));
    // An empty new password is refused in the window, so the request count stays at the one
    // refused change.
    dialogs.answerText(QString());
    ASSERT_TRUE(click(w, QStringLiteral("btnChangePwd")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("新密码不能为空！"));
    EXPECT_EQ(gateway.requests().size(), 1);

    dialogs.clear();
    dialogs.answerText(QStringLiteral("pw"));
    dialogs.answerText(QStringLiteral("new密码"));
    gateway.reply(QByteArray("1"));
    ASSERT_TRUE(click(w, QStringLiteral("btnChangePwd")));
    // Three dialogs: the two masked prompts and the result.
    ASSERT_EQ(dialogs.shown().size(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dialogs.shown()[i].caption, QStringLiteral("输入窗口"));
        EXPECT_EQ(dialogs.shown()[i].echo, TextEcho::Password);
    }
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("请输入旧密码："));
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("请输入新密码："));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("修改成功！\n请退出短信群发界面重新进入！"));
    const GatewayRequest r = gateway.requests().last();
    EXPECT_EQ(r.path, "/service.asmx/UpdatePswStr");
    EXPECT_EQ(r.fieldNames(), (QStringList{"Id", "Name", "OldPsw", "NewPsw"}));
    EXPECT_EQ(r.field(QStringLiteral("NewPsw")), QStringLiteral("new密码"));
    // The new password is stored only scrambled: its ASCII part appears neither in the setting nor
    // in the settings file, yet the stored key brings it back.
    const QString stored = ReadSetting(settings::dxqf_PwdMsk);
    EXPECT_FALSE(stored.contains(QStringLiteral("new")));
    EXPECT_EQ(UnscramblePassword(stored, SmsPasswordKey(false)), QStringLiteral("new密码"));
    EXPECT_FALSE(readAll(SettingsPath()).contains("new"));
}

TEST_F(SmsWindowTest, SaveWritesTheAccountButTheWindowKeepsItsOwn)
{
    TDX_QF w;
    w.show();
    // The edits are saved, the password scrambled, yet this window keeps the account it opened
    // with: its balance request still sends "shop", while a newly opened window reads the saved
    // values.
    w.UserNameEdt->setText(QStringLiteral("other"));
    w.PwdMsk->setText(QStringLiteral("secret"));
    w.GSMMEdt->setText(QStringLiteral("新店"));
    ASSERT_TRUE(click(w, QStringLiteral("btnSave")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！请退出短信群发界面重新进入！"));
    EXPECT_EQ(ReadSetting(settings::dxqf_UserNameEdt), QStringLiteral("other"));
    EXPECT_EQ(ReadSetting(settings::dxqf_GSMM), QStringLiteral("新店"));
    EXPECT_FALSE(readAll(SettingsPath()).contains("secret"));
    EXPECT_EQ(UnscramblePassword(ReadSetting(settings::dxqf_PwdMsk), SmsPasswordKey(false)), QStringLiteral("secret"));

    ASSERT_TRUE(click(w, QStringLiteral("btnBalance")));
    EXPECT_EQ(gateway.requests().last().field(QStringLiteral("Name")), QStringLiteral("shop"));
    TDX_QF reopened;
    EXPECT_EQ(reopened.PwdMsk->text(), QStringLiteral("secret"));
    ASSERT_TRUE(click(reopened, QStringLiteral("btnBalance")));
    EXPECT_EQ(gateway.requests().last().field(QStringLiteral("Psw")), QStringLiteral("secret"));

    // The open-account message points to the GatewayUrl setting.
    ASSERT_TRUE(click(w, QStringLiteral("btnOpenAccount")));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("GatewayUrl")));
}

TEST_F(SmsWindowTest, GreetingSettingsAndRun)
{
    // Target day: 2026-01-15 + 7 - 1.
    database().exec(QStringLiteral("UPDATE bm_kh SET SR = '1990-01-21' WHERE BM IN ('m1', 'm5')"));
    // m2's lunar birthday falls on the same target day, so three members are due then.
    database().exec(QStringLiteral("UPDATE bm_kh SET SRBAK = ? WHERE BM = 'm2'"),
                    {QStringLiteral("1980-") + LunarMonthDay(QDate(2026, 1, 21))});
    TDX_QF w;
    w.show();
    // With a 7-day lead the target day is the 21st; each click on CheckBox2 flips T_ZD between T
    // and F.
    w.Edit7->setText(QStringLiteral("7"));
    w.Edit8->setText(QStringLiteral("亲爱的会员，祝您生日快乐！"));
    ASSERT_TRUE(click(w, QStringLiteral("btnGreetSave")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(ReadSetting(settings::dxqf_T_SRLR), QStringLiteral("亲爱的会员，祝您生日快乐！"));
    ASSERT_TRUE(click(w, QStringLiteral("CheckBox2")));
    EXPECT_EQ(ReadSetting(settings::dxqf_T_ZD), QStringLiteral("T"));
    ASSERT_TRUE(click(w, QStringLiteral("CheckBox2")));
    EXPECT_EQ(ReadSetting(settings::dxqf_T_ZD), QStringLiteral("F"));

    // The gateway refuses: the day is not done yet.
    w.mmoPhone->setPlainText(QStringLiteral("13700000000"));
    // The check passes but the send answers State:-1, so the last-sent day keeps its 2010-01-01
    // value and today still counts as not done.
    gateway.reply(QByteArray());
    gateway.reply(QByteArray("State:-1"));
    ASSERT_TRUE(click(w, QStringLiteral("btnGreetSend")));
    // The list now holds the members due on the target day.
    EXPECT_EQ(codes(w), (QStringList{"m1", "m2", "m5"}));
    // The 12-digit phone of m5 is left out; the numbers already listed stay.
    EXPECT_EQ(w.mmoPhone->toPlainText(), QStringLiteral("13700000000\n13800000002\n13800000001"));
    EXPECT_EQ(w.mmoMsg->toPlainText(), QStringLiteral("亲爱的会员，祝您生日快乐！"));
    EXPECT_EQ(ReadSetting(settings::dxqf_T_SRTSRQ), QStringLiteral("2010-01-01"));

    // With the box emptied, only the due members get the greeting, m2 before m1 as listed, and
    // success records today as the last-sent day.
    w.mmoPhone->clear();
    gatewayAccepts();
    ASSERT_TRUE(click(w, QStringLiteral("btnGreetSend")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("发送成功！"));
    EXPECT_EQ(gateway.requests().last().field(QStringLiteral("Phone")), QStringLiteral("13800000002,13800000001"));
    EXPECT_EQ(gateway.requests().last().field(QStringLiteral("Message")),
              QStringLiteral("亲爱的会员，祝您生日快乐！【婚纱店】"));
    EXPECT_EQ(ReadSetting(settings::dxqf_T_SRTSRQ), QStringLiteral("2026-01-15"));

    // Nobody's birthday on the target day: the numbers already listed get the greeting.
    w.Edit7->setText(QStringLiteral("2"));
    w.mmoPhone->setPlainText(QStringLiteral("13600000000"));
    gatewayAccepts();
    ASSERT_TRUE(click(w, QStringLiteral("btnGreetSend")));
    EXPECT_TRUE(codes(w).isEmpty());
    EXPECT_EQ(gateway.requests().last().field(QStringLiteral("Phone")), QStringLiteral("13600000000"));
}

TEST_F(SmsWindowTest, BirthdayReminderGreetsOnceADay)
{
    // m1's birthday is the target day for the default 7-day lead, and automatic greetings are on
    // through T_ZD.
    database().exec(QStringLiteral("UPDATE bm_kh SET SR = '1990-01-21' WHERE BM = 'm1'"));
    WriteSetting(settings::dxqf_T_ZD, QStringLiteral("T"));
    WriteSetting(settings::dl_srtx, QStringLiteral("F"));
    // Registry and startup dialogs are cleared so this builds its own main window and reminder;
    // they are cleared again once main is gone.
    WindowRegistry::instance().clear();
    ClearStartupDialogs();
    RegisterAllWindows();
    {
        Tform1 main;
        main.show();
        CreateStartupDialogs(&main);
        auto* reminder = qobject_cast<TSRTX*>(StartupDialog(QStringLiteral("TSRTX")));
        ASSERT_TRUE(reminder);
        // The menu item shows the reminder, and its BitBtn2 opens the SMS window, which sends the
        // day's greetings at once: one check and one send.
        main.ClickMenuItem(QStringLiteral("JC_SRTX"));
        gatewayAccepts();
        ASSERT_TRUE(click(*reminder, QStringLiteral("BitBtn2")));
        auto* sms = qobject_cast<TDX_QF*>(WindowRegistry::instance().live(QStringLiteral("YW_DXQF")));
        ASSERT_TRUE(sms);
        EXPECT_TRUE(sms->isVisible());
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("发送成功！"));
        EXPECT_EQ(gateway.requests().size(), 2);
        EXPECT_EQ(gateway.requests().last().field(QStringLiteral("Phone")), QStringLiteral("13800000001"));

        // Both buttons again: neither sends, since today's greetings are recorded as sent.
        main.ClickMenuItem(QStringLiteral("JC_SRTX"));
        ASSERT_TRUE(click(*reminder, QStringLiteral("BitBtn2")));
        main.ClickMenuItem(QStringLiteral("JC_SRTX"));
        ASSERT_TRUE(click(*reminder, QStringLiteral("BitBtn3")));
        EXPECT_EQ(gateway.requests().size(), 2) << "today's greetings went out already";

        // The left button opens the same window.
        ASSERT_TRUE(click(main, QStringLiteral("BitBtn6")));
        // The main window's button gives back the live SMS window rather than a second one.
        EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("YW_DXQF")), sms);
    }
    WindowRegistry::instance().clear();
    ClearStartupDialogs();
}

}  // namespace zq::test
