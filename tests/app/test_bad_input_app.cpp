// Damaged files and hostile texts met by the application's own routines and windows:
// a clear message, the shop's data as it was, never a crash.
#include "backup.h"
#include "windows/backup_actions.h"
#include "data_module.h"
#include "db/database.h"

#include <sqlcipher/sqlite3.h>
#include "fresh_database.h"
#include "password_hash.h"
#include "pinyin.h"
#include "shared_routines.h"
#include "text/gbk.h"
#include "office/table_files.h"
#include "office/xlsx_writer.h"
#include "report/report_template.h"
#include "settings/ini_file.h"
#include "report/report_dataset.h"
#include "sql_console.h"
#include "support/fake_dialogs.h"
#include "support/faulty_disk.h"
#include "support/test_env.h"
#include "table_print.h"
#include "table_transfer.h"
#include "settings_catalog.h"
#include "shell_hooks.h"
#include "support/test_helpers.h"
#include "support/widget_find.h"
#include "support/zip_fixture.h"
#include "windows/tbm_gsxx.h"
#include "windows/tbmsz.h"
#include "windows/tdl.h"
#include "windows/tggmm.h"
#include "windows/tform1.h"
#include "window_registry.h"
#include "windows/tsql_yj.h"
#include "windows/tform_navigator.h"

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace zq::test {
namespace {

// Builds a QString from the UTF-8 bytes of a narrow literal. It serves the non-ASCII literals here
// that are not written with QStringLiteral, so they compare equal to the texts read back from
// tables and result lists.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace

// ------------------------------------------------------------------ login

class BadLoginTest : public ::testing::Test {
protected:
    // Each test gets its own program folder and user home. The login failure count lives on Tdl
    // itself, not on a dialog, so it is reset here and again in TearDown; this keeps one test's
    // wrong logins out of the next.
    void SetUp() override
    {
        home = std::make_unique<TempProgramDir>();
        userHome = std::make_unique<TempUserHome>();
        dm().reset();
        Tdl::ResetLoginFailureCount();
    }
    // Undoes SetUp in reverse order, so the temporary folders are removed last, after everything
    // else has been reset.
    void TearDown() override
    {
        dm().reset();
        Tdl::ResetLoginFailureCount();
        userHome.reset();
        home.reset();
    }
    // The one data file the login dialog is pointed at by these tests. shopFile builds and then
    // deletes it, and the damaged-file cases write their bytes back to the same path.
    QString dataFile() const { return home->file(QStringLiteral("data/data.db")); }
    // A real shop file with rows on many pages.
    QByteArray shopFile()
    {
        {
            // The database lives only inside this block, so it is closed before its file is read
            // whole and removed below.
            auto db = CreateFreshDatabase(dataFile(), DefaultDatabaseKey());
            Transaction tx(*db);
            // 300 rows, each with a 200-character name, spread the table over many pages. That way
            // "half the file" and "tail cut" lose real data pages, not just free space.
            for (int i = 0; i < 300; ++i)
                db->exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("A%1").arg(i), QString(200, QChar(0x5A5A)), QStringLiteral("u%1").arg(i),
                          QStringLiteral("x")});
            tx.commit();
            // A truncating checkpoint moves everything in the write-ahead log into the main file
            // and empties the log, so the single file read next holds every row.
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        // The bytes are kept and the file is removed, so each case below starts from no data file
        // and writes exactly its own bytes.
        const QByteArray whole = readAll(dataFile());
        QFile::remove(dataFile());
        return whole;
    }

    std::unique_ptr<TempProgramDir> home;
    std::unique_ptr<TempUserHome> userHome;
    FakeDialogs dialogs;
};

TEST_F(BadLoginTest, DamagedDatabaseFileGivesAClearMessageAndIsLeftAsItWas)
{
    const QByteArray whole = shopFile();
    // Keeps every case distinct from the whole file. With more than 50000 bytes, zeroing the first
    // 4096 still leaves the rest intact, and cutting 8192 from the tail still leaves over 41800
    // bytes.
    ASSERT_GT(whole.size(), 50000);
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"half the file", whole.left(whole.size() / 2)},
        {"text file", QByteArray("not a database\n").repeated(1000)},
        {"first page zeroed", QByteArray(4096, '\0') + whole.mid(4096)},
        {"tail cut", whole.left(whole.size() - 8192)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        dm().reset();
        // The side files of an earlier case are removed too; otherwise a stale "-wal" or "-shm"
        // could be paired with the new bytes.
        for (const char* side : {"", "-wal", "-shm"})
            QFile::remove(dataFile() + QLatin1String(side));
        writeAll(dataFile(), c.bytes);
        dialogs.clear();
        auto dialog = std::make_unique<Tdl>();
        dialog->FormShow();
        dialog->Edit1->setText(QStringLiteral("sa"));
        dialog->Edit2->setText(QStringLiteral("806"));
        click(*dialog, QStringLiteral("BitBtn4"));
        // Each damaged file must stop the login; none may open the shop.
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // A refusal without any message would also pass the loop below, so at least one shown
        // dialog is required first.
        ASSERT_FALSE(dialogs.shown().isEmpty());
        for (const ShownDialog& shown : dialogs.shown())
            EXPECT_TRUE(hasChinese(shown.text)) << shown.text.toStdString();
        // The dialog and whatever it opened are released before the bytes are compared, so the
        // comparison sees the file as it is left on disk.
        dialog.reset();
        dm().reset();
        // Byte-for-byte equality means the failed open neither repaired, truncated, extended nor
        // wrote a header to the damaged file.
        EXPECT_EQ(readAll(dataFile()), c.bytes) << "the damaged file was written to";
    }
}

TEST_F(BadLoginTest, DamagedSettingsFileStillLetsTheOperatorIn)
{
    // Byte i is (i*131+7) mod 256. Because 131 is odd, every 256 consecutive bytes hold each value
    // once, so the 2048 bytes run through all byte values eight times, zero and control bytes
    // included.
    QByteArray binary;
    for (int i = 0; i < 2048; ++i)
        binary.append(char((i * 131 + 7) % 256));
    // A fresh start that logs in as "sa" with whatever settings file is there.
    const auto logInAsSa = [this] {
        dm().reset();
        Tdl::ResetLoginFailureCount();
        dialogs.clear();
        auto dialog = std::make_unique<Tdl>();
        dialog->FormShow();
        // The database must already be open when the dialog is shown, whatever the settings file
        // holds. If it is not, the assertion ends only this lambda, and its message gives the open
        // error.
        ASSERT_TRUE(dialog->databaseOpen()) << dialog->openError().toStdString();
        dialog->Edit1->setText(QStringLiteral("sa"));
        dialog->Edit2->setText(QStringLiteral("806"));
        click(*dialog, QStringLiteral("BitBtn4"));
        // On failure, every dialog text shown during the attempt is joined with "|" into the
        // message.
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    };
    // Three settings files: arbitrary binary, a [dbdz] section whose key has no "=" and no line
    // end, and a [dl] value of 100000 characters.
    for (const QByteArray& ini : {binary, QByteArray("[dbdz]\nsfdz"), QByteArray("[dl]\ndlmc=") + QByteArray(100000, 'x')}) {
        writeAll(home->file(QStringLiteral("Default.ini")), ini);
        logInAsSa();
    }
    // A folder where the file should be cannot be read or written: the defaults apply.
    QFile::remove(home->file(QStringLiteral("Default.ini")));
    // A folder now stands at the settings file's path, so it can be neither read nor replaced by a
    // file.
    ASSERT_TRUE(QDir().mkpath(home->file(QStringLiteral("Default.ini"))));
    logInAsSa();
    for (const ShownDialog& shown : dialogs.shown())
        EXPECT_TRUE(hasChinese(shown.text)) << shown.text.toStdString();
    // The login must not delete the folder to write its settings file there.
    EXPECT_TRUE(QFileInfo(home->file(QStringLiteral("Default.ini"))).isDir());
}

TEST_F(BadLoginTest, SharedDatabasePathsThatLeadNowhereAreAClearError)
{
    // Each path is written as the shared database location: a network share path, 10000
    // characters, a device file, a bare relative name, a path of parent steps only, and non-ASCII
    // UTF-8 bytes followed by quote characters and an SQL comment.
    for (const QByteArray& path : {QByteArray("\\\\server\\share\\data.mdb"), QByteArray(10000, 'd'),
                                   QByteArray("/dev/null"), QByteArray("data"), QByteArray("..\\..\\"),
                                   QByteArray("\xE6\x95\xB0\xE6\x8D\xAE.db\"';--")}) {
        // The trace label keeps only the first 30 bytes, since one path is 10000 characters long.
        SCOPED_TRACE(path.left(30).toStdString());
        dm().reset();
        // sfdz=T under [dbdz] makes the login read the path under test from Tdbdz.
        writeAll(home->file(QStringLiteral("Default.ini")), "[dbdz]\nsfdz=T\nTdbdz=" + path + "\n");
        // The local data folder exists, so the only thing that can fail is the path under test.
        QDir().mkpath(home->file(QStringLiteral("data")));
        dialogs.clear();
        auto dialog = std::make_unique<Tdl>();
        dialog->FormShow();
        EXPECT_FALSE(dialog->databaseOpen());
        // Exactly one dialog: the failure is told once, not once per attempt or step.
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_TRUE(hasChinese(dialogs.lastText())) << dialogs.lastText().toStdString();
    }
    // Opening the device path must not have turned it into a file with contents.
    EXPECT_EQ(QFileInfo(QStringLiteral("/dev/null")).size(), 0);
}

TEST_F(BadLoginTest, AwkwardNamesAndPasswordsAreJustWrong)
{
    auto dialog = std::make_unique<Tdl>();
    dialog->FormShow();
    ASSERT_TRUE(dialog->databaseOpen());
    // Each awkward text is tried both as a login name and as the password of the real user "sa".
    for (const auto& [label, text] : AwkwardTexts()) {
        // The empty text is skipped because an empty name is met by a different prompt than the
        // one checked below.
        if (text.isEmpty())
            continue;  // an empty name asks for one first
        SCOPED_TRACE(label);
        // Reset on every round, so the earlier wrong attempts of this loop cannot change which
        // message the next one gets.
        Tdl::ResetLoginFailureCount();
        dialogs.clear();
        dialog->Edit1->setText(text);
        dialog->Edit2->setText(text);
        click(*dialog, QStringLiteral("BitBtn4"));
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // The list must equal exactly one fixed text, so no SQL error or second message may come
        // with it.
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("\"登录名称\"不存在,请重新填写!")});
        dialogs.clear();
        dialog->Edit1->setText(QStringLiteral("sa"));
        dialog->Edit2->setText(text);
        click(*dialog, QStringLiteral("BitBtn4"));
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // With a real name, only the password message may appear, whatever the text, including
        // texts that would break a string pasted into SQL.
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("“登录密码”有误,请重新填写!")});
    }
    // No awkward name or password added a row to bm_yg.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM bm_yg")).toInt(), 1);
}

// ------------------------------------------------------------------ backups

class BadBackupTest : public DbTest {
protected:
    // 200 rows of a 100-character text give the backup and the restore something to lose, and give
    // each test a known count to check against.
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, txt TEXT)"));
        for (int i = 0; i < 200; ++i)
            database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES (?)"), {QString(100, QChar(0x539F))});
        QDir().mkpath(home->file(QStringLiteral("backup")));
    }
    int notes() { return scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(); }
    FakeDialogs dialogs;
};

TEST_F(BadBackupTest, RestoreOfACutOrEmptyBackupLeavesTheDataUntouched)
{
    const QString good = home->file(QStringLiteral("backup/good.bak"));
    // A whole backup of the 200 rows, from which the damaged copies below are cut.
    BackupDatabaseTo(database(), good);
    const QByteArray whole = readAll(good);
    // Cuts of the good backup: nothing, half, only its first 4096 bytes, and everything but its
    // last 1024 bytes.
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"half", whole.left(whole.size() / 2)},
        {"one page", whole.left(4096)},
        {"tail missing", whole.left(whole.size() - 1024)},
    };
    // After this row the live data has 201 rows. A restore from the backup would bring the count
    // back to 200, so 201 shows that no restore took place.
    database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('最新')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString bad = home->file(QStringLiteral("backup/bad.bak"));
        // Every case overwrites the same file, so only the current case's bytes are offered.
        writeAll(bad, c.bytes);
        dialogs.clear();
        dialogs.answerFile(bad);
        RestoreMenuAction(nullptr);
        EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("恢复失败，请重试!"));
        EXPECT_EQ(notes(), 201);
        // A write and its undo prove the connection still accepts changes after the failed
        // restore.
        database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('仍可写')"));
        database().exec(QStringLiteral("DELETE FROM notes WHERE txt = '仍可写'"));
    }
    // A folder chosen in place of a file.
    dialogs.clear();
    // The restore dialog answers with the backup folder itself.
    dialogs.answerFile(home->file(QStringLiteral("backup")));
    RestoreMenuAction(nullptr);
    EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("恢复失败，请重试!"));
    EXPECT_EQ(notes(), 201);
}

TEST_F(BadBackupTest, RestoringTheLiveFileOrBackingUpOntoItLosesNothing)
{
    // Rows still in the write-ahead log are part of the live data.
    database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('最新')"));
    // The path of the open database, offered both as a restore source and as a backup target.
    const QString live = database().path();
    dialogs.answerFile(live);
    RestoreMenuAction(nullptr);
    EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("恢复失败，请重试!"));
    EXPECT_EQ(notes(), 201);
    // A backup onto the file it reads from must be refused with a DbError, not carried out.
    EXPECT_THROW(BackupDatabaseTo(database(), live), DbError);
    database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('之后')"));
    EXPECT_EQ(notes(), 202);
    // The database is closed and opened again from its file with the default key. Finding 202 rows
    // there shows that both refusals left the file whole, including the rows that were only in the
    // log.
    dm().closeDatabase();
    Database::Options options;
    options.path = live;
    options.key = DefaultDatabaseKey();
    dm().setDatabase(Database::open(options));
    EXPECT_EQ(notes(), 202);
}

TEST_F(BadBackupTest, ACopiedShopFileBringsTheWorkInItsLogAlong)
{
    // A shop file copied while its program ran: the last work is still in the "-wal" beside it.
    const QString other = home->file(QStringLiteral("backup/other.db"));
    QString copied;
    {
        auto db = CreateFreshDatabase(other, DefaultDatabaseKey());
        db->exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, txt TEXT)"));
        // The log is emptied first, and automatic checkpoints are then switched off, so the seven
        // rows below exist only in "-wal" and not in the main file.
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db->exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        for (int i = 0; i < 7; ++i)
            db->exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('日志中')"));
        copied = home->file(QStringLiteral("backup/copied.bak"));
        // Both files are copied while the connection is still open, as a copy taken from a running
        // program would be.
        ASSERT_TRUE(QFile::copy(other, copied));
        ASSERT_TRUE(QFile::copy(other + QStringLiteral("-wal"), copied + QStringLiteral("-wal")));
    }
    dialogs.answerFile(copied);
    RestoreMenuAction(nullptr);
    // The exact success text, not merely some text.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
    EXPECT_EQ(notes(), 7) << "the restore left the last work behind";
    // The log is brought along through a ".restore-wal" beside the live database, and it must be
    // gone once the restore is done.
    EXPECT_FALSE(QFileInfo::exists(database().path() + QStringLiteral(".restore-wal")));
}

TEST_F(BadBackupTest, BackupIntoAFolderThatCannotBeMadeFailsAndSaysSo)
{
    // "plain" is a regular file, so no folder can be made at "plain/".
    home->write(QStringLiteral("plain"), "x");
    // Targets: a path beneath a regular file, a chain of folders that do not exist, and a
    // 300-character relative name.
    for (const QString& target : {home->file(QStringLiteral("plain/copy")), home->file(QStringLiteral("no/such/copy")),
                                  QString(300, QLatin1Char('a'))}) {
        dialogs.clear();
        dialogs.answerFile(target);
        BackupMenuAction(nullptr);
        EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("备份失败，请重试！"));
    }
    // Failing, the backup must not have made the missing folders on its way.
    EXPECT_FALSE(QFileInfo::exists(home->file(QStringLiteral("no"))));
    EXPECT_EQ(notes(), 200);
}

// ------------------------------------------------------------------ SQL console

TEST_F(DbTest, ConsoleTakesAwkwardStatementsWithoutHarm)
{
    database().exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
    database().exec(QStringLiteral("INSERT INTO notes VALUES ('a')"));
    const QString statements[] = {
        QString::fromUtf16(u"SELECT 1\u0000; DELETE FROM notes", 28),
        QStringLiteral("SELECT '") + QString(10000, QChar(0x7EB1)) + QStringLiteral("'"),
        QStringLiteral("SELECT ") + QString(5000, QLatin1Char('(')) + QStringLiteral("1") + QString(5000, QLatin1Char(')')),
        QStringLiteral("UPDATE notes SET txt = 'b' WHERE txt = 'a'; DELETE FROM notes"),
        QStringLiteral("DELETE FROM notes WHERE txt = '\\'; DELETE FROM notes; --'"),
        q("选择 * 从 notes"),
        QStringLiteral("1e400"),
        QStringLiteral("--1"),
        QStringLiteral("ATTACH DATABASE '%1' AS x").arg(home->file(QStringLiteral("x.db"))),
    };
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.left(40).toStdString());
        const ConsoleOutcome out = RunConsoleStatement(database(), statement);
        // Either outcome is allowed, but an error must come with a message.
        if (out.kind == ConsoleOutcome::Error) {
            EXPECT_FALSE(out.message.isEmpty());
        }
        // The single row must still exist after each statement. Only the count is checked, so an
        // UPDATE that did run would still pass, while any DELETE that ran would not.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(), 1);
    }
}

// ------------------------------------------------------------------ navigator

TEST_F(DbTest, NavigatorIgnoresLinksWithoutAKnownCode)
{
    TFORM_Navigator navigator;
    // Links whose code is missing, non-numeric, negative, too large, in exponent form, spaced or
    // written in full-width digits, plus other link kinds and URL schemes. The test only requires
    // that none of them crash.
    for (const char* link : {"ShowForm", "ShowFormabc", "ShowForm-1", "ShowForm99999999999999", "ShowForm1e3",
                             "ShowForm 101", "ShowForm１０１", "ShowMenu", "ShowMenuxyz", "javascript:alert(1)",
                             "file:///etc/passwd"}) {
        SCOPED_TRACE(link);
        navigator.BeforeNavigate2(QUrl(QString::fromUtf8(link)));
    }
    // Codes zero and below map to no menu item.
    EXPECT_EQ(TFORM_Navigator::MenuItemForCode(-1), QString());
    EXPECT_EQ(TFORM_Navigator::MenuItemForCode(0), QString());
}

// ------------------------------------------------------------------ exports and imports

class BadTransferTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // gg_xtb is emptied and given a single row naming t_goods, the table the transfers below
        // work on.
        database().exec(QStringLiteral("DELETE FROM gg_xtb"));
        database().exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES ('t_goods', '商品', 'T')"));
        // BM is NOT NULL and compares without case, so an import that drops it or matches columns
        // by case is visible.
        database().exec(QStringLiteral("CREATE TABLE t_goods (BM TEXT COLLATE NOCASE NOT NULL, MC TEXT)"));
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('001', '婚纱'), ('002', '礼服')"));
        folder = home->file(QStringLiteral("transfer"));
        QDir().mkpath(folder);
    }
    QStringList goods()
    {
        QStringList out;
        // Rows come back in insertion order as "BM/MC". A NULL MC shows as nothing after the
        // slash, so a missing value still gives a line.
        Statement st = database().prepare(QStringLiteral("SELECT BM || '/' || ifnull(MC, '') FROM t_goods ORDER BY rowid"));
        while (st.step())
            out << st.value(0).toString();
        return out;
    }
    QString folder;
    FakeDialogs dialogs;
};

void writeZip(const QString& path, const QList<std::pair<const char*, QByteArray>>& entries)
{
    QList<ZipEntry> zipEntries;
    for (const auto& [name, bytes] : entries)
        zipEntries << FixedZipEntry(name, bytes);
    // Being an ASSERT in a helper, a failed write ends only this helper; the calling test goes on.
    ASSERT_TRUE(WriteZip(path, zipEntries));
}

TEST_F(BadTransferTest, DamagedWorkbooksAreRefusedAndTheTableKept)
{
    // The workbook is named after the table, which ties it to t_goods.
    const QString file = folder + QStringLiteral("/t_goods.xlsx");
    const QByteArray workbook =
        "<workbook><sheets><sheet name=\"s\" sheetId=\"1\" id=\"rId1\"/></sheets></workbook>";
    const QByteArray rels =
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    // Zip contents: a workbook with no sheets, a sheet that is listed but has no file, sheet XML
    // cut off mid-element, and a row numbered 2000000000.
    const QList<QList<std::pair<const char*, QByteArray>>> cases = {
        {{"xl/workbook.xml", "<workbook><sheets/></workbook>"}},
        {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels}},
        {{"xl/workbook.xml", workbook},
         {"xl/_rels/workbook.xml.rels", rels},
         {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>BM</v>"}},
        {{"xl/workbook.xml", workbook},
         {"xl/_rels/workbook.xml.rels", rels},
         {"xl/worksheets/sheet1.xml",
          "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>BM</v></c></row>"
          "<row r=\"2000000000\"><c r=\"A2\"><v>1</v></c></row></sheetData></worksheet>"}},
    };
    for (const auto& entries : cases) {
        SCOPED_TRACE(entries.last().second.right(60).toStdString());
        writeZip(file, entries);
        // Replace mode would empty the table before loading, so the goods check below shows the
        // replace was abandoned whole.
        const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Excel, ImportMode::Replace);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(hasChinese(out.error)) << out.error.toStdString();
        EXPECT_EQ(goods(), (QStringList{q("001/婚纱"), q("002/礼服")}));
    }
}

TEST_F(BadTransferTest, HostileColumnNamesNeverReachTheStatement)
{
    TableData data;
    data.table = QStringLiteral("t_goods");
    // Column names: a real one, one carrying a quote and a DROP TABLE, "bm" (the same column as BM
    // under SQLite's case-blind names), rowid, an empty name, and 5000 characters.
    data.columns = {QStringLiteral("BM"), QStringLiteral("MC\"); DROP TABLE t_goods; --"), QStringLiteral("bm"),
                    QStringLiteral("rowid"), QString(), QString(5000, QLatin1Char('c'))};
    data.types = {QStringLiteral("TEXT"), QStringLiteral("TEXT"), QStringLiteral("TEXT"), QStringLiteral("INTEGER"),
                  QString(), QString()};
    data.rows << QVariantList{QStringLiteral("007"), QStringLiteral("x"), QStringLiteral("008"), 99, 1, 2};
    WriteDatFile(folder + QStringLiteral("/t_goods.dat"), data);
    const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Append);
    // The DROP TABLE carried in a column name never ran.
    EXPECT_TRUE(database().tableExists(QStringLiteral("t_goods")));
    // Refusing or importing are both allowed. An import must add exactly one row, and that row's
    // BM must be one of the two given values, "007" or "008", not a text built from a name.
    if (out.ok) {
        const QStringList rows = goods();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_TRUE(rows.last().startsWith(QStringLiteral("00"))) << rows.last().toStdString();
    } else {
        EXPECT_TRUE(hasChinese(out.error)) << out.error.toStdString();
        EXPECT_EQ(goods(), (QStringList{q("001/婚纱"), q("002/礼服")}));
    }
}

TEST_F(BadTransferTest, WideWorkbookImportsTheColumnsTheTableHas)
{
    TableData data;
    data.columns << QStringLiteral("BM") << QStringLiteral("MC");
    // BM and MC plus 9998 more make 10000 columns, of which the table has only BM and MC. The
    // single row gives values only for those two.
    for (int c = 0; c < 9998; ++c)
        data.columns << QStringLiteral("X%1").arg(c);
    data.rows << QVariantList{QStringLiteral("009"), QString(10000, QChar(0x7EB1))};
    WriteSheetFile(folder + QStringLiteral("/t_goods.xlsx"), data);
    const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Excel, ImportMode::Replace);
    if (out.ok) {
        // In Replace mode a successful import leaves only the new row, with its 10000-character
        // name whole.
        EXPECT_EQ(goods(), QStringList{QStringLiteral("009/") + QString(10000, QChar(0x7EB1))});
    } else {
        EXPECT_TRUE(hasChinese(out.error)) << out.error.toStdString();
        EXPECT_EQ(goods(), (QStringList{q("001/婚纱"), q("002/礼服")}));
    }
}

TEST_F(BadTransferTest, ExportIntoAPlaceThatCannotBeWrittenLeavesNothingBehind)
{
    // A file where the folder should be, and a folder where the file should be.
    home->write(QStringLiteral("plain"), "x");
    for (TransferFormat format : {TransferFormat::Dat, TransferFormat::Excel}) {
        // The export folder given is a regular file.
        const TransferOutcome out = ExportTables(database(), home->file(QStringLiteral("plain")), format);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(hasChinese(out.error)) << out.error.toStdString();
    }
    // Folders now stand where each export file would be written, so neither file can be created.
    QDir().mkpath(folder + QStringLiteral("/t_goods.dat"));
    QDir().mkpath(folder + QStringLiteral("/t_goods.xlsx"));
    for (TransferFormat format : {TransferFormat::Dat, TransferFormat::Excel}) {
        const TransferOutcome out = ExportTables(database(), folder, format);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(hasChinese(out.error)) << out.error.toStdString();
    }
    // Failed exports must not leave temporary or half-written files beside the blocked names.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0) << "a partial file was left behind";
    // The file standing in place of a folder was not overwritten.
    EXPECT_EQ(readAll(home->file(QStringLiteral("plain"))), QByteArray("x"));
}

TEST_F(BadTransferTest, ListExportToAPlaceThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-10,18,' WHERE BM = '000'"));
    // A one-column list holding one row per awkward text, exported through the save-file dialog.
    auto list = std::make_shared<report::MemoryDataSet>();
    report::ReportField field;
    field.name = QStringLiteral("MC");
    field.label = QStringLiteral("名称");
    list->addField(field);
    for (const auto& [label, text] : AwkwardTexts())
        list->addRow({text});
    const QString locked = home->file(QStringLiteral("out/列表.xlsx"));
    // A folder of the target's name: the export may not delete it to put a file in its place.
    QDir().mkpath(locked);  // a folder of the file's name cannot be replaced
    home->write(QStringLiteral("plain"), "x");
    for (const QString& target : {locked, home->file(QStringLiteral("plain/列表.xlsx"))}) {
        dialogs.clear();
        dialogs.answerFile(target);
        // An empty result means nothing was exported. The message must then name the file that
        // could not be written.
        EXPECT_TRUE(ExportDataSetToExcel(*list, QStringLiteral("列表")).isEmpty());
        EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("列表.xlsx"))) << dialogs.lastText().toStdString();
    }
    EXPECT_TRUE(QFileInfo(locked).isDir());
    // "out" holds only the blocking folder, with no partial workbook beside it.
    EXPECT_EQ(QDir(home->file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // The awkward texts themselves export.
    dialogs.clear();
    dialogs.answerFile(home->file(QStringLiteral("out/ok.xlsx")));
    // The same list to a writable path gives a non-empty result. On failure, the last dialog text
    // is shown.
    EXPECT_FALSE(ExportDataSetToExcel(*list, QStringLiteral("列表")).isEmpty()) << dialogs.lastText().toStdString();
}

// ------------------------------------------------------------------ text boxes

class BadTextBoxTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A copy of the process-wide ShellHooks is kept and written back in TearDown, so whatever
        // a test changes there does not reach later tests.
        hooks = ShellHooks::instance();
    }
    void TearDown() override
    {
        ShellHooks::instance() = hooks;
        DbTest::TearDown();
    }
    FakeDialogs dialogs;
    ShellHooks hooks;
};

TEST_F(BadTextBoxTest, CompanyBoxesStoreAwkwardTextsExactly)
{
    for (const auto& [label, text] : AwkwardTexts()) {
        SCOPED_TRACE(label);
        dialogs.clear();
        {
            // The window lives only in this block, so it is gone before the table is read and a
            // fresh one is opened.
            TBM_GSXX w;
            for (const char* box : {"GSMC", "DH", "DZ", "Edit1", "Edit2"})
                child<QLineEdit>(w, box)->setText(text);
            // The two number boxes get valid values, so only the text boxes vary between rounds.
            child<QLineEdit>(w, "XJF")->setText(QStringLiteral("10"));
            child<QLineEdit>(w, "TZK")->setText(QStringLiteral("0.9"));
            child<QPushButton>(w, "BitBtn1")->click();
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("保存成功！    ")});
        }
        // Each awkward text must be stored unchanged in all four columns.
        for (const char* column : {"GSMC", "DH", "DZ", "LOG"})
            EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM bm_gsxx").arg(QLatin1String(column))).toString(), text)
                << column;
        // A new window must show the stored text again, not a cleaned copy.
        TBM_GSXX again;
        EXPECT_EQ(child<QLineEdit>(again, "DZ")->text(), text);
    }
}

TEST_F(BadTextBoxTest, CompanyNumbersThatAreNoNumbersAreRefused)
{
    TBM_GSXX w;
    for (const char* number : {"1e400", "--1", "NaN", "inf", "１２", "1,5", "0x10", "99999999999999999999"}) {
        SCOPED_TRACE(number);
        // Each bad number goes into one box while the other keeps a valid value, so each box is
        // checked on its own.
        for (const char* box : {"XJF", "TZK"}) {
            dialogs.clear();
            child<QLineEdit>(w, "XJF")->setText(QStringLiteral("10"));
            child<QLineEdit>(w, "TZK")->setText(QStringLiteral("0.9"));
            child<QLineEdit>(w, box)->setText(QString::fromUtf8(number));
            // A marker company name: finding it stored would mean a refused number was saved
            // anyway.
            child<QLineEdit>(w, "GSMC")->setText(QStringLiteral("不该保存"));
            click(w, QStringLiteral("BitBtn1"));
            // Exactly one message per refusal, and the marker name below must not have been saved.
            EXPECT_EQ(dialogs.shown().size(), 1);
            EXPECT_NE(scalar(QStringLiteral("SELECT GSMC FROM bm_gsxx")).toString(), QStringLiteral("不该保存"));
        }
    }
}

TEST_F(BadTextBoxTest, SettingsBoxesKeepAwkwardTextsOrSayTheyCannot)
{
    QList<std::pair<const char*, QString>> texts = AwkwardTexts();
    // A line break is added, since one settings line cannot hold it as typed.
    texts << std::pair<const char*, QString>{"line break", QStringLiteral("a\nb")};
    for (const auto& [label, text] : texts) {
        SCOPED_TRACE(label);
        dialogs.clear();
        {
            TBMSZ w;
            child<QComboBox>(w, "ComboBox_QXKZF")->setCurrentText(text);
            for (const char* box : {"Edit_LPT1", "Edit_ReceiptQueue", "Edit_COM3"})
                child<QLineEdit>(w, box)->setText(text);
            child<QToolButton>(w, "SpeedButton2")->click();
        }
        // One dialog: either the exact success text or a Chinese refusal.
        ASSERT_EQ(dialogs.shown().size(), 1);
        const bool saved = dialogs.lastText() == QStringLiteral("保存成功！");
        TBMSZ again;
        if (saved) {
            // What a line of the file can hold comes back as typed (blanks at the ends aside).
            const QString kept = text.contains(QChar(0)) ? text.left(text.indexOf(QChar(0))) : text.trimmed();
            EXPECT_TRUE(child<QLineEdit>(again, "Edit_ReceiptQueue")->text() == text.trimmed()
                        || child<QLineEdit>(again, "Edit_ReceiptQueue")->text() == kept)
                << child<QLineEdit>(again, "Edit_ReceiptQueue")->text().left(40).toStdString();
            EXPECT_FALSE(child<QLineEdit>(again, "Edit_ReceiptQueue")->text().contains(QLatin1Char('\n')));
        } else {
            EXPECT_TRUE(hasChinese(dialogs.lastText()));
        }
    }
}

TEST_F(BadTextBoxTest, AwkwardPasswordsAreHashedWholeAndLogIn)
{
    QString current = QStringLiteral("806");
    for (const auto& [label, text] : AwkwardTexts()) {
        // The empty text is skipped; an empty new password is refused rather than saved.
        if (text.isEmpty())
            continue;  // refused with "新密码不能为空！"
        SCOPED_TRACE(label);
        dialogs.clear();
        Tggmm window;
        window.LabeledEdit_OLD->setText(current);
        window.LabeledEdit_NEW->setText(text);
        window.LabeledEdit_V->setText(text);
        click(window, QStringLiteral("BitBtn1"));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("密码修改成功！"));
        const QString stored = scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString();
        // The stored hash must accept the whole text, and reject both the text without its last
        // character and its first two characters alone.
        EXPECT_TRUE(VerifyPassword(stored, text));
        // Every character counts, also those after a NUL and at the end of a long text.
        EXPECT_FALSE(VerifyPassword(stored, text.left(text.size() - 1)));
        EXPECT_FALSE(VerifyPassword(stored, text.left(2)));
        // The next round must give this password as the old one, since it is now the current
        // password.
        current = text;
    }
}

// ------------------------------------------------------------------ pictures

TEST_F(BadTextBoxTest, PicturesThatAreNoPicturesFallBackWithTheMessage)
{
    // 20 bytes repeated 100 times: 2000 bytes that are no image, under a picture's name.
    home->write(QStringLiteral("shop.jpg"), QByteArray("not a picture at all").repeated(100));
    QDir().mkpath(home->file(QStringLiteral("folder.jpg")));
    QImage fallback(12, 12, QImage::Format_RGB32);
    fallback.fill(Qt::green);
    // image.jpg is a real 12-by-12 picture, the one every bad name below must fall back to.
    ASSERT_TRUE(fallback.save(home->file(QStringLiteral("image.jpg")), "JPG"));
    Tform1 w;
    // A text that is no image, a folder, a 5000-character name, and a relative path of parent
    // steps with a non-ASCII file name.
    for (const QString& name : {QStringLiteral("shop.jpg"), QStringLiteral("folder.jpg"), QString(5000, QLatin1Char('p')),
                                q("..\\..\\图片.jpg")}) {
        SCOPED_TRACE(name.left(20).toStdString());
        dialogs.clear();
        ShellHooks::instance().applyCompanyLook(name, q("婚纱店"));
        // Each bad name leaves the background on image.jpg and shows the fixed message.
        EXPECT_EQ(w.backgroundPicture(), home->file(QStringLiteral("image.jpg")));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("背景图片路径不正确"));
    }
    // The window registry is cleared so no entry from this window remains for later tests.
    WindowRegistry::instance().clear();
}

TEST_F(BadLoginTest, ALoginPictureThatIsNoPictureLeavesThePictureEmpty)
{
    // 5000 bytes of "x" where the login picture is read from.
    home->write(QStringLiteral("log.jpg"), QByteArray(5000, 'x'));
    auto dialog = std::make_unique<Tdl>();
    dialog->FormShow();
    // The bad picture is shown as no picture at all, and the database still opens.
    EXPECT_TRUE(dialog->Image1->pixmap().isNull());
    EXPECT_TRUE(dialog->databaseOpen());
}

// ------------------------------------------------------------------ texts outside the code page

TEST_F(DbTest, ReceiptWidthsAndInitialsTakeCharactersOutsideGbk)
{
    // Texts with a character outside the 16-bit range at either end, non-GBK symbols, an embedded
    // NUL ("a", NUL, "b", length 3), 10000 repeated characters, a lone high surrogate, and the
    // empty text.
    const QString texts[] = {q("👰婚纱"), q("婚纱👰"), q("€5"), QString::fromUtf16(u"a\u0000b", 3), q("\u20AC\u00A5"),
                             QString(10000, QChar(0x7EB1)), QString(QChar(0xD800)), QString()};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(8).toStdString());
        for (int width : {1, 2, 3, 8, 40}) {
            for (const char* align : {"L", "R"}) {
                const QString padded = PadToWidth(text, width, QString::fromLatin1(align));
                // A receipt column keeps its width whatever the printer cannot print.
                EXPECT_EQ(GbkLength(padded), width) << width << align;
            }
        }
        const QString initials = PinyinInitials(database(), text);
        // Initials never outnumber the characters they come from, including for the empty text and
        // the lone surrogate.
        EXPECT_LE(initials.size(), text.size());
    }
}

// ------------------------------------------------------------------ full disk

// The engine's faults as the shop reads them, under a disk that fails on demand: a
// full disk and an I/O error give a Chinese text wherever they are shown (a write,
// a backup, a window's save), never the engine's English words alone.
TEST_F(BadBackupTest, InjectedDiskFaultsAreToldInChinese)
{
    FaultyDisk disk;
    // The options are copied before the close, so the reopen uses the same path and key.
    const Database::Options options = database().options();
    dm().closeDatabase();
    dm().setDatabase(Database::open(options));  // now writing through the failing disk
    const struct {
        int code;
        const char* chinese;
        const char* english;
    } cases[] = {{SQLITE_FULL, "磁盘已满", "database or disk is full"},
                 {SQLITE_IOERR_WRITE, "磁盘出错", "disk I/O error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        // Checks one shown text. The Chinese words for the fault must appear in it, and the
        // engine's English may appear only after both them and a "原因：" label.
        const auto spoken = [&c](const QString& text) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.chinese))) << text.toStdString();
            // The engine's own words may only follow the Chinese, after "原因：".
            const qsizetype english = text.indexOf(QString::fromLatin1(c.english), 0, Qt::CaseInsensitive);
            EXPECT_TRUE(english < 0 || (text.lastIndexOf(QStringLiteral("原因："), english) >= 0
                                        && text.indexOf(QString::fromUtf8(c.chinese)) < english))
                << text.toStdString();
        };
        // From here on, every write through the failing disk ends with this code, until fail(0).
        disk.fail(c.code);
        try {
            database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('x')"));
            ADD_FAILURE() << "the write went through";
        } catch (const DbError& e) {
            spoken(e.message());
        }
        dialogs.clear();
        dialogs.answerFile(home->file(QStringLiteral("backup/month.bak")));
        // The same fault met by a backup run from the menu.
        BackupMenuAction(nullptr);
        EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("备份失败，请重试！"));
        spoken(dialogs.lastText());
        // The failed backup must not leave a file at the chosen path.
        EXPECT_FALSE(QFileInfo::exists(home->file(QStringLiteral("backup/month.bak"))));

        // The same fault met by a window's save, through the password change.
        Tggmm password;
        password.LabeledEdit_OLD->setText(QStringLiteral("806"));
        password.LabeledEdit_NEW->setText(QStringLiteral("new"));
        password.LabeledEdit_V->setText(QStringLiteral("new"));
        dialogs.clear();
        click(password, QStringLiteral("BitBtn1"));
        spoken(dialogs.lastText());

        // Once healed, nothing written under the fault may have stuck: still 200 rows, and the
        // password unchanged.
        disk.fail(0);
        EXPECT_EQ(notes(), 200);
        EXPECT_TRUE(VerifyPassword(scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString(),
                                   QStringLiteral("806")));
    }
    // Healed, the same connection writes again.
    database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('x')"));
    EXPECT_EQ(notes(), 201);
    dm().closeDatabase();
}

// Every engine fault the program can meet has its Chinese text.
TEST(EngineFaultTexts, EveryFaultHasAChineseText)
{
    // A database of its own in a temporary folder, so the faults here touch no shared test data.
    FaultyDisk disk;  // only for a database of its own below
    QTemporaryDir dir;
    Database::Options options;
    options.path = dir.filePath(QStringLiteral("f.db"));
    options.key = QStringLiteral("k");
    auto db = Database::create(options);
    db->exec(QStringLiteral("CREATE TABLE t (x TEXT)"));
    const struct {
        int code;
        const char* chinese;
    } faults[] = {{SQLITE_FULL, "磁盘已满"},      {SQLITE_IOERR_WRITE, "磁盘出错"}, {SQLITE_IOERR_FSYNC, "磁盘出错"},
                  {SQLITE_READONLY, "只读"},      {SQLITE_CORRUPT, "损坏"},     {SQLITE_NOMEM, "内存不足"},
                  {SQLITE_BUSY, "锁定"},          {SQLITE_CANTOPEN, "无法打开"}};
    // Each code is injected for exactly one insert and healed right after, so no fault carries
    // into the next round.
    for (const auto& f : faults) {
        disk.fail(f.code);
        try {
            db->exec(QStringLiteral("INSERT INTO t (x) VALUES ('y')"));
            ADD_FAILURE() << f.code;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(f.chinese))) << f.code << e.message().toStdString();
        }
        disk.fail(0);
    }
    // Too big a value: the engine's limit, told in Chinese.
    db->exec(QStringLiteral("CREATE TABLE big (x BLOB)"));
    try {
        // A two-billion-byte value, which the engine refuses as too big without writing anything.
        db->scalar(QStringLiteral("SELECT zeroblob(2000000000)"));
        ADD_FAILURE() << "no limit";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("数据太大"))) << e.message().toStdString();
    }
}


// Runs only where a small file system is mounted for it (ZELQUA_TEST_FULL_DIR, for
// instance a tmpfs of 1 MB): every writer fails clearly and leaves the older files whole.
TEST_F(BadBackupTest, AFullDiskFailsEveryWriterAndKeepsTheOlderFiles)
{
    // The folder must lie on the small file system. The test needs a real full disk, not an
    // injected fault.
    const QString full = qEnvironmentVariable("ZELQUA_TEST_FULL_DIR");
    if (full.isEmpty())
        GTEST_SKIP() << "no small file system given in ZELQUA_TEST_FULL_DIR";
    // A temporary folder inside the small file system. All files below live in it and are removed
    // with it.
    QTemporaryDir dir(full + QStringLiteral("/zq-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("Default.ini"));
    const QString bak = dir.filePath(QStringLiteral("old.bak"));
    const QString frf = dir.filePath(QStringLiteral("t.frf"));
    writeAll(ini, "[a]\nk=old\n");
    writeAll(bak, "old backup");
    report::ReportTemplate t;
    t.ensureBand(report::BandType::MasterData, 8);
    // The saved template and its bytes are kept, so a failed later save can be compared against
    // them.
    report::SaveTemplate(t, frf);
    const QByteArray frfBefore = readAll(frf);
    {
        // Fills the disk: first in 64 KiB blocks until one is short or fails, then single bytes
        // for the up to 65535 bytes a block could not take.
        QFile filler(dir.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(65536, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        const QByteArray byte(1, 'f');
        while (filler.write(byte) == 1 && filler.flush()) {
        }
    }
    // The file list with the disk full, the filler included. Every writer below must leave exactly
    // this list.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    // Backing up onto an existing backup must throw and keep the old backup's bytes.
    EXPECT_THROW(BackupDatabaseTo(database(), bak), DbError);
    EXPECT_EQ(readAll(bak), QByteArray("old backup"));
    // A 5000-character value cannot fit, so the write reports false and leaves the old settings
    // file as it was.
    EXPECT_FALSE(IniFile(ini).writeString(QStringLiteral("a"), QStringLiteral("k"), QString(5000, QLatin1Char('n'))));
    EXPECT_EQ(readAll(ini), QByteArray("[a]\nk=old\n"));
    // A second band makes the template differ from the saved one, so a save would have to write
    // new bytes.
    t.ensureBand(report::BandType::PageHeader, 8);
    EXPECT_THROW(report::SaveTemplate(t, frf), report::TemplateError);
    EXPECT_EQ(readAll(frf), frfBefore);
    // gg_xtb now names only notes, so the exports below have a table to write.
    database().exec(QStringLiteral("DELETE FROM gg_xtb"));
    database().exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES ('notes', 'n', 'T')"));
    for (TransferFormat format : {TransferFormat::Dat, TransferFormat::Excel}) {
        const TransferOutcome out = ExportTables(database(), dir.path(), format);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(hasChinese(out.error)) << out.error.toStdString();
    }
    auto list = report::QueryDataSet(database(), QStringLiteral("SELECT txt FROM notes"));
    QString error;
    // The error is returned through the pointer and must be in Chinese.
    EXPECT_FALSE(office::WriteTableXlsx(dir.filePath(QStringLiteral("list.xlsx")), *list, office::XlsxTable(), &error));
    EXPECT_TRUE(hasChinese(error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before) << "a partial file was left behind";
    EXPECT_EQ(notes(), 200);

    // The console's script that cannot be saved says so.
    TSQL_YJ console;
    // A 100000-character script, far more than the full disk can take.
    console.Memo1->setPlainText(QString(100000, QLatin1Char('s')));
    dialogs.clear();
    dialogs.answerFile(dir.filePath(QStringLiteral("script.txt")));
    // Saving the script to a file on the full disk must be reported as a file that cannot be
    // saved.
    click(console, QStringLiteral("BitBtn2"));
    EXPECT_TRUE(dialogs.lastText().startsWith(q("文件无法保存："))) << dialogs.lastText().toStdString();
}

}  // namespace zq::test
