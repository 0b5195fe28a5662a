// The checkout: payment modes, the change in exact cents, the refusals, the split
// written into the sale and approved, and the customer display's frames.
#include "checkout_split.h"
#include "customer_display.h"

#include "devices/fake_devices.h"
#include "rights.h"
#include "settings_catalog.h"
#include "text/gbk.h"
#include "support/dialogs_test.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/txsd.h"
#include "windows/txsdjz.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace zq::test {

namespace {

// Short form for building a Decimal from a literal in the test tables, e.g. D("33.33").
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

QString hex(const QByteArray& bytes)
{
    // Upper-case hex with one space between bytes, the form in which the expected display frames
    // below are written.
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// A key as the keyboard gives it to the control that has the focus.
void press(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    // Delivered straight to the target with sendEvent, so the key reaches that control whether or
    // not it has the focus, and no key release follows.
    QKeyEvent event(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

// The split rule the checkout window and the approval share: the change, a short
// payment, and stored value against the balance (to the cent, credit counting as paid).
TEST(CheckoutSplitRule, ChangeShortPaymentAndStoredValueAgainstTheBalance)
{
    // Each case holds the split, the customer's balance, the expected change and the expected
    // refusal text, which is empty when the split is accepted.
    struct Case {
        const char* name;
        CheckoutSplit split;
        const char* balance;
        const char* change;
        const char* refusal;
    };
    // The due is 100 in every case. Cash 120 gives change 20; 33.33 + 33.33 + 33.34 is exactly
    // 100; cash 40 with credit 60 counts as paid; cash 99.99 leaves -0.01 and is refused; stored
    // value 100 against a balance of 99.99 is refused; a balance of -5 does not block a payment
    // made in cash alone.
    const Case cases[] = {
        {"cash with change", {D("120"), {}, {}, {}, {}}, "0", "20", ""},
        {"exactly in three ways", {D("33.33"), D("33.33"), D("33.34"), {}, {}}, "33.33", "0", ""},
        {"credit counts as paid", {D("40"), {}, {}, {}, D("60")}, "0", "0", ""},
        {"a cent short", {D("99.99"), {}, {}, {}, {}}, "0", "-0.01", "付款金额不能小于应付金额！"},
        {"stored value a cent over the balance", {{}, D("100"), {}, {}, {}}, "99.99", "0",
         "当前客户充值金额余额不足已支付！"},
        {"stored value against a balance below zero", {D("100"), {}, {}, {}, {}}, "-5", "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The due is 100 and the balance comes from the case.
        const CheckoutOutcome o = CheckCheckoutSplit(c.split, D("100"), D(c.balance));
        EXPECT_EQ(o.change, D(c.change));
        EXPECT_EQ(o.refusal, QString::fromUtf8(c.refusal));
    }
}

TEST(CustomerDisplay, FramesOfBothModels)
{
    // Frames are compared as hex text for each model and position argument.
    EXPECT_EQ(hex(DisplayFrame(DisplayDiyLed8, 3, D("128.5"))), QStringLiteral("1B 51 41 31 32 38 2E 35 30 0D 1B 73 33"));
    EXPECT_EQ(hex(DisplayFrame(DisplayLanpos, 4, D("128.5"))),
              QStringLiteral("1B 0C 1B 73 05 01 1B 0C 1B 73 02 00 1B 51 41 31 32 38 2E 35 30 0D"));
    EXPECT_EQ(hex(DisplayFrame(DisplayLanpos, 2, D("0"))),
              QStringLiteral("1B 0C 1B 73 02 01 1B 0C 1B 73 05 00 1B 51 41 30 2E 30 30 0D"));
    EXPECT_EQ(hex(DisplayFrame(DisplayLanpos, 3, D("-3"))), QStringLiteral("1B 51 41 2D 33 2E 30 30 0D"));
    // DisplayText rounds to two places: 128.567 shows as 128.57.
    EXPECT_EQ(DisplayText(D("128.567")), QStringLiteral("128.57"));
    // For the model "无顾显" no frame is built, so nothing would be sent.
    EXPECT_TRUE(DisplayFrame(QStringLiteral("无顾显"), 2, D("1")).isEmpty());
}

// Fixture with a new sale for customer K1 holding one of each of two articles, ready to be checked
// out.
class CheckoutTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // The operator's rights are set and reloaded before the sale window is made.
        dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
        ReloadSqlQx();
        // Two articles at retail price 50, each with stock 5, and a customer with balance 80 and
        // no arrears: the due comes to 100, and a stored-value payment of 100 is above the
        // balance.
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, LSJ, TJF) VALUES ('A01', '婚纱A', 'HSA', 50, 1), "
                                       "('B01', '礼服B', 'LFB', 50, 1)"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ) VALUES "
                                       "('A01', '白', 'M', 5, 150, 30), ('B01', '红', 'L', 5, 100, 20)"));
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHYE, ZHQK) VALUES ('K1', '张三', 80, 0)"));
        sale = std::make_unique<Txsd>();
        // SpeedButton2 starts a new sale; the customer is looked up before any scanning so the
        // sale carries K1.
        click(*sale, QStringLiteral("SpeedButton2"));
        sale->findChild<QLineEdit*>(QStringLiteral("KHBM"))->setText(QStringLiteral("K1"));
        sale->LookupCustomer(true);
        // The short codes HSA and LFB are scanned one after the other, adding one of each article.
        for (const char* code : {"HSA", "LFB"}) {
            sale->scanBox()->setText(QString::fromLatin1(code));
            click(*sale, QStringLiteral("BitBtn1"));
        }
    }
    void TearDown() override
    {
        // An open checkout dialog is closed first, and only when there is one, before the sale
        // window is reset.
        if (TXSDJZ* d = CheckoutDialog())
            d->close();
        sale.reset();
        DialogsTest::TearDown();
    }
    TXSDJZ* checkout()
    {
        // BitBtn2 on the sale opens the checkout; every caller expects the dialog to be visible
        // afterwards.
        click(*sale, QStringLiteral("BitBtn2"));
        TXSDJZ* d = CheckoutDialog();
        EXPECT_TRUE(d->isVisible());
        return d;
    }
    Decimal header(const char* field)
    {
        // Reads one header column of this sale from xsd_zb, found by the sale's current number, as
        // a Decimal.
        return Decimal::fromVariant(
            scalar(QStringLiteral("SELECT %1 FROM xsd_zb WHERE ID=?").arg(QLatin1String(field)), {sale->number()}));
    }
    std::unique_ptr<Txsd> sale;
};

TEST_F(CheckoutTest, EachModePutsTheDueIntoItsBoxAlone)
{
    TXSDJZ* d = checkout();
    // Label6 shows the due of 100 with two places, and mode 0 is the one chosen on opening.
    EXPECT_EQ(d->Label6->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(d->modes[0]->isChecked());
    // The boxes are listed in the order of modes 0 to 4: each single mode puts the whole due into
    // its own box, zeroes and disables the other four, and the change box Edit5 stays at 0.00.
    QLineEdit* boxes[5] = {d->Edit1, d->Edit2, d->Edit3, d->edit6, d->Edit4};
    for (int mode = 0; mode < 5; ++mode) {
        d->modes[mode]->click();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(boxes[i]->text(), i == mode ? QStringLiteral("100.00") : QStringLiteral("0.00")) << mode << i;
            EXPECT_EQ(boxes[i]->isEnabled(), i == mode) << mode << i;
        }
        EXPECT_EQ(d->Edit5->text(), QStringLiteral("0.00"));
    }
    // Mode 5 is the joint payment with all five boxes open; with every box at 0 the change reads
    // -100.00 and confirming is refused.
    d->modes[5]->click();
    for (QLineEdit* e : boxes)
        EXPECT_TRUE(e->isEnabled());
    for (QLineEdit* e : boxes)
        e->setText(QStringLiteral("0"));
    EXPECT_EQ(d->Edit5->text(), QStringLiteral("-100.00"));
    click(*d, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("付款金额不能小于应付金额！"));
    EXPECT_TRUE(d->isVisible());
    // Stored value beyond the balance of 80.00.
    d->modes[1]->click();
    // Mode 1 puts the whole 100 into the stored-value box; confirming is refused with the balance
    // message.
    click(*d, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前客户充值金额余额不足已支付！"));
    // Text that is no amount: a message, nothing written.
    d->modes[5]->click();
    d->Edit1->setText(QStringLiteral("1.2.3"));
    click(*d, QStringLiteral("BitBtn1"));
    // An amount that cannot be read is named in the message.
    EXPECT_TRUE(dialogs->lastText().contains(QStringLiteral("1.2.3")));
    // A twenty-digit amount is not accepted either: the dialog stays open.
    d->Edit3->setText(QString(20, QLatin1Char('9')));
    click(*d, QStringLiteral("BitBtn1"));
    EXPECT_TRUE(d->isVisible());
    // Leaving writes nothing and approves nothing.
    click(*d, QStringLiteral("BitBtn2"));
    EXPECT_FALSE(d->isVisible());
    // After leaving, SS_SK is still 0 and the sale is still not approved.
    EXPECT_EQ(header("SS_SK"), Decimal(0));
    EXPECT_FALSE(sale->state().approved);
}

TEST_F(CheckoutTest, CashWithChangeIsWrittenAndApproved)
{
    TXSDJZ* d = checkout();
    // Cash 150 against the due of 100 shows change 50.00; confirming stores SS 150, ZL 50 and QK 0
    // and approves the sale.
    d->Edit1->setText(QStringLiteral("150"));
    EXPECT_EQ(d->Edit5->text(), QStringLiteral("50.00"));
    click(*d, QStringLiteral("BitBtn1"));
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(dialogs->saw(QStringLiteral("审核通过成功！")));
    EXPECT_EQ(header("SS"), Decimal(150));
    EXPECT_EQ(header("ZL"), Decimal(50));
    EXPECT_EQ(header("QK"), Decimal(0));
    EXPECT_TRUE(sale->state().approved);
}

// Another till of the same operator stored the sale's number meanwhile: the sale is
// stored under the next one and the checkout does not open on it; asked again, it does.
TEST_F(CheckoutTest, TheCheckoutStopsAfterTheSaleWasStoredUnderAnotherNumber)
{
    const QString shown = sale->number();
    // The sale's shown number is stored directly, as another till would do; BitBtn2 must then save
    // under a new number, show exactly one message with the new number, and leave the checkout
    // closed.
    database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, SH) VALUES (?, 'F')"), {shown});
    dialogs->clear();
    click(*sale, QStringLiteral("BitBtn2"));
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral("单号已被占用，已改存为：")));
    EXPECT_NE(sale->number(), shown);
    EXPECT_FALSE(CheckoutDialog()->isVisible());
    // Asked a second time, the checkout opens on the renumbered sale.
    checkout();
}

// The checkout passed against the balance shown (80.00); another till spends a cent of
// it before the approval runs. The approval checks again and refuses, nothing posted.
TEST_F(CheckoutTest, StoredValueSpentElsewhereAfterTheCheckoutRefusesTheApproval)
{
    TXSDJZ* d = checkout();
    d->modes[5]->click();
    d->Edit1->setText(QStringLiteral("20"));
    d->Edit2->setText(QStringLiteral("80"));
    // 20 cash and 80 stored value match the balance the dialog checked against; the balance is
    // then lowered to 79.99 before confirming, so the approval must refuse with one message and
    // leave the balance and the stock of A01 as they were.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHYE=79.99 WHERE BM='K1'"));
    const QVariant stockBefore = scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A01'"));
    dialogs->clear();
    click(*d, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前客户充值金额余额不足已支付！")});
    EXPECT_FALSE(sale->state().approved);
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM='K1'"))), D("79.99"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A01'")), stockBefore);
}

TEST_F(CheckoutTest, AJointPaymentInExactCentsLeavesTheCreditOnTheAccount)
{
    // The fake port records every call the display code makes; it exists before the checkout opens
    // so the port setup is recorded as well.
    FakeSerialPort serial;
    // Model and port are set before checkout() because the display is set up when the dialog
    // shows.
    dm().login.DisplayModel = DisplayLanpos;
    dm().login.DisplayPort = QStringLiteral("COM2");
    TXSDJZ* d = checkout();
    // One display refresh of the due, 100 ms after showing.
    EXPECT_TRUE(d->Timer1->isActive());
    EXPECT_TRUE(d->Timer1->isSingleShot());
    EXPECT_EQ(d->Timer1->interval(), 100);
    serial.calls.clear();
    // The timeout is fired by hand instead of waited for; port "COM2" is expected to open as port
    // 2 at 9600, followed by one frame of the due.
    QMetaObject::invokeMethod(d->Timer1, "timeout");
    EXPECT_EQ(serial.calls, (QStringList{QStringLiteral("com_init(2,9600)"),
                                         QStringLiteral("com_send(1B 0C 1B 73 02 01 1B 0C 1B 73 05 00 1B 51 41 31 30 30 "
                                                        "2E 30 30 0D)")}));
    EXPECT_FALSE(d->Timer1->isActive());
    d->modes[5]->click();
    // 33.33 cash, 46.67 in Edit3 and 20 in edit6 add up to 100, so Edit5 shows 0.00; confirming
    // stores them as SS, SS_SK and QK, raises K1's arrears to 20 and takes A01's stock from 5 to
    // 4.
    d->Edit1->setText(QStringLiteral("33.33"));
    d->Edit3->setText(QStringLiteral("46.67"));
    d->edit6->setText(QStringLiteral("20"));
    EXPECT_EQ(d->Edit5->text(), QStringLiteral("0.00"));
    serial.calls.clear();
    click(*d, QStringLiteral("BitBtn1"));
    // com_rest() must be the last serial call once the checkout is confirmed.
    EXPECT_EQ(serial.calls.last(), QStringLiteral("com_rest()"));
    EXPECT_EQ(header("SS"), D("33.33"));
    EXPECT_EQ(header("SS_SK"), D("46.67"));
    EXPECT_EQ(header("QK"), Decimal(20));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM='K1'"))), Decimal(20));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A01'"))), Decimal(4));
}

TEST_F(CheckoutTest, SlashAndF5OpenTheCheckoutAndTheSlashIsNeverTyped)
{
    QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    sale->scanBox()->clear();
    // "/" in the scan box opens the checkout and leaves the scan box empty; F5 then opens it as
    // well.
    QCoreApplication::sendEvent(sale->scanBox(), &slash);
    EXPECT_TRUE(sale->scanBox()->text().isEmpty());
    EXPECT_TRUE(CheckoutDialog()->isVisible());
    CheckoutDialog()->close();
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(sale->scanBox(), &f5);
    EXPECT_TRUE(CheckoutDialog()->isVisible());
    // An unusable display port leaves the checkout working.
    dm().login.DisplayModel = DisplayLanpos;
    // "COMx" carries no port number; typing an amount must then send nothing and still leave the
    // checkout working.
    dm().login.DisplayPort = QStringLiteral("COMx");
    FakeSerialPort serial;
    CheckoutDialog()->Edit1->setText(QStringLiteral("100"));
    EXPECT_TRUE(serial.sent.empty());
}

TEST_F(CheckoutTest, KeysWorkFromInsideTheAmountBoxes)
{
    // F4 inside the cash box leaves: nothing written, nothing approved.
    TXSDJZ* d = checkout();
    d->Edit1->setText(QStringLiteral("150"));
    // F4 from inside the cash box closes the dialog with SS still 0 and the sale not approved.
    press(d->Edit1, Qt::Key_F4);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(header("SS"), Decimal(0));
    EXPECT_FALSE(sale->state().approved);

    // The cash box takes no "/" as text; the keypad "/" inside a box confirms.
    d = checkout();
    // A plain "/" in the cash box is swallowed: the text stays 100.00 and the dialog stays open;
    // only the keypad "/" below confirms.
    press(d->Edit1, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(d->isVisible());
    d->modes[5]->click();
    d->Edit1->setText(QStringLiteral("60"));
    d->edit6->setText(QStringLiteral("40"));
    // With 60 cash and 40 in edit6, the keypad "/" confirms and stores SS 60 and QK 40.
    press(d->edit6, Qt::Key_Slash, Qt::KeypadModifier, QStringLiteral("/"));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->edit6->text(), QStringLiteral("40"));  // the "/" was never typed
    EXPECT_TRUE(sale->state().approved);
    EXPECT_EQ(header("SS"), Decimal(60));
    EXPECT_EQ(header("QK"), Decimal(40));
}

TEST_F(CheckoutTest, TheTenderedCashReplacesTheProposedAmountAndNoMoneyBelowTheCentIsTaken)
{
    TXSDJZ* d = checkout();
    // The dialog is shown and activated so that it can place the focus, which must land in the
    // cash box.
    showAndActivate(*d);
    ASSERT_EQ(QApplication::focusWidget(), d->Edit1);
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("100.00"));
    // The cashier types what the customer handed over: it replaces the due, never follows it.
    QTest::keyClicks(d->Edit1, QStringLiteral("300"));
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("300"));
    // Change is 300 - 100 = 200.00.
    EXPECT_EQ(d->Edit5->text(), QStringLiteral("200.00"));

    // Below the cent, left with Tab: refused, the amount before it back, the focus kept.
    QTest::keyClick(d->Edit1, Qt::Key_Tab);
    // Leaving with Tab formats the accepted amount as 300.00.
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("300.00"));
    d->Edit1->setFocus();
    // 199.003 has a third decimal place; on Tab the amount message shows, 300.00 is put back and
    // the focus stays in the box.
    QTest::keyClicks(d->Edit1, QStringLiteral("199.003"));
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("199.003"));
    QTest::keyClick(d->Edit1, Qt::Key_Tab);
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("请输入正确的金额！"));
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("300.00"));
    EXPECT_EQ(QApplication::focusWidget(), d->Edit1);

    // ... and confirmed with F5 from inside the box: refused, nothing stored or approved.
    dialogs->clear();
    // 100.005 confirmed with F5 from inside the box is refused with the amount message alone, and
    // SS stays 0.
    QTest::keyClicks(d->Edit1, QStringLiteral("100.005"));
    press(d->Edit1, Qt::Key_F5);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的金额！")});
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("300.00"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(sale->state().approved);
    EXPECT_EQ(header("SS"), Decimal(0));

    // The amount typed afresh is taken to the cent.
    QTest::keyClicks(d->Edit1, QStringLiteral("150"));
    // 150 typed afresh against the due of 100 is approved with SS 150 and change ZL 50.
    press(d->Edit1, Qt::Key_F5);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(sale->state().approved);
    EXPECT_EQ(header("SS"), Decimal(150));
    EXPECT_EQ(header("ZL"), Decimal(50));
}

TEST_F(CheckoutTest, TwoArticlesPaidJointlyShowOnTheDisplayMoveStockAndAccountAndPrintTheReceipt)
{
    FakeSerialPort serial;
    FakeRawPrinter printer;
    dm().login.DisplayModel = DisplayDiyLed8;
    dm().login.DisplayPort = QStringLiteral("COM1");
    // A receipt layout in the program folder: a title line with the customer's name, one line per
    // article with its code and its amount eight characters wide, and the total and QK as footer
    // lines.
    home->write(QStringLiteral("PrintFormat/xpjlt.piv"),
                "[Title]\nCount=1\nT0=[khmc]\n[Data]\nCount=1\nD0=[spbm][je,8]\n[Footer]\nCount=2\nF0=[zje]\nF1=[QK]\n");
    // Both settings are set to "T" before checkout; one printed receipt is expected afterwards.
    WriteSetting(settings::xsd_skdy, QStringLiteral("T"));
    WriteSetting(settings::xsd_gdxp, QStringLiteral("T"));

    // "/" in the scan box: the sale is saved and the checkout shows the due.
    press(sale->scanBox(), Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    TXSDJZ* d = CheckoutDialog();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->Label6->text(), QStringLiteral("100.00"));
    // The DIY display's port is opened at 9600 when the checkout shows; the due goes out once.
    EXPECT_EQ(serial.calls.first(), QStringLiteral("com_init(1,9600)"));
    serial.calls.clear();
    QMetaObject::invokeMethod(d->Timer1, "timeout");
    EXPECT_EQ(serial.calls, QStringList{QStringLiteral("com_send(1B 51 41 31 30 30 2E 30 30 0D 1B 73 32)")});

    d->modes[5]->click();
    serial.calls.clear();
    d->Edit1->setText(QStringLiteral("50"));
    // Each change to the cash box sends one frame to the display right away.
    EXPECT_EQ(serial.calls, QStringList{QStringLiteral("com_send(1B 51 41 35 30 2E 30 30 0D 1B 73 33)")});
    d->Edit3->setText(QStringLiteral("30"));
    d->edit6->setText(QStringLiteral("20"));
    EXPECT_EQ(d->Edit5->text(), QStringLiteral("0.00"));
    press(d->edit6, Qt::Key_F5);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(serial.calls.last(), QStringLiteral("com_rest()"));

    EXPECT_TRUE(dialogs->saw(QStringLiteral("审核通过成功！")));
    EXPECT_TRUE(dialogs->saw(QStringLiteral("打印成功")));
    // The stock of 5 + 5 drops to 8 with one of each article sold; K1's LJXF reaches the due of
    // 100 and the 20 left as credit becomes K1's arrears.
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT SUM(KCSL) FROM kc_kcdtb"))), Decimal(8));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT LJXF FROM bm_kh WHERE BM='K1'"))), Decimal(100));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM='K1'"))), Decimal(20));
    ASSERT_EQ(printer.jobs.size(), 1u);
    // Each article line is its code followed by the amount in eight characters, e.g. "A01" and "
    // 50.00", then the total 100.00 and QK 20.00.
    EXPECT_EQ(printer.jobs.front().data, QByteArray("\x1C\x26") + ToGbk(QStringLiteral("张三")) +
                                             QByteArray("\r\nA01   50.00\r\nB01   50.00\r\n100.00\r\n20.00\r\n\x1C\x2E"));
}

}  // namespace zq::test
