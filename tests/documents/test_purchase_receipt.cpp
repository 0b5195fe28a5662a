// The purchase receipt as a clerk drives it: supplier, goods by code and scan,
// the size dialog, the paid box, quick entry of the opening stock, approval and
// cancel; and the left button of the main window that opens it.
#include "windows/trkd.h"

#include "settings/ini_file.h"
#include "settings_catalog.h"
#include "shell/program_dir.h"
#include "startup.h"
#include "test_purchase_support.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/document_windows.h"
#include "windows/tkc_kcdtb.h"
#include "windows/pickers.h"
#include "windows/tnewbm_sp.h"
#include "windows/txspx.h"
#include "windows/txzghs.h"
#include "windows/tform1.h"
#include "windows/txsdcm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace zq::test {

namespace {

// Parses through Latin-1, so only ASCII literals such as "1" or "0" belong here; the size-dialog
// checks compare with these values.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Answers the size dialog when it comes up: `fill` sets it and presses a button.
struct SizeDialogAnswer {
    bool shown = false;
    // `fill` is copied into the timer lambda, but the lambda also holds `this`. The answer object
    // must therefore still be alive when the dialog comes up.
    explicit SizeDialogAnswer(std::function<void(TXSDCM&)> fill)
    {
        QTimer::singleShot(0, [this, fill] {
            // The dialog is found as the active modal widget. If another modal window is on top,
            // the cast yields null and the assertion fails.
            auto* d = qobject_cast<TXSDCM*>(QApplication::activeModalWidget());
            // ASSERT_TRUE leaves only this lambda, so the test itself goes on; the caller sees the
            // failure through `shown` staying false.
            ASSERT_TRUE(d) << "no size dialog";
            shown = true;
            fill(*d);
        });
    }
};

// Types a size quantity as the operator does.
void typeSize(TXSDCM& d, const QString& size, const QString& quantity)
{
    DataGrid* g = d.DBGridEh1;
    // The size row is found by its name in the MC column, not by its position, so deleting or
    // inserting rows in the dialog does not move it.
    const int row = g->recordSet()->find(QStringLiteral("MC"), size);
    // find gives a negative row when the size is missing; the assertion then returns before any
    // cell is written.
    ASSERT_GE(row, 0) << size.toStdString();
    setCellText(*g, row, QStringLiteral("SL"), quantity);
}

class PurchaseReceiptTest : public PurchaseWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so the rows below go into the database it prepared.
        PurchaseWindowTest::SetUp();
        // Goods A to D have different opening stocks (QCKC): A 2, B 0, C 1.5 and D -1. The import
        // test relies on B being skipped and on D entering a negative line. D has no barcode, so a
        // "6900" search matches only three goods.
        database().exec(QStringLiteral(
            "INSERT INTO bm_sp (BM, MC, TXM, XH, DW, SCCJ, JX, JJ, JP, QCKC) VALUES "
            "('A', '婚纱', '690001', 'X1', '件', '春款', 'j', 50, 'HS', 2), "
            "('B', '礼服', '690002', '', '件', '', '', 30, 'LF', 0), "
            "('C', '头纱', '690003', '', '条', '', '', 12.5, 'TS', 1.5), "
            "('D', '手套', '', '', '双', '', '', 8, 'ST', -1)"));
        database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, LJJE, ZHQK) VALUES ('G1', '布料行', 0, 0)"));
        database().exec(QStringLiteral("INSERT INTO bm_SM (BM, MC) VALUES ('02', '红')"));
        // Size M has a stored quantity of 1; S and L have 0. The size tests expect M to come back
        // at 1 whenever the clerk leaves it alone.
        database().exec(QStringLiteral("INSERT INTO bm_CM (BM, MC, SL) VALUES ('02', 'S', 0), ('03', 'M', 1), "
                                       "('04', 'L', 0)"));
        // The one size dialog keeps its colour from test to test, as from showing to showing.
        SizeDialog()->TYS->setCurrentText(QStringLiteral("通用"));
    }
    // A new receipt; the size dialog off unless asked for.
    std::unique_ptr<Trkd> open(bool sizeDialog = false)
    {
        // The box is set before SpeedButton2 starts a new receipt, so the new receipt begins with
        // the chosen size-dialog setting.
        auto w = std::make_unique<Trkd>();
        w->CheckBox1->setChecked(sizeDialog);
        click(*w, QStringLiteral("SpeedButton2"));
        // Messages raised while the window is built are dropped, so each test counts only the
        // messages its own actions cause.
        dialogs->clear();
        return w;
    }
    // Renders a line as "SPBM SPMC SCPH/SCPH1 SL x DJ = JE" with amounts to two places, for
    // example "A 婚纱 通用/均码 1.00 x 50.00 = 50.00". That lets a whole line be compared as one string.
    QString line(Trkd& w, int row)
    {
        RecordSet& l = w.lines();
        return QStringLiteral("%1 %2 %3/%4 %5 x %6 = %7")
            .arg(l.value(row, QStringLiteral("SPBM")).toString(), l.value(row, QStringLiteral("SPMC")).toString(),
                 l.value(row, QStringLiteral("SCPH")).toString(), l.value(row, QStringLiteral("SCPH1")).toString(),
                 Decimal::fromVariant(l.value(row, QStringLiteral("SL"))).toString(2),
                 Decimal::fromVariant(l.value(row, QStringLiteral("DJ"))).toString(2),
                 Decimal::fromVariant(l.value(row, QStringLiteral("JE"))).toString(2));
    }
    // The lines come back in the order the receipt's record set holds them, and the tests'
    // expected lists follow that order.
    QStringList lines(Trkd& w)
    {
        QStringList out;
        for (int row = 0; row < w.lines().rowCount(); ++row)
            out << line(w, row);
        return out;
    }
};

}  // namespace

TEST_F(PurchaseReceiptTest, SupplierLookUpOnLeavingTheCodeBox)
{
    auto w = open();
    showAndActivate(*w);
    QLineEdit* code = child<QLineEdit>(*w, "KHBM");
    // Moving the focus to the scan box is what leaves the code box, so the supplier lookup runs
    // when focus changes, not on each keystroke.
    auto leave = [&](const QString& typed) {
        code->setFocus();
        code->setText(typed);
        w->scanBox()->setFocus();
    };
    leave(QStringLiteral("g1"));
    // The lookup matches "g1" against the stored "G1" and fills in the supplier name without any
    // message.
    EXPECT_EQ(text(*w, "KHMC"), QStringLiteral("布料行"));
    EXPECT_TRUE(dialogs->shown().isEmpty());

    // Each input here must fail the lookup: an unknown code, quote marks, a percent sign, 200
    // characters and non-ASCII text. None may be treated as a pattern or break the query.
    for (const QString& typed : {QStringLiteral("ZZ"), QStringLiteral("G1\"'"), QStringLiteral("%"),
                                 QString(200, QLatin1Char('x')), QStringLiteral("供货商")}) {
        SCOPED_TRACE(typed.left(10).toStdString());
        dialogs->clear();
        leave(typed);
        // Exactly one message per failed lookup. Both boxes are emptied and the focus goes back to
        // the code box, so the clerk retypes at once.
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您所输入的编码不存在！")});
        EXPECT_TRUE(text(*w, "KHBM").isEmpty());
        EXPECT_TRUE(text(*w, "KHMC").isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), code);
    }
    // The save asks for a supplier now.
    scan(*w, QStringLiteral("A"));
    dialogs->clear();
    // SpeedButton1 saves. With goods on the receipt but the supplier boxes still empty, the save
    // stops at the supplier check.
    click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("请输入客户编码和姓名!"));
}

TEST_F(PurchaseReceiptTest, GoodsTypedIntoTheGridFillTheLineAndTypedNumbersAreChecked)
{
    auto w = open();
    click(*w, QStringLiteral("nbInsert"));
    // Typing the code in lower case still fills the whole line from goods A. The code cell keeps
    // "a" as typed.
    type(*w, 0, QStringLiteral("SPBM"), QStringLiteral("a"));
    EXPECT_EQ(line(*w, 0), QStringLiteral("a 婚纱 通用/均码 1.00 x 50.00 = 50.00"));
    RecordSet& l = w->lines();
    EXPECT_EQ(l.value(0, QStringLiteral("TXM")).toString(), QStringLiteral("690001"));
    EXPECT_EQ(l.value(0, QStringLiteral("SCCJ")).toString(), QStringLiteral("春款"));
    EXPECT_EQ(l.value(0, QStringLiteral("JX")).toString(), QStringLiteral("j"));
    // The expiry date comes from the setup rather than from goods A's row, since bm_sp has no such
    // column in the insert above.
    EXPECT_EQ(l.value(0, QStringLiteral("YXQZ")).toString(), QStringLiteral("2028-01-15"));
    // Each line carries the receipt's own number in its ID column.
    EXPECT_EQ(l.value(0, QStringLiteral("ID")).toString(), w->number());

    type(*w, 0, QStringLiteral("SL"), QStringLiteral("3"));
    type(*w, 0, QStringLiteral("DJ"), QStringLiteral("12.345"));
    // The price is stored to the cent, and the amount is worked out from the unrounded 12.345: 3 x
    // 12.345 = 37.035, shown as 37.04.
    EXPECT_EQ(line(*w, 0), QStringLiteral("a 婚纱 通用/均码 3.00 x 12.35 = 37.04"));  // 37.035 rounded up
    // Letters, an empty text and two decimal points must each raise one message, and the quantity
    // must stay at 3.
    for (const QString& bad : {QStringLiteral("abc"), QString(), QStringLiteral("1.2.3")}) {
        dialogs->clear();
        type(*w, 0, QStringLiteral("SL"), bad);
        EXPECT_EQ(dialogs->shown().size(), 1) << bad.toStdString();
        EXPECT_TRUE(hasChinese(dialogs->lastText()));
    }
    EXPECT_EQ(line(*w, 0), QStringLiteral("a 婚纱 通用/均码 3.00 x 12.35 = 37.04"));

    // postLine commits the edited line, and only then do the totals YS and WF pick up 37.04. No
    // payment is entered, so the owed amount equals the total.
    w->postLine();
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("37.04"));
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("37.04"));

    // An unknown code removes the line.
    for (const QString& bad : {QStringLiteral("ZZ"), QStringLiteral("A'\""), QString(200, QChar(u'码'))}) {
        dialogs->clear();
        click(*w, QStringLiteral("nbInsert"));
        type(*w, 1, QStringLiteral("SPBM"), bad);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的编码不存！")});
        EXPECT_EQ(w->lines().rowCount(), 1);
    }
}

TEST_F(PurchaseReceiptTest, ScanBoxFindsGoodsAndTakesAQuantity)
{
    auto w = open();
    // "hs" matches the JP initials "HS" of goods A without regard to case.
    scan(*w, QStringLiteral("hs"));  // initials
    // A bare number in the scan box sets the quantity of the line just added instead of looking up
    // goods, so A goes from 1 to 5.
    scan(*w, QStringLiteral("5"));   // onto the fresh line of quantity 1
    scan(*w, QStringLiteral("690002"));  // barcode: a new line
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("A 婚纱 通用/均码 5.00 x 50.00 = 250.00"),
                                      QStringLiteral("B 礼服 通用/均码 1.00 x 30.00 = 30.00")}));
    EXPECT_TRUE(w->scanBox()->text().isEmpty());
    // YS is 5 x 50 + 1 x 30 = 280.
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("280.00"));
    EXPECT_TRUE(dialogs->shown().isEmpty());

    // Unmatched scans, including a wildcard, quotes and 200 characters, each give the one message
    // and add no line.
    for (const QString& bad : {QStringLiteral("nothing"), QStringLiteral("%"), QStringLiteral("\"' OR 1=1"),
                               QString(200, QChar(u'纱'))}) {
        dialogs->clear();
        scan(*w, bad);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的编码不存！")}) << bad.left(10).toStdString();
    }
    EXPECT_EQ(w->lines().rowCount(), 2);
}

TEST_F(PurchaseReceiptTest, SizeDialogTurnsTheLineIntoOneLinePerSize)
{
    // A dialog built fresh starts with the general colour, the same value SetUp puts back on the
    // shared dialog.
    EXPECT_EQ(TXSDCM().TYS->currentText(), QStringLiteral("通用"));  // at first
    auto w = open(true);
    // The colour is changed to 红 and the sizes are typed as S 2, M 3 and L -1. Only positive
    // quantities become lines, so L is dropped.
    SizeDialogAnswer first([](TXSDCM& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("数量选择"));
        EXPECT_EQ(d.Label2->text(), QStringLiteral("A:婚纱"));
        EXPECT_EQ(d.TYS->currentText(), QStringLiteral("通用"));
        EXPECT_EQ(d.sizes().size(), 4);
        EXPECT_EQ(d.sizes().at(1).size, QStringLiteral("M"));
        EXPECT_EQ(d.sizes().at(1).quantity, D("1"));  // the stored default
        d.TYS->setCurrentText(QStringLiteral("红"));
        typeSize(d, QStringLiteral("S"), QStringLiteral("2"));
        typeSize(d, QStringLiteral("M"), QStringLiteral("3"));
        typeSize(d, QStringLiteral("L"), QStringLiteral("-1"));
        click(d, QStringLiteral("Button1"));
    });
    scan(*w, QStringLiteral("A"));
    EXPECT_TRUE(first.shown);
    // The single scanned line is replaced by one line per size with a positive quantity. Each line
    // carries the chosen colour and price, giving 150 + 100 = 250.
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("A 婚纱 红/M 3.00 x 50.00 = 150.00"),
                                      QStringLiteral("A 婚纱 红/S 2.00 x 50.00 = 100.00")}));
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("250.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SL FROM bm_CM WHERE MC='S'")).toDouble(), 0.0);  // never written back

    // "退 出" keeps the single line; the colour text stays from the last showing.
    SizeDialogAnswer leave([](TXSDCM& d) {
        EXPECT_EQ(d.TYS->currentText(), QStringLiteral("红"));
        // L shows 0 again even though -1 was typed last time, so quantities typed in a showing are
        // never kept for the next one.
        EXPECT_EQ(d.sizes().at(2).quantity, D("0"));  // each showing starts from the stored quantities
        typeSize(d, QStringLiteral("S"), QStringLiteral("4"));
        // Button2 leaves the dialog without applying sizes. The scanned line stays as a single
        // general line with quantity 1.
        click(d, QStringLiteral("Button2"));
    });
    scan(*w, QStringLiteral("690002"));
    EXPECT_TRUE(leave.shown);
    EXPECT_EQ(w->lines().rowCount(), 3);
    EXPECT_EQ(line(*w, 2), QStringLiteral("B 礼服 通用/均码 1.00 x 30.00 = 30.00"));

    // All sizes at zero: the chosen line goes and none comes; a garbled quantity is refused.
    SizeDialogAnswer none([this](TXSDCM& d) {
        // A garbled quantity is refused with a message, and M keeps its stored 1 instead of being
        // cleared.
        typeSize(d, QStringLiteral("M"), QStringLiteral("1.2.3"));
        EXPECT_TRUE(hasChinese(dialogs->lastText()));
        EXPECT_EQ(d.sizes().at(1).quantity, D("1"));
        typeSize(d, QStringLiteral("M"), QStringLiteral("0"));
        QTest::keyClick(d.DBGridEh1->view(), Qt::Key_Plus);  // "+" confirms
    });
    scan(*w, QStringLiteral("C"));
    EXPECT_TRUE(none.shown);
    // With every size at zero, the line for C is removed and none is added, so the count stays at
    // 3 and YS stays at 250 + 30 = 280.
    EXPECT_EQ(w->lines().rowCount(), 3);
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("280.00"));
}

TEST_F(PurchaseReceiptTest, ACodeTypedIntoTheCodeCellOpensTheSizeDialogToo)
{
    auto w = open(true);
    showAndActivate(*w);
    {
        SizeDialogAnswer leave([](TXSDCM& d) { click(d, QStringLiteral("Button2")); });
        scan(*w, QStringLiteral("690002"));  // a first line, kept with "退 出"
    }
    click(*w, QStringLiteral("nbInsert"));
    // typeIntoCell only edits the cell, and the dialog does not open yet. The answer below is
    // therefore set up before the commit that triggers it.
    typeIntoCell(*w->grid(), 1, QStringLiteral("SPBM"), QStringLiteral("a"));
    SizeDialogAnswer sizes([](TXSDCM& d) {
        typeSize(d, QStringLiteral("S"), QStringLiteral("2"));
        typeSize(d, QStringLiteral("L"), QStringLiteral("1"));
        click(d, QStringLiteral("Button1"));
    });
    // Leaving the cell commits the typed code.
    w->grid()->commitEdit();
    EXPECT_TRUE(sizes.shown);
    // The three size lines come after B. M keeps its stored 1 next to the typed S 2 and L 1, so
    // the receipt holds 30 + 50 + 50 + 100.
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("B 礼服 通用/均码 1.00 x 30.00 = 30.00"),
                                      QStringLiteral("a 婚纱 通用/L 1.00 x 50.00 = 50.00"),
                                      QStringLiteral("a 婚纱 通用/M 1.00 x 50.00 = 50.00"),
                                      QStringLiteral("a 婚纱 通用/S 2.00 x 50.00 = 100.00")}));
    w->postLine();
    // The total is 30 + 50 + 50 + 100 = 230.
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("230.00"));
}

TEST_F(PurchaseReceiptTest, PaidBoxFillsWithTheTotalAndTheOwedAmountFollows)
{
    auto w = open();
    showAndActivate(*w);
    scan(*w, QStringLiteral("A"));
    // The quantity becomes 2, so the total and the owed amount are 2 x 50 = 100 while nothing is
    // paid.
    scan(*w, QStringLiteral("2"));
    QLineEdit* paid = child<QLineEdit>(*w, "SF");
    EXPECT_TRUE(paid->text().isEmpty());
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("100.00"));
    EXPECT_FALSE(w->paymentEntered());

    // Just focusing the paid box marks the payment as entered and proposes the full total, so the
    // owed amount drops to zero.
    paid->setFocus();
    EXPECT_TRUE(w->paymentEntered());
    EXPECT_EQ(paid->text(), QStringLiteral("100.00"));
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("0.00"));
    paid->setText(QStringLiteral("30"));
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("70.00"));
    // Paying more than the total leaves WF at 0.00, not at a negative amount.
    paid->setText(QStringLiteral("150"));
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("0.00"));
    paid->setText(QStringLiteral("30"));
    // Letters and a minus sign are kept out of the box by its input filter, so the text stays
    // "30".
    QTest::keyClicks(paid, QStringLiteral("x-"));  // not money: never typed
    EXPECT_EQ(paid->text(), QStringLiteral("30"));

    click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    // The header row stores paid, owed and total as 30, 70 and 100. The concatenation shows them
    // as reals.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SF || '/' || QK || '/' || ZJE FROM rkd_zb")).toString(),
              QStringLiteral("30.0/70.0/100.0"));

    // "新增" resets the flag.
    click(*w, QStringLiteral("SpeedButton2"));
    EXPECT_FALSE(w->paymentEntered());
}

// The test mirrors the previous one but enters the box by mouse and keyboard, and also covers
// amounts finer than a cent.
TEST_F(PurchaseReceiptTest, APaidAmountTypedAfterAClickReplacesTheProposalAndKeepsToTheCent)
{
    auto w = open();
    showAndActivate(*w);
    scan(*w, QStringLiteral("A"));
    scan(*w, QStringLiteral("2"));
    QLineEdit* paid = child<QLineEdit>(*w, "SF");
    // The first click fills in the total and selects it: what is typed replaces it.
    QTest::mouseClick(paid, Qt::LeftButton, Qt::NoModifier, QPoint(paid->width() - 4, paid->height() / 2));
    EXPECT_EQ(paid->selectedText(), QStringLiteral("100.00"));
    QTest::keyClicks(paid, QStringLiteral("30"));
    EXPECT_EQ(paid->text(), QStringLiteral("30"));
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("70.00"));

    // Below the cent: refused when the box is left, the amount before it back.
    QTest::keyClicks(paid, QStringLiteral(".005"));
    EXPECT_EQ(paid->text(), QStringLiteral("30.005"));
    // The check runs when the box loses focus, so a mouse move to the scan box is enough to
    // trigger it.
    w->scanBox()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("请输入正确的金额！"));
    // What the box held before the clerk entered it: empty, not the proposed total, which a
    // Tab would record as paid in full; the whole amount stays owed.
    EXPECT_EQ(paid->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), paid);
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("100.00"));
    // Typed again and left: taken, and shown as money.
    QTest::keyClicks(paid, QStringLiteral("30"));
    // A valid amount is reformatted to two places on leaving, and the owed amount becomes 100 - 30
    // = 70.
    w->scanBox()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(paid->text(), QStringLiteral("30.00"));
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("70.00"));
    // Coming back by Tab selects the existing amount rather than proposing the total again.
    paid->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(paid->selectedText(), QStringLiteral("30.00"));
    // ... or when saved with the focus still in the box.
    dialogs->clear();
    QTest::keyClicks(paid, QStringLiteral("12.345"));
    // The save checks the amount still held by the box with focus: the save is refused and the
    // last accepted 30.00 is put back. Only the second save goes through.
    click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的金额！")});
    EXPECT_EQ(paid->text(), QStringLiteral("30.00"));
    click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SF || '/' || QK FROM rkd_zb")).toString(), QStringLiteral("30.0/70.0"));
}

TEST_F(PurchaseReceiptTest, ImportOfTheOpeningStockSwitchesTheSizeDialogOff)
{
    auto w = open();
    scan(*w, QStringLiteral("690002"));  // an existing line stays
    // Ticking the box writes T under RKD/TCM in Default.ini right away, as the next check shows.
    w->CheckBox1->setChecked(true);
    EXPECT_EQ(IniFile(ResolvePath(QStringLiteral("Default.ini"))).readString(QStringLiteral("RKD"), QStringLiteral("TCM"), {}),
              QStringLiteral("T"));
    dialogs->clear();
    // Button1 imports the opening stock. It adds A 2, C 1.5 and D -1 after the existing B line and
    // skips B, whose stock is 0. It also turns the size dialog off and writes F to the same key.
    click(*w, QStringLiteral("Button1"));
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_EQ(IniFile(ResolvePath(QStringLiteral("Default.ini"))).readString(QStringLiteral("RKD"), QStringLiteral("TCM"), {}),
              QStringLiteral("F"));
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("B 礼服 通用/均码 1.00 x 30.00 = 30.00"),
                                      QStringLiteral("A 婚纱 通用/均码 2.00 x 50.00 = 100.00"),
                                      QStringLiteral("C 头纱 通用/均码 1.50 x 12.50 = 18.75"),
                                      QStringLiteral("D 手套 通用/均码 -1.00 x 8.00 = -8.00")}));
    // YS is 30 + 100 + 18.75 - 8 = 140.75; the negative stock of D lowers the total.
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("140.75"));
    EXPECT_TRUE(dialogs->shown().isEmpty());

    // A new window reads the setting as left.
    Trkd other;
    // The new window starts from the F just written to the ini file.
    EXPECT_FALSE(other.CheckBox1->isChecked());
}

TEST_F(PurchaseReceiptTest, ApprovalPostsStockAndSupplierAndTheCancelRestoresThem)
{
    auto w = open();
    // The supplier boxes are filled directly, so no lookup runs here; the approval still finds G1
    // in bm_ghs.
    child<QLineEdit>(*w, "KHBM")->setText(QStringLiteral("G1"));
    child<QLineEdit>(*w, "KHMC")->setText(QStringLiteral("布料行"));
    scan(*w, QStringLiteral("A"));
    scan(*w, QStringLiteral("4"));
    // F12 in the scan box approves the receipt, the same as BitBtn_sh.
    QTest::keyClick(w->scanBox(), Qt::Key_F12);
    EXPECT_TRUE(dialogs->saw(QStringLiteral("审核通过成功！")));
    EXPECT_TRUE(w->state().approved);
    // The approval adds 4 x 50 = 200 to A's stock value, with 50 as the cost price.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KCSL || '/' || KCJE || '/' || CBJJ FROM kc_kcdtb WHERE SPBM='A'")).toString(),
              QStringLiteral("4.0/200.0/50.0"));
    // Nothing was paid, so the supplier's running total and its owed balance both grow by the full
    // 200.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LJJE || '/' || ZHQK FROM bm_ghs WHERE BM='G1'")).toString(),
              QStringLiteral("200.0/200.0"));
    for (const char* name : {"SF", "KHBM", "TXMXZ"})
        EXPECT_FALSE(child<QWidget>(*w, name)->isEnabled()) << name;
    EXPECT_FALSE(w->SpeedButton7->isEnabled());
    EXPECT_FALSE(w->Button1->isEnabled());
    // Once approved, the entry widgets are locked, but the size-dialog box stays usable.
    EXPECT_TRUE(w->CheckBox1->isEnabled());

    dialogs->clear();
    // Cancelling the approval takes the same 4 and 200 back out, leaving zeros rather than
    // removing the stock row.
    click(*w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("取消审核成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KCSL || '/' || KCJE FROM kc_kcdtb WHERE SPBM='A'")).toString(),
              QStringLiteral("0.0/0.0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LJJE || '/' || ZHQK FROM bm_ghs WHERE BM='G1'")).toString(),
              QStringLiteral("0.0/0.0"));

    // The supplier is deleted by another till before the next approval: nothing moves.
    database().exec(QStringLiteral("DELETE FROM bm_ghs WHERE BM='G1'"));
    dialogs->clear();
    click(*w, QStringLiteral("BitBtn_sh"));
    EXPECT_TRUE(dialogs->lastText().startsWith(QStringLiteral("审核通过失败！")));
    EXPECT_EQ(dialogs->shown().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs->shown().last().icon, MsgIcon::Information);
    EXPECT_FALSE(w->state().approved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A'")).toDouble(), 0.0);
}

TEST_F(PurchaseReceiptTest, PickersWriteTheSupplierAndTheGoodsOfSeveralMatches)
{
    auto w = open();
    // The supplier picker, tag "TXSD".
    bool picked = false;
    // The picker is answered from a timer because clicking khxz does not return until the picker
    // is closed.
    QTimer::singleShot(0, [&picked] {
        Txzghs* picker = SupplierPicker();
        ASSERT_TRUE(picker->isVisible());
        const int row = picker->recordSet()->find(QStringLiteral("BM"), QStringLiteral("G1"));
        ASSERT_GE(row, 0);
        picker->grid()->setCurrentCell(row, QStringLiteral("BM"));
        // Return on the chosen row writes its code and name into the receipt's supplier boxes.
        QTest::keyClick(picker->grid()->view(), Qt::Key_Return);
        picked = true;
    });
    click(*w, QStringLiteral("khxz"));
    EXPECT_TRUE(picked);
    EXPECT_EQ(text(*w, "KHBM"), QStringLiteral("G1"));
    EXPECT_EQ(text(*w, "KHMC"), QStringLiteral("布料行"));

    // "69" is in every barcode: the match list, tag "trkd", puts the chosen goods into a new line.
    scan(*w, QStringLiteral("A"));
    // "6900" matches three barcodes and no single goods, so the match list opens instead of a line
    // being added. The list is not modal, which is why it can be driven after scan returns.
    scan(*w, QStringLiteral("6900"));
    Txspx* list = MatchList();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->recordSet()->rowCount(), 3);
    // Row 2 of the list is goods C, which enters as a new line of quantity 1 and closes the list.
    list->grid()->setCurrentCell(2, QStringLiteral("BM"));
    QTest::keyClick(list->grid()->view(), Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("A 婚纱 通用/均码 1.00 x 50.00 = 50.00"),
                                      QStringLiteral("C 头纱 通用/均码 1.00 x 12.50 = 12.50")}));
    EXPECT_TRUE(w->scanBox()->text().isEmpty());
    EXPECT_TRUE(dialogs->shown().isEmpty());

    // An empty box lists every goods.
    scan(*w, QString());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->recordSet()->rowCount(), 4);
    list->close();
}

TEST_F(PurchaseReceiptTest, QuickAddEntersTheNewGoodsAsALine)
{
    // A category named 礼服 is added so the quick-add dialog can offer it in its category box.
    database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES ('K3', '礼服')"));
    auto w = open();
    bool added = false;
    QTimer::singleShot(0, [&added] {
        auto* d = qobject_cast<TNEWBM_SP*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d) << "no quick-add dialog";
        const int index = d->TJ_LB->findText(QStringLiteral("礼服"));
        d->TJ_LB->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is raised by hand to run the category handler.
        emit d->TJ_LB->activated(index);
        d->TJ_BM->setText(QStringLiteral("K30001"));
        d->TJ_MC->setText(QStringLiteral("鱼尾礼服"));
        d->TJ_JJ->setText(QStringLiteral("88"));
        click(*d, QStringLiteral("BitBtn1"));
        added = true;
    });
    // SpeedButton7 opens the quick-add dialog. On BitBtn1 the new goods become the receipt's line
    // at price 88.
    click(*w, QStringLiteral("SpeedButton7"));
    ASSERT_TRUE(added);
    EXPECT_EQ(lines(*w), QStringList{QStringLiteral("K30001 鱼尾礼服 通用/均码 1.00 x 88.00 = 88.00")});
    EXPECT_TRUE(w->scanBox()->text().isEmpty());
}

TEST_F(PurchaseReceiptTest, SizeListRowsComeAndGoForThisShowingOnly)
{
    auto w = open(true);
    SizeDialogAnswer answer([](TXSDCM& d) {
        RecordSet* sizes = d.DBGridEh1->recordSet();
        d.DBGridEh1->setCurrentCell(sizes->find(QStringLiteral("MC"), QStringLiteral("M")), QStringLiteral("SL"));
        // Deleting a size row asks no question. Dropping M means its stored default of 1 does not
        // become a line this time.
        click(d, QStringLiteral("nbDelete"));  // no question
        EXPECT_EQ(d.sizes().size(), 3);
        // The inserted row is blank, so it adds no line.
        click(d, QStringLiteral("nbInsert"));
        EXPECT_EQ(d.sizes().size(), 4);
        typeSize(d, QStringLiteral("S"), QStringLiteral("2"));
        click(d, QStringLiteral("Button1"));
    });
    scan(*w, QStringLiteral("A"));
    ASSERT_TRUE(answer.shown);
    EXPECT_EQ(lines(*w), QStringList{QStringLiteral("A 婚纱 通用/S 2.00 x 50.00 = 100.00")});
    // The deletion and insertion touch only this showing: the size table keeps its four rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM bm_CM")).toInt(), 4);
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_F(PurchaseReceiptTest, LeftButtonOpensTheReceiptWhichIsEnteredWithSizesApprovedAndCancelled)
{
    // The registry and startup dialogs are shared across tests, so they are emptied first and
    // again at the end.
    WindowRegistry::instance().clear();
    ClearStartupDialogs();
    RegisterDocumentWindows();
    // The ini file is rewritten before the main window is built, so the main window reads only
    // this setting.
    home->write(QStringLiteral("Default.ini"), "[dl]\nsrtx=F\n");
    {
        Tform1 main;
        main.SetupQX();
        main.show();
        // The startup dialogs must exist before the receipt opens, since the receipt later uses
        // the startup TXSDCM instance.
        CreateStartupDialogs(&main);
        ASSERT_TRUE(StartupDialog(QStringLiteral("TXSDCM")));
        click(main, QStringLiteral("BitBtn1"));
        // The receipt opened by BitBtn1 is found in the registry under YW_RKD.
        auto* w = qobject_cast<Trkd*>(WindowRegistry::instance().live(QStringLiteral("YW_RKD")));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("采购入库单"));
        EXPECT_TRUE(w->CheckBox1->isChecked());
        click(*w, QStringLiteral("SpeedButton2"));
        SizeDialogAnswer sizes([](TXSDCM& d) {
            EXPECT_EQ(&d, StartupDialog(QStringLiteral("TXSDCM")));
            typeSize(d, QStringLiteral("S"), QStringLiteral("2"));
            typeSize(d, QStringLiteral("L"), QStringLiteral("1"));
            click(d, QStringLiteral("Button1"));
        });
        scan(*w, QStringLiteral("A"));
        ASSERT_TRUE(sizes.shown);
        click(*w, QStringLiteral("BitBtn_sh"));
        EXPECT_TRUE(dialogs->saw(QStringLiteral("审核通过成功！")));
        // Lists the stock rows as goods/colour/size and quantity, sorted so the order does not
        // depend on how they were inserted.
        auto stock = [this] {
            QStringList rows;
            Statement s = database().prepare(
                QStringLiteral("SELECT SPBM || '/' || SCPH || '/' || SCPH1 || ' ' || KCSL FROM kc_kcdtb ORDER BY 1"));
            while (s.step())
                rows << s.value(0).toString();
            return rows;
        };
        // M keeps its stored default of 1.
        EXPECT_EQ(stock(), (QStringList{QStringLiteral("A/通用/L 1.0"), QStringLiteral("A/通用/M 1.0"),
                                        QStringLiteral("A/通用/S 2.0")}));
        // The stock view, from its left button, lists the three rows.
        click(main, QStringLiteral("BitBtn4"));
        auto* view = qobject_cast<TKC_KCDTB*>(WindowRegistry::instance().live(QStringLiteral("BB_KCMX")));
        ASSERT_TRUE(view);
        QStringList listed;
        for (int row = 0; row < view->ADOQuery1.rowCount(); ++row)
            listed << view->ADOQuery1.value(row, QStringLiteral("SCPH1")).toString() + QLatin1Char(' ') +
                          Decimal::fromVariant(view->ADOQuery1.value(row, QStringLiteral("KCSL"))).toString(2);
        listed.sort();
        EXPECT_EQ(listed, (QStringList{QStringLiteral("L 1.00"), QStringLiteral("M 1.00"), QStringLiteral("S 2.00")}));
        view->close();
        // Cancelling sets each size row back to zero. The rows themselves remain.
        click(*w, QStringLiteral("BitBtn_fsh"));
        EXPECT_EQ(stock(), (QStringList{QStringLiteral("A/通用/L 0.0"), QStringLiteral("A/通用/M 0.0"),
                                        QStringLiteral("A/通用/S 0.0")}));
        // The receipt is closed inside the block so that both windows are gone before the registry
        // is cleared.
        w->close();
    }
    WindowRegistry::instance().clear();
    ClearStartupDialogs();
}

}  // namespace zq::test
