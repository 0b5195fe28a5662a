// The backup copies the shop's pages through the engine in steps: the copy is whole
// and opens with the shop's key, another till saves between the steps, a killed
// backup leaves the older one whole, and the windows show how far a backup has come.
#include "backup.h"
#include "db/database.h"
#include "shell_hooks.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "window_registry.h"
#include "windows/maintenance_windows.h"
#include "windows/tform1.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace zq::test {

namespace {

Database::Options fileOptions(const QString& path, bool shared, int busyTimeoutMs = 10000)
{
    Database::Options options;
    options.path = path;
    options.key = dm().db().options().key;
    options.shared = shared;
    options.busyTimeoutMs = busyTimeoutMs;
    return options;
}

// Grows a database by about `megabytes` of rows, so that a backup of it takes many steps.
void grow(Database& db, int megabytes)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS filler (id INTEGER PRIMARY KEY, b BLOB)"));
    db.exec(QStringLiteral("INSERT INTO filler (b) SELECT randomblob(900) FROM "
                           "(WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) SELECT x FROM n)"),
            {megabytes * 1000});
}

// A shared shop file of about 16 MB with a ledger whose balance row must always equal the
// sum of its amounts: a copy holding half a save shows it.
std::unique_ptr<Database> ledgerShop(const QString& path)
{
    auto shop = Database::create(fileOptions(path, true));
    shop->exec(QStringLiteral("CREATE TABLE ledger (id INTEGER PRIMARY KEY, amount INTEGER)"));
    shop->exec(QStringLiteral("CREATE TABLE balance (total INTEGER)"));
    shop->exec(QStringLiteral("INSERT INTO balance VALUES (0)"));
    grow(*shop, 16);
    return shop;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What lies in a folder, hidden files included.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

struct Progress {
    QList<std::pair<qint64, qint64>> calls;
    BackupProgress callback()
    {
        return [this](qint64 done, qint64 total) { calls.append({done, total}); };
    }
};

}  // namespace

class BackupCopyTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QDir().mkpath(home->file(QStringLiteral("backup")));
    }
    QString backupFile(const QString& name) const { return home->file(QStringLiteral("backup/") + name); }
    FakeDialogs dialogs;
};

// The copy of the live shop (write-ahead log, rows deleted and free pages among the
// rest) opens with the shop's key, passes the full integrity check, holds every row,
// and is a single file with a rollback journal: no log beside it, no part left.
TEST_F(BackupCopyTest, ACopyOfTheLiveShopOpensWithTheKeyAndHoldsEveryRow)
{
    database().exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, txt TEXT, amount REAL)"));
    database().exec(QStringLiteral("CREATE INDEX notes_txt ON notes (txt)"));
    for (int i = 0; i < 50; ++i)
        database().exec(QStringLiteral("INSERT INTO notes (txt, amount) VALUES (?, ?)"),
                        {QStringLiteral("行%1").arg(i), i * 1.25});
    grow(database(), 12);
    database().exec(QStringLiteral("DELETE FROM filler WHERE id % 3 = 0"));
    ASSERT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));

    const QString target = backupFile(QStringLiteral("copy.bak"));
    Progress progress;
    bool wholeBeforeInPlace = false;  // the check is reported too, before the copy takes its name
    BackupDatabaseTo(database(), target, [&](qint64 done, qint64 total) {
        progress.calls.append({done, total});
        if (done == total && !QFileInfo::exists(target))
            wholeBeforeInPlace = true;
    });
    EXPECT_TRUE(wholeBeforeInPlace);

    // Reported step by step, never backwards, ending whole.
    ASSERT_GE(progress.calls.size(), 3);
    for (int i = 1; i < progress.calls.size(); ++i)
        EXPECT_GE(progress.calls[i].first, progress.calls[i - 1].first);
    EXPECT_LT(progress.calls.first().first, progress.calls.first().second);
    EXPECT_EQ(progress.calls.last().first, progress.calls.last().second);
    EXPECT_EQ(progress.calls.last().second, scalar(QStringLiteral("PRAGMA page_count")).toLongLong());

    {
        auto copy = Database::open(fileOptions(target, true));
        EXPECT_EQ(copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        for (const char* sql : {"SELECT count(*) FROM sqlite_master", "SELECT count(*) FROM filler",
                                "SELECT group_concat(txt || '=' || amount) FROM notes ORDER BY id",
                                "SELECT count(*) FROM bm_yg", "SELECT sum(length(b)) FROM filler"}) {
            EXPECT_EQ(copy->scalar(QString::fromLatin1(sql)), scalar(QString::fromLatin1(sql))) << sql;
        }
    }
    // Opened as it lies (not through the program, which sets the mode), it is no log file.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(target).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const QByteArray key = dm().db().options().key.toUtf8();
    sqlite3_key(raw, key.constData(), key.size());
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete");
    sqlite3_finalize(st);
    sqlite3_close(raw);
    EXPECT_EQ(filesIn(home->file(QStringLiteral("backup"))), QStringList{QStringLiteral("copy.bak")});
}

// Another till of a shared file saves between the steps of a backup without waiting
// (its busy time-out is 0: any lock the backup kept would fail the save), although
// each save makes the engine start the copy over. The backup still finishes, and
// the copy holds one consistent state: every save made before its last step, each
// with both of its rows.
TEST_F(BackupCopyTest, AnotherTillSavesBetweenTheStepsOfABackupOfASharedFile)
{
    const QString shopFile = home->file(QStringLiteral("data/shared.db"));
    auto shop = ledgerShop(shopFile);
    ASSERT_EQ(shop->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    auto till = Database::open(fileOptions(shopFile, true, 0));

    int saves = 0;
    int steps = 0;
    const auto save = [&] {
        Transaction tx(*till);
        ++saves;
        till->exec(QStringLiteral("INSERT INTO ledger (amount) VALUES (?)"), {saves});
        till->exec(QStringLiteral("UPDATE balance SET total = total + ?"), {saves});
        tx.commit();
    };
    const QString target = backupFile(QStringLiteral("shared.bak"));
    BackupDatabaseTo(*shop, target, [&](qint64 done, qint64 total) {
        ++steps;
        if (done < total) {
            EXPECT_NO_THROW(save()) << "step " << steps;
        }
    });
    EXPECT_GE(saves, 3) << "the copy started over at every save and still finished";
    EXPECT_EQ(till->scalar(QStringLiteral("SELECT count(*) FROM ledger")).toInt(), saves);

    auto copy = Database::open(fileOptions(target, true));
    EXPECT_EQ(copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM ledger")).toInt(), saves);
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT total FROM balance")).toLongLong(),
              copy->scalar(QStringLiteral("SELECT sum(amount) FROM ledger")).toLongLong());
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM filler")), shop->scalar(QStringLiteral("SELECT count(*) FROM filler")));
    // The till can still save once the backup is over, and the shop is whole.
    EXPECT_NO_THROW(save());
    EXPECT_EQ(shop->scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

// Other tills save between the reads of a backup of a shared file, also after the whole
// file was read once, so that it must be read again: every read is still one bounded
// step, never the rest of the file in one read transaction that a save would wait for.
// Saves that stop leave a copy of one state holding each of them; saves that never stop
// end the backup with the reason, the older backup left as it was.
TEST_F(BackupCopyTest, EveryReadOfABackupOfASharedFileStaysOneBoundedStepWhileOtherTillsSave)
{
    const QString shopFile = home->file(QStringLiteral("data/shared.db"));
    auto shop = ledgerShop(shopFile);
    auto till = Database::open(fileOptions(shopFile, true, 0));
    int saves = 0;
    const auto save = [&] {
        Transaction tx(*till);
        ++saves;
        till->exec(QStringLiteral("INSERT INTO ledger (amount) VALUES (?)"), {saves});
        till->exec(QStringLiteral("UPDATE balance SET total = total + ?"), {saves});
        till->exec(QStringLiteral("UPDATE filler SET b = randomblob(900) WHERE id = ?"), {saves * 997 % 16000 + 1});
        tx.commit();
    };
    const QString target = backupFile(QStringLiteral("shared.bak"));
    BackupDatabaseTo(*shop, target);
    const qint64 fileBytes = QFileInfo(shopFile).size();

    struct Case {
        int savingReads;  // the reads after which another till saves (-1: every read)
        bool finishes;
    };
    for (const Case c : {Case{8, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.savingReads);
        const QByteArray older = contents(target);
        QList<qint64> reads;
        saves = 0;
        till->exec(QStringLiteral("DELETE FROM ledger"));
        till->exec(QStringLiteral("UPDATE balance SET total = 0"));
        SetBackupReadHook([&](qint64 bytes) {
            reads << bytes;
            if (c.savingReads < 0 || reads.size() <= c.savingReads) {
                EXPECT_NO_THROW(save()) << "read " << reads.size();
            }
        });
        bool finished = false;
        try {
            BackupDatabaseTo(*shop, target);
            finished = true;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("其他电脑一直在保存数据"))) << e.message().toStdString();
        }
        SetBackupReadHook({});
        EXPECT_EQ(finished, c.finishes);
        ASSERT_GT(reads.size(), 6);
        for (qint64 bytes : reads)
            EXPECT_LE(bytes, fileBytes / 3);
        if (c.finishes) {
            auto copy = Database::open(fileOptions(target, true));
            EXPECT_EQ(copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM ledger")).toInt(), saves);
            EXPECT_EQ(copy->scalar(QStringLiteral("SELECT total FROM balance")).toLongLong(),
                      copy->scalar(QStringLiteral("SELECT sum(amount) FROM ledger")).toLongLong());
            EXPECT_EQ(copy->scalar(QStringLiteral("SELECT sum(length(b)) FROM filler")),
                      shop->scalar(QStringLiteral("SELECT sum(length(b)) FROM filler")));
            EXPECT_EQ(copy->scalar(QStringLiteral("SELECT hex(b) FROM filler WHERE id = 998")),
                      shop->scalar(QStringLiteral("SELECT hex(b) FROM filler WHERE id = 998")));
        } else {
            EXPECT_EQ(contents(target), older);
            EXPECT_EQ(filesIn(home->file(QStringLiteral("backup"))), QStringList{QStringLiteral("shared.bak")});
        }
    }
}

// A list still reading an older state keeps the shop's log from being emptied into
// its file: the backup then copies through the engine, and the copy holds the last
// save all the same, and passes its check.
TEST_F(BackupCopyTest, ALogThatCannotBeEmptiedIsCopiedThroughTheEngine)
{
    database().exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
    database().exec(QStringLiteral("INSERT INTO notes VALUES ('一')"));
    grow(database(), 6);
    auto list = Database::open(fileOptions(database().path(), false));
    list->exec(QStringLiteral("BEGIN"));
    ASSERT_EQ(list->scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(), 1);
    database().exec(QStringLiteral("INSERT INTO notes VALUES ('二')"));

    const QString target = backupFile(QStringLiteral("busy.bak"));
    Progress progress;
    BackupDatabaseTo(database(), target, progress.callback());
    EXPECT_GE(progress.calls.size(), 2);
    list->exec(QStringLiteral("COMMIT"));

    auto copy = Database::open(fileOptions(target, true));
    EXPECT_EQ(copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT group_concat(txt) FROM notes")).toString(), QStringLiteral("一,二"));
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM filler")), scalar(QStringLiteral("SELECT count(*) FROM filler")));
    EXPECT_EQ(filesIn(home->file(QStringLiteral("backup"))), QStringList{QStringLiteral("busy.bak")});
}

// A backup killed in the middle of its copy leaves the older backup as it was and
// only its own hidden part beside it, which the next backup clears.
TEST_F(BackupCopyTest, AKilledBackupLeavesTheOlderBackupWholeAndOnlyItsPart)
{
    database().exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
    database().exec(QStringLiteral("INSERT INTO notes VALUES ('旧')"));
    const QString target = backupFile(QStringLiteral("星期四.bak"));
    BackupDatabaseTo(database(), target);
    const QByteArray older = contents(target);
    database().exec(QStringLiteral("INSERT INTO notes VALUES ('新')"));
    grow(database(), 10);
    const Database::Options options = database().options();
    dm().closeDatabase();  // a connection is not carried across a fork

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            auto db = Database::open(options);
            BackupDatabaseTo(*db, target, [](qint64 done, qint64 total) {
                if (done > 0 && done < total)
                    raise(SIGKILL);
            });
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    dm().setDatabase(Database::open(options));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the backup ended before its second step";

    EXPECT_EQ(contents(target), older);
    EXPECT_NO_THROW(CheckRestoreSource(target, options.key));
    EXPECT_EQ(filesIn(home->file(QStringLiteral("backup"))),
              (QStringList{QStringLiteral(".星期四.bak.part"), QStringLiteral("星期四.bak")}));

    BackupDatabaseTo(database(), target);
    EXPECT_EQ(filesIn(home->file(QStringLiteral("backup"))), QStringList{QStringLiteral("星期四.bak")});
    auto copy = Database::open(fileOptions(target, true));
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT group_concat(txt) FROM notes")).toString(), QStringLiteral("旧,新"));
}

namespace {

// Every backup progress box shown while it lives: whether it was modal, its text,
// the values its bar went through, and whether events posted at its first value
// ran while it was still up (the windows behind it repaint between the steps).
class ProgressBoxWatch : public QObject {
public:
    struct Box {
        bool modal = false;
        QString label;
        int maximum = 0;
        QList<int> values;
        bool eventsRanMeanwhile = false;
    };
    QList<Box> boxes;

    ProgressBoxWatch() { qApp->installEventFilter(this); }
    ~ProgressBoxWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QProgressDialog*>(watched);
        if (event->type() != QEvent::Show || !box || box->objectName() != QLatin1String("BackupProgress"))
            return false;
        const qsizetype index = boxes.size();
        boxes.append({box->windowModality() == Qt::ApplicationModal, box->labelText(), box->maximum(), {}, false});
        QPointer<QProgressDialog> shown(box);
        connect(box->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this, [this, index, shown](int value) {
            boxes[index].values << value;
            if (boxes[index].values.size() == 1)
                QMetaObject::invokeMethod(
                    this, [this, index, shown] { boxes[index].eventsRanMeanwhile = shown && shown->isVisible(); },
                    Qt::QueuedConnection);
        });
        return false;
    }
};

}  // namespace

class BackupProgressWindowTest : public BackupCopyTest {
protected:
    void SetUp() override
    {
        BackupCopyTest::SetUp();
        WindowRegistry::instance().clear();
        RegisterMaintenanceWindows();
        database().exec(QStringLiteral("UPDATE bm_gsxx SET BF = ?"), {home->file(QStringLiteral("backup"))});
        grow(database(), 12);
        window = std::make_unique<Tform1>();
        window->SetupQX();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        WindowRegistry::instance().clear();
        ShellHooks::instance().askBackupOnClose = nullptr;
        ShellHooks::instance().weekdayCopy = nullptr;
        BackupCopyTest::TearDown();
    }
    // A box that was modal, said what runs, and went up step by step to its end
    // while the windows kept turning their events.
    static void expectShownAdvancing(const ProgressBoxWatch::Box& box,
                                     const QString& label = QStringLiteral("正在备份数据库，请稍候…"))
    {
        EXPECT_TRUE(box.modal);
        EXPECT_EQ(box.label, label);
        ASSERT_GE(box.values.size(), 3);
        for (int i = 1; i < box.values.size(); ++i)
            EXPECT_GT(box.values[i], box.values[i - 1]);
        EXPECT_EQ(box.values.last(), box.maximum);
        EXPECT_TRUE(box.eventsRanMeanwhile);
    }
    std::unique_ptr<Tform1> window;
};

TEST_F(BackupProgressWindowTest, TheMenusBackupShowsItsProgressThenSaysItIsDone)
{
    ProgressBoxWatch watch;
    dialogs.answerFile(backupFile(QStringLiteral("menu")));
    click(*window, QStringLiteral("XT_ZTBF"));
    ASSERT_EQ(watch.boxes.size(), 1);
    expectShownAdvancing(watch.boxes[0]);
    ASSERT_EQ(dialogs.shown().size(), 2);  // the file dialog, then the message
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("备份成功！"));
    EXPECT_TRUE(QFileInfo::exists(backupFile(QStringLiteral("menu.bak"))));
    EXPECT_EQ(window->findChild<QProgressDialog*>(QStringLiteral("BackupProgress")), nullptr);
}

// Closing with 是 writes the dated copy and then the weekday copy, each under its box.
TEST_F(BackupProgressWindowTest, TheCopiesAtCloseShowTheirProgress)
{
    ProgressBoxWatch watch;
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(watch.boxes.size(), 2);
    for (const auto& box : watch.boxes)
        expectShownAdvancing(box);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？")});
    EXPECT_TRUE(QFileInfo::exists(backupFile(QStringLiteral("20260115.bak"))));
    EXPECT_TRUE(QFileInfo::exists(backupFile(QStringLiteral("星期四.bak"))));
}

// 账套恢复 of a large shop shows the same box while the backup is copied and checked,
// the windows turning their events meanwhile, and then says it is done.
TEST_F(BackupProgressWindowTest, TheMenusRestoreShowsItsProgressThenSaysItIsDone)
{
    const QString backup = backupFile(QStringLiteral("restore.bak"));
    BackupDatabaseTo(database(), backup);
    database().exec(QStringLiteral("DELETE FROM filler"));
    ProgressBoxWatch watch;
    dialogs.answerFile(backup);
    click(*window, QStringLiteral("XT_ZTHF"));
    ASSERT_EQ(watch.boxes.size(), 1);
    expectShownAdvancing(watch.boxes[0], QStringLiteral("正在恢复数据库，请稍候…"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM filler")).toInt(), 12000);
    EXPECT_EQ(window->findChild<QProgressDialog*>(QStringLiteral("BackupProgress")), nullptr);
}

}  // namespace zq::test
