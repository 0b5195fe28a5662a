// Long reads on a database file shared by several tills (rollback journal): a list
// reads its range in parts and lets another till commit between them, so a save at
// the other till never waits for the whole list. The local file (WAL) keeps one
// snapshot for the whole list. Each test drives the other till from the slice hook,
// which runs on the worker between two parts: no timing anywhere.
#include "data_module.h"
#include "db/background_read.h"
#include "db/read_connections.h"
#include "db/recordset.h"
#include "document_query_form.h"
#include "fresh_database.h"
#include "rights.h"
#include "support/list_window.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/shared_file_till.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "report_table.h"
#include "windows/tbbxsdmxtj.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDateEdit>
#include <QScopeGuard>
#include <QTableView>

#include <gtest/gtest.h>

namespace zq::test {

namespace {

class SharedFileReadTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-10,' WHERE BM = '000'"));
        ReloadSqlQx();
        // Sales over three months, a few each day, so the range spans several parts.
        for (QDate d(2026, 1, 1); d <= QDate(2026, 3, 31); d = d.addDays(1))
            for (int n = 0; n < 3; ++n)
                sale(QStringLiteral("%1%2").arg(d.toString(QStringLiteral("yyyyMMdd"))).arg(n), d);
    }
    void TearDown() override
    {
        ReadProgress::setSliceHook({});
        till.reset();
        DropReadConnections();
        DbTest::TearDown();
    }

    // The program and the other till on the file as the shops share it.
    void useSharedFile()
    {
        options = UseTheFileAsShared();
        openTill();
    }
    void useLocalFile()
    {
        options = database().options();
        openTill();
    }
    // The other till commits or fails at once: it never sits out a lock.
    void openTill() { till = OpenOtherTill(options); }
    void sale(const QString& id, const QDate& day, Database* on = nullptr)
    {
        (on ? *on : database())
            .exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHMC, ZJE, SH) VALUES (?, ?, '顾客', 10, 'T')"),
                  {id, day.toString(QStringLiteral("yyyy-MM-dd"))});
    }
    // The other till's save: one transaction, as a document's 保存 is. Empty when it
    // committed, else the engine's message.
    QString saveAtTill(const QString& id, const QDate& day, bool withLine = false)
    {
        try {
            till->exec(QStringLiteral("BEGIN IMMEDIATE"));
            sale(id, day, till.get());
            if (withLine)
                till->exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, SL, JE, ML) VALUES (?, 'A', '婚纱', 2, 30, 5)"),
                           {id});
            till->exec(QStringLiteral("COMMIT"));
            return {};
        } catch (const DbError& e) {
            sqlite3_exec(till->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            return e.message().isEmpty() ? QStringLiteral("failed") : e.message();
        }
    }

    std::unique_ptr<DocumentQueryForm> openList(const char* item)
    {
        return OpenListWindow(item, QDate(2026, 1, 1), QDate(2026, 3, 31));
    }
    // 汇总 read by the worker (no quick first read on the window's connection), until
    // the last row is in.
    void summarize(DocumentQueryForm& form)
    {
        const int quick = DocumentQueryForm::QuickReadMs;
        DocumentQueryForm::QuickReadMs = 0;
        auto restore = qScopeGuard([quick] { DocumentQueryForm::QuickReadMs = quick; });
        click(form, QStringLiteral("SpeedButton1"));
        WaitForWindowRead(form);
        while (form.isReading())
            QApplication::processEvents();
    }
    QStringList shownIds(DocumentQueryForm& form) { return ShownListIds(form); }
    QStringList storedIds(const QDate& from, const QDate& to)
    {
        QStringList ids;
        Statement st = database().prepare(QStringLiteral("SELECT ID FROM xsd_zb WHERE RQ BETWEEN ? AND ? ORDER BY RQ, ID"));
        st.bindAll({from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))});
        while (st.step())
            ids << st.value(0).toString();
        return ids;
    }

    FakeDialogs dialogs;
    Database::Options options;
    std::unique_ptr<Database> till;
};

// The other till saves while the list is being read: between two parts its commit
// goes through at once (it would fail here, its busy time-out being 0, while the list
// held the file), and the parts read after it show the new sale.
TEST_F(SharedFileReadTest, AnotherTillSavesBetweenTwoPartsOfALongList)
{
    useSharedFile();
    int boundaries = 0;
    QString failure = QStringLiteral("no save");
    ReadProgress::setSliceHook([&] {
        if (boundaries++ == 0)
            failure = saveAtTill(QStringLiteral("NEW"), QDate(2026, 3, 31));
    });
    auto form = openList("BB_XSDCX");
    summarize(*form);
    EXPECT_GE(boundaries, 1) << "the list was read in one piece";
    EXPECT_EQ(failure.toStdString(), "");
    // The sale was saved for the last day, which a later part reads.
    EXPECT_EQ(shownIds(*form), storedIds(QDate(2026, 1, 1), QDate(2026, 3, 31)));
    EXPECT_TRUE(shownIds(*form).contains(QStringLiteral("NEW")));
    EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("ID")), QStringLiteral("合计:(%1条)").arg(3 * 90 + 1));
}

// The local file: the other till commits whenever it likes, and the list stays one
// snapshot: a sale saved while it is read is not in it, not even in a later part.
TEST_F(SharedFileReadTest, OnTheLocalFileTheListStaysOneSnapshot)
{
    useLocalFile();
    const QStringList before = storedIds(QDate(2026, 1, 1), QDate(2026, 3, 31));
    int boundaries = 0;
    QString failure = QStringLiteral("no save");
    ReadProgress::setSliceHook([&] {
        if (boundaries++ == 0)
            failure = saveAtTill(QStringLiteral("NEW"), QDate(2026, 3, 31));
    });
    auto form = openList("BB_XSDCX");
    summarize(*form);
    EXPECT_GE(boundaries, 1);
    EXPECT_EQ(failure.toStdString(), "");
    EXPECT_EQ(shownIds(*form), before);
    EXPECT_EQ(storedIds(QDate(2026, 3, 31), QDate(2026, 3, 31)).size(), 4) << "the sale was saved";
}

// The sales ranking reads its range in parts as the lists do: the other till saves
// an approved sale with a line between two parts, and the later part sums it in.
TEST_F(SharedFileReadTest, AnotherTillSavesWhileTheSalesRankingSums)
{
    database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, SL, JE, ML) SELECT ID, 'A', '婚纱', 1, 10, 2 FROM xsd_zb"));
    useSharedFile();
    int boundaries = 0;
    QString failure = QStringLiteral("no save");
    ReadProgress::setSliceHook([&] {
        if (boundaries++ == 0)
            failure = saveAtTill(QStringLiteral("NEW"), QDate(2026, 3, 31), true);
    });
    Tbbxsdmxtj w;
    w.show();
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 3, 31));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    EXPECT_GE(boundaries, 1);
    EXPECT_EQ(failure.toStdString(), "");
    EXPECT_TRUE(dialogs.shown().isEmpty());
    ASSERT_EQ(w.ClientDataSet1->rowCount(), 1);
    EXPECT_EQ(w.ClientDataSet1->value(0, QStringLiteral("SXSL")).toDouble(), 270 + 2);
    EXPECT_EQ(w.ClientDataSet1->value(0, QStringLiteral("SXJE")).toDouble(), 2700 + 30);
}

// The slice API alone, on both files: what a job reads after endSlice() is what was
// committed between (shared) or the job's one snapshot (local).
TEST_F(SharedFileReadTest, AReadAfterASliceSeesWhatItsFileAllows)
{
    struct Case {
        bool shared;
        bool seesTheSave;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.shared ? "shared file" : "local file");
        if (c.shared)
            useSharedFile();
        else
            useLocalFile();
        database().exec(QStringLiteral("DELETE FROM xsd_zb WHERE ID = 'NEW'"));
        QString failure = QStringLiteral("no save");
        ReadProgress::setSliceHook([&] { failure = saveAtTill(QStringLiteral("NEW"), QDate(2026, 2, 1)); });
        const QString count = QStringLiteral("SELECT count(*) FROM xsd_zb");
        BackgroundRead read;
        std::pair<qint64, qint64> counts{-1, -1};
        bool letsIn = !c.shared;
        read.start<std::pair<qint64, qint64>>(
            dm().db().options(),
            [&](Database& worker, ReadProgress& progress) {
                const qint64 first = worker.scalar(count).toLongLong();
                letsIn = progress.slicesLetWritersIn();
                progress.endSlice();
                return std::make_pair(first, worker.scalar(count).toLongLong());
            },
            [&](std::pair<qint64, qint64>& result) { counts = result; });
        ASSERT_TRUE(WaitForRead(read));
        EXPECT_EQ(letsIn, c.shared);
        EXPECT_EQ(failure.toStdString(), "");
        EXPECT_EQ(counts.first, 270);
        EXPECT_EQ(counts.second, c.seesTheSave ? 271 : 270);
        ReadProgress::setSliceHook({});
        till.reset();
    }
}

}  // namespace

}  // namespace zq::test
