// Reads on a shared shop file that another till replaced (its restore renames a new
// file over the name): every read of this till notices, as its saves do. It shows the
// new file's rows or says that the file was replaced and the program must restart;
// it never shows the rows of the file that is gone.
#include "db/background_read.h"
#include "db/recordset.h"
#include "support/background_wait.h"
#include "support/replaced_shared_file.h"

#include <functional>

namespace zq::test {
namespace {

class ReplacedFileReadsTest : public ReplacedSharedFileTest {
protected:
    void TearDown() override
    {
        ReadProgress::setSliceHook({});
        ReplacedSharedFileTest::TearDown();
    }
    // What a read showed: the new file's note, or the replaced file's message in full.
    static void expectNoticed(const QString& shown)
    {
        if (shown == after())
            return;
        EXPECT_NE(shown, before()) << "the rows of the replaced file";
        EXPECT_TRUE(shown.contains(QStringLiteral("数据库文件已被替换")) && shown.contains(QStringLiteral("没有完成")) &&
                    shown.contains(QStringLiteral("请重新启动程序")))
            << shown.toStdString();
    }
};

// The program's own connection: a statement outside a transaction, a list loaded
// into a record set (all at once, in steps, as a worker reads it) and a transaction
// begun after the restore, each on a connection that read the old file before.
TEST_F(ReplacedFileReadsTest, EveryReadOfTheProgramsConnectionNoticesTheReplacedFile)
{
    const QString sql = QStringLiteral("SELECT txt FROM notes");
    const struct {
        const char* name;
        std::function<QString(Database&)> read;
    } reads[] = {
        {"scalar", [&sql](Database& db) { return db.scalar(sql).toString(); }},
        {"statement",
         [&sql](Database& db) {
             Statement st = db.prepare(sql);
             return st.step() ? st.value(0).toString() : QString();
         }},
        {"table",
         [](Database& db) {
             RecordSet rows;
             rows.openTable(db, QStringLiteral("notes"));
             return rows.value(0, QStringLiteral("txt")).toString();
         }},
        {"streaming list",
         [&sql](Database& db) {
             RecordSet rows;
             rows.openQueryStreaming(db, sql, {}, 10);
             return rows.value(0, QStringLiteral("txt")).toString();
         }},
        {"rows read apart",
         [&sql](Database& db) {
             RecordSet rows;
             rows.openReadRows(RecordSet::readQuery(db, sql, {}));
             return rows.value(0, QStringLiteral("txt")).toString();
         }},
        {"transaction",
         [&sql](Database& db) {
             Transaction tx(db);
             return db.scalar(sql).toString();
         }},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        renameOver(before());
        auto till = Database::open(options());
        ASSERT_EQ(r.read(*till), before());
        restoreOver();
        QString shown;
        try {
            shown = r.read(*till);
        } catch (const DbError& e) {
            shown = e.message();
        }
        expectNoticed(shown);
        // The next read as well: the first failure changed nothing of the connection.
        try {
            shown = r.read(*till);
        } catch (const DbError& e) {
            shown = e.message();
        }
        expectNoticed(shown);
    }
}

// Worker reads: one started after the restore on a connection kept from before, and
// a long one whose next slice (its own read transaction) begins after the restore.
TEST_F(ReplacedFileReadsTest, AWorkerReadNeverShowsTheReplacedFile)
{
    for (const bool duringTheRead : {false, true}) {
        SCOPED_TRACE(duringTheRead ? "replaced between two slices" : "replaced before the read");
        DropReadConnections();
        renameOver(before());
        BackgroundRead read;
        QString shown;
        QObject::connect(&read, &BackgroundRead::failed, [&shown](const QString& message) { shown = message; });
        ASSERT_TRUE(read.start<QString>(
            options(), [](Database& db, ReadProgress&) { return note(db); },
            [&shown](QString& note) { shown = note; }));
        ASSERT_TRUE(WaitForRead(read));
        ASSERT_EQ(shown, before());  // its connection is kept for the next read

        if (duringTheRead)
            ReadProgress::setSliceHook([this] { restoreOver(); });
        else
            restoreOver();
        shown.clear();
        ASSERT_TRUE(read.start<QString>(
            options(),
            [](Database& db, ReadProgress& progress) {
                const QString first = note(db);
                progress.endSlice();
                return first + QLatin1Char('|') + note(db);
            },
            [&shown](QString& notes) { shown = notes.section(QLatin1Char('|'), -1); }));
        ASSERT_TRUE(WaitForRead(read));
        ReadProgress::setSliceHook({});
        expectNoticed(shown);
    }
}

}  // namespace
}  // namespace zq::test
