// The sales window driven as the counter does: scanning goods, choosing the
// customer, prices, discount, points and balance following, rights and keys.
#include "windows/txsd.h"
#include "windows/txtd.h"
#include "add_member.h"

#include "company_record.h"
#include "devices/fake_devices.h"
#include "picker_sinks.h"
#include "rights.h"
#include "settings_catalog.h"
#include "support/dialogs_test.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/pickers.h"
#include "windows/picker_window.h"
#include "windows/txzkh.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include "windows/picture_label.h"
#include "windows/tbm_tp.h"
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zq::test {

namespace {

// Parses the figure from its text, so values such as "0.2" reach Decimal as written and never pass
// through a double literal.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// DialogsTest supplies the dialogs fake and the home folder used below. This fixture adds two
// goods, a stock row for each, and three customers. Only K130 has a ZK and a JG that the tests
// show choosing the second price.
class SalesWindowTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
        ReloadSqlQx();
        // Two dresses: A discountable and earning points by the store (1 per 1), B neither.
        database().exec(QStringLiteral(
            "INSERT INTO bm_sp (BM, MC, TXM, JP, DW, TDZ, TJF, JFGZ, LSJ, SJ2) VALUES "
            "('A01', '婚纱A', '6901', 'HSA', '件', 1, 1, '', 95, 80), "
            "('B01', '礼服B', '6902', 'LFB', '件', 0, 0, '', 0.25, 0.2)"));
        // A01's stock row has CBJJ 50, and this becomes the line's JJ. B01's row has no YXQZ.
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, YXQZ, KCSL, KCJE, CBJJ) VALUES "
                                       "('A01', '白', 'M', '2027-01-01', 3, 150, 50), "
                                       "('B01', '红', 'L', NULL, 5, 0.5, 0.1)"));
        database().exec(QStringLiteral(
            "INSERT INTO bm_kh (BM, MC, JG, ZK, ZHYE, ZHQK, KH, DH) VALUES "
            "('K130', '张三', '售价二', 0.5, 200, 30, 'C1', '1'), ('K131', '李四', '原价', NULL, 0, 0, 'C2', '2'), "
            "('K132', '王五', '原价', NULL, 0, 0, 'C3', '3')"));
    }
    std::unique_ptr<Txsd> open()
    {
        auto w = std::make_unique<Txsd>();
        click(*w, QStringLiteral("SpeedButton2"));
        return w;
    }
    void scan(Txsd& w, const QString& text)
    {
        w.scanBox()->setText(text);
        click(w, QStringLiteral("BitBtn1"));
    }
    // LookupCustomer(true) is the exact look-up of the typed code. The picker test calls it with
    // false, which searches by the typed text instead.
    void customer(Txsd& w, const QString& code)
    {
        auto* box = w.findChild<QLineEdit*>(QStringLiteral("KHBM"));
        box->setText(code);
        w.LookupCustomer(true);
    }
    Decimal value(Txsd& w, int line, const char* field)
    {
        return Decimal::fromVariant(w.lines().value(line, QString::fromLatin1(field)));
    }
    // Writes through the model with EditRole, the same path a grid edit takes. It returns false
    // when the window refuses the value, and then the line keeps its old figure.
    bool type(Txsd& w, int line, const char* field, const QString& text)
    {
        DataGrid* g = w.grid();
        return g->model()->setData(g->model()->index(line, g->columnOf(QString::fromLatin1(field))), text, Qt::EditRole);
    }
    QString text(Txsd& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    // Sends only a key press, with no release, straight to the target widget.
    void key(QWidget* target, Qt::Key k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
};

}  // namespace

TEST_F(SalesWindowTest, ScanningGoodsFillsPricesPointsAndTotals)
{
    auto w = open();
    // A new document starts on customer 999 with price column 0, and BitBtn2 is disabled while
    // there are no lines.
    EXPECT_EQ(text(*w, "KHBM"), QStringLiteral("999"));
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("0"));
    EXPECT_EQ(text(*w, "SJ"), QStringLiteral("10:00"));
    EXPECT_FALSE(w->BitBtn2->isEnabled());
    customer(*w, QStringLiteral("K131"));
    scan(*w, QStringLiteral("HSA"));
    ASSERT_EQ(w->lines().rowCount(), 1);
    EXPECT_EQ(w->lines().value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("婚纱A"));
    // The line takes its SCPH from the stock row that matched, and its JJ from that row's CBJJ of
    // 50.
    EXPECT_EQ(w->lines().value(0, QStringLiteral("SCPH")).toString(), QStringLiteral("白"));  // the matched row's
    EXPECT_EQ(value(*w, 0, "JJ"), Decimal(50));
    EXPECT_EQ(value(*w, 0, "DJ"), Decimal(95));
    // Here the scan box is emptied after a goods scan. The sales-return window instead keeps the
    // text in its box.
    EXPECT_TRUE(w->scanBox()->text().isEmpty());
    // 5 while the line's quantity is 1 is a quantity; 101 and then 3 are goods texts.
    scan(*w, QStringLiteral("5"));
    // "5" is taken as a quantity because the line's SL is 1. JE becomes 5 × 95 = 475, and ML
    // becomes 475 − 5 × 50 = 225.
    EXPECT_EQ(value(*w, 0, "SL"), Decimal(5));
    EXPECT_EQ(value(*w, 0, "JE"), Decimal(475));
    EXPECT_EQ(value(*w, 0, "ML"), Decimal(225));
    dialogs->clear();
    // SL is now 5, so "3" is read as a goods text, and it matches no goods.
    scan(*w, QStringLiteral("3"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("您输入的商品不存在！"));
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("475.00"));
    // A01 earns 1 point per 1, so 475 gives 475 points.
    EXPECT_EQ(text(*w, "JF"), QStringLiteral("475"));
    EXPECT_TRUE(w->BitBtn2->isEnabled());
    EXPECT_TRUE(w->Button1->isEnabled());
    // Double points twice quadruple; the next line brings back the computed value.
    click(*w, QStringLiteral("Button1"));
    click(*w, QStringLiteral("Button1"));
    // Each click doubles the points: 475 × 2 × 2 = 1900.
    EXPECT_EQ(text(*w, "JF"), QStringLiteral("1900"));
    scan(*w, QStringLiteral("6902"));
    ASSERT_EQ(w->lines().rowCount(), 2);
    // B01 has TJF 0 and adds no points. Adding any line recomputes JF, which drops the doubling
    // and returns to 475.
    EXPECT_EQ(text(*w, "JF"), QStringLiteral("475"));
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("475.25"));
    // Delete in the grid: no question, totals follow.
    dialogs->clear();
    w->grid()->setCurrentCell(0, QStringLiteral("SPBM"));
    key(w->grid()->view(), Qt::Key_Delete);
    // Deleting in the grid asks nothing. Only B01's line remains, so YS is 0.25 and JF is 0.
    EXPECT_TRUE(dialogs->shown().isEmpty());
    ASSERT_EQ(w->lines().rowCount(), 1);
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("0.25"));
    EXPECT_EQ(text(*w, "JF"), QStringLiteral("0"));
    // Saved with the totals.
    click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT ZJE FROM xsd_zb WHERE ID=?"), {w->number()})), D("0.25"));
    // QK equals ZJE because nothing was paid before the save.
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT QK FROM xsd_zb WHERE ID=?"), {w->number()})), D("0.25"));
}

TEST_F(SalesWindowTest, WalkInAndAMemberWithTheSecondPriceAndHerDiscount)
{
    auto w = open();
    auto* name = w->findChild<QLineEdit*>(QStringLiteral("KHMC"));
    customer(*w, QStringLiteral("K130"));
    EXPECT_EQ(name->text(), QStringLiteral("张三"));
    // K130's JG selects price column 2. The name box is filled and disabled.
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("2"));
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(text(*w, "E_zhye"), QStringLiteral("200.00"));
    EXPECT_EQ(text(*w, "E_zhqk"), QStringLiteral("30.00"));
    EXPECT_EQ(w->discountFactor(), D("0.5"));
    // A01 at SJ2 80 with factor 0.5 gives 40. ZQDJ keeps the 80 from before the discount.
    scan(*w, QStringLiteral("6901"));  // discountable: 80 x 0.5
    scan(*w, QStringLiteral("6902"));  // not discountable: 0.2
    EXPECT_EQ(value(*w, 0, "ZQDJ"), Decimal(80));
    EXPECT_EQ(value(*w, 0, "DJ"), Decimal(40));
    EXPECT_EQ(value(*w, 1, "ZK"), Decimal(1));
    EXPECT_EQ(value(*w, 1, "DJ"), D("0.2"));
    // Only A01's 40 earns points, because B01 has TJF 0.
    EXPECT_EQ(text(*w, "JF"), QStringLiteral("40"));
    // The walk-in customer: the name may be typed, the first price, no points; the
    // member's discount is not inherited.
    customer(*w, QStringLiteral("999"));
    EXPECT_TRUE(name->isEnabled());
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("0"));
    EXPECT_EQ(text(*w, "JF"), QStringLiteral("0"));
    EXPECT_EQ(w->discountFactor(), Decimal(1));
    scan(*w, QStringLiteral("HSA"));
    // The third line prices at LSJ 95 with factor 1, showing that nothing of K130 carried over.
    EXPECT_EQ(value(*w, 2, "DJ"), Decimal(95));
}

TEST_F(SalesWindowTest, SeveralCustomersOpenThePickerWithTheTypedText)
{
    auto w = open();
    QString filter;
    // The single-shot is queued before the look-up. It fires while LookupCustomer(false) waits on
    // the picker, records the picker's filter text, writes the choice for "TXSD" and closes the
    // picker.
    QTimer::singleShot(0, w.get(), [&filter] {
        Txzkh* picker = CustomerPicker();
        filter = picker->filterBox()->text();
        const PickerSink* sink = PickerSinks::instance().find(QStringLiteral("TXSD"));
        ASSERT_NE(sink, nullptr);
        WritePickerChoice(PickerKind::Customer, QStringLiteral("TXSD"),
                          {{QStringLiteral("BM"), QStringLiteral("K131")}, {QStringLiteral("MC"), QStringLiteral("李四")}});
        picker->close();
    });
    auto* code = w->findChild<QLineEdit*>(QStringLiteral("KHBM"));
    code->setText(QStringLiteral("13"));
    w->LookupCustomer(false);
    EXPECT_EQ(filter, QStringLiteral("13"));
    EXPECT_EQ(code->text(), QStringLiteral("K131"));
    EXPECT_EQ(text(*w, "KHMC"), QStringLiteral("李四"));
    // Nothing found: the message, code and name cleared.
    code->setText(QStringLiteral("'\"%"));
    w->LookupCustomer(false);
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("您所输入的编码不存在！"));
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_TRUE(text(*w, "KHMC").isEmpty());
}

TEST_F(SalesWindowTest, NewDocumentSkipsNumbersThatHaveLines)
{
    QString first;
    {
        auto w = open();
        first = w->number();
    }
    // Another counter stored lines under the next two numbers.
    const QString second = first.left(first.size() - 5) +
                           QString::number(first.right(5).toInt() + 1).rightJustified(5, QLatin1Char('0'));
    // Only detail lines exist under these two numbers, with no header rows, and that is enough for
    // the next window to skip both.
    database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM) VALUES (?, 'A01'), (?, 'A01')"), {first, second});
    auto w = open();
    EXPECT_EQ(w->number().right(5).toInt(), first.right(5).toInt() + 2);
    EXPECT_TRUE(w->state().newDocument);
}

TEST_F(SalesWindowTest, BadFiguresAreRefusedAndTheOldValueStays)
{
    auto w = open();
    customer(*w, QStringLiteral("K131"));
    scan(*w, QStringLiteral("HSA"));
    // Four bad texts in each of five fields makes 20 edits. Each one must be refused and show
    // exactly one message.
    for (const char* bad : {"abc", "", "1e30", "99999999999999"}) {
        for (const char* field : {"SL", "ZK", "DJ", "JE", "ZQDJ"}) {
            dialogs->clear();
            EXPECT_FALSE(type(*w, 0, field, QString::fromLatin1(bad))) << field << " " << bad;
            EXPECT_EQ(dialogs->shown().size(), 1) << field << " " << bad;
        }
    }
    EXPECT_EQ(value(*w, 0, "SL"), Decimal(1));
    // None of the refused edits changed the line: SL is still 1 and YS is still 95.00.
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("95.00"));
    // The points box: the old value back.
    w->JF->setText(QStringLiteral("x1"));
    emit w->JF->editingFinished();
    EXPECT_EQ(text(*w, "JF"), QStringLiteral("95"));
    // A discount typed (F11): half up from the list price.
    EXPECT_TRUE(type(*w, 0, "ZK", QStringLiteral("0.95")));
    // 95 × 0.95 = 90.25 exactly, so the typed factor sets DJ with no rounding.
    EXPECT_EQ(value(*w, 0, "DJ"), D("90.25"));
}

TEST_F(SalesWindowTest, GoodsThatCannotBeSoldAreRefusedAndTheLineGoes)
{
    // Z0 has JFGZ '0' and a stock row. N0 has no stock row at all.
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, TJF, JFGZ, LSJ) VALUES ('Z0', '零', 1, '0', 10), "
                                   "('N0', '无库存', 1, '', 10)"));
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('Z0', '红', 'M', 1)"));
    auto w = open();
    scan(*w, QStringLiteral("HSA"));
    // A points rule of 0, through the stock picker's writes: the line goes and the
    // rest of the picker's writes do not land on the line before it.
    click(*w, QStringLiteral("nbInsert"));
    const PickerSink* sink = PickerSinks::instance().find(QStringLiteral("txsd"));
    ASSERT_NE(sink, nullptr);
    dialogs->clear();
    WritePickerChoice(PickerKind::Stock, QStringLiteral("txsd"),
                      {{QStringLiteral("SPBM"), QStringLiteral("Z0")}, {QStringLiteral("SCPH"), QStringLiteral("红")},
                       {QStringLiteral("SCPH1"), QStringLiteral("M")}, {QStringLiteral("CBJJ"), 7.0}});
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您选择的商品部分资料未输入完整！")});
    ASSERT_EQ(w->lines().rowCount(), 1);
    EXPECT_EQ(w->lines().value(0, QStringLiteral("SCPH")).toString(), QStringLiteral("白"));
    EXPECT_EQ(value(*w, 0, "JJ"), Decimal(50));
    // Goods without any stock row cannot be typed onto a line.
    click(*w, QStringLiteral("nbInsert"));
    dialogs->clear();
    type(*w, 1, "SPBM", QStringLiteral("N0"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的编码不存在！")});
    EXPECT_EQ(w->lines().rowCount(), 1);
}

TEST_F(SalesWindowTest, ReservationWarningLeavesTheLine)
{
    // The reservation has YYSH 'T' and SH 'F'. It reserves 3 of A01 白/M, which equals the stock of
    // 3.
    database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, YYSH, SH) VALUES ('R1', 'T', 'F')"));
    database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SCPH, SCPH1, SL) VALUES ('R1', 'A01', '白', 'M', 3)"));
    auto w = open();
    scan(*w, QStringLiteral("HSA"));
    EXPECT_TRUE(dialogs->saw(QStringLiteral("本商品已预约出3件，库存量为3件，请慎重选择！")));
    // The warning does not stop the scan: the line is still added.
    EXPECT_EQ(w->lines().rowCount(), 1);
}

TEST_F(SalesWindowTest, RightsShadePricesLockTheNumberAndHideCosts)
{
    {
        auto w = open();
        // Under the fixture's full rights list the JJ column shows, Edit_id is editable and
        // SpeedButton6 is enabled.
        EXPECT_FALSE(w->grid()->isColumnHidden(QStringLiteral("JJ")));
        EXPECT_FALSE(w->findChild<QLineEdit*>(QStringLiteral("Edit_id"))->isReadOnly());
        EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("SpeedButton6"))->isEnabled());
    }
    // QX-12 alone is written to the stored user and to the login, and the rights are reloaded
    // before the window opens.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='QX-12,' WHERE BM='000'"));
    dm().login.LoginRights = QStringLiteral("QX-12,");
    ReloadSqlQx();
    auto w = open();
    scan(*w, QStringLiteral("HSA"));
    EXPECT_TRUE(w->grid()->isColumnHidden(QStringLiteral("JJ")));
    EXPECT_TRUE(w->grid()->isColumnHidden(QStringLiteral("ML")));
    EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("Edit_id"))->isReadOnly());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("SpeedButton6"))->isEnabled());
    // The DJ edit is refused and 95 stays, while the SL edit is still allowed.
    EXPECT_FALSE(type(*w, 0, "DJ", QStringLiteral("1")));
    EXPECT_EQ(value(*w, 0, "DJ"), Decimal(95));
    EXPECT_TRUE(type(*w, 0, "SL", QStringLiteral("2")));
}

TEST_F(SalesWindowTest, PrintRefusedWhileUnapprovedWhenTheSettingSaysSo)
{
    WriteSetting(settings::xsd_dyqx, QStringLiteral("T"));
    auto w = open();
    scan(*w, QStringLiteral("HSA"));
    dialogs->clear();
    click(*w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("本单据未审核，不能打印！")});
    // The refused print also stored nothing: no header row exists.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM xsd_zb")).toInt(), 0);
}

TEST_F(SalesWindowTest, F6OpensTheDrawerOnlyForTheAdministrator)
{
    WriteSetting(settings::xsd_tcqx1, QStringLiteral("LPT1"));
    WriteSetting(settings::xsd_tcqx3, QStringLiteral("01"));
    FakeRawPrinter printer;
    auto w = open();
    key(w->scanBox(), Qt::Key_F6);
    ASSERT_EQ(printer.jobs.size(), 1u);
    // The job goes to the port named by xsd_tcqx1.
    EXPECT_EQ(printer.jobs.front().target, QStringLiteral("LPT1"));
    printer.failWith = QStringLiteral("打印端口无法打开");
    key(w->scanBox(), Qt::Key_F6);
    // When the fake printer fails, its failure text is shown as the message.
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("打印端口无法打开"));
    dm().login.CurrentUserCode = QStringLiteral("001");
    printer.failWith.clear();
    key(w->scanBox(), Qt::Key_F6);
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("本功能仅管理员可用！"));
    // There is still one job, so neither the failed attempt nor the refused non-administrator
    // attempt added one.
    EXPECT_EQ(printer.jobs.size(), 1u);
}

TEST_F(SalesWindowTest, FunctionKeysTheAddedMemberAndTheUnapprovedList)
{
    QStringList listsOpened;
    // The hook is replaced to record which list would open. It is cleared at the end so later
    // tests see it empty.
    DocumentHooks::instance().showUnapprovedList = [&listsOpened](const QString& item) { listsOpened << item; };
    WriteSetting(settings::xsd_KH_SK, QStringLiteral("T"));
    auto w = open();
    showAndActivate(*w);
    auto* code = w->findChild<QLineEdit*>(QStringLiteral("KHBM"));
    // With [xsd] KH_SK a new document waits for the card reader in the customer code.
    key(w->scanBox(), Qt::Key_F1);
    EXPECT_EQ(QApplication::focusWidget(), code);

    // The member just added comes back into the code box and is looked up.
    const AddMemberSink* sink = AddMemberSinks::instance().forCaller(QStringLiteral("TXSD"));
    ASSERT_NE(sink, nullptr);
    // The sink registered for "TXSD" puts the code in the box and looks it up. K130 brings her
    // name and price column 2.
    sink->takeCode(QStringLiteral("K130"));
    EXPECT_EQ(text(*w, "KHMC"), QStringLiteral("张三"));
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("2"));

    // F2: the customer picker, then the exact look-up of the chosen code.
    QTimer::singleShot(0, w.get(), [] {
        WritePickerChoice(PickerKind::Customer, QStringLiteral("TXSD"),
                          {{QStringLiteral("BM"), QStringLiteral("K131")}, {QStringLiteral("MC"), QStringLiteral("李四")}});
        CustomerPicker()->close();
    });
    key(w->scanBox(), Qt::Key_F2);
    EXPECT_EQ(code->text(), QStringLiteral("K131"));
    // K131 has JG 原价 and the window shows price column 0.
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("0"));
    showAndActivate(*w);

    scan(*w, QStringLiteral("HSA"));
    ASSERT_EQ(w->lines().rowCount(), 1);
    struct Case {
        Qt::Key key;
        const char* field;  // the grid column that gets the focus; empty: the scan box
    };
    // An empty field means focus goes to the scan box. A field name also checks the grid's current
    // column. nullptr checks only that the grid view has focus.
    const Case cases[] = {{Qt::Key_F11, "ZK"}, {Qt::Key_F3, ""}, {Qt::Key_F12, "JE"}, {Qt::Key_Home, ""}, {Qt::Key_End, nullptr}};
    for (const Case& c : cases) {
        key(w->scanBox(), c.key);
        // The nullptr case for End skips this branch, so it is checked only for focus on the grid
        // view.
        if (c.field && !*c.field) {
            EXPECT_EQ(QApplication::focusWidget(), w->scanBox()) << c.key;
            continue;
        }
        EXPECT_EQ(QApplication::focusWidget(), w->grid()->view()) << c.key;
        if (c.field) {
            EXPECT_EQ(w->grid()->currentField(), QString::fromLatin1(c.field)) << c.key;
        }
    }

    // F1 after a save: the next number, empty.
    click(*w, QStringLiteral("SpeedButton1"));
    const QString saved = w->number();
    key(w->scanBox(), Qt::Key_F1);
    // F1 after the save moves to a new number with no lines.
    EXPECT_NE(w->number(), saved);
    EXPECT_EQ(w->lines().rowCount(), 0);

    click(*w, QStringLiteral("BitBtn4"));
    EXPECT_EQ(listsOpened, QStringList{QStringLiteral("BB_XSDCX")});
    DocumentHooks::instance().showUnapprovedList = {};
}

TEST_F(SalesWindowTest, ClosingAnyLoadedDocumentAsks)
{
    auto w = open();
    // With the answer set to No, closing an unsaved document is cancelled after a question-icon
    // message.
    dialogs->answer(Answer::No);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前还没有保存，是否关闭当前窗口？"));
    EXPECT_EQ(dialogs->shown().last().icon, MsgIcon::Question);
    // A saved document closes without the question.
    scan(*w, QStringLiteral("HSA"));
    click(*w, QStringLiteral("SpeedButton1"));
    dialogs->clear();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

}  // namespace zq::test

namespace zq::test {

TEST_F(SalesWindowTest, ThePictureOfTheGoodsOrAnEmptyPanel)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // a.png is a real 8×8 image. b.png holds text that cannot be read as a picture.
    const QString good = home->file(QStringLiteral("a.png"));
    ASSERT_TRUE(image.save(good));
    home->write(QStringLiteral("b.png"), "not a picture");
    database().exec(QStringLiteral("UPDATE bm_sp SET TP=? WHERE BM='A01'"), {good});
    database().exec(QStringLiteral("UPDATE bm_sp SET TP=? WHERE BM='B01'"), {home->file(QStringLiteral("b.png"))});
    auto w = open();
    scan(*w, QStringLiteral("HSA"));
    EXPECT_FALSE(w->Image1->picture().isNull());
    scan(*w, QStringLiteral("LFB"));
    // B01's unreadable file leaves the panel empty rather than keeping A01's picture.
    EXPECT_TRUE(w->Image1->picture().isNull());
    // A click on a line shows its goods again; a picture gone since shows nothing.
    QTableView* view = w->grid()->view();
    emit view->clicked(view->model()->index(0, 1));
    EXPECT_FALSE(w->Image1->picture().isNull());
    QFile::remove(good);
    emit view->clicked(view->model()->index(0, 1));
    // Once the file is deleted, the same click leaves the panel empty.
    EXPECT_TRUE(w->Image1->picture().isNull());
}

// The store's amount per point is the window's own, read when it opens: a sales
// return opened after the figure changed does not change the points of a sale in
// progress.
TEST_F(SalesWindowTest, AnotherWindowOpeningLeavesTheSalesPointsFigure)
{
    database().exec(QStringLiteral("UPDATE bm_gsxx SET XJF=1"));
    auto w = open();
    // XJF is changed after the sales window opened, and a Txtd is then constructed. The sales
    // window keeps the XJF 1 it read at opening.
    database().exec(QStringLiteral("UPDATE bm_gsxx SET XJF=10"));
    Txtd other;
    scan(*w, QStringLiteral("HSA"));
    ASSERT_EQ(w->lines().rowCount(), 1);
    // At XJF 1 the line of 95 earns 95. Doubling the quantity gives 190, still using the figure
    // read at opening.
    EXPECT_EQ(value(*w, 0, "MXJF"), Decimal(95));
    ASSERT_TRUE(type(*w, 0, "SL", QStringLiteral("2")));
    EXPECT_EQ(value(*w, 0, "MXJF"), Decimal(190));
}

// The picture window open on one goods keeps that goods' picture: a goods scanned into
// a sale meanwhile, with a picture of its own, never lands on the first goods when
// the picture window closes.
TEST_F(SalesWindowTest, AScannedGoodsPictureNeverLandsOnTheGoodsThePictureWindowShows)
{
    const QString a = home->file(QStringLiteral("a.png"));
    const QString b = home->file(QStringLiteral("b.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(a));
    ASSERT_TRUE(image.save(b));
    database().exec(QStringLiteral("UPDATE bm_sp SET TP=? WHERE BM='A01'"), {a});
    database().exec(QStringLiteral("UPDATE bm_sp SET TP=? WHERE BM='B01'"), {b});
    // The picture window is opened on A01 before the sales window exists.
    OpenPictureWindow(QStringLiteral("A01"), QStringLiteral("SP"));
    ASSERT_TRUE(PictureWindow()->isVisible());
    auto w = open();
    scan(*w, QStringLiteral("LFB"));
    // The sale now shows B01's own picture while the picture window stays on A01.
    ASSERT_FALSE(w->Image1->picture().isNull());
    click(*PictureWindow(), QStringLiteral("BitBtn3"));
    // A01's TP still holds a.png after BitBtn3 on the picture window.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP FROM bm_sp WHERE BM='A01'")).toString(), a);
}

}  // namespace zq::test
