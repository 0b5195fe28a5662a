// Points redemption: the approval's postings from the stored document and their
// exact reversal, and the window as a shop assistant drives it.
#include "windows/tdxjfd.h"

#include "document_numbering.h"
#include "points_redemption.h"
#include "report/report_output.h"
#include "support/dialogs_test.h"
#include "support/grid_typing.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/pickers.h"
#include "windows/txzjfsp.h"
#include "windows/txzkh.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zq::test {

namespace {

// A member's three stored figures as doubles, compared with EXPECT_DOUBLE_EQ.
struct Points {
    double ZJF;
    double DXJF;
    double SYJF;
};

// Seeds member 0001 with 500 of 600 left and 0002 with all 2000 left. It also adds gift G1 at 200
// points with stock 10 and G0 at 0 points with stock 50.
class PointsRedemptionTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        member(QStringLiteral("0001"), QStringLiteral("张三"), 600, 100);  // 500 left
        member(QStringLiteral("0002"), QStringLiteral("李四"), 2000, 0);
        gift(QStringLiteral("G1"), QStringLiteral("相框"), 200, 10);
        gift(QStringLiteral("G0"), QStringLiteral("贴纸"), 0, 50);
    }
    void member(const QString& code, const QString& name, double zjf, double dxjf)
    {
        // SYJF is stored as zjf minus dxjf, so every seeded member keeps its three figures
        // consistent.
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZJF, DXJF, SYJF) VALUES (?, ?, ?, ?, ?)"),
                        {code, name, zjf, dxjf, zjf - dxjf});
    }
    void gift(const QString& code, const QString& name, double points, double stock)
    {
        // Every gift gets the unit 个, which the window test expects on a filled line.
        database().exec(QStringLiteral("INSERT INTO bm_jfsp (BM, MC, DW, JF, KCSL) VALUES (?, ?, '个', ?, ?)"),
                        {code, name, points, stock});
    }
    Points points(const QString& code)
    {
        Statement s = database().prepare(QStringLiteral("SELECT ZJF, DXJF, SYJF FROM bm_kh WHERE BM=?"));
        s.bindAll({code});
        EXPECT_TRUE(s.step());
        return {s.value(0).toDouble(), s.value(1).toDouble(), s.value(2).toDouble()};
    }
    double stock(const QString& code)
    {
        return scalar(QStringLiteral("SELECT KCSL FROM bm_jfsp WHERE BM=?"), {code}).toDouble();
    }
    // A stored redemption: lines (gift, pieces) with their points, BCJF their sum.
    void store(const QString& id, const QString& memberCode, const QList<std::pair<const char*, double>>& lines)
    {
        // Each line's JF is the pieces times the gift's stored JF, read through ReadPointsGift, so
        // the code must name an existing gift. For G1 with 2 pieces that is 400, and BCJF is the
        // sum over all lines.
        double total = 0;
        for (const auto& [code, pieces] : lines) {
            const double jf = pieces * ReadPointsGift(database(), QString::fromLatin1(code))->JF.toDouble();
            total += jf;
            database().exec(QStringLiteral("INSERT INTO djf_mx (ID, SPBM, SL, JF) VALUES (?, ?, ?, ?)"),
                            {id, QString::fromLatin1(code), pieces, jf});
        }
        // The header is stored with SH 'F', unapproved, so that approve can run on it.
        database().exec(QStringLiteral("INSERT INTO djf_zb (ID, KHBM, KH, RQ, BCJF, SH) VALUES (?, ?, 'x', '2026-01-15', ?, 'F')"),
                        {id, memberCode, total});
    }
    void approve(const QString& id, bool yes)
    {
        // yes approves and false cancels. The context names TDXJFD's tables and the document, and
        // RunApproval gets an empty callback.
        ApprovalContext c{database(), TDXJFD::Kind().tables, id, yes, {}};
        RunApproval(database(), ApprovePointsRedemption, c, [] {});
    }
    // The stored SH of the header, which these tests read as T for approved and F for not.
    QString flag(const QString& id) { return StoredApprovalFlag(database(), QStringLiteral("djf_zb"), id); }
    // The approval fails in the member's posting; the gift stock it moved first goes back.
    void expectApprovalRefused(const QString& id)
    {
        // The message must start with the approval failure text; anything after that is not
        // checked. G1 back at 10 and SH still F show that nothing the approval did remains.
        try {
            approve(id, true);
            ADD_FAILURE() << "approved";
        } catch (const ApprovalFailure& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("审核通过失败！4"))) << e.message().toStdString();
        }
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 10);
        EXPECT_EQ(flag(id), QStringLiteral("F"));
    }

    static QLineEdit* edit(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    static void typeAndLeave(QWidget& w, const char* name, const QString& text, QWidget* next)
    {
        edit(w, name)->setFocus();
        edit(w, name)->setText(text);
        next->setFocus(Qt::TabFocusReason);
    }
    QVariant column(const QString& id, const char* field)
    {
        // The field name is spliced into the SQL and only the id is bound. With no header row the
        // result is invalid, which the window test reads as nothing stored.
        return scalar(QStringLiteral("SELECT %1 FROM djf_zb WHERE ID=?").arg(QString::fromLatin1(field)), {id});
    }
};

}  // namespace

TEST_F(PointsRedemptionTest, LinePointsAreQuantityTimesPointsPerPiece)
{
    struct Case {
        const char* quantity;
        const char* perPiece;
        const char* points;
    };
    // 1.5 × 33.33 = 49.995 holds only if all three decimals are kept, and 4 × 0 stays 0.
    for (const Case c : {Case{"2", "200", "400"}, Case{"3", "200", "600"}, Case{"1", "200", "200"},
                         Case{"4", "0", "0"}, Case{"1.5", "33.33", "49.995"}}) {
        SCOPED_TRACE(c.quantity);
        EXPECT_EQ(RedemptionLinePoints(Decimal::fromString(QString::fromLatin1(c.quantity)),
                                       Decimal::fromString(QString::fromLatin1(c.perPiece))),
                  Decimal::fromString(QString::fromLatin1(c.points)));
    }
}

TEST_F(PointsRedemptionTest, ApprovalChecksTheMembersPointsNowAndPostsGiftsAndPoints)
{
    struct Case {
        const char* what;
        double pieces;
        bool passes;
    };
    // Against 500 left, 2 × 200 = 400 passes and 3 × 200 = 600 fails. 2.5 × 200 = 500 passes, so a
    // redemption that uses up every point is allowed.
    const Case cases[] = {
        {"two pieces: 400 of 500", 2, true},
        {"three pieces: 600 of 500", 3, false},
        {"exactly 500", 2.5, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ids run from 2026011500000001 to …03, because arg pads the counter to two digits,
        // turning 1 into "01".
        const QString id = QStringLiteral("20260115000000%1").arg(++n, 2, 10, QLatin1Char('0'));
        store(id, QStringLiteral("0001"), {{"G1", c.pieces}});
        // A refused approval changes nothing: the flag stays F, the stock 10 and SYJF 500, and the
        // next case starts from there.
        if (!c.passes) {
            try {
                approve(id, true);
                ADD_FAILURE() << "approved";
            } catch (const ApprovalFailure& e) {
                EXPECT_EQ(e.message(), QStringLiteral("可兑换积分不足以兑换本单商品！"));
            }
            EXPECT_EQ(flag(id), QStringLiteral("F"));
            EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 10);
            EXPECT_DOUBLE_EQ(points(QStringLiteral("0001")).SYJF, 500);
            continue;
        }
        approve(id, true);
        EXPECT_EQ(flag(id), QStringLiteral("T"));
        // After approval the stock is 10 minus the pieces, for example 7.5 for 2.5. DXJF rises and
        // SYJF falls by the pieces times 200.
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 10 - c.pieces);
        const Points p = points(QStringLiteral("0001"));
        EXPECT_DOUBLE_EQ(p.ZJF, 600);  // the total never moves
        EXPECT_DOUBLE_EQ(p.SYJF, 500 - c.pieces * 200);
        EXPECT_DOUBLE_EQ(p.DXJF, 100 + c.pieces * 200);
        // Approving again (another installation did it first) posts nothing twice.
        EXPECT_THROW(approve(id, true), DbError);
        // The cancel restores 600, 100, 500 and stock 10, so every case starts from the seeded
        // state. A second cancel throws, as a second approval does.
        approve(id, false);
        EXPECT_EQ(flag(id), QStringLiteral("F"));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 10);
        const Points back = points(QStringLiteral("0001"));
        EXPECT_DOUBLE_EQ(back.ZJF, 600);
        EXPECT_DOUBLE_EQ(back.DXJF, 100);
        EXPECT_DOUBLE_EQ(back.SYJF, 500);
        EXPECT_THROW(approve(id, false), DbError);
    }
}

TEST_F(PointsRedemptionTest, AGiftOnTwoLinesGivesOutBothAndTheCancelReturnsThem)
{
    const QString id = QStringLiteral("2026011500000001");
    // G1 on two lines, with 1 and 2 pieces, takes 3 from its stock. The points are 200 + 5 × 0 +
    // 400 = 600, so 0002 goes from 2000 to 1400 left.
    store(id, QStringLiteral("0002"), {{"G1", 1}, {"G0", 5}, {"G1", 2}});
    approve(id, true);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 7);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G0")), 45);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0002")).SYJF, 1400);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0002")).DXJF, 600);
    approve(id, false);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G0")), 50);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0002")).SYJF, 2000);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0002")).DXJF, 0);
}

TEST_F(PointsRedemptionTest, AMemberGoneBeforeTheApprovalLeavesTheGiftStockAlone)
{
    const QString id = QStringLiteral("2026011500000001");
    store(id, QStringLiteral("0001"), {{"G1", 1}});
    // With the member gone, the approval must fail and leave G1's stock at 10.
    database().exec(QStringLiteral("DELETE FROM bm_kh WHERE BM='0001'"));
    expectApprovalRefused(id);
}

TEST_F(PointsRedemptionTest, AFailingMemberStatementTakesTheGiftStockBackWithIt)
{
    const QString id = QStringLiteral("2026011500000001");
    store(id, QStringLiteral("0001"), {{"G1", 2}});
    // The member's row refuses the update only after the gift stock has moved.
    database().exec(QStringLiteral("CREATE TRIGGER refuse_points BEFORE UPDATE OF SYJF ON bm_kh "
                                   "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // The trigger aborts the SYJF update. The refusal check finds G1 back at 10, so the gift stock
    // is undone along with the failing member update, and SYJF stays 500.
    expectApprovalRefused(id);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0001")).SYJF, 500);

    // The same for the cancel: stock and points stay as the approval left them.
    database().exec(QStringLiteral("DROP TRIGGER refuse_points"));
    // Without the trigger the approval goes through, leaving stock 8 and SYJF 100.
    approve(id, true);
    database().exec(QStringLiteral("CREATE TRIGGER refuse_points BEFORE UPDATE OF SYJF ON bm_kh "
                                   "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // The cancel now fails on the member update and throws ApprovalFailure. Stock 8, SYJF 100 and
    // flag T show that it left the approval's postings whole.
    EXPECT_THROW(approve(id, false), ApprovalFailure);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 8);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0001")).SYJF, 100);
    EXPECT_EQ(flag(id), QStringLiteral("T"));
}

TEST_F(PointsRedemptionTest, ARedemptionApprovedElsewhereIsNotSavedOver)
{
    const QString id = QStringLiteral("2026011500000001");
    store(id, QStringLiteral("0001"), {{"G1", 2}});
    TDXJFD w;
    showAndActivate(w);
    w.openNumber(id);
    ASSERT_EQ(w.lines().rowCount(), 1);
    // Another installation approves it while this window shows it unapproved.
    approve(id, true);
    DataGrid& g = *w.grid();
    // The quantity is changed to 1 in the window, which still shows the document unapproved.
    typeIntoCell(g, 0, QStringLiteral("SL"), QStringLiteral("1"));
    g.commitEdit();
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton1"));  // 保存
    // The save is refused and SL stays 2 in djf_mx. The window then shows the stored document,
    // approved and with 2 pieces.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前单据已被审核，不能保存！")});
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SL FROM djf_mx WHERE ID=?"), {id}).toDouble(), 2);
    // The window shows the document as stored: approved, lines locked.
    EXPECT_TRUE(w.state().approved);
    EXPECT_DOUBLE_EQ(w.lines().value(0, QStringLiteral("SL")).toDouble(), 2);
    EXPECT_FALSE(edit(w, "KHBM")->isEnabled());
    // So the cancel gives back exactly what the approval gave out.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='QX-12,' WHERE BM='000'"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("取消审核成功！")});
    // The cancel returns 2 pieces and 400 points, exactly what the approval posted, not the 1
    // typed into the refused save.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 10);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0001")).SYJF, 500);
}

TEST_F(PointsRedemptionTest, CodesAreLookedUpExactlyAndLiterally)
{
    // A code with a quote and a percent sign must be found only as itself, so neither G% nor G
    // matches it as a pattern or prefix.
    gift(QStringLiteral("G'%"), QStringLiteral("引号"), 5, 1);
    EXPECT_EQ(ReadPointsGift(database(), QStringLiteral("G'%"))->MC, QStringLiteral("引号"));
    EXPECT_FALSE(ReadPointsGift(database(), QStringLiteral("G%")));
    EXPECT_FALSE(ReadPointsGift(database(), QStringLiteral("G")));
    EXPECT_EQ(ReadPointsGift(database(), QStringLiteral("g1"))->BM, QStringLiteral("G1"));  // without case, as ever
    // Member codes with a wildcard or with quoted SQL text find no member, while 0001 reads with
    // 500 left.
    EXPECT_FALSE(ReadMemberPoints(database(), QStringLiteral("000%")));
    EXPECT_FALSE(ReadMemberPoints(database(), QStringLiteral("0001' OR '1'='1")));
    EXPECT_EQ(ReadMemberPoints(database(), QStringLiteral("0001"))->SYJF, Decimal(500));
}

TEST_F(PointsRedemptionTest, ANewUserRedeemsGiftsApprovesAndCancels)
{
    TDXJFD w;
    showAndActivate(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("兑换积分单"));
    click(w, QStringLiteral("SpeedButton2"));  // 新增
    const QString id = QStringLiteral("2026011500000001");
    EXPECT_EQ(w.number(), id);
    // The company's default customer, with its points.
    EXPECT_EQ(edit(w, "KHBM")->text(), QStringLiteral("999"));
    EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("普通客户"));
    // TYE shows the chosen member's points: 0 here, and 500 once 0001 is entered.
    EXPECT_EQ(edit(w, "TYE")->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialogs->shown().isEmpty());

    QWidget* memo = child<QWidget>(w, "DBMemo1");
    // An unknown code containing a quote is refused on leaving the box. Both boxes are emptied and
    // the focus goes back to KHBM.
    typeAndLeave(w, "KHBM", QStringLiteral("0009'"), memo);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您所输入的编码不存在！")});
    EXPECT_TRUE(edit(w, "KHBM")->text().isEmpty());
    EXPECT_TRUE(edit(w, "KHMC")->text().isEmpty());
    EXPECT_TRUE(edit(w, "KHBM")->hasFocus());
    dialogs->clear();
    typeAndLeave(w, "KHBM", QStringLiteral("0001"), memo);
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("张三"));
    EXPECT_EQ(edit(w, "TYE")->text(), QStringLiteral("500"));

    // A gift typed by code fills the line; the quantity drives its points.
    DataGrid& g = *w.grid();
    click(w, QStringLiteral("nbInsert"));
    // G1 with 2 pieces fills the name and unit from bm_jfsp and sets JF to 2 × 200 = 400.
    typeIntoCell(g, 0, QStringLiteral("SPBM"), QStringLiteral("G1"));
    typeIntoCell(g, 0, QStringLiteral("SL"), QStringLiteral("2"));
    g.commitEdit();
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("相框"));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("DW")).toString(), QStringLiteral("个"));
    EXPECT_DOUBLE_EQ(w.lines().value(0, QStringLiteral("JF")).toDouble(), 400);
    // Quantities that are no positive number are refused in the cell.
    for (const char* bad : {"0", "-1", "abc"}) {
        SCOPED_TRACE(bad);
        dialogs->clear();
        // Zero, negative and non-numeric quantities each raise one message, and SL keeps its 2.
        typeIntoCell(g, 0, QStringLiteral("SL"), QString::fromLatin1(bad));
        g.commitEdit();
        EXPECT_EQ(dialogs->shown().size(), 1);
        EXPECT_DOUBLE_EQ(w.lines().value(0, QStringLiteral("SL")).toDouble(), 2);
    }
    // An unknown code: said, and the line goes.
    dialogs->clear();
    click(w, QStringLiteral("nbInsert"));
    // An unknown code on a second line raises one message captioned 提示, and that line is removed,
    // leaving one.
    typeIntoCell(g, 1, QStringLiteral("SPBM"), QStringLiteral("NONE"));
    g.commitEdit();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的编码不存！")});
    EXPECT_EQ(dialogs->shown().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(w.lines().rowCount(), 1);

    // Three pieces are more than the member has.
    dialogs->clear();
    typeIntoCell(g, 0, QStringLiteral("SL"), QStringLiteral("3"));
    g.commitEdit();
    // 3 × 200 = 600 shows in YS, more than TYE's 500. The approval is refused before anything is
    // stored, so there is no header row and the stock stays 10.
    g.setCurrentCell(0, QStringLiteral("BZ"));  // leaving the cell posts the line
    EXPECT_EQ(edit(w, "YS")->text(), QStringLiteral("600"));
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("可兑换积分不足以兑换本单商品！")});
    EXPECT_FALSE(column(id, "SH").isValid());  // nothing stored
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 10);

    dialogs->clear();
    // Back at 2 pieces, the approval stores the header with BCJF 400 and ZSL 2. It posts stock 8,
    // 100 left and 500 redeemed, and TYE follows to 100.
    typeIntoCell(g, 0, QStringLiteral("SL"), QStringLiteral("2"));
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_EQ(column(id, "SH").toString(), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(column(id, "BCJF").toDouble(), 400);
    EXPECT_DOUBLE_EQ(column(id, "ZSL").toDouble(), 2);
    EXPECT_EQ(column(id, "KH").toString(), QStringLiteral("张三"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 8);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0001")).SYJF, 100);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0001")).DXJF, 500);
    EXPECT_EQ(edit(w, "TYE")->text(), QStringLiteral("100"));
    // The approved redemption used number …01, so the numbering hands out …02 next.
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::PointsRedemption), QStringLiteral("2026011500000002"));
    // Approved: member and lines locked, no delete.
    EXPECT_FALSE(edit(w, "KHBM")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "khxz")->isEnabled());
    EXPECT_TRUE(g.isReadOnly());
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn_sh")->isEnabled());
    dialogs->clear();
    // Once approved, the delete is refused and the header stays approved.
    click(w, QStringLiteral("SpeedButton3"));  // 删除
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前单据已“审核”不能删除！")});
    EXPECT_EQ(column(id, "SH").toString(), QStringLiteral("T"));

    // The cancel needs right 12.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='QX-10,11,' WHERE BM='000'"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您没有权限取消审核，请联系管理员！")});
    EXPECT_EQ(column(id, "SH").toString(), QStringLiteral("T"));
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='QX-12,' WHERE BM='000'"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("取消审核成功！")});
    EXPECT_EQ(column(id, "SH").toString(), QStringLiteral("F"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 10);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0001")).SYJF, 500);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("0001")).DXJF, 100);
    EXPECT_TRUE(edit(w, "KHBM")->isEnabled());

    // Unapproved, it goes without a question.
    dialogs->clear();
    // Once unapproved, the delete runs with no question and removes both the header and its lines.
    click(w, QStringLiteral("SpeedButton3"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("删除成功!")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM djf_zb")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM djf_mx")).toInt(), 0);
}

TEST_F(PointsRedemptionTest, ThePickersFillTheMemberWithItsPointsAndTheGiftLine)
{
    TDXJFD w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));

    // Queued before the click, the timer runs in the event loop the click enters while the picker
    // is open. It chooses 0002 and closes the picker if choosing left it up.
    QTimer::singleShot(0, &w, [] {
        Txzkh* picker = CustomerPicker();
        RecordSet* rs = picker->findChild<DataGrid*>(QStringLiteral("DBGridEh1"))->recordSet();
        rs->setCurrentRow(rs->find(QStringLiteral("BM"), QStringLiteral("0002")));
        picker->chooser()->choose();
        if (picker->isVisible())
            picker->close();
    });
    click(w, QStringLiteral("khxz"));
    // The customer picker was opened with the tag TDXD.
    EXPECT_EQ(CustomerPicker()->chooser()->tag(), QStringLiteral("TDXD"));
    EXPECT_EQ(edit(w, "KHBM")->text(), QStringLiteral("0002"));
    EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("李四"));
    EXPECT_EQ(edit(w, "TYE")->text(), QStringLiteral("2000"));

    // The code cell's "..." shows the points goods; a double-click takes one.
    click(w, QStringLiteral("nbInsert"));
    DataGrid* g = w.grid();
    // Deferred deletes are flushed and any cell editor is cancelled, so the click below lands on
    // the cell's own button rather than on an editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g->cancelEdit();
    const QRect cell = g->view()->visualRect(g->model()->index(0, g->columnOf(QStringLiteral("SPBM"))));
    bool chosen = false;
    // The points goods picker is driven from the same loop, where a click and then a double-click
    // on G0's row take it. chosen stays false if G0 is not listed.
    QTimer::singleShot(0, &w, [&chosen] {
        TXZJFSP* picker = PointsGoodsPicker();
        DataGrid* list = picker->findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
        const int row = list->recordSet()->find(QStringLiteral("BM"), QStringLiteral("G0"));
        if (row >= 0) {
            QTableView* v = list->view();
            const QPoint at = v->visualRect(v->model()->index(row, 0)).center();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
            chosen = true;
        }
        if (picker->isVisible())
            picker->close();
    });
    // The button stands in the cell without its editor.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, DataGridDelegate::shownButtonRect(cell).center());
    ASSERT_TRUE(chosen);
    ASSERT_EQ(w.lines().rowCount(), 1);
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("G0"));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("贴纸"));
    // A gift taken from the picker starts with quantity 1.
    EXPECT_DOUBLE_EQ(w.lines().value(0, QStringLiteral("SL")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(w.lines().value(0, QStringLiteral("JF")).toDouble(), 0);  // a gift without points
    EXPECT_TRUE(dialogs->shown().isEmpty());

    // Printing an unapproved redemption saves it and shows the preview.
    report::RecordingReportOutput output;
    home->write(QStringLiteral("PrintFormat/兑换积分单打印格式.frf"),
                readAll(SourcePath(QStringLiteral("resources/program/PrintFormat/兑换积分单打印格式.frf"))));
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("打印成功")});
    ASSERT_EQ(output.entries.size(), 1);
    // There is one preview, not a direct print, and the header is stored with SH F, so printing
    // saved the document unapproved.
    EXPECT_FALSE(output.entries.first().direct);
    EXPECT_EQ(column(w.number(), "SH").toString(), QStringLiteral("F"));

    // Saved and opened again: the member's points are shown as they are now.
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    // SYJF changes after the save. A second window opening the number shows 1500, the member's
    // points as they are now, not a stored copy.
    database().exec(QStringLiteral("UPDATE bm_kh SET SYJF=1500 WHERE BM='0002'"));
    TDXJFD again;
    again.openNumber(w.number());
    EXPECT_EQ(edit(again, "KHMC")->text(), QStringLiteral("李四"));
    EXPECT_EQ(edit(again, "TYE")->text(), QStringLiteral("1500"));
    EXPECT_EQ(again.lines().rowCount(), 1);
}

}  // namespace zq::test
