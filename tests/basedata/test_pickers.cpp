// The picker windows driven by keys and clicks, writing into a stand-in caller.
#include "db/recordset.h"
#include "office/workbook_reader.h"
#include "picker_sinks.h"
#include "startup.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/basedata_windows.h"
#include "windows/pickers.h"
#include "windows/settings_windows.h"
#include "windows/tform1.h"
#include "windows/tbm_gsxx.h"
#include "windows/txspx.h"
#include "windows/txspxxs.h"
#include "windows/txz_xm.h"
#include "windows/txzghs.h"
#include "windows/txzjfsp.h"
#include "windows/txzkh.h"
#include "windows/txzsp.h"
#include "windows/txzsp_xs.h"

#include "support/fake_dialogs.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace zq {
namespace {

using test::click;

// A caller window that records what the pickers write into it.
struct Caller {
    QWidget window;
    QLineEdit scan;
    RecordSet lines;
    QStringList calls;
    QHash<QString, QString> flags;

    // Registers under the given tag a sink that logs in the same forms as the tag tests. A test
    // may call this more than once, as ItemPickerListsByKindAndStoresEdits does for "zcd" and then
    // "srd".
    void listen(const QString& tag)
    {
        PickerSink s;
        s.window = &window;
        s.setControlText = [this](const QString& name, const QString& text) { calls << name + QStringLiteral(":=") + text; };
        s.lines = [this] { return &lines; };
        s.insertLine = [this] {
            calls << QStringLiteral("insert");
            lines.append();
        };
        s.setLineField = [this](const QString& field, const QVariant& value) {
            calls << field + QLatin1Char('=') + value.toString();
            lines.setValue(lines.currentRow(), QStringLiteral("BZ"), field);
        };
        s.postLine = [this] { calls << QStringLiteral("post"); };
        // Unlike the tag tests, asking for the scan box is not logged here; its effect is seen
        // through caller.scan's text.
        s.scanBox = [this] { return &scan; };
        s.setFlag = [this](const QString& name, const QString& value) { flags[name] = value; };
        PickerSinks::instance().add(tag, s);
    }
    QString written() const { return calls.join(QLatin1Char('|')); }
};

class PickerWindowTest : public test::DbTest {
protected:
    // The scan box starts as "ab", so a test can see the match list empty it.
    void SetUp() override
    {
        DbTest::SetUp();
        PickerSinks::instance().clear();
        caller.lines.openTable(database(), QStringLiteral("xsd_mx"), QStringLiteral("0"));
        caller.scan.setText(QStringLiteral("ab"));
    }
    void TearDown() override
    {
        PickerSinks::instance().clear();
        // Every entry is a QPointer, so a window already deleted elsewhere, for example a startup
        // dialog cleared by a Restore guard, yields null, and deleting null does nothing.
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        DbTest::TearDown();
    }

    // Every window made here is kept for TearDown to delete.
    template <typename W>
    W* make()
    {
        auto* w = new W;
        windows << w;
        return w;
    }

    // Categories 01, its child 0101, and 02. A1 is in 01, A2 in 0101 and B1 in 02. C1 has no
    // category and a name holding a quote, an underscore and a percent sign, so the filter's
    // handling of those characters can be tested.
    void goods()
    {
        database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES ('01', '婚纱'), ('0101', '拖尾'), ('02', '西装')"));
        database().exec(QStringLiteral(
            "INSERT INTO bm_sp (BM, MC, JP, LB, JX, LSJ) VALUES ('A1', '白纱', 'bs', '01', 'x', 1280), "
            "('A2', '拖尾纱', 'tws', '0101', 'x', 2000), ('B1', '西服', 'xf', '02', 'x', 800), "
            "('C1', '领结''s_%', 'lj', NULL, 'x', 5)"));
    }

    // Each helper reaches the list through the grid named DBGridEh1. current sets the record set's
    // current row rather than the view's selection.
    static QTableView* view(QWidget* w) { return w->findChild<DataGrid*>(QStringLiteral("DBGridEh1"))->view(); }
    static int rows(QWidget* w) { return w->findChild<DataGrid*>(QStringLiteral("DBGridEh1"))->recordSet()->rowCount(); }
    static QString cell(QWidget* w, int row, const char* field)
    {
        return w->findChild<DataGrid*>(QStringLiteral("DBGridEh1"))->recordSet()->value(row, QString::fromLatin1(field)).toString();
    }
    static void current(QWidget* w, int row)
    {
        w->findChild<DataGrid*>(QStringLiteral("DBGridEh1"))->recordSet()->setCurrentRow(row);
    }
    // row and column index the view's model, and the click lands at the cell's centre. The item
    // test passes column 1 to show that any column chooses.
    static void doubleClick(QWidget* w, int row, int column = 0)
    {
        QTableView* v = view(w);
        const QPoint at = v->visualRect(v->model()->index(row, column)).center();
        // As the system delivers it: press, release, double-click.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
    }

    // Only dialogs of kind "message", in the order they were shown; other kinds, such as file
    // questions, are left out.
    QStringList messages() const
    {
        QStringList texts;
        for (const test::ShownDialog& d : dialogs.shown())
            if (d.kind == QLatin1String("message"))
                texts << d.text;
        return texts;
    }

    Caller caller;
    test::FakeDialogs dialogs;
    QList<QPointer<QWidget>> windows;
};

// The filter typed before showing is cleared on show. The tree has one root, which is current and
// lists all four goods, C1 included. Picking child 0 (category 01) lists A1 and A2, because 0101
// lies under 01. The filter "TW" finds A2 through its initials "tws", so case is ignored. The
// caller has no line yet, so the keypad "+" inserts one before writing A2. On the second choice
// the line exists, so no insert is logged.
TEST_F(PickerWindowTest, ProductPickerListsByCategoryAndChoosesWithPlusOrDoubleClick)
{
    goods();
    caller.listen(QStringLiteral("trkd"));
    auto* w = make<TXZSP>();
    w->filterBox()->setText(QStringLiteral("old"));
    w->chooser()->setTag(QStringLiteral("trkd"));
    w->chooser()->showModeless();

    EXPECT_EQ(w->windowTitle(), QStringLiteral("商品选择"));
    EXPECT_EQ(w->size(), QSize(900, 565));
    EXPECT_TRUE(w->filterBox()->text().isEmpty());
    ASSERT_EQ(w->TV_LB->topLevelItemCount(), 1);
    EXPECT_EQ(w->TV_LB->currentItem()->text(0), QStringLiteral("商品类别"));
    EXPECT_EQ(w->TV_LB->topLevelItem(0)->child(1)->text(0), QStringLiteral("0101.拖尾"));
    EXPECT_EQ(rows(w), 4);  // the root: every goods, those without a category too
    EXPECT_EQ(view(w)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("商品名称"));

    // A category shows its own goods and those of its sub-categories.
    w->TV_LB->setCurrentItem(w->TV_LB->topLevelItem(0)->child(0));
    EXPECT_EQ(rows(w), 2);

    // Quotes and wildcards in the filter are plain text.
    w->TV_LB->setCurrentItem(w->TV_LB->topLevelItem(0));
    w->filterBox()->setText(QStringLiteral("'s_%"));
    ASSERT_EQ(rows(w), 1);
    EXPECT_EQ(cell(w, 0, "BM"), QStringLiteral("C1"));
    w->filterBox()->setText(QStringLiteral("TW"));  // initials
    ASSERT_EQ(rows(w), 1);
    current(w, 0);

    // Enter only moves on; "+" chooses and closes.
    QTest::keyClick(view(w), Qt::Key_Return);
    EXPECT_TRUE(caller.calls.isEmpty());
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(view(w), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(caller.written(), QStringLiteral("insert|spbm=A2|post"));
    EXPECT_FALSE(w->isVisible());

    // Again, by double-click: the list is whole once more.
    caller.calls.clear();
    w->chooser()->showModeless();
    EXPECT_EQ(rows(w), 4);
    doubleClick(w, 2);
    EXPECT_EQ(caller.written(), QStringLiteral("spbm=B1|post"));
    EXPECT_FALSE(w->isVisible());
}

// The sink listens on "trkd" but the picker carries "TRKD", so neither "+" nor a double-click
// writes anything and the window stays open.
TEST_F(PickerWindowTest, ProductPickerWithAnUnknownTagStaysOpenAndEscCloses)
{
    goods();
    caller.listen(QStringLiteral("trkd"));
    auto* w = make<TXZSP>();
    w->chooser()->setTag(QStringLiteral("TRKD"));
    w->chooser()->showModeless();
    current(w, 0);
    QTest::keyClick(view(w), Qt::Key_Plus);
    doubleClick(w, 0);
    EXPECT_TRUE(caller.calls.isEmpty());
    EXPECT_TRUE(w->isVisible());
    // A double-click on the header does nothing.
    QTest::mouseClick(view(w)->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(view(w)->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(view(w), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// With no goods and no categories, the list and the tree's root are empty, and choosing keys do
// nothing. The match list with a query that finds nothing also ignores Return and stays open.
TEST_F(PickerWindowTest, EmptyTablesGiveEmptyListsAndKeysDoNothing)
{
    caller.listen(QStringLiteral("trkd"));
    auto* w = make<TXZSP>();
    w->chooser()->setTag(QStringLiteral("trkd"));
    w->chooser()->showModeless();
    EXPECT_EQ(rows(w), 0);
    EXPECT_EQ(w->TV_LB->topLevelItem(0)->childCount(), 0);
    QTest::keyClick(view(w), Qt::Key_Plus);
    doubleClick(w, 0);
    EXPECT_TRUE(caller.calls.isEmpty());
    EXPECT_TRUE(w->isVisible());

    auto* list = make<Txspx>();
    list->setQuery(QStringLiteral("SELECT * FROM bm_sp WHERE BM = ?"), {QStringLiteral("none")});
    list->chooser()->setTag(QStringLiteral("trkd"));
    list->chooser()->showModeless();
    QTest::keyClick(view(list), Qt::Key_Return);
    EXPECT_TRUE(caller.calls.isEmpty());
    EXPECT_TRUE(list->isVisible());
}

// The injection-shaped second argument is a bound value, so it matches no code; only the two names
// containing 纱, A1 and A2, are listed. Unlike the product picker, the keypad Enter chooses here,
// inserts a line, writes A2 and empties the caller's scan box ("ab").
TEST_F(PickerWindowTest, MatchListTakesBoundSearchAndEnterChoosesIntoANewLine)
{
    goods();
    caller.listen(QStringLiteral("tpdd"));
    // The scan text is bound, whatever it holds.
    ShowMatchList(QStringLiteral("tpdd"), QStringLiteral("SELECT * FROM bm_sp WHERE MC LIKE ? OR BM = ? ORDER BY BM"),
                  {QStringLiteral("%纱%"), QStringLiteral("x' OR '1'='1")});
    Txspx* list = MatchList();
    windows << list;
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(list->Label1->text(), QStringLiteral("双击或输入+ 可以直接选择商品"));
    ASSERT_EQ(rows(list), 2);
    EXPECT_EQ(view(list)->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("编码"));
    current(list, 1);
    QTest::keyClick(view(list), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(caller.written(), QStringLiteral("insert|spbm=A2|post"));
    EXPECT_TRUE(caller.scan.text().isEmpty());
    EXPECT_FALSE(list->isVisible());

    list->chooser()->showModeless();
    click(*list, QStringLiteral("BitBtn1"));  // 退出
    EXPECT_FALSE(list->isVisible());
}

// The lowercase "a1" still yields both A1 stock rows, as the assertion expects. Row 1 is the 红/L
// batch, and the rental tag writes it without a price or a count. The column count of 19 is how
// the test checks that no cost or value columns are shown.
TEST_F(PickerWindowTest, StockMatchListChoosesByPlusAndClosesOnEsc)
{
    goods();
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, CBJJ, KCJE) VALUES "
                                   "('A1', '白', 'M', 2, 100, 200), ('A1', '红', 'L', 1, 90, 90)"));
    caller.listen(QStringLiteral("tczghd"));
    auto* list = make<Txspxxs>();
    list->setQuery(StockRowSelect() + QStringLiteral(" AND (k.SPBM = ?) ORDER BY k.SPBM, k.SCPH"), {QStringLiteral("a1")});
    list->chooser()->setTag(QStringLiteral("tczghd"));
    list->chooser()->showModeless();
    ASSERT_EQ(rows(list), 2);
    EXPECT_EQ(view(list)->model()->columnCount(), 19);  // no cost or value columns
    current(list, 1);
    QTest::keyClick(view(list), Qt::Key_Plus);
    EXPECT_EQ(caller.written(), QStringLiteral("insert|scph=红|scph1=L|spbm=A1|post"));

    list->chooser()->showModeless();
    QTest::keyClick(view(list), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
}

// Stock of -1 for A1, 0 for A2 and 2 for B1. rights() rewrites the rights string of employee
// '000'.
class StockPickerTest : public PickerWindowTest {
protected:
    void SetUp() override
    {
        PickerWindowTest::SetUp();
        goods();
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, YXQZ, KCSL, CBJJ, KCJE) VALUES "
                                       "('A1', '白', 'M', '2027-01-01', -1, 100, -100), ('A2', '白', 'S', NULL, 0, 0, 0), "
                                       "('B1', '黑', 'L', NULL, 2, 400, 800)"));
    }
    void rights(const char* text)
    {
        database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = ? WHERE BM = '000'"), {QString::fromLatin1(text)});
    }
};

// Zero-stock rows are hidden unless CheckBox1 is ticked: -1 and 2 show, then all three. Category
// 01 then narrows the list to A1 and A2. Unticking drops A2, whose stock is 0, leaving one row.
TEST_F(StockPickerTest, ZeroStockRowsOnlyWithTheBox)
{
    auto* w = make<TXZSP_XS>();
    w->chooser()->setTag(QStringLiteral("txsd"));
    w->chooser()->showModeless();
    ASSERT_EQ(rows(w), 2);  // -1 and 2
    EXPECT_EQ(cell(w, 0, "KCSL").toDouble(), -1);
    EXPECT_EQ(cell(w, 1, "KCSL").toDouble(), 2);
    EXPECT_TRUE(w->grid()->isColumnHidden(QStringLiteral("YXQZ")));
    w->CheckBox1->click();
    EXPECT_EQ(rows(w), 3);
    w->TV_LB->setCurrentItem(w->TV_LB->topLevelItem(0)->child(0));  // 01: A1 and A2
    EXPECT_EQ(rows(w), 2);
    w->CheckBox1->click();
    EXPECT_EQ(rows(w), 1);
}

// Row 0 is A1's stock row. Return does not choose, and "+" writes jj=100 from CBJJ and a fixed
// sl=1. The caller has no line, so the log starts with "insert".
TEST_F(StockPickerTest, ChoiceWritesTheStockRowAndEnterDoesNotChoose)
{
    caller.listen(QStringLiteral("txsd"));
    auto* w = make<TXZSP_XS>();
    w->chooser()->setTag(QStringLiteral("txsd"));
    w->chooser()->showModeless();
    current(w, 0);
    QTest::keyClick(view(w), Qt::Key_Return);
    EXPECT_TRUE(caller.calls.isEmpty());
    QTest::keyClick(view(w), Qt::Key_Plus);
    EXPECT_EQ(caller.written(), QStringLiteral("insert|spbm=A1|scph=白|scph1=M|yxqz=2027-01-01|jj=100|sl=1|post"));
    EXPECT_FALSE(w->isVisible());
}

// With "QX-11," the cost column is hidden and the value column shown. With "QX-10," both are
// hidden, and the cost column stays hidden after it has been hidden once, even when rights change.
TEST_F(StockPickerTest, CostAndValueColumnsFollowRightsAndStayHidden)
{
    auto* w = make<TXZSP_XS>();
    rights("QX-11,");
    w->chooser()->showModeless();
    EXPECT_TRUE(w->grid()->isColumnHidden(QStringLiteral("CBJJ")));
    EXPECT_FALSE(w->grid()->isColumnHidden(QStringLiteral("KCJE")));
    w->close();

    rights("QX-10,");
    w->chooser()->showModeless();
    EXPECT_TRUE(w->grid()->isColumnHidden(QStringLiteral("CBJJ")));  // once hidden, for the run
    EXPECT_TRUE(w->grid()->isColumnHidden(QStringLiteral("KCJE")));
}

// The save message comes first in both runs. Without 18 in the rights the export is refused. With
// it the sheet has a header and two data rows (the zero-stock row is left out). The header has 23
// fields, including CBJJ and YXQZ but not KCJE.
TEST_F(StockPickerTest, ExportLeavesOutWhatTheOperatorMayNotSee)
{
    auto* w = make<TXZSP_XS>();
    rights("QX-10,");
    w->chooser()->showModeless();
    click(*w, QStringLiteral("SpeedButton4"));
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("您没有导出权！")}));

    dialogs.clear();
    rights("QX-10,18,");
    const QString path = home->file(QStringLiteral("stock.xlsx"));
    dialogs.answerFile(path);
    click(*w, QStringLiteral("SpeedButton4"));
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("导出成功!")}));
    const QList<QVariantList> sheet = ReadWorkbookSheet(path);
    ASSERT_EQ(sheet.size(), 3);
    QStringList header;
    for (const QVariant& v : sheet[0])
        header << v.toString();
    EXPECT_TRUE(header.contains(QStringLiteral("CBJJ")));
    EXPECT_FALSE(header.contains(QStringLiteral("KCJE")));
    EXPECT_TRUE(header.contains(QStringLiteral("YXQZ")));  // hidden for room, not for rights
    EXPECT_EQ(header.size(), 23);
}

// Five sheet rows: a header and the four goods. Column 9 is LSJ, so A1's 1280 shows there. An
// empty file answer reports a failed export after the save message.
TEST_F(PickerWindowTest, ProductExportWritesTheSeventeenFieldsAndReportsACancel)
{
    goods();
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-18,' WHERE BM = '000'"));
    auto* w = make<TXZSP>();
    w->chooser()->showModeless();
    const QString path = home->file(QStringLiteral("goods.xlsx"));
    dialogs.answerFile(path);
    click(*w, QStringLiteral("SpeedButton4"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("导出成功!"));
    const QList<QVariantList> sheet = ReadWorkbookSheet(path);
    ASSERT_EQ(sheet.size(), 5);
    QStringList header;
    for (const QVariant& v : sheet[0])
        header << v.toString();
    EXPECT_EQ(header.join(QLatin1Char(',')),
              QStringLiteral("BM,MC,TXM,XH,DW,JX,SCCJ,BZ,JJ,LSJ,SJ1,SJ2,SJ3,SJ4,SJ5,JP,LB"));
    EXPECT_EQ(sheet[1][0].toString(), QStringLiteral("A1"));
    EXPECT_EQ(sheet[1][9].toDouble(), 1280);

    dialogs.clear();
    dialogs.answerFile(QString());
    click(*w, QStringLiteral("SpeedButton4"));
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("文件导出失败！")}));
}

// Four customers. Only 101 has a balance or points.
class PartnerPickerTest : public PickerWindowTest {
protected:
    void SetUp() override
    {
        PickerWindowTest::SetUp();
        database().exec(QStringLiteral(
            "INSERT INTO bm_kh (BM, MC, JP, DH, ZHYE, SYJF) VALUES ('101', '王小姐', 'wxj', '13900001111', 50.5, 12), "
            "('102', '李先生', 'lxs', '0571-888', 0, 0), ('213', '赵女士', 'zns', '', 0, 0), ('300', '钱', 'q', '', 0, 0)"));
    }
};

// "13" matches 101 by its telephone and 213 by its code. A search given before showing goes into
// the filter box; the next showing without one starts empty. In that case a fifth row, code 999,
// appears last, though it is not among the rows inserted here.
TEST_F(PartnerPickerTest, CustomerPickerStartsWithTheCallersSearch)
{
    auto* w = make<Txzkh>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("客户选择"));
    EXPECT_EQ(w->size(), QSize(708, 465));
    w->chooser()->setTag(QStringLiteral("TXSD"));
    w->setSearchText(QStringLiteral("13"));
    w->chooser()->showModeless();
    EXPECT_EQ(w->filterBox()->text(), QStringLiteral("13"));
    ASSERT_EQ(rows(w), 2);  // the telephone of 101, the code of 213
    EXPECT_EQ(cell(w, 0, "BM"), QStringLiteral("101"));
    EXPECT_EQ(cell(w, 1, "BM"), QStringLiteral("213"));
    EXPECT_TRUE(w->grid()->isColumnHidden(QStringLiteral("ZHYE")));
    EXPECT_FALSE(w->grid()->isColumnHidden(QStringLiteral("SYJF")));
    w->close();

    // The next showing without a search: the whole list, the walk-in customer included.
    w->chooser()->showModeless();
    EXPECT_TRUE(w->filterBox()->text().isEmpty());
    EXPECT_EQ(rows(w), 5);
    EXPECT_EQ(cell(w, 4, "BM"), QStringLiteral("999"));
    click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    click(*w, QStringLiteral("SpeedButton5"));  // 退出
    EXPECT_FALSE(w->isVisible());
}

// Row 4 is the 999 row. For TSKD, Return chooses it and writes TYE:=0 from its balance. The reload
// flag goes to caller.flags, not to the log.
TEST_F(PartnerPickerTest, TheWalkInCustomerIsChosenLikeAnyOther)
{
    caller.listen(QStringLiteral("TSKD"));
    auto* w = make<Txzkh>();
    w->chooser()->setTag(QStringLiteral("TSKD"));
    w->chooser()->showModeless();
    current(w, 4);
    QTest::keyClick(view(w), Qt::Key_Return);
    EXPECT_EQ(caller.written(), QStringLiteral("KHBM:=999|KHMC:=普通客户|TYE:=0"));
    EXPECT_EQ(caller.flags.value(QStringLiteral("ReceiptPartnerReload")), QStringLiteral("T"));
    EXPECT_FALSE(w->isVisible());
}

// The picker carries "tthd" while the sink listens on "Tthd", so nothing is written. The partner
// picker still closes and keeps the row as its answer. In runModal the single-shot timers fire
// inside the modal loop. The close fallback ends the loop even if the double-click fails to, so
// the test cannot hang.
TEST_F(PartnerPickerTest, PartnerPickersCloseEvenForAnUnknownTagAndAnswerTheRow)
{
    caller.listen(QStringLiteral("Tthd"));
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC) VALUES ('002', '锦绣布业')"));
    auto* w = make<Txzghs>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("供货商选择"));
    w->chooser()->setTag(QStringLiteral("tthd"));  // the stock pickers' spelling
    w->chooser()->showModeless();
    current(w, 1);
    QTest::keyClick(view(w), Qt::Key_Plus);
    EXPECT_TRUE(caller.calls.isEmpty());
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(w->chooser()->answer().has_value());
    EXPECT_EQ(w->chooser()->answer()->value(QStringLiteral("MC")).toString(), QStringLiteral("锦绣布业"));

    // Modal, as the callers show it: Esc closes without a choice.
    w->chooser()->setTag(QStringLiteral("Tthd"));
    QTimer::singleShot(0, w, [w] { QTest::keyClick(view(w), Qt::Key_Escape); });
    EXPECT_FALSE(w->runModal().has_value());
    QTimer::singleShot(0, w, [w] {
        current(w, 1);
        doubleClick(w, 1);
        if (w->isVisible())
            w->close();
    });
    const auto row = w->runModal();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(QStringLiteral("BM")).toString(), QStringLiteral("002"));
    EXPECT_EQ(caller.written(), QStringLiteral("KHBM:=002|KHMC:=锦绣布业"));
}

TEST_F(PartnerPickerTest, CompanyWindowChoosesItsDefaultSupplierThroughThePicker)
{
    // Puts back the company pickers and removes the startup dialogs when the test ends, whatever
    // happens in between.
    struct Restore {
        CompanyPartnerPickers saved = CompanyPartnerPickers::instance();
        ~Restore()
        {
            CompanyPartnerPickers::instance() = saved;
            ClearStartupDialogs();
        }
    } restore;
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC) VALUES ('002', '锦绣布业')"));
    // Makes the eight pickers at start-up, with no parent. Each one is added to windows so
    // TearDown deletes any that remain; the QPointers go null for those the guard already removed.
    RegisterPickers();
    CreateStartupDialogs(nullptr);
    for (const char* name : {"Txzkh", "TXZSP", "Txspxxs", "TXZSP_XS", "Txspx", "Txzghs", "Txz_xm", "TXZJFSP"}) {
        ASSERT_NE(StartupDialog(QString::fromLatin1(name)), nullptr) << name;
        windows << StartupDialog(QString::fromLatin1(name));
    }
    TBM_GSXX company;
    company.show();
    // Runs once the supplier picker's modal loop has started: Return on row 1 chooses 002. The
    // fallback close keeps the click on BitBtn3 from blocking.
    QTimer::singleShot(0, &company, [] {
        Txzghs* picker = SupplierPicker();
        current(picker, 1);
        QTest::keyClick(view(picker), Qt::Key_Return);
        if (picker->isVisible())
            picker->close();
    });
    test::click(company, QStringLiteral("BitBtn3"));
    EXPECT_EQ(SupplierPicker()->chooser()->tag(), QStringLiteral("TGSXX"));
    EXPECT_EQ(company.findChild<QLineEdit*>(QStringLiteral("MR_GHS"))->text(), QStringLiteral("002"));
    EXPECT_EQ(company.findChild<QLineEdit*>(QStringLiteral("GHSMC"))->text(), QStringLiteral("锦绣布业"));

    // The customer picker opens with an empty filter. Typing 999 leaves the walk-in customer as
    // row 0, which "+" chooses into MR_KH and KHMC.
    QTimer::singleShot(0, &company, [] {
        Txzkh* picker = CustomerPicker();
        EXPECT_TRUE(picker->filterBox()->text().isEmpty());
        picker->filterBox()->setText(QStringLiteral("999"));
        current(picker, 0);
        QTest::keyClick(view(picker), Qt::Key_Plus);
        if (picker->isVisible())
            picker->close();
    });
    test::click(company, QStringLiteral("BitBtn4"));
    EXPECT_EQ(company.findChild<QLineEdit*>(QStringLiteral("MR_KH"))->text(), QStringLiteral("999"));
    EXPECT_EQ(company.findChild<QLineEdit*>(QStringLiteral("KHMC"))->text(), QStringLiteral("普通客户"));
}

// SZ of 1, -1 and 0. In expense mode the list holds 01 and 02; in income mode it holds only 03.
// The edit to row 0 reaches the database only when row 1 becomes current. The later double-click
// writes the edited name 店租, so the choice is read from the edited row.
TEST_F(PickerWindowTest, ItemPickerListsByKindAndStoresEdits)
{
    database().exec(QStringLiteral("INSERT INTO bm_xm (BM, MC, SZ) VALUES ('01', '房租', 1), ('02', '旧账', -1), "
                                   "('03', '租金收入', 0)"));
    caller.listen(QStringLiteral("zcd"));
    auto* w = make<Txz_xm>();
    w->chooser()->setTag(QStringLiteral("zcd"));
    w->setListsExpenses(true);
    w->chooser()->showModeless();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("项目选择"));
    ASSERT_EQ(rows(w), 2);  // -1 is an expense too
    EXPECT_EQ(cell(w, 1, "MC"), QStringLiteral("旧账"));

    // An edit is stored when the row is left.
    w->recordSet()->setCurrentRow(0);
    w->recordSet()->setText(0, QStringLiteral("MC"), QStringLiteral("店租"));
    w->recordSet()->setCurrentRow(1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_xm WHERE BM = '01'")).toString(), QStringLiteral("店租"));

    // Keys do nothing; a double-click chooses.
    QTest::keyClick(view(w), Qt::Key_Plus);
    QTest::keyClick(view(w), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    doubleClick(w, 0);
    EXPECT_EQ(caller.written(), QStringLiteral("ZCD_XM:=店租"));
    EXPECT_FALSE(w->isVisible());

    caller.calls.clear();
    caller.listen(QStringLiteral("srd"));
    w->chooser()->setTag(QStringLiteral("srd"));
    w->setListsExpenses(false);
    w->chooser()->showModeless();
    ASSERT_EQ(rows(w), 1);
    doubleClick(w, 0, 1);
    EXPECT_EQ(caller.written(), QStringLiteral("SRD_XM:=租金收入"));
}

// Deleting asks nothing. Inserting adds a blank row to the list, but saving stores no row for it,
// so the table keeps one row. Esc does not close this picker. The caller has no line, so the
// choice of J1 starts with "insert".
TEST_F(PickerWindowTest, PointsGoodsPickerDeletesAtOnceAndNeverStoresAnEmptyRow)
{
    database().exec(QStringLiteral("INSERT INTO bm_jfsp (BM, MC, JF) VALUES ('J1', '相框', 100), ('J2', '抱枕', 200)"));
    caller.listen(PointsGoodsSinkTag());
    auto* w = make<TXZJFSP>();
    w->chooser()->showModeless();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("积分兑换商品选择"));
    EXPECT_EQ(w->size(), QSize(800, 465));
    ASSERT_EQ(rows(w), 2);

    current(w, 1);
    click(*w, QStringLiteral("nbDelete"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM bm_jfsp")).toInt(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());  // no question

    click(*w, QStringLiteral("nbInsert"));
    EXPECT_EQ(rows(w), 2);
    click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM bm_jfsp")).toInt(), 1);

    QTest::keyClick(view(w), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    current(w, 0);
    doubleClick(w, 0);
    EXPECT_EQ(caller.written(), QStringLiteral("insert|spbm=J1|post"));
    EXPECT_FALSE(w->isVisible());
}

// A person new to the shop sets the default supplier in 公司信息 through its "..."
// button, in the main window with the pickers made at start. Run on a virtual X
// display too (ctest), where the picture goes to the file named by ZELQUA_TEST_SHOT.
TEST_F(PartnerPickerTest, ANewUserChoosesTheDefaultSupplierInTheCompanyWindow)
{
    // Also clears the window registry, because the main window registers the company window there.
    struct Restore {
        CompanyPartnerPickers saved = CompanyPartnerPickers::instance();
        ~Restore()
        {
            CompanyPartnerPickers::instance() = saved;
            ClearStartupDialogs();
            WindowRegistry::instance().clear();
        }
    } restore;
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, LXR) VALUES ('002', '锦绣布业', '王')"));
    // Registers the settings and basedata windows before the main window opens, so its JC_GSXX
    // action finds the company window.
    std::unique_ptr<Tform1> main = test::OpenMainWindow([] {
        RegisterSettingsWindows();
        RegisterBasedataWindows();
    });
    CreateStartupDialogs(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

    test::click(*main, QStringLiteral("JC_GSXX"));
    QWidget* company = WindowRegistry::instance().live(QStringLiteral("JC_GSXX"));
    ASSERT_NE(company, nullptr);
    bool listed = false;
    // listed records whether the picker was open with two suppliers when the timer fired. The
    // filter 锦绣 leaves 002 as row 0, and the picture is saved before the double-click closes the
    // picker.
    QTimer::singleShot(0, main.get(), [&] {
        Txzghs* picker = SupplierPicker();
        listed = picker->isVisible() && rows(picker) == 2;
        picker->filterBox()->setText(QStringLiteral("锦绣"));
        current(picker, 0);
        test::SaveTestShot(*picker);
        doubleClick(picker, 0);
        if (picker->isVisible())
            picker->close();
    });
    test::click(*company, QStringLiteral("BitBtn3"));
    EXPECT_TRUE(listed);
    EXPECT_EQ(company->findChild<QLineEdit*>(QStringLiteral("MR_GHS"))->text(), QStringLiteral("002"));
    EXPECT_EQ(company->findChild<QLineEdit*>(QStringLiteral("GHSMC"))->text(), QStringLiteral("锦绣布业"));
    // The pickers made at start are added to windows for TearDown, and the main window is
    // destroyed here, before the Restore guard runs.
    for (const char* name : {"Txzkh", "TXZSP", "Txspxxs", "TXZSP_XS", "Txspx", "Txzghs", "Txz_xm", "TXZJFSP"})
        windows << StartupDialog(QString::fromLatin1(name));
    main.reset();
}

}  // namespace
}  // namespace zq
