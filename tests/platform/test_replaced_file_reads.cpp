// Reads on a shared shop file that another till replaced (its restore renames a new
// file over the name): every read of this till notices, as its saves do. It shows the
// new file's rows or says that the file was replaced and the program must restart;
// it never shows the rows of the file that is gone.
#include "db/background_read.h"
#include "db/read_connections.h"
#include "db/recordset.h"
#include "support/background_wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace zq::test {
namespace {

const QString kBefore = QStringLiteral("恢复前");
const QString kAfter = QStringLiteral("恢复后");

class ReplacedFileReadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DropReadConnections();
        ASSERT_TRUE(dir.isValid());
        write(options().path, kBefore);
    }
    void TearDown() override
    {
        ReadProgress::setSliceHook({});
        DropReadConnections();
    }

    // A file shared by several tills: the rollback journal, no log beside it.
    Database::Options options() const
    {
        Database::Options o;
        o.path = dir.filePath(QStringLiteral("data.db"));
        o.key = QStringLiteral("共享 key");
        o.shared = true;
        return o;
    }
    void write(const QString& path, const QString& note) const
    {
        Database::Options o = options();
        o.path = path;
        auto db = Database::create(o);
        db->exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
        db->exec(QStringLiteral("INSERT INTO notes VALUES (?)"), {note});
    }
    // Another till restores: a new file is renamed over the shop's name.
    void restoreOver() const
    {
        const QString incoming = options().path + QStringLiteral(".restore");
        write(incoming, kAfter);
        ASSERT_EQ(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(options().path).constData()), 0);
    }
    // What a read showed: the new file's note, or the replaced file's message in full.
    static void expectNoticed(const QString& shown)
    {
        if (shown == kAfter)
            return;
        EXPECT_NE(shown, kBefore) << "the rows of the replaced file";
        EXPECT_TRUE(shown.contains(QStringLiteral("数据库文件已被替换")) && shown.contains(QStringLiteral("没有完成")) &&
                    shown.contains(QStringLiteral("请重新启动程序")))
            << shown.toStdString();
    }

    QTemporaryDir dir;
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
        write(dir.filePath(QStringLiteral("fresh.db")), kBefore);
        ASSERT_EQ(std::rename(QFile::encodeName(dir.filePath(QStringLiteral("fresh.db"))).constData(),
                              QFile::encodeName(options().path).constData()),
                  0);
        auto till = Database::open(options());
        ASSERT_EQ(r.read(*till), kBefore);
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
        write(dir.filePath(QStringLiteral("fresh.db")), kBefore);
        ASSERT_EQ(std::rename(QFile::encodeName(dir.filePath(QStringLiteral("fresh.db"))).constData(),
                              QFile::encodeName(options().path).constData()),
                  0);
        const auto readNote = [](Database& db) { return db.scalar(QStringLiteral("SELECT txt FROM notes")).toString(); };
        BackgroundRead read;
        QString shown;
        QObject::connect(&read, &BackgroundRead::failed, [&shown](const QString& message) { shown = message; });
        ASSERT_TRUE(read.start<QString>(
            options(), [readNote](Database& db, ReadProgress&) { return readNote(db); },
            [&shown](QString& note) { shown = note; }));
        ASSERT_TRUE(WaitForRead(read));
        ASSERT_EQ(shown, kBefore);  // its connection is kept for the next read

        if (duringTheRead)
            ReadProgress::setSliceHook([this] { restoreOver(); });
        else
            restoreOver();
        shown.clear();
        ASSERT_TRUE(read.start<QString>(
            options(),
            [readNote](Database& db, ReadProgress& progress) {
                const QString first = readNote(db);
                progress.endSlice();
                return first + QLatin1Char('|') + readNote(db);
            },
            [&shown](QString& notes) { shown = notes.section(QLatin1Char('|'), -1); }));
        ASSERT_TRUE(WaitForRead(read));
        ReadProgress::setSliceHook({});
        expectNoticed(shown);
    }
}

}  // namespace
}  // namespace zq::test
