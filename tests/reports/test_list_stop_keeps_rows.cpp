// 停止 (or Esc) on a long list keeps the rows read by then: they show, and the window
// says that the list was stopped, how many rows it holds and that its sums are of
// those rows. The worker's read is held at a row until the operator has pressed 停止,
// so the stop always lands while rows are being read.
#include "data_module.h"
#include "document_query_form.h"
#include "office/workbook_reader.h"
#include "report/report_output.h"
#include "rights.h"
#include "support/list_window.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/background_read_bar.h"
#include "ui/data_grid.h"
#include "window_registry.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <condition_variable>
#include <mutex>

namespace zq::test {

namespace {

// A SQL function every connection opened from now on knows: it lets rows through and
// waits at the row numbered `at` until the test opens it.
struct RowGate {
    std::mutex mutex;
    std::condition_variable changed;
    int at = 0;  // 0: never waits
    int seen = 0;
    bool reached = false;
    bool open = false;

    void reset(int waitAt)
    {
        std::lock_guard lock(mutex);
        at = waitAt;
        seen = 0;
        reached = false;
        open = false;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool isReached()
    {
        std::lock_guard lock(mutex);
        return reached;
    }
};

RowGate gate;

void GateFunction(sqlite3_context* context, int, sqlite3_value**)
{
    std::unique_lock lock(gate.mutex);
    if (gate.at > 0 && ++gate.seen == gate.at) {
        gate.reached = true;
        gate.changed.notify_all();
        gate.changed.wait(lock, [] { return gate.open; });
    }
    sqlite3_result_int(context, 1);
}

int RegisterGate(sqlite3* db, const char**, const void*)
{
    return sqlite3_create_function(db, "row_gate", 1, SQLITE_UTF8, nullptr, &GateFunction, nullptr, nullptr);
}

constexpr int kRows = 3000;
constexpr int kWaitAt = 400;  // past the first screen

class ListStopTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        PrepareListWindows(database());
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&RegisterGate));
        RegisterGate(database().handle(), nullptr, nullptr);
        gate.reset(0);
        // The sales list reads a view that passes every row through the gate, in the
        // list's order straight from an index, so rows come out while the gate waits.
        Transaction tx(database());
        for (int i = 0; i < kRows; ++i)
            database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, ZJE, ZSL, SH) VALUES (?, '2026-01-10', 1, 2, 'T')"),
                            {QStringLiteral("202601100010%1").arg(i, 4, 10, QLatin1Char('0'))});
        database().exec(QStringLiteral("ALTER TABLE xsd_zb RENAME TO xsd_rows"));
        database().exec(QStringLiteral("CREATE INDEX xsd_rows_rq_id ON xsd_rows (RQ, ID)"));
        database().exec(QStringLiteral("CREATE VIEW xsd_zb AS SELECT * FROM xsd_rows WHERE row_gate(ID)"));
        tx.commit();
        quickReadMs_ = DocumentQueryForm::QuickReadMs;
        DocumentQueryForm::QuickReadMs = 0;  // the worker reads every list here
    }
    void TearDown() override
    {
        gate.release();
        DocumentQueryForm::QuickReadMs = quickReadMs_;
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&RegisterGate));
        WindowRegistry::instance().clear();
        DbTest::TearDown();
    }
    std::unique_ptr<DocumentQueryForm> openSalesList()
    {
        auto form = std::make_unique<DocumentQueryForm>(*FindQueryKind(QStringLiteral("BB_XSDCX")));
        form->resize(1000, 600);
        form->show();
        form->DateTimePicker1->setDate(QDate(2026, 1, 1));
        form->DateTimePicker2->setDate(QDate(2026, 1, 31));
        return form;
    }
    // The events run while the worker reads up to the gate.
    static bool waitForGate()
    {
        QDeadlineTimer ceiling(120000);
        while (!gate.isReached() && !ceiling.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return gate.isReached();
    }
    static QString count(DocumentQueryForm& form) { return form.DBGridEh1->footerText(QStringLiteral("ID")); }
    // The sheet 导出 writes.
    QList<QVariantList> exported(DocumentQueryForm& form)
    {
        const QString path = home->file(QStringLiteral("list.xlsx"));
        QFile::remove(path);
        dialogs.answerFile(path);
        click(form, QStringLiteral("SpeedButton4"));
        return ReadWorkbookSheet(path);
    }
    // The text of each page 打印 gives that says the list was stopped (empty where none does).
    QStringList printedFeet(DocumentQueryForm& form)
    {
        output.entries.clear();
        click(form, QStringLiteral("SpeedButton3"));
        QStringList feet;
        for (const report::ReportPage& page : output.entries.value(0).doc.pages)
            feet << page.texts().filter(QStringLiteral("已停止")).value(0);
        return feet;
    }

    FakeDialogs dialogs;
    report::RecordingReportOutput output;
    int quickReadMs_ = 0;
};

}  // namespace

TEST_F(ListStopTest, StopKeepsTheRowsReadAndSaysSoWithTheirCount)
{
    auto form = openSalesList();
    const auto release = qScopeGuard([] { gate.release(); });  // before the form waits for its worker
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Esc" : "停止");
        gate.reset(kWaitAt);
        click(*form, QStringLiteral("SpeedButton1"));
        ASSERT_TRUE(form->isReading());
        ASSERT_TRUE(waitForGate());
        if (byKey)
            QTest::keyClick(form->DBGridEh1->view(), Qt::Key_Escape);
        else
            click(*form, QStringLiteral("StopButton"));
        gate.release();
        ASSERT_TRUE(WaitForWindowRead(*form));
        QApplication::processEvents();

        // What was read stays on screen: the rows before the gate at least, not the whole list.
        const int shown = form->ADOQuery1->rowCount();
        ASSERT_GE(shown, kWaitAt - 1);
        EXPECT_LT(shown, kRows);
        EXPECT_EQ(form->DBGridEh1->view()->model()->rowCount(), shown);
        EXPECT_EQ(form->ADOQuery1->value(0, QStringLiteral("ID")).toString(), QStringLiteral("2026011000100000"));
        // The window says it stopped, with the count; the sums are of those rows and say so.
        const QLabel* note = form->findChild<QLabel*>(QStringLiteral("StoppedLabel"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), QStringLiteral("已停止：已读出 %1 行，合计只含这些行").arg(shown));
        EXPECT_EQ(count(*form), QStringLiteral("合计:(%1条，已停止)").arg(shown));
        EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("ZJE")), QStringLiteral("%1.00").arg(shown));
        EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("ZSL")), QString::number(2 * shown));
        EXPECT_FALSE(form->ReadBar->isVisible());
        EXPECT_TRUE(form->SpeedButton1->isEnabled());
        EXPECT_TRUE(form->SpeedButton4->isEnabled());  // what is shown can be exported
        EXPECT_TRUE(form->isVisible());  // Esc stopped the read, it closed nothing
        EXPECT_TRUE(dialogs.shown().isEmpty());

        // What it exports and prints says so too: the sheet's title line, and the foot of
        // every page, of the plain table (no template file) and of the list's own template.
        const QString stopped = QStringLiteral("已停止：只含已读出的 %1 行").arg(shown);
        const QList<QVariantList> sheet = exported(*form);
        ASSERT_EQ(sheet.size(), 2 + shown);
        EXPECT_EQ(sheet[0].value(0).toString(), form->windowTitle() + QStringLiteral("（") + stopped + QStringLiteral("）"));
        if (byKey)
            UseSalesListTemplate(database(), home->file(QStringLiteral("PrintFormat")), QStringLiteral("[ID] [ZJE|#0.00]"));
        const QStringList feet = printedFeet(*form);
        EXPECT_GE(feet.size(), 2);  // hundreds of rows: several pages, each says it
        for (const QString& foot : feet)
            EXPECT_TRUE(foot.startsWith(stopped)) << foot.toStdString();
        dialogs.clear();
    }

    // The next 汇总 read to the end: the whole list, the note gone, on paper too.
    gate.reset(0);
    click(*form, QStringLiteral("SpeedButton1"));
    ASSERT_TRUE(WaitForWindowRead(*form));
    QApplication::processEvents();
    EXPECT_EQ(form->ADOQuery1->rowCount(), kRows);
    EXPECT_EQ(count(*form), QStringLiteral("合计:(%1条)").arg(kRows));
    EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("StoppedLabel"))->isVisible());
    EXPECT_EQ(exported(*form).value(0).value(0).toString(), form->windowTitle());
    for (const QString& foot : printedFeet(*form))
        EXPECT_TRUE(foot.isEmpty()) << foot.toStdString();
}

// Closing the window while it reads keeps nothing: the window is going.
TEST_F(ListStopTest, ClosingWhileReadingKeepsNoRows)
{
    auto form = openSalesList();
    const auto release = qScopeGuard([] { gate.release(); });
    gate.reset(kWaitAt);
    click(*form, QStringLiteral("SpeedButton1"));
    ASSERT_TRUE(waitForGate());
    form->close();
    gate.release();
    ASSERT_TRUE(WaitForWindowRead(*form));
    QApplication::processEvents();
    EXPECT_EQ(form->ADOQuery1->rowCount(), 0);
    const QLabel* note = form->findChild<QLabel*>(QStringLiteral("StoppedLabel"));
    EXPECT_TRUE(!note || !note->isVisible());
}

}  // namespace zq::test
