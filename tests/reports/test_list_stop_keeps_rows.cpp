// 停止 (or Esc) on a long list keeps the rows read by then: they show, and the window
// says that the list was stopped, how many rows it holds and that its sums are of
// those rows. The worker's read is held at a row until the operator has pressed 停止,
// so the stop always lands while rows are being read.
#include "data_module.h"
#include "document_query_form.h"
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

    FakeDialogs dialogs;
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
    }

    // The next 汇总 read to the end: the whole list, the note gone.
    gate.reset(0);
    click(*form, QStringLiteral("SpeedButton1"));
    ASSERT_TRUE(WaitForWindowRead(*form));
    QApplication::processEvents();
    EXPECT_EQ(form->ADOQuery1->rowCount(), kRows);
    EXPECT_EQ(count(*form), QStringLiteral("合计:(%1条)").arg(kRows));
    EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("StoppedLabel"))->isVisible());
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
