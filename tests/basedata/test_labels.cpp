#include "label_rules.h"
#include "windows/match_list_window.h"
#include "windows/pickers.h"
#include "windows/txzsp.h"
#include "windows/tbb_txm.h"
#include "master_data_form.h"

#include "data_module.h"
#include "report/report_output.h"
#include "ui/data_grid.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zq {
namespace {

class LabelTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO bm_splb (BM, MC) VALUES ('K1', '礼服'), ('K2', '西装')");
        exec("INSERT INTO bm_sp (BM, MC, XH, LB, JP, LSJ, SJ1, TXM) VALUES "
             "('HS', '婚纱', 'X1', 'K1', 'HS', 199.5, 180, '111'), "
             "('K10002', '婚纱礼服', 'X2', 'K1', 'HSLF', 300, 280, '222'), "
             "('K20001', '西装', 'X3', 'K2', 'XZ', 500, 450, '333'), "
             "('K20002', '领带', 'X4', 'K2', 'LD', 50, 40, '444')");
        // HS: 3 + 2 in two colours; K20001: a total of 0; K10002 and K20002: no stock rows.
        exec("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('HS', '白', 'M', 3), ('HS', '红', 'M', 2), "
             "('K20001', '黑', 'L', 1), ('K20001', '黑', 'XL', -1)");
    }
    void TearDown() override
    {
        window.reset();
        dm().login.CurrentUserCode = QStringLiteral("000");
        DbTest::TearDown();
    }
    void exec(const char* sql, const QVariantList& params = {}) { database().exec(QString::fromUtf8(sql), params); }
    QString text(const char* sql, const QVariantList& params = {})
    {
        return scalar(QString::fromUtf8(sql), params).toString();
    }
    TBB_TXM& open()
    {
        window = std::make_unique<TBB_TXM>();
        window->show();
        return *window;
    }
    RecordSet& list() { return window->list(); }
    QString value(int row, const char* field) { return list().value(row, QString::fromLatin1(field)).toString(); }
    int newRow()
    {
        test::click(*window->DBNavigator1, QStringLiteral("nbInsert"));
        return list().currentRow();
    }
    void type(int row, const char* field, const QString& typed)
    {
        list().setText(row, QString::fromLatin1(field), typed);
    }
    // A code that the match list answers (the code and another goods' initials match).
    void enter(int row, const char* code)
    {
        const QString wanted = QString::fromLatin1(code);
        onMatchList([wanted](MatchListWindow* w) {
            w->recordSet()->setCurrentRow(w->recordSet()->find(QStringLiteral("BM"), wanted));
            QTest::keyClick(w->grid()->view(), Qt::Key_Plus);
        });
        type(row, "SPBM", wanted);
        QCoreApplication::processEvents();  // a code without a list leaves the shot unused
    }
    // Runs `step` on the match list once it is shown modally.
    static void onMatchList(std::function<void(MatchListWindow*)> step)
    {
        QTimer::singleShot(0, [step] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* list = qobject_cast<MatchListWindow*>(w); list && list->isVisible()) {
                    step(list);
                    if (list->isVisible())
                        list->close();
                    return;
                }
        });
    }

    test::FakeDialogs dialogs;
    std::unique_ptr<TBB_TXM> window;
};

TEST_F(LabelTest, WindowHasItsBarsCategoriesAndHiddenOwnerColumns)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("条型码打印"));
    ASSERT_EQ(window->TSPLB->count(), 3);
    EXPECT_EQ(window->TSPLB->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(window->TSPLB->itemData(0).toString(), QStringLiteral("%"));
    EXPECT_EQ(window->TSPLB->itemData(2).toString(), QStringLiteral("K2"));
    for (const char* name : {"btGenerate", "SpeedButton1", "SpeedButton3", "SpeedButton4", "SpeedButton6",
                             "SpeedButton5", "Edit1", "Button1"})
        EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    const std::pair<const char*, const char*> hints[] = {{"nbFirst", "首行"}, {"nbPrior", "上行"}, {"nbNext", "下行"},
                                                         {"nbLast", "尾行"},  {"nbInsert", "增加"}, {"nbDelete", "删除"}};
    for (const auto& [name, hint] : hints)
        EXPECT_EQ(window->DBNavigator1->button(QString::fromLatin1(name))->toolTip(), QString::fromUtf8(hint));
    EXPECT_TRUE(window->grid()->isColumnHidden(QStringLiteral("ID")));
    EXPECT_TRUE(window->grid()->isColumnHidden(QStringLiteral("XH")));
    EXPECT_TRUE(window->grid()->hasEditButton(QStringLiteral("SPBM")));
}

TEST_F(LabelTest, TypedCodeFillsTheRowWithItsStockOrOneLabel)
{
    open();
    const int first = newRow();
    EXPECT_EQ(value(first, "XH"), QStringLiteral("1"));
    type(first, "SPBM", QStringLiteral("K20002"));  // no stock rows
    EXPECT_EQ(value(first, "SPMC"), QStringLiteral("领带"));
    EXPECT_EQ(value(first, "TXH"), QStringLiteral("X4"));
    EXPECT_EQ(value(first, "SL"), QStringLiteral("1"));
    EXPECT_EQ(value(first, "TXM"), QStringLiteral("444"));
    const int second = newRow();
    EXPECT_EQ(value(second, "XH"), QStringLiteral("2"));
    type(second, "SPBM", QStringLiteral("K20001"));  // a total of 0
    EXPECT_EQ(value(second, "SL"), QStringLiteral("1"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // An unknown code (quotes and wildcards harmless) leaves the row as it was.
    for (const QString& typed : {QStringLiteral("NOPE"), QStringLiteral("x' OR '1'='1")}) {
        dialogs.clear();
        type(second, "SPBM", typed);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("编码不存在！"));
        EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("提示："));
        EXPECT_EQ(dialogs.shown()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(value(second, "SPBM"), QStringLiteral("K20001"));
    }
    dialogs.clear();
    type(second, "SPBM", QString());
    EXPECT_EQ(value(second, "SPBM"), QStringLiteral("K20001"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// "+" puts the keys into the new row's code cell: a code typed there and Enter fill the
// row. A code refused there stores no row, though the list moved on past it.
TEST_F(LabelTest, PlusPutsTheKeysIntoTheNewCodeCellAndARefusedCodeStoresNoRow)
{
    open();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Key by key into whatever has the focus: the first key opens the cell's editor.
    const auto typeIntoFocus = [](const QString& keys) {
        for (const QChar key : keys)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };

    const int refused = newRow();
    EXPECT_EQ(QApplication::focusWidget(), window->grid()->view());
    typeIntoFocus(QStringLiteral("NOPE"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("编码不存在！")});
    EXPECT_EQ(value(refused, "SPBM"), QString());

    const int typed = newRow();
    EXPECT_EQ(QApplication::focusWidget(), window->grid()->view());
    typeIntoFocus(QStringLiteral("K20002"));
    EXPECT_EQ(value(typed, "SPMC"), QStringLiteral("领带"));
    EXPECT_EQ(value(typed, "SL"), QStringLiteral("1"));

    test::click(*window, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM BM_TXM"), QStringLiteral("1"));
    EXPECT_EQ(text("SELECT group_concat(XH || ':' || SPBM || ':' || SL, ' ') FROM BM_TXM"),
              QStringLiteral("1:K20002:1"));
}

TEST_F(LabelTest, CodeAlsoInOtherPinyinOpensTheMatchList)
{
    open();
    const int row = newRow();
    // "hs" is HS's code and part of K10002's initials "HSLF": closing the list changes nothing.
    int listed = -1;
    onMatchList([&](MatchListWindow* w) { listed = w->recordSet()->rowCount(); });
    type(row, "SPBM", QStringLiteral("hs"));
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(value(row, "SPBM").isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    onMatchList([](MatchListWindow* w) {
        w->recordSet()->setCurrentRow(w->recordSet()->find(QStringLiteral("BM"), QStringLiteral("HS")));
        QTest::keyClick(w->grid()->view(), Qt::Key_Plus);
    });
    type(row, "SPBM", QStringLiteral("hs"));
    EXPECT_EQ(value(row, "SPBM"), QStringLiteral("HS"));
    EXPECT_EQ(value(row, "SL"), QStringLiteral("5"));  // 3 + 2 over two colours
    EXPECT_EQ(value(row, "LSJ"), QStringLiteral("199.5"));

    // "%" keeps its LIKE meaning: every goods with initials matches.
    onMatchList([&](MatchListWindow* w) { listed = w->recordSet()->rowCount(); });
    type(row, "SPBM", QStringLiteral("%"));
    EXPECT_EQ(listed, 4);
}

TEST_F(LabelTest, CodeButtonTakesTheGoodsChosenInTheProductPicker)
{
    open();
    const int row = newRow();
    DataGrid* grid = window->grid();
    grid->setCurrentCell(row, QStringLiteral("SPBM"));
    grid->view()->edit(grid->model()->index(row, grid->columnOf(QStringLiteral("SPBM"))));
    auto* editor = grid->findChild<EditButtonEditor*>();
    ASSERT_NE(editor, nullptr);
    QString tag;
    QTimer::singleShot(0, [&tag] {
        TXZSP* picker = ProductPicker();
        tag = picker->chooser()->tag();
        RecordSet* goods = picker->recordSet();
        goods->setCurrentRow(goods->find(QStringLiteral("BM"), QStringLiteral("K20001")));
        QTest::keyClick(picker->grid()->view(), Qt::Key_Plus);
        if (picker->isVisible())
            picker->close();
    });
    QTest::mouseClick(editor->button(), Qt::LeftButton);
    EXPECT_EQ(tag, QStringLiteral("tTXM"));
    grid->commitEdit();
    EXPECT_EQ(value(row, "SPBM"), QStringLiteral("K20001"));
    EXPECT_EQ(value(row, "SPMC"), QStringLiteral("西装"));
    EXPECT_EQ(value(row, "SL"), QStringLiteral("1"));
}

TEST_F(LabelTest, StockFillAppendsGoodsWithStockRowsOfTheCategory)
{
    open();
    const int typed = newRow();
    type(typed, "SPBM", QStringLiteral("K20002"));
    test::click(*window, QStringLiteral("btGenerate"));
    ASSERT_EQ(list().rowCount(), 3);
    EXPECT_EQ(value(0, "SPBM"), QStringLiteral("K20002"));
    EXPECT_EQ(value(1, "SPBM"), QStringLiteral("HS"));
    EXPECT_EQ(value(1, "SL"), QStringLiteral("5"));
    EXPECT_EQ(value(2, "SPBM"), QStringLiteral("K20001"));
    EXPECT_EQ(value(2, "SL"), QStringLiteral("0"));  // a total of 0 is listed and prints nothing
    EXPECT_EQ(list().currentRow(), 0);

    window->TSPLB->setCurrentIndex(2);  // 西装
    test::click(*window, QStringLiteral("btGenerate"));
    ASSERT_EQ(list().rowCount(), 4);
    EXPECT_EQ(value(3, "SPBM"), QStringLiteral("K20001"));
}

TEST_F(LabelTest, ReceiptFillPricesAtRetailAndStoresItsBarcodesAtOnce)
{
    exec("INSERT INTO rkd_mx (ID, SPBM, SPMC, XH, SL, DJ, TXM) VALUES "
         "('RK001', 'K20001', '西装', 'X3', 2, 80, '690123'), ('RK001', 'K20002', '领带', 'X4', 1, 20, ''), "
         "('RK001', 'GONE', '已删商品', 'X9', 1, 35, '')");
    open();
    window->Edit1->setText(QStringLiteral("RK001"));
    test::click(*window, QStringLiteral("Button1"));
    ASSERT_EQ(list().rowCount(), 3);
    EXPECT_EQ(value(0, "SL"), QStringLiteral("2"));
    // The customer sees the retail price, never the purchase price of the receipt.
    EXPECT_EQ(value(0, "LSJ"), QStringLiteral("500"));
    EXPECT_EQ(value(1, "LSJ"), QStringLiteral("50"));
    EXPECT_EQ(value(2, "LSJ"), QStringLiteral("0"));
    EXPECT_EQ(value(0, "SJ1"), QStringLiteral("0"));
    EXPECT_EQ(value(0, "TXM"), QStringLiteral("690123"));
    // Stored in the catalogue before any save; a line without a barcode blanks nothing.
    EXPECT_EQ(text("SELECT TXM FROM bm_sp WHERE BM = 'K20001'"), QStringLiteral("690123"));
    EXPECT_EQ(text("SELECT TXM FROM bm_sp WHERE BM = 'K20002'"), QStringLiteral("444"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM BM_TXM"), QStringLiteral("0"));

    // A barcode typed into a row goes to the catalogue as well.
    type(1, "TXM", QStringLiteral("777"));
    EXPECT_EQ(text("SELECT TXM FROM bm_sp WHERE BM = 'K20002'"), QStringLiteral("777"));

    window->Edit1->setText(QStringLiteral("RK999"));
    test::click(*window, QStringLiteral("Button1"));
    EXPECT_EQ(list().rowCount(), 3);
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(LabelTest, EachOperatorKeepsAListRenumberedOnSaveAndDeletedAsAWhole)
{
    exec("INSERT INTO BM_TXM (ID, XH, SPBM, SPMC, SL, LSJ) VALUES ('001', 1, 'K20002', '领带', 4, 50)");
    open();
    EXPECT_EQ(list().rowCount(), 0);
    for (const char* code : {"HS", "K20002", "K20001"})
        enter(newRow(), code);
    test::click(*window->DBNavigator1, QStringLiteral("nbFirst"));
    test::click(*window->DBNavigator1, QStringLiteral("nbNext"));
    test::click(*window->DBNavigator1, QStringLiteral("nbDelete"));  // no question
    EXPECT_TRUE(dialogs.shown().isEmpty());
    test::click(*window, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(text("SELECT group_concat(SPBM || ':' || XH, ',') FROM (SELECT * FROM BM_TXM WHERE ID = '000' "
                   "ORDER BY XH)"),
              QStringLiteral("HS:1,K20001:2"));
    EXPECT_EQ(text("SELECT LSJ FROM BM_TXM WHERE SPBM = 'HS'"), QStringLiteral("199.5"));

    // Another operator sees only their own list.
    window.reset();
    dm().login.CurrentUserCode = QStringLiteral("001");
    open();
    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(value(0, "SPBM"), QStringLiteral("K20002"));
    dialogs.answer(Answer::No);
    test::click(*window, QStringLiteral("SpeedButton3"));
    EXPECT_EQ(list().rowCount(), 1);
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    test::click(*window, QStringLiteral("SpeedButton3"));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("您确信要删除全部商品吗?"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("删除成功！"));
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_EQ(text("SELECT COUNT(*) FROM BM_TXM WHERE ID = '001'"), QStringLiteral("0"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM BM_TXM WHERE ID = '000'"), QStringLiteral("2"));
}

TEST_F(LabelTest, ClosingDropsUnsavedRowsWithoutAQuestion)
{
    open();
    type(newRow(), "SPBM", QStringLiteral("K20002"));
    test::click(*window, QStringLiteral("SpeedButton5"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    window.reset();
    EXPECT_EQ(text("SELECT COUNT(*) FROM BM_TXM"), QStringLiteral("0"));
}

TEST_F(LabelTest, LabelCountsRefuseTextAndHugeNumbers)
{
    open();
    const int row = newRow();
    type(row, "SPBM", QStringLiteral("K20002"));
    for (const char* bad : {"abc", "1000000", "1.5e9"}) {
        type(row, "SL", QString::fromLatin1(bad));
        EXPECT_EQ(value(row, "SL"), QStringLiteral("1")) << bad;
    }
    type(row, "SL", QStringLiteral("-3"));
    EXPECT_EQ(value(row, "SL"), QStringLiteral("-3"));
}

TEST_F(LabelTest, PrintSavesThenPrintsOneLabelPerCopy)
{
    home->write(QStringLiteral("PrintFormat/条形码打印格式.frf"),
                test::readAll(test::SourcePath(QStringLiteral("resources/program/PrintFormat/条形码打印格式.frf"))));
    report::RecordingReportOutput output;
    open();
    for (const char* code : {"HS", "K20002", "K20001"})
        enter(newRow(), code);
    type(0, "SL", QStringLiteral("2"));
    type(1, "SL", QStringLiteral("0"));
    type(2, "SL", QStringLiteral("-1"));
    const int last = newRow();
    type(last, "SPBM", QStringLiteral("K20002"));
    test::click(*window, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("打印完成！")});
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(text("SELECT COUNT(*) FROM BM_TXM"), QStringLiteral("4"));  // saved quietly first
    ASSERT_EQ(output.entries.size(), 1);
    const report::ReportDocument& doc = output.entries[0].doc;
    QStringList prices;
    for (const report::ReportPage& page : doc.pages)
        for (const QString& t : page.texts())
            if (t.startsWith(QStringLiteral("零售价")))
                prices << t;
    EXPECT_EQ(prices, (QStringList{QStringLiteral("零售价：¥199.50"), QStringLiteral("零售价：¥199.50"),
                                   QStringLiteral("零售价：¥50.00")}));

    // The expanded rows themselves: two of the first, one of the last.
    const auto rows = ExpandLabelRows(list());
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("HS"));
    EXPECT_EQ(rows->value(2, QStringLiteral("SPBM")).toString(), QStringLiteral("K20002"));
    EXPECT_EQ(rows->value(2, QStringLiteral("ID")).toString(), QStringLiteral("000"));
}

TEST_F(LabelTest, AFailedSaveKeepsTheRowsAndStopsThePrint)
{
    report::RecordingReportOutput output;
    open();
    type(newRow(), "SPBM", QStringLiteral("K20002"));
    exec("CREATE TRIGGER refuse BEFORE INSERT ON BM_TXM BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    test::click(*window, QStringLiteral("SpeedButton6"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("保存失败！")));
    EXPECT_TRUE(output.entries.isEmpty());
    EXPECT_EQ(list().rowCount(), 1);
    exec("DROP TRIGGER refuse");
    dialogs.clear();
    test::click(*window, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(text("SELECT SPBM FROM BM_TXM"), QStringLiteral("K20002"));
}

TEST_F(LabelTest, EmptyListPrintsAnEmptyPreviewAndAMissingTemplateIsTold)
{
    report::RecordingReportOutput output;
    open();
    // No template file in this program folder: the engine's error, no "打印完成！".
    test::click(*window, QStringLiteral("SpeedButton6"));
    EXPECT_TRUE(output.entries.isEmpty());
    EXPECT_FALSE(dialogs.saw(QStringLiteral("打印完成！")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MsgIcon::Error);

    home->write(QStringLiteral("PrintFormat/条形码打印格式.frf"),
                test::readAll(test::SourcePath(QStringLiteral("resources/program/PrintFormat/条形码打印格式.frf"))));
    dialogs.clear();
    test::click(*window, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(output.entries.size(), 1);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("打印完成！"));
}

}  // namespace
}  // namespace zq
