// Bookings that clash with a period, and a booking carried through its stages in
// the real windows: reserve, rent, return with washing on, then the goods washed
// back into stock in "待清洗商品临时库存表".
#include "rental_approval.h"
#include "reservation_check.h"
#include "washing.h"
#include "windows/document_windows.h"
#include "windows/tbbczqx.h"
#include "windows/tczghd.h"
#include "windows/tformczdtx.h"

#include "settings_catalog.h"
#include "support/dialogs_test.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "window_registry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>

namespace zq::test {

namespace {

class RentalStagesTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES ('K1', '婚纱'), ('K10', '婚纱配饰')"));
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, DW, LB, LSJ, YJ, ZJ) VALUES "
                                       "('A', '婚纱A', 'hsa', '件', 'K1', 1000, 300, 200), "
                                       "('B''1', '头纱', 'ts', '件', 'K10', 100, 50, 20)"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ, JCSL) VALUES "
                                       "('A', '白', 'M', 1, 150, 150, 0), ('A', '红', 'S', 3, 450, 150, 0), "
                                       "('B''1', '白', '均码', 1, 40, 40, 0)"));
    }
    void TearDown() override
    {
        if (TFormCZDTX* list = ClashListWindow())
            delete list;
        DialogsTest::TearDown();
    }
    void booking(const char* id, const char* spbm, const char* scph, const char* zjrq, const char* ghrq,
                 const char* flags, const char* sl = "1")
    {
        const QString f = QString::fromLatin1(flags);
        database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, KHMC, ZJRQ, GHRQ, YYSH, SH, QX) VALUES "
                                       "(?, '2026-01-10', '客', ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(id), QString::fromLatin1(zjrq), QString::fromLatin1(ghrq), f.mid(0, 1),
                         f.mid(1, 1), f.mid(2, 1)});
        database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SCPH, SCPH1, SL) VALUES (?, ?, ?, 'M', ?)"),
                        {QString::fromLatin1(id), QString::fromLatin1(spbm), QString::fromUtf8(scph),
                         Decimal::fromString(QString::fromLatin1(sl)).toDouble()});
    }
    QStringList clashes(const char* from, const char* to)
    {
        QStringList ids;
        const BookingQuery query{QStringLiteral("A"), QDate::fromString(QString::fromLatin1(from), Qt::ISODate),
                                 QDate::fromString(QString::fromLatin1(to), Qt::ISODate), {}};
        for (const QVariantMap& row : Bookings(database(), query))
            ids << row.value(QStringLiteral("ID")).toString();
        return ids;
    }
    QString stock(const char* spbm, const char* scph)
    {
        return scalar(QStringLiteral("SELECT KCSL||'/'||KCJE||'/'||JCSL FROM kc_kcdtb WHERE SPBM=? AND SCPH=?"),
                      {QString::fromLatin1(spbm), QString::fromUtf8(scph)})
            .toString();
    }
};

}  // namespace

TEST_F(RentalStagesTest, BookingsThatClashWithAPeriod)
{
    booking("B1", "A", "红", "2026-02-01", "2026-02-03", "TFF");     // reserved, other colour
    booking("B2", "A", "白", "2026-02-05", "2026-02-06", "FTF");     // rented
    booking("B3", "A", "白", "2026-02-01", "2026-02-10", "TTT");     // returned: never
    booking("B4", "A", "白", "2026-02-01", "2026-02-10", "FFF");     // merely saved: never
    booking("B5", "A", "白", "2026-01-20", "2026-03-01", "TFF");     // around the whole period
    struct Case {
        const char* from;
        const char* to;
        QStringList ids;
    } cases[] = {
        {"2026-02-03", "2026-02-04", {"B1", "B5"}},   // touching the return date
        {"2026-02-06", "2026-02-06", {"B2", "B5"}},
        {"2026-02-02", "2026-02-02", {"B1", "B5"}},   // inside a booking
        {"2026-03-02", "2026-03-05", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(clashes(c.from, c.to), c.ids);
    }
    // At line entry (the rule shared with the sales lines): reserved and not rented
    // against the stock of that colour and size.
    EXPECT_EQ(ReservationFiguresOf(database(), "A", QStringLiteral("红"), "M").reserved, Decimal(1));
    EXPECT_EQ(ReservationWarning(database(), "A", QStringLiteral("白"), "M").value_or(QString()),
              QStringLiteral("本商品已预约出1件，库存量为1件，请慎重选择！"));  // B5 holds the one piece
    EXPECT_FALSE(ReservationWarning(database(), "B'1", QStringLiteral("白"), QStringLiteral("均码")));
    // Before a reservation, each line against its own quantity, in line order.
    const QList<ReservationShortage> short_ = ReservationShortages(
        database(), {{"A", QStringLiteral("白"), "M", Decimal::fromString(QStringLiteral("0.5"))},  // below the one piece: free
                     {"", QStringLiteral("白"), "M", Decimal::fromString(QStringLiteral("9"))},     // no code: passed over
                     {"A", QStringLiteral("白"), "M", Decimal::fromString(QStringLiteral("1"))},    // the whole stock
                     {"A", QStringLiteral("白"), "M", Decimal::fromString(QStringLiteral("2"))}});
    ASSERT_EQ(short_.size(), 2);
    EXPECT_EQ(short_[0].code, QStringLiteral("A"));
    EXPECT_EQ(short_[0].warning, QStringLiteral("本商品已预约出1件，库存量为1件，请慎重选择！"));
    EXPECT_EQ(short_[1].warning, QStringLiteral("本商品已预约出2件，库存量为1件，请慎重选择！"));
}

TEST_F(RentalStagesTest, AReservationOfBookedGoodsIsRefusedAndKeepsOnlyTheSave)
{
    booking("B1", "A", "红", "2026-01-16", "2026-01-18", "TFF");
    Tczghd w;
    click(w, QStringLiteral("SpeedButton2"));
    w.scanBox()->setText(QStringLiteral("hsa"));
    click(w, QStringLiteral("BitBtn1"));  // two stock rows of A: the match list
    // The white one, as the match list writes it.
    w.lines().append();
    w.lines().setValue(w.lines().rowCount() - 1, QStringLiteral("SCPH"), QStringLiteral("白"));
    w.lines().setValue(w.lines().rowCount() - 1, QStringLiteral("SCPH1"), QStringLiteral("M"));
    w.lines().setValue(w.lines().rowCount() - 1, QStringLiteral("SPBM"), QStringLiteral("A"));
    w.lines().post();
    child<QLineEdit>(w, "KHMC")->setText(QStringLiteral("王"));
    w.Edit1->setText(QStringLiteral("100"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_YY"));
    EXPECT_TRUE(dialogs->saw(QStringLiteral("本商品已预约出1件，库存量为1件，请慎重选择！")));
    EXPECT_TRUE(dialogs->saw(QStringLiteral("本行商品已在当前选持日期段预约过，请更改出租日期后重试！")));
    ASSERT_NE(ClashListWindow(), nullptr);
    EXPECT_EQ(ClashListWindow()->grid()->recordSet()->rowCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT YYSH FROM czghd_zb WHERE ID=?"), {w.number()}).toString(), QStringLiteral("F"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM czghd_mx WHERE ID=?"), {w.number()}).toInt(), 1);

    // A malformed amount runs nothing.
    w.Edit1->setText(QStringLiteral("1-2"));
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("请输入正确的金额！"));
}

TEST_F(RentalStagesTest, TwoLinesWhereOnlyOneFindsABookingRefuseTheReservation)
{
    booking("B1", "A", "红", "2026-01-16", "2026-01-18", "TFF");
    // The white A (one piece in stock, booked in another colour) and the veil (one
    // piece, no booking), in both orders: the list shows what the last line found.
    for (const bool bookedFirst : {true, false}) {
        SCOPED_TRACE(bookedFirst);
        Tczghd w;
        click(w, QStringLiteral("SpeedButton2"));
        const auto addBooked = [&w] {
            const int row = w.lines().append();
            w.lines().setValue(row, QStringLiteral("SCPH"), QStringLiteral("白"));
            w.lines().setValue(row, QStringLiteral("SCPH1"), QStringLiteral("M"));
            w.lines().setValue(row, QStringLiteral("SPBM"), QStringLiteral("A"));
            w.lines().post();
        };
        if (bookedFirst)
            addBooked();
        w.scanBox()->setText(QStringLiteral("ts"));
        click(w, QStringLiteral("BitBtn1"));
        if (!bookedFirst)
            addBooked();
        ASSERT_EQ(w.lines().rowCount(), 2);
        child<QLineEdit>(w, "KHMC")->setText(QStringLiteral("王"));
        dialogs->clear();
        click(w, QStringLiteral("BitBtn_YY"));
        // Windows closed by an empty run go away now, as they do between two events.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialogs->saw(QStringLiteral("本行商品已在当前选持日期段预约过，请更改出租日期后重试！")));
        EXPECT_FALSE(dialogs->saw(QStringLiteral("预约成功！")));
        EXPECT_EQ(scalar(QStringLiteral("SELECT YYSH FROM czghd_zb WHERE ID=?"), {w.number()}).toString(),
                  QStringLiteral("F"));
        EXPECT_TRUE(w.BitBtn_YY->isEnabled());
        if (bookedFirst) {
            EXPECT_EQ(ClashListWindow(), nullptr);  // the veil ran last and closed the list
        } else {
            ASSERT_NE(ClashListWindow(), nullptr);
            EXPECT_EQ(ClashListWindow()->grid()->recordSet()->rowCount(), 1);
            EXPECT_TRUE(ClashListWindow()->isVisible());
            EXPECT_EQ(ClashListWindow()->grid()->recordSet()->value(0, QStringLiteral("ID")).toString(),
                      QStringLiteral("B1"));
        }
    }
}

// Paid by stored value that another till spent meanwhile: the stage says why and
// leaves everything as it was.
TEST_F(RentalStagesTest, ARentalPaidByStoredValueBeyondTheBalanceIsRefused)
{
    Tczghd w;
    click(w, QStringLiteral("SpeedButton2"));
    w.scanBox()->setText(QStringLiteral("ts"));
    click(w, QStringLiteral("BitBtn1"));
    child<QLineEdit>(w, "KHMC")->setText(QStringLiteral("王"));
    const QString customer = child<QLineEdit>(w, "KHBM")->text();
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHYE=69.99 WHERE BM=?"), {customer});
    w.TSKFS->setCurrentText(QStringLiteral("充值金额"));
    w.Edit1->setText(QStringLiteral("70"));
    dialogs->clear();
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(w.scanBox(), &f5);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前客户充值金额余额不足已支付！")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH||'/'||SS FROM czghd_zb WHERE ID=?"), {w.number()}).toString(),
              QStringLiteral("F/0.0"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM=?"), {customer}).toDouble(), 69.99);
    EXPECT_EQ(stock("B'1", "白"), QStringLiteral("1.0/40.0/0.0"));
}

TEST_F(RentalStagesTest, AFailedStepLeavesNothingAndGivesTheAmountBack)
{
    WriteSetting(settings::xsd_NOFKC, QStringLiteral("T"));
    Tczghd w;
    click(w, QStringLiteral("SpeedButton2"));
    w.scanBox()->setText(QStringLiteral("ts"));
    click(w, QStringLiteral("BitBtn1"));
    child<QLineEdit>(w, "KHMC")->setText(QStringLiteral("王"));
    // Meanwhile the piece went out elsewhere: renting it would take the stock below zero.
    database().exec(QStringLiteral("UPDATE kc_kcdtb SET KCSL=0, KCJE=0 WHERE SPBM='B''1'"));
    w.Edit1->setText(QStringLiteral("70"));
    dialogs->clear();
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(w.scanBox(), &f5);
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过失败！\n当前行数量不足，操作后库存将为负！"));
    EXPECT_EQ(dialogs->shown().last().caption, QStringLiteral("提示："));
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("70"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH||'/'||SS FROM czghd_zb WHERE ID=?"), {w.number()}).toString(),
              QStringLiteral("F/0.0"));
    EXPECT_EQ(stock("B'1", "白"), QStringLiteral("0.0/0.0/0.0"));
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn_sh")->isEnabled());

    // Another window rented the document meanwhile: refused, nothing posted twice.
    WriteSetting(settings::xsd_NOFKC, QStringLiteral("F"));
    database().exec(QStringLiteral("UPDATE czghd_zb SET SH='T' WHERE ID=?"), {w.number()});
    QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    QCoreApplication::sendEvent(w.scanBox(), &slash);
    // The plain save before the stage already finds it: nothing of this window is saved over it.
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前单据已被审核，不能保存！"));
    EXPECT_EQ(stock("B'1", "白"), QStringLiteral("0.0/0.0/0.0"));
    EXPECT_TRUE(w.BitBtn_qx->isEnabled());  // the window shows the stored state
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn_sh")->isEnabled());
}

TEST_F(RentalStagesTest, ANewUserReservesRentsReturnsAndWashes)
{
    WriteSetting(settings::xsd_CZQX, QStringLiteral("T"));
    auto main = OpenMainWindow([] { RegisterDocumentWindows(); });
    click(*main, QStringLiteral("YW_CZGHD"));
    auto* w = qobject_cast<Tczghd*>(WindowRegistry::instance().live(QStringLiteral("YW_CZGHD")));
    ASSERT_NE(w, nullptr);
    click(*w, QStringLiteral("SpeedButton2"));
    w->scanBox()->setText(QStringLiteral("ts"));
    click(*w, QStringLiteral("BitBtn1"));
    ASSERT_EQ(w->lines().rowCount(), 1);
    child<QLineEdit>(*w, "KHMC")->setText(QStringLiteral("王小姐"));
    const QString id = w->number();

    w->Edit1->setText(QStringLiteral("20"));
    click(*w, QStringLiteral("BitBtn_YY"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("预约成功！"));
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->BitBtn_FYY->isEnabled());

    w->Edit1->setText(QStringLiteral("50"));
    click(*w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过成功！"));
    EXPECT_EQ(w->Label11->text(), QStringLiteral("-50.00"));
    EXPECT_EQ(stock("B'1", "白"), QStringLiteral("0.0/0.0/1.0"));
    EXPECT_TRUE(w->BitBtn_qx->isEnabled());

    // The return keeps the rent: -50 back; one cent off is refused.
    w->Edit1->setText(QStringLiteral("-50.01"));
    click(*w, QStringLiteral("BitBtn_qx"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核后存在欠款，欠款单据不允许审核！"));
    w->Edit1->setText(QStringLiteral("-50"));
    click(*w, QStringLiteral("BitBtn_qx"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT YYSH||SH||QX||'/'||SSJE||'/'||QK FROM czghd_zb WHERE ID=?"), {id}).toString(),
              QStringLiteral("TTT/20.0/0.0"));
    EXPECT_EQ(stock("B'1", "白"), QStringLiteral("0.0/0.0/1.0"));  // waiting for washing
    EXPECT_TRUE(w->BitBtn_fqx->isEnabled());

    // 待清洗库存: the category "婚纱配饰" exactly; washed once, the second press does nothing.
    click(*main, QStringLiteral("N3"));
    auto* washing = qobject_cast<Tbbczqx*>(WindowRegistry::instance().live(QStringLiteral("N3")));
    ASSERT_NE(washing, nullptr);
    washing->TLB->setCurrentText(QStringLiteral("婚纱"));
    click(*washing, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(washing->rows().rowCount(), 0);
    washing->TLB->setCurrentText(QStringLiteral("婚纱配饰"));
    click(*washing, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(washing->rows().rowCount(), 1);
    EXPECT_EQ(washing->grid()->footerText(QStringLiteral("ID")), QStringLiteral("合计:(1条)"));
    EXPECT_EQ(washing->rows().value(0, QStringLiteral("QX")).toString(), QStringLiteral("已审核"));
    // Money columns in one form: two decimals.
    for (const char* field : {"CBJJ", "YJ", "ZJ", "ZZJ"}) {
        const QString shownMoney =
            washing->grid()->model()->index(0, washing->grid()->columnOf(QString::fromLatin1(field))).data().toString();
        EXPECT_TRUE(shownMoney.contains(u'.') && shownMoney.section(u'.', 1).size() == 2) << field << " " << shownMoney.toStdString();
    }
    washing->Edit1->setText(QStringLiteral("王小"));
    EXPECT_EQ(washing->rows().rowCount(), 1);
    washing->Edit1->setText(QStringLiteral("nobody"));
    EXPECT_EQ(washing->rows().rowCount(), 0);
    washing->Edit1->clear();
    washing->grid()->setCurrentCell(0, QStringLiteral("ID"));
    click(*washing, QStringLiteral("Button2"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前行商品状态更改为“损坏”，将不计入库明细明"));
    click(*washing, QStringLiteral("Button1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前行商品状态更改为“已清洗并入库”"));
    EXPECT_EQ(stock("B'1", "白"), QStringLiteral("1.0/40.0/0.0"));
    const int shown = dialogs->shown().size();
    click(*washing, QStringLiteral("Button1"));
    EXPECT_EQ(dialogs->shown().size(), shown);
    EXPECT_EQ(stock("B'1", "白"), QStringLiteral("1.0/40.0/0.0"));

    // A double-click on a line opens its document in the rental window.
    click(*w, QStringLiteral("SpeedButton2"));
    ASSERT_NE(w->number(), id);
    QTableView* view = washing->grid()->view();
    emit view->doubleClicked(view->model()->index(0, 0));  // the grid's gesture, as the view reports it
    EXPECT_EQ(w->number(), id);

    // The return cancelled after washing: the washed goods go out once more.
    click(*w, QStringLiteral("BitBtn_fqx"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("取消审核成功！"));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("-50"));
    EXPECT_EQ(stock("B'1", "白"), QStringLiteral("0.0/0.0/1.0"));
    SaveTestShot(*main);
    CloseMainWindow(main);
}

}  // namespace zq::test
