// The list windows driven as the shop uses them: set the dates, press 汇总, filter,
// double-click a row, print and export through the fakes.
#include "data_module.h"
#include <sqlcipher/sqlite3.h>
#include "document_form.h"
#include "db/recordset.h"
#include "document_query_form.h"
#include "office/workbook_reader.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "rights.h"
#include "shell_hooks.h"
#include "support/list_window.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tgg_dj.h"
#include "ui/background_read_bar.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/query_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace zq::test {

namespace {

using report::RecordingReportOutput;

const QString kAllRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");

class QueryFormTest : public DbTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because setRights below writes to the database it prepares.
        DbTest::SetUp();
        // Starts each test with no registered or live windows, so a window left by an earlier test
        // is never returned from live().
        WindowRegistry::instance().clear();
        setRights(kAllRights);
    }
    void TearDown() override
    {
        // The menu and F6 hooks hold lambdas that capture this fixture; clearing them here keeps a
        // later test from calling into a fixture that is gone.
        ShellHooks::instance().openMenuItem = nullptr;
        DocumentHooks::instance().showUnapprovedList = nullptr;
        // The registry is cleared before documents is emptied, because its live pointers point at
        // widgets that documents owns.
        WindowRegistry::instance().clear();
        documents.clear();
        DbTest::TearDown();
    }
    void setRights(const QString& rights)
    {
        // Only the row with BM '000' is changed; ReloadSqlQx follows so that windows opened
        // afterwards see the new rights string.
        database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = ? WHERE BM = '000'"), {rights});
        ReloadSqlQx();
    }
    std::unique_ptr<DocumentQueryForm> open(const char* item)
    {
        // Every list opened this way covers one month, and every row the tests insert falls inside
        // it unless a test moves the pickers.
        return OpenListWindow(item, QDate(2026, 1, 1), QDate(2026, 1, 31));
    }
    // 汇总, then the event loop until the last row is read.
    void summarize(DocumentQueryForm& form)
    {
        // SpeedButton1 is 汇总. When the read is quick, isReading is already false and the loop is
        // skipped; otherwise events run until the worker delivers the last row.
        click(form, QStringLiteral("SpeedButton1"));
        while (form.isReading())
            QApplication::processEvents();
    }
    QStringList shownIds(DocumentQueryForm& form) { return ShownListIds(form); }
    // The count lives in the footer of the ID column and, as the tests show, counts the
    // statement's rows, not the rows the filter leaves.
    QString count(DocumentQueryForm& form) { return form.DBGridEh1->footerText(QStringLiteral("ID")); }
    // What a cell shows (the flag columns show words).
    QString cellText(DocumentQueryForm& form, int row, const QString& field)
    {
        QTableView* view = form.DBGridEh1->view();
        const int column = form.DBGridEh1->columnOf(field);
        const QVariant value = view->model()->index(row, column).data();
        // The flag columns turn stored values into words through their delegate, so the delegate's
        // displayText is asked; a column without a styled delegate gives its raw value.
        auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(view->model()->index(row, column)));
        return delegate ? delegate->displayText(value, QLocale()) : value.toString();
    }
    void doubleClickRow(DocumentQueryForm& form, int row)
    {
        // The free function is named with test:: because the member of the same name would
        // otherwise hide it and call itself.
        test::doubleClickRow(*form.DBGridEh1->view(), row);
    }
    void sale(const char* id, const char* rq, const char* khmc, double zje, const char* bz, const QVariant& sh = "T")
    {
        // ZML is always 1. The default sh of "T" stores an approved sale, and a null QVariant
        // stores NULL in SH.
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHMC, ZJE, ZML, BZ, SH) VALUES (?, ?, ?, ?, 1, ?, ?)"),
                        {QString::fromLatin1(id), QString::fromLatin1(rq), QString::fromUtf8(khmc), zje,
                         QString::fromUtf8(bz), sh});
    }
    // A stand-in for a document window: the menu item creates it into the registry,
    // as the main window does, and its number box records what it is given.
    void registerDocumentWindow(const QString& item, const QString& box)
    {
        // The factory makes a bare widget with one QLineEdit named after box; documents owns it,
        // so it is deleted at TearDown even while the registry still lists it.
        WindowRegistry::instance().add(item, [this, box] {
            auto* w = new QWidget;
            auto* edit = new QLineEdit(w);
            edit->setObjectName(box);
            documents.emplace_back(w);
            return w;
        });
        // A window is made only when the item is registered and nothing is live yet. A second
        // request therefore reuses the open window, which is why documents stays at one entry.
        ShellHooks::instance().openMenuItem = [this](const QString& name) {
            opened << name;
            WindowRegistry& registry = WindowRegistry::instance();
            if (!registry.live(name) && registry.has(name))
                registry.setLive(name, registry.factory(name)());
        };
    }
    QString numberBox(const QString& item, const QString& box)
    {
        QWidget* w = WindowRegistry::instance().live(item);
        auto* edit = w ? w->findChild<QLineEdit*>(box) : nullptr;
        // A missing window gives a marker text, so the expectation fails with a readable value
        // instead of dereferencing null.
        return edit ? edit->text() : QStringLiteral("<no window>");
    }

    // dialogs records every message and answers questions and file choices as the test sets them;
    // output collects what is printed; opened lists the menu items asked for through the hook.
    FakeDialogs dialogs;
    RecordingReportOutput output;
    QStringList opened;
    std::vector<std::unique_ptr<QWidget>> documents;
};

}  // namespace

TEST_F(QueryFormTest, OpensOnTodayAndReadsNothingUntilSummed)
{
    // The sale is stored on the day both pickers open on, so the first 汇总 lists it.
    sale("S1", "2026-01-15", "王五", 10, "");
    DocumentQueryForm form(*FindQueryKind(QStringLiteral("BB_XSDCX")));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("销售出库单查询"));
    EXPECT_EQ(form.DateTimePicker1->date(), QDate(2026, 1, 15));
    EXPECT_EQ(form.DateTimePicker2->date(), QDate(2026, 1, 15));
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(form.ComboBox2->currentText(), QStringLiteral("全部"));
    // Opening runs no statement; rows come only from 汇总.
    EXPECT_FALSE(form.ADOQuery1->isOpen());
    EXPECT_EQ(form.SpeedButton1->text(), QStringLiteral("汇总[&H]"));
    // A later showing keeps the dates the operator chose.
    form.DateTimePicker1->setDate(QDate(2026, 1, 2));
    // Hiding and showing again must not put the pickers back on today.
    form.hide();
    form.show();
    EXPECT_EQ(form.DateTimePicker1->date(), QDate(2026, 1, 2));
    summarize(form);
    EXPECT_EQ(shownIds(form), QStringList{"S1"});
    EXPECT_EQ(count(form), QStringLiteral("合计:(1条)"));
    // Enter moves on through the conditions.
    QApplication::setActiveWindow(&form);
    form.DateTimePicker1->setFocus();
    QTest::keyClick(form.DateTimePicker1, Qt::Key_Return);
    EXPECT_TRUE(form.DateTimePicker2->hasFocus());
    QTest::keyClick(form.DateTimePicker2, Qt::Key_Return);
    EXPECT_TRUE(form.ComboBox1->hasFocus());
}

TEST_F(QueryFormTest, FilterIsLiteralAndChangesTheSumsButNotTheCount)
{
    // The note and name texts hold LIKE wildcards and quote characters, so a filter that passed
    // the typed text into a pattern or a statement would match the wrong rows. The four sums add
    // up to 10.10+20.20+30.30+0.40 = 61.00.
    sale("A1", "2026-01-02", "王五", 10.10, "50%");
    sale("A2", "2026-01-03", "李四", 20.20, "a_b");
    sale("A3", "2026-01-04", "O'Neil", 30.30, "x");
    sale("A4", "2026-01-05", "王二", 0.40, "\"引号\"");
    auto form = open("BB_XSDCX");
    summarize(*form);
    EXPECT_EQ(count(*form), QStringLiteral("合计:(4条)"));
    EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("ZJE")), QStringLiteral("61.00"));
    struct Case {
        const char* text;
        QStringList ids;
        const char* sum;
    };
    // 王 matches 王五 and 王二, giving 10.10+0.40 = 10.50. % and _ match only the rows that contain
    // them literally, and "a3" finds the row by its number.
    const Case cases[] = {
        {"王", {"A1", "A4"}, "10.50"},
        {"%", {"A1"}, "10.10"},
        {"_", {"A2"}, "20.20"},
        {"'", {"A3"}, "30.30"},
        {"o'n", {"A3"}, "30.30"},  // case-blind
        {"\"", {"A4"}, "0.40"},
        {"a3", {"A3"}, "30.30"},   // the number
        {"", {"A1", "A2", "A3", "A4"}, "61.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        form->Edit1->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(shownIds(*form), c.ids);
        EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("ZJE")), QString::fromLatin1(c.sum));
        // Whatever the filter hides, the count stays at the four rows the statement read.
        EXPECT_EQ(count(*form), QStringLiteral("合计:(4条)"));
    }
    // The filter stays for the next 汇总; the count is the statement's.
    form->Edit1->setText(QStringLiteral("王"));
    // A5 is stored after the filter was typed: the new 汇总 keeps 王 applied, so three rows show
    // while the count reports all five.
    sale("A5", "2026-01-06", "王六", 1, "");
    summarize(*form);
    EXPECT_EQ(shownIds(*form), (QStringList{"A1", "A4", "A5"}));
    EXPECT_EQ(count(*form), QStringLiteral("合计:(5条)"));
    // A reversed range lists nothing.
    form->DateTimePicker1->setDate(QDate(2026, 2, 1));
    summarize(*form);
    EXPECT_TRUE(shownIds(*form).isEmpty());
    EXPECT_EQ(count(*form), QStringLiteral("合计:(0条)"));
}

TEST_F(QueryFormTest, FlagsShowAsWordsAndStayStoredValues)
{
    sale("S1", "2026-01-02", "甲", 1, "", QStringLiteral("T"));
    sale("S2", "2026-01-03", "乙", 1, "", QStringLiteral("F"));
    // A NULL flag shows the same word as F, as rows 1 and 2 below expect.
    sale("S3", "2026-01-04", "丙", 1, "", QVariant());
    auto sales = open("BB_XSDCX");
    summarize(*sales);
    EXPECT_EQ(cellText(*sales, 0, QStringLiteral("SH")), QStringLiteral("已审核"));
    EXPECT_EQ(cellText(*sales, 1, QStringLiteral("SH")), QStringLiteral("未审核"));
    EXPECT_EQ(cellText(*sales, 2, QStringLiteral("SH")), QStringLiteral("未审核"));
    EXPECT_EQ(cellText(*sales, 0, QStringLiteral("ZJE")), QStringLiteral("1.00"));
    // The filter sees the stored flag, not the word.
    sales->Edit1->setText(QStringLiteral("已审核"));
    EXPECT_TRUE(shownIds(*sales).isEmpty());

    database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, YYSH, SH, QX) VALUES ('R1', '2026-01-05', 'T', 'T', 'T'), "
                                   "('R2', '2026-01-06', 'F', NULL, NULL)"));
    auto rentals = open("BB_CZGHDCX");
    EXPECT_EQ(rentals->DBGridEh1->toolTip(), QStringLiteral("双击可打开对应单据"));
    summarize(*rentals);
    EXPECT_EQ(cellText(*rentals, 0, QStringLiteral("QX")), QStringLiteral("已归还"));
    EXPECT_EQ(cellText(*rentals, 1, QStringLiteral("QX")), QStringLiteral("未归还"));
    EXPECT_EQ(cellText(*rentals, 0, QStringLiteral("YYSH")), QStringLiteral("已审核"));
    EXPECT_EQ(cellText(*rentals, 1, QStringLiteral("SH")), QStringLiteral("未审核"));
    // The data set behind the grid still holds T, not the word.
    EXPECT_EQ(rentals->listDataSet()->value(0, QStringLiteral("QX")), QVariant(QStringLiteral("T")));
}

TEST_F(QueryFormTest, CostColumnsNeedRightTenInGridPrintAndExport)
{
    sale("S1", "2026-01-02", "甲", 5, "");
    database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, SL, JE, JJ, ML) VALUES ('S1', 'G1', '婚纱', 1, 5, 3, 2)"));
    struct Case {
        const char* item;
        QStringList costs;
        QStringList labels;
    };
    // Each list names its cost fields and the header labels those fields carry in the export and
    // the print.
    const Case cases[] = {
        {"BB_XSDCX", {"ZML"}, {"总毛利"}},
        {"BB_XSDMXCX", {"JJ", "ML"}, {"进价", "毛利"}},
        {"BB_XTDMXCX", {"JJ", "ML"}, {"进价", "毛利"}},
        {"BB_CZGHDMXCX", {"CBJJ"}, {"成本价"}},
    };
    for (bool right : {false, true}) {
        // QX-18 alone still allows export, so the workbook can be checked while the cost columns
        // are withheld.
        setRights(right ? kAllRights : QStringLiteral("QX-18,"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.item) + (right ? " with right 10" : " without"));
            auto form = open(c.item);
            summarize(*form);
            const report::DataSetPtr data = form->listDataSet();
            for (const QString& field : c.costs) {
                // Without the right, a cost field is both hidden in the grid and left out of the
                // data set, so neither print nor export can reach it.
                EXPECT_EQ(form->DBGridEh1->isColumnHidden(field), !right);
                EXPECT_EQ(data->fieldIndex(field) >= 0, right);
            }
            if (!right) {
                for (const QString& field : c.costs)
                    EXPECT_TRUE(form->DBGridEh1->footerText(field).isEmpty());
            }
            // The exported workbook: title, labels, rows.
            const QString path = home->file(QStringLiteral("out.xlsx"));
            // The old file is removed so the sheet read below can only come from this export;
            // answerFile makes the save dialog return path.
            QFile::remove(path);
            dialogs.answerFile(path);
            click(*form, QStringLiteral("SpeedButton4"));
            const QList<QVariantList> sheet = ReadWorkbookSheet(path);
            ASSERT_GE(sheet.size(), 2);
            // Row 0 of the sheet is the window title and row 1 the column labels.
            EXPECT_EQ(sheet[0].value(0).toString(), form->windowTitle());
            for (const QString& label : c.labels)
                EXPECT_EQ(sheet[1].contains(label), right) << label.toStdString();
            // The table print (no template file in this shop).
            output.entries.clear();
            click(*form, QStringLiteral("SpeedButton3"));
            ASSERT_EQ(output.entries.size(), 1);
            const QStringList texts = output.entries[0].doc.pages[0].texts();
            for (const QString& label : c.labels)
                EXPECT_EQ(texts.contains(label), right) << label.toStdString();
        }
    }
}

TEST_F(QueryFormTest, PrintFallsBackToATableAndExportNeedsRightEighteen)
{
    sale("S1", "2026-01-02", "王五", 12.5, "备注一");
    sale("S2", "2026-01-03", "李四", 7.5, "");
    auto form = open("BB_XSDCX");
    summarize(*form);
    form->Edit1->setText(QStringLiteral("王"));
    // With 王 typed, only 王五's row is printed.
    click(*form, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    const QStringList texts = output.entries[0].doc.pages[0].texts();
    EXPECT_EQ(texts.first(), QStringLiteral("销售出库单查询"));
    EXPECT_TRUE(texts.contains(QStringLiteral("王五")));
    EXPECT_FALSE(texts.contains(QStringLiteral("李四")));  // the rows the filter shows
    EXPECT_TRUE(texts.contains(QStringLiteral("12.50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("T")));  // flags print as stored
    // The table print reports no success message; the template print in the next test does.
    EXPECT_FALSE(dialogs.saw(QStringLiteral("打印成功")));

    // QX-10 lacks 18, so 导出 is refused with a message.
    setRights(QStringLiteral("QX-10,"));
    click(*form, QStringLiteral("SpeedButton4"));
    EXPECT_TRUE(dialogs.saw(QStringLiteral("您没有导出权！")));
}

TEST_F(QueryFormTest, PrintsTheFilteredRowsThroughTheListsTemplate)
{
    sale("S1", "2026-01-02", "王五", 12.5, "");
    sale("S2", "2026-01-03", "李四", 7.5, "");
    // Each bracket names a field; ZJE is formatted with #0.00, so 7.5 prints as 7.50.
    UseSalesListTemplate(database(), home->file(QStringLiteral("PrintFormat")),
                         QStringLiteral("[ID] [KHMC] [ZJE|#0.00] [SH]"));
    auto form = open("BB_XSDCX");
    summarize(*form);
    form->Edit1->setText(QStringLiteral("李"));
    click(*form, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_EQ(output.entries[0].doc.pages[0].texts(), QStringList{"S2 李四 7.50 T"});
    EXPECT_TRUE(dialogs.saw(QStringLiteral("打印成功")));
}

TEST_F(QueryFormTest, DoubleClickOpensTheRowsDocument)
{
    registerDocumentWindow(QStringLiteral("YW_RKD"), QStringLiteral("Edit_id"));
    auto form = open("BB_RKDCX");
    // Nothing listed yet: nothing opens.
    QTest::mouseDClick(form->DBGridEh1->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(opened.isEmpty());

    database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, RQ, SH) VALUES ('P1', '2026-01-02', 'T'), ('P2', '2026-01-03', 'F')"));
    summarize(*form);
    // Rows are listed P1 then P2, so row 1 loads P2.
    doubleClickRow(*form, 1);
    EXPECT_EQ(opened, QStringList{"YW_RKD"});
    EXPECT_EQ(numberBox(QStringLiteral("YW_RKD"), QStringLiteral("Edit_id")), QStringLiteral("P2"));
    // The window already open on another document takes the new number.
    doubleClickRow(*form, 0);
    EXPECT_EQ(numberBox(QStringLiteral("YW_RKD"), QStringLiteral("Edit_id")), QStringLiteral("P1"));
    EXPECT_EQ(documents.size(), 1u);

    // Without the menu right the item does nothing: no window, no number.
    WindowRegistry::instance().setLive(QStringLiteral("YW_RKD"), nullptr);
    ShellHooks::instance().openMenuItem = [this](const QString& name) { opened << name; };
    doubleClickRow(*form, 0);
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("YW_RKD")), nullptr);
}

TEST_F(QueryFormTest, DetailsOpenTheLinesOwnDocumentAndVouchersTheirBox)
{
    registerDocumentWindow(QStringLiteral("YW_SKD"), QStringLiteral("Edit_id"));
    registerDocumentWindow(QStringLiteral("YW_SRD"), QStringLiteral("Edit_ID"));
    database().exec(QStringLiteral("INSERT INTO skd_zb (ID, RQ, SH) VALUES ('K1', '2026-01-20', 'T')"));
    // The line points to another document (X9), yet the number given is the line's own ID, K1.
    database().exec(QStringLiteral("INSERT INTO skd_mx (ID, DJ_ID, RQ, BCSK) VALUES ('K1', 'X9', '2026-01-05', 3)"));
    auto lines = open("BB_SKDMXCX");
    summarize(*lines);
    doubleClickRow(*lines, 0);
    EXPECT_EQ(numberBox(QStringLiteral("YW_SKD"), QStringLiteral("Edit_id")), QStringLiteral("K1"));

    database().exec(QStringLiteral("INSERT INTO srd_zb (ID, XM, RQ, JE) VALUES ('I1', '房租', '2026-01-05', 100)"));
    auto income = open("BB_SRDCX");
    summarize(*income);
    doubleClickRow(*income, 0);
    // The voucher window's box is named Edit_ID, in capitals, and receives the voucher's number.
    EXPECT_EQ(numberBox(QStringLiteral("YW_SRD"), QStringLiteral("Edit_ID")), QStringLiteral("I1"));
}

TEST_F(QueryFormTest, LongListsReadOnAWorkerWithAProgressBarAndAStop)
{
    // 700 rows in one transaction, numbered S0000 to S0699 by the four-digit zero padding.
    Transaction tx(database());
    for (int i = 0; i < 700; ++i)
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, ZJE, ZSL, SH) VALUES (?, '2026-01-10', 1, 0.5, 'T')"),
                        {QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'))});
    tx.commit();
    auto form = open("BB_XSDCX");
    // A list the window reads whole at once needs no worker.
    click(*form, QStringLiteral("SpeedButton1"));
    EXPECT_FALSE(form->isReading());
    EXPECT_FALSE(form->ReadBar->isVisible());
    EXPECT_EQ(form->ADOQuery1->rowCount(), 700);
    EXPECT_EQ(count(*form), QStringLiteral("合计:(700条)"));
    EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("ZJE")), QStringLiteral("700.00"));

    // A longer one (here: the window reads nothing itself) comes from the worker, and
    // the window is not held while the rows are read: it says so and offers the stop.
    const int quick = DocumentQueryForm::QuickReadMs;
    // A limit of zero forces the worker path; the scope guard puts the static back even when an
    // ASSERT leaves early, so later tests keep the normal limit.
    DocumentQueryForm::QuickReadMs = 0;
    auto restore = qScopeGuard([quick] { DocumentQueryForm::QuickReadMs = quick; });
    click(*form, QStringLiteral("SpeedButton1"));
    EXPECT_TRUE(form->isReading());
    // The window is not held: no wait cursor is set while the worker reads.
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_TRUE(form->BusyLabel->isVisible());
    EXPECT_TRUE(form->ReadBar->ProgressBar->isVisible());
    EXPECT_TRUE(form->ReadBar->StopButton->isVisible());
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    EXPECT_FALSE(form->SpeedButton3->isEnabled());
    EXPECT_FALSE(form->SpeedButton4->isEnabled());
    EXPECT_EQ(count(*form), QStringLiteral("正在读取…"));
    EXPECT_TRUE(form->DBGridEh1->footerText(QStringLiteral("ZJE")).isEmpty());  // sums wait for the last row
    // The first screen comes before the rest.
    int firstShown = -1;
    // Counts the rows at the first reset after the read opens the query, which must be the first
    // screen of FirstRows.
    QObject::connect(form->ADOQuery1, &RecordSet::resetDone, form.get(), [&] {
        if (firstShown < 0 && form->ADOQuery1->isOpen())
            firstShown = form->ADOQuery1->rowCount();
    });
    while (form->isReading())
        QApplication::processEvents();
    EXPECT_EQ(firstShown, DocumentQueryForm::FirstRows);
    EXPECT_EQ(form->ADOQuery1->rowCount(), 700);
    EXPECT_TRUE(form->ADOQuery1->isCompact());
    EXPECT_EQ(count(*form), QStringLiteral("合计:(700条)"));
    EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("ZJE")), QStringLiteral("700.00"));
    // 700 rows of 0.5 sum to 350, shown without decimals because ZSL is a quantity.
    EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("ZSL")), QStringLiteral("350"));  // a quantity, shortest
    EXPECT_TRUE(form->SpeedButton1->isEnabled());
    EXPECT_TRUE(form->SpeedButton3->isEnabled());
    EXPECT_FALSE(form->ReadBar->isVisible());
    EXPECT_FALSE(form->BusyLabel->isVisible());

    // A filter typed while rows arrive holds for the late rows too.
    click(*form, QStringLiteral("SpeedButton1"));
    // S06 matches S0600 to S0699: 100 rows and 100 × 0.5 = 50 in ZSL, while the count keeps all
    // 700.
    form->Edit1->setText(QStringLiteral("S06"));
    while (form->isReading())
        QApplication::processEvents();
    EXPECT_EQ(form->ADOQuery1->rowCount(), 100);
    EXPECT_EQ(count(*form), QStringLiteral("合计:(700条)"));
    EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("ZSL")), QStringLiteral("50"));
    form->Edit1->clear();

    // 停止 and Esc break the read off: the rows read by then stay, and the count says
    // whether the list was stopped short (test_list_stop_keeps_rows.cpp holds the stop
    // at a known row); no message.
    for (const bool byKey : {false, true}) {
        click(*form, QStringLiteral("SpeedButton1"));
        ASSERT_TRUE(form->isReading());
        if (byKey)
            QTest::keyClick(form->DBGridEh1->view(), Qt::Key_Escape);
        else
            click(*form, QStringLiteral("StopButton"));
        WaitForWindowRead(*form);
        const int kept = form->ADOQuery1->rowCount();
        EXPECT_TRUE(count(*form) == QStringLiteral("合计:(%1条，已停止)").arg(kept) ||
                    (kept == 700 && count(*form) == QStringLiteral("合计:(700条)")))
            << byKey << " " << count(*form).toStdString();
        EXPECT_EQ(form->StoppedLabel->isVisible(), count(*form).contains(QStringLiteral("已停止"))) << byKey;
        EXPECT_TRUE(form->SpeedButton1->isEnabled()) << byKey;
        EXPECT_FALSE(form->ReadBar->isVisible()) << byKey;
        EXPECT_TRUE(form->isVisible()) << byKey;  // Esc stopped the read, it closed nothing
    }

    // A read the engine refuses leaves no half list either.
    summarize(*form);
    database().exec(QStringLiteral("ALTER TABLE xsd_zb RENAME TO xsd_zb_away"));
    summarize(*form);
    EXPECT_EQ(form->ADOQuery1->rowCount(), 0);
    EXPECT_EQ(count(*form), QStringLiteral("合计:(700条)"));
    // The table gets its name back so that the closing step below can read again.
    database().exec(QStringLiteral("ALTER TABLE xsd_zb_away RENAME TO xsd_zb"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Closing stops the read.
    click(*form, QStringLiteral("SpeedButton1"));
    ASSERT_TRUE(form->isReading());
    // Closing while the worker reads ends the read and leaves no rows.
    form->close();
    WaitForWindowRead(*form);
    EXPECT_EQ(form->ADOQuery1->rowCount(), 0);
}

TEST_F(QueryFormTest, SalesLinesChooserActsAtTheNextTextChange)
{
    sale("S1", "2026-01-02", "王五", 5, "");
    // G1 has 长 in its name and G2 in its note, so each basis the chooser picks finds a different
    // line.
    database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, BZ) VALUES ('S1', 'G1', '长裙', '短'), "
                                   "('S1', 'G2', '短裙', '长'), ('S1', 'G3', '西装', '')"));
    auto form = open("BB_XSDMXCX");
    // This list has no ComboBox1, so the null pointer is checked before it is ever used.
    EXPECT_FALSE(form->ComboBox1);  // only the payment choice
    ASSERT_TRUE(form->ComboBox2);
    summarize(*form);
    const auto goods = [&] {
        QStringList codes;
        for (int r = 0; r < form->ADOQuery1->rowCount(); ++r)
            codes << form->ADOQuery1->value(r, QStringLiteral("SPBM")).toString();
        return codes;
    };
    form->ComboBox3->setCurrentText(QStringLiteral("商品名称"));
    form->Edit1->setText(QStringLiteral("长"));
    EXPECT_EQ(goods(), QStringList{"G1"});
    form->ComboBox3->setCurrentText(QStringLiteral("备注"));
    EXPECT_EQ(goods(), QStringList{"G1"});  // the chooser alone changes nothing
    // Changing the text away and back is the text change that makes the new chooser setting apply.
    form->Edit1->setText(QStringLiteral("长 "));
    form->Edit1->setText(QStringLiteral("长"));
    EXPECT_EQ(goods(), QStringList{"G2"});
    form->ComboBox3->setCurrentText(QStringLiteral("全部"));
    form->Edit1->setText(QStringLiteral("王"));
    // With 全部 the text is matched against the customer, and all three lines belong to 王五's sale.
    EXPECT_EQ(goods(), (QStringList{"G1", "G2", "G3"}));  // the customer's name
}

TEST_F(QueryFormTest, RentalLinesByCategoryChosenByName)
{
    // Codes are inserted out of order so that the choice's order by code can be seen.
    database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES ('02', '西装'), ('01', '婚纱')"));
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB) VALUES ('G1', '婚纱一', '01'), ('G2', '西装一', '02')"));
    database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ) VALUES ('R1', '2026-01-05')"));
    database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, CBJJ) VALUES ('R1', 'G1', 100), ('R1', 'G2', 50)"));
    auto form = open("BB_CZGHDMXCX");
    ASSERT_EQ(form->TLB->count(), 3);
    EXPECT_EQ(form->TLB->itemText(0), QStringLiteral("全部"));
    EXPECT_EQ(form->TLB->itemText(1), QStringLiteral("婚纱"));  // by code
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("全部"));
    EXPECT_FALSE(form->Edit2->isVisible());
    form->TLB->setFocus();
    // Down selects 婚纱, and the hidden Edit2 takes its code 01.
    QTest::keyClick(form->TLB, Qt::Key_Down);
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("01"));
    summarize(*form);
    // Only G1 has category 01, so the 汇总 lists one line.
    EXPECT_EQ(form->ADOQuery1->rowCount(), 1);
    EXPECT_EQ(form->ADOQuery1->value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("G1"));
    QTest::keyClick(form->TLB, Qt::Key_Up);
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("全部"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A category list that cannot be read is reported; the window stays usable.
    database().exec(QStringLiteral("DROP TABLE bm_splb"));
    auto broken = open("BB_CZGHDMXCX");
    EXPECT_TRUE(dialogs.saw(QStringLiteral("请在“基础资料-商品类别”中输入至少一个有名称的类别")));
    EXPECT_EQ(broken->TLB->count(), 1);
}

TEST_F(QueryFormTest, UnknownBasisListsNothingWithoutAMessage)
{
    database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ) VALUES ('R1', '2026-01-05')"));
    auto form = open("BB_CZGHDCX");
    EXPECT_EQ(form->DBComboBoxEh1->currentText(), QStringLiteral("按开单日期"));
    summarize(*form);
    EXPECT_EQ(count(*form), QStringLiteral("合计:(1条)"));
    // A basis the window does not know lists no rows and asks nothing; the count from the previous
    // 汇总 stays.
    form->DBComboBoxEh1->setEditText(QStringLiteral("按什么"));
    summarize(*form);
    EXPECT_EQ(form->ADOQuery1->rowCount(), 0);
    EXPECT_EQ(count(*form), QStringLiteral("合计:(1条)"));  // a failed 汇总 keeps the old count
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(QueryFormTest, RentalListDesignsWithoutWaiting)
{
    auto form = open("BB_CZGHDCX");
    // SpeedButton5 opens the template window, which is already visible when the click returns.
    click(*form, QStringLiteral("SpeedButton5"));
    EXPECT_TRUE(TemplateWindow().isVisible());
    TemplateWindow().hide();
}

TEST_F(QueryFormTest, RentalWindowsF6ListsTheDocumentsNotYetRented)
{
    // Only R1 and R3 are unapproved on the day the pickers show; R3's NULL flag counts as
    // unapproved, R2 is approved and R4 lies a day earlier.
    database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, YYSH, SH) VALUES ('R1', '2026-01-15', 'T', 'F'), "
                                   "('R2', '2026-01-15', 'T', 'T'), ('R3', '2026-01-15', 'F', NULL), "
                                   "('R4', '2026-01-14', 'F', 'F')"));
    // Registering the query windows is what installs showUnapprovedList, as checked at 979.
    RegisterQueryWindows();
    // The main window's part: the menu item creates the list into the registry and shows it.
    ShellHooks::instance().openMenuItem = [this](const QString& name) {
        opened << name;
        WindowRegistry& registry = WindowRegistry::instance();
        if (!registry.live(name)) {
            QWidget* w = registry.factory(name)();
            documents.emplace_back(w);
            registry.setLive(name, w);
            w->show();
        }
    };
    ASSERT_TRUE(DocumentHooks::instance().showUnapprovedList);
    DocumentHooks::instance().showUnapprovedList(QStringLiteral("BB_CZGHDCX"));
    auto* list = qobject_cast<DocumentQueryForm*>(WindowRegistry::instance().live(QStringLiteral("BB_CZGHDCX")));
    ASSERT_TRUE(list);
    WaitForWindowRead(*list);
    EXPECT_EQ(list->ComboBox1->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(list->ComboBox2->currentText(), QStringLiteral("未审核"));
    EXPECT_EQ(list->ComboBox3->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(shownIds(*list), (QStringList{"R1", "R3"}));  // today's, the empty flag included
    // A second F6 with other choices set comes back to the same list and the same choice.
    list->ComboBox1->setCurrentText(QStringLiteral("已审核"));
    DocumentHooks::instance().showUnapprovedList(QStringLiteral("BB_CZGHDCX"));
    WaitForWindowRead(*list);
    EXPECT_EQ(list->ComboBox1->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(shownIds(*list), (QStringList{"R1", "R3"}));
    EXPECT_EQ(documents.size(), 1u);
}

}  // namespace zq::test
