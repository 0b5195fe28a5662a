// Hostile and damaged input at the platform layer: every case ends in a defined
// result or a clear (Chinese) error, never a crash, a hang or a silently changed value.
#include "db/database.h"
#include "db/recordset.h"
#include "db/recordset_model.h"
#include "devices/device_error.h"
#include "devices/port_mapping.h"
#include "devices/raw_printer.h"
#include "devices/serial_port.h"
#include "money/decimal.h"
#include "office/table_files.h"
#include "office/workbook_reader.h"
#include "office/xlsx_writer.h"
#include "report/barcode.h"
#include "report/designer.h"
#include "report/report_engine.h"
#include "report/report_expression.h"
#include "report/report_output.h"
#include "report/report_renderer.h"
#include "report/report_template.h"
#include "settings/ini_file.h"
#include "shell/program_dir.h"
#include "text/gbk.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/test_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cmath>
#include <random>

namespace zq::test {
namespace {

// Builds a QString from UTF-8 bytes. Used where Chinese text comes from plain char literals.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
// ------------------------------------------------------------------ database

class BadDatabaseTest : public ::testing::Test {
protected:
    // Every database in a test lives in the temporary folder and shares one key. A file made with
    // create can therefore be reopened with open(options(name)).
    Database::Options options(const QString& name = QStringLiteral("shop.db")) const
    {
        Database::Options o;
        o.path = dir.filePath(name);
        o.key = QStringLiteral("钥匙");
        return o;
    }
    // Deleted with the fixture, together with every file the test made in it.
    QTemporaryDir dir;
};

// Each awkward text is inserted as a bound value and must read back unchanged. It must also be
// found again by equality as exactly one row.
TEST_F(BadDatabaseTest, AwkwardTextsRoundTripThroughBoundValuesUnchanged)
{
    auto db = Database::create(options());
    db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE)"));
    for (const auto& [label, text] : AwkwardTexts()) {
        SCOPED_TRACE(label);
        db->exec(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {text});
        // The id of the row just inserted, used to read that row back rather than any other.
        const qint64 id = db->lastInsertRowId();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM t WHERE id=?"), {id}).toString(), text);
        // Found again by the same text, and only that row.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t WHERE name=?"), {text}).toInt(), 1);
    }
    EXPECT_TRUE(db->tableExists(QStringLiteral("t")));
}

TEST_F(BadDatabaseTest, AwkwardTextsRoundTripThroughTheRecordCache)
{
    auto db = Database::create(options());
    db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, amount REAL)"));
    db->exec(QStringLiteral("INSERT INTO t (name, amount) VALUES ('x', 1)"));
    RecordSet rs;
    // The query exposes rowid as __rowid and names table t. This is what the cache's applyUpdates
    // below writes to.
    rs.openQuery(*db, QStringLiteral("SELECT rowid AS __rowid, * FROM t"), {}, QStringLiteral("t"));
    const auto texts = AwkwardTexts();
    for (const auto& [label, text] : texts)
        rs.setValue(rs.append(), QStringLiteral("name"), text);
    // Row 0, the original 'x' row, is overwritten with the last text. The read-back then has that
    // text at 0 and the appended texts at 1 onward.
    rs.setValue(0, QStringLiteral("name"), texts.last().second);
    rs.setValue(0, QStringLiteral("amount"), QStringLiteral("1e400"));  // a text in a number column stays a text
    rs.applyUpdates(*db);
    // After applyUpdates, no edits remain queued.
    EXPECT_FALSE(rs.hasPendingUpdates());
    RecordSet back;
    back.openQuery(*db, QStringLiteral("SELECT * FROM t ORDER BY id"));
    // One row per awkward text plus the original one.
    ASSERT_EQ(back.rowCount(), texts.size() + 1);
    EXPECT_EQ(back.value(0, QStringLiteral("name")).toString(), texts.last().second);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(back.value(i + 1, QStringLiteral("name")).toString(), texts.at(i).second) << texts.at(i).first;
    // What the database made of the text (an infinite REAL) cannot be added up: a clear error.
    EXPECT_THROW(back.sum(QStringLiteral("amount")), std::overflow_error);
}

TEST_F(BadDatabaseTest, GridNumberCellsRefuseTextsThatAreNoAmount)
{
    auto db = Database::create(options());
    db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, qty INTEGER, amount REAL)"));
    db->exec(QStringLiteral("INSERT INTO t (qty, amount) VALUES (1, 2.5)"));
    RecordSet rs;
    rs.openQuery(*db, QStringLiteral("SELECT rowid AS __rowid, qty, amount FROM t"), {}, QStringLiteral("t"));
    RecordSetModel model(&rs);
    // The model may show one column fewer than the record set, presumably hiding __rowid. In that
    // case each field index is shifted down by one: with fields __rowid, qty, amount, qty is field
    // 1 but model column 0.
    const int qty = rs.fieldIndex(QStringLiteral("qty")) - (model.columnCount() < rs.fieldCount() ? 1 : 0);
    const int amount = rs.fieldIndex(QStringLiteral("amount")) - (model.columnCount() < rs.fieldCount() ? 1 : 0);
    // Overflowing exponents, NaN and infinity, doubled signs, a comma decimal, letters, full-width
    // digits, hex notation and a 20-digit integer. Each must be refused in both number columns.
    for (const char* text : {"1e400", "-1e400", "1e300", "--1", "nan", "inf", "1,5", "abc", "１２", "0x10",
                             "99999999999999999999"}) {
        SCOPED_TRACE(text);
        for (int column : {qty, amount})
            EXPECT_FALSE(model.setData(model.index(0, column), QString::fromUtf8(text), Qt::EditRole));
    }
    // Spaces around a valid amount are accepted and trimmed, and 12.5 is stored.
    EXPECT_TRUE(model.setData(model.index(0, amount), QStringLiteral(" 12.5 "), Qt::EditRole));
    EXPECT_EQ(rs.value(0, QStringLiteral("amount")).toDouble(), 12.5);
    // The refused edits left qty at its original 1.
    EXPECT_EQ(rs.value(0, QStringLiteral("qty")).toInt(), 1);
    // After only refused edits and one good one, the column still adds up.
    EXPECT_NO_THROW(rs.sum(QStringLiteral("amount")));
}

TEST_F(BadDatabaseTest, DamagedFilesAreRefusedAtOpenWithAClearMessage)
{
    // A real shop file with enough rows to span many pages.
    {
        auto db = Database::create(options());
        db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
        Transaction tx(*db);
        // 400 rows of 300-character text make a file well over the 100000 bytes asserted below,
        // spread over many pages.
        for (int i = 0; i < 400; ++i)
            db->exec(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {QString(300, QChar(0x5A5A))});
        tx.commit();
        // Moves the write-ahead log into the main file. The copied bytes then hold every row;
        // otherwise part of the data could live only in the -wal file.
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // The good file's bytes, from which every damaged case below is cut.
    const QByteArray whole = readAll(options().path);
    ASSERT_GT(whole.size(), 100000);

    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"first 100 bytes", whole.left(100)},
        {"half the file", whole.left(whole.size() / 2)},
        {"first page zeroed", QByteArray(4096, '\0') + whole.mid(4096)},
        {"text file", QByteArray("[dbdz]\r\ndbmm=x\r\n").repeated(300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QStringLiteral("damaged.db");
        // Removes the previous case's file and any leftover -wal and -shm files. A stale log could
        // otherwise supply pages the damaged bytes lack.
        QFile::remove(dir.filePath(name));
        QFile::remove(dir.filePath(name + QStringLiteral("-wal")));
        QFile::remove(dir.filePath(name + QStringLiteral("-shm")));
        writeAll(dir.filePath(name), c.bytes);
        try {
            auto db = Database::open(options(name));
            // A file cut short may pass the first page: reading all of it must fail clearly.
            db->scalar(QStringLiteral("SELECT count(*) FROM t WHERE length(name) > 0"));
            db->scalar(QStringLiteral("SELECT max(name) FROM t"));
            ADD_FAILURE() << "damaged file read without an error";
        } catch (const DbError& e) {
            // Every refusal, at open or at the first read, must carry a Chinese message.
            EXPECT_TRUE(hasChinese(e.message())) << e.message().toStdString();
        }
        // Neither opening nor the failed reads may change the damaged file.
        EXPECT_EQ(readAll(dir.filePath(name)), c.bytes) << "the damaged file was written to";
    }
}

TEST_F(BadDatabaseTest, APathThatIsAFolderOrBelowAFileIsAClearError)
{
    // One name is a folder; the other lies below a plain file, so its parent cannot be a folder.
    QDir(dir.path()).mkdir(QStringLiteral("folder.db"));
    writeAll(dir.filePath(QStringLiteral("plain")), "x");
    for (const QString& name : {QStringLiteral("folder.db"), QStringLiteral("plain/below.db")}) {
        SCOPED_TRACE(name.toStdString());
        try {
            Database::open(options(name));
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(hasChinese(e.message())) << e.message().toStdString();
        }
    }
    // Creating a new database below a plain file is refused the same way.
    EXPECT_THROW(Database::create(options(QStringLiteral("plain/below.db"))), DbError);
}

// ------------------------------------------------------------------ settings file

TEST(BadSettingsFile, DamagedFilesGiveDefaultsAndAWriteKeepsEveryOtherLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Default.ini"));
    QByteArray binary;
    // 37 and 256 share no factor, so any 256 consecutive values of i give every byte value once.
    // The 4096 bytes therefore include NULs and every other byte.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 37 + 11) % 256));
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"binary with NULs", binary},
        {"cut in the middle of a line", QByteArray("[dbdz]\r\ndbmm=abc\r\n[xsd]\r\ntcq")},
        {"cut in a Chinese character", QByteArray("[gsxx]\nmc=\xE5\xA9\x9A\xE7")},
        {"lone brackets", QByteArray("[\n]\n[]\n=x\n==\nkey\n[[a]]\nk=v\n")},
        {"million-char line", QByteArray("[a]\nk=") + QByteArray(1000000, 'x') + "\n"},
        {"NUL in a value", QByteArray("[a]\nk=1\0002\n", 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeAll(path, c.bytes);
        IniFile ini(path);
        // No case holds a readable dbdz/none or xsd/tcq, so both reads must fall back to their
        // defaults.
        EXPECT_EQ(ini.readString(QStringLiteral("dbdz"), QStringLiteral("none"), QStringLiteral("默认")),
                  QStringLiteral("默认"));
        EXPECT_EQ(ini.readInt(QStringLiteral("xsd"), QStringLiteral("tcq"), 7), 7);
        // A write to a damaged file must still succeed.
        ASSERT_TRUE(ini.writeString(QStringLiteral("new"), QStringLiteral("key"), QStringLiteral("值")));
        const QByteArray after = readAll(path);
        // The new section and key appear intact somewhere in the rewritten file.
        EXPECT_TRUE(after.endsWith("[new]\nkey=值\n") || after.contains("[new]\nkey=值\n"));
        IniFile again(path);
        // The lookup here uses upper-case names for a lower-case section and key, so section and
        // key names must match regardless of case.
        EXPECT_EQ(again.readString(QStringLiteral("NEW"), QStringLiteral("KEY")), QStringLiteral("值"));
    }
}

TEST(BadSettingsFile, ValidFilesKeepTheirLinesWhenAKeyIsWritten)
{
    // Lines the program does not understand survive a write byte for byte.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Default.ini"));
    const QByteArray odd = QByteArray("[\n]\n[]\n=x\nkey\n[[a]]\nk=v\n; 注释 \\ \"q\"\n");
    writeAll(path, odd);
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString(QStringLiteral("new"), QStringLiteral("key"), QStringLiteral("v")));
    // The new key lands after the original bytes, which stay byte for byte at the start of the
    // file.
    EXPECT_TRUE(readAll(path).startsWith(odd));
}

TEST(BadSettingsFile, UnicodeFileOfWindowsNotepadIsReadAndKept)
{
    // Notepad's "Unicode" is UTF-16 with a byte order mark; it must not be taken for GBK
    // and then rewritten as garbage.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Default.ini"));
    const QString text = q("[gsxx]\r\nmc=婚纱店\r\n[dbdz]\r\ndbdz=D:\\数据\\data.db\r\n");
    // Writes the FF FE byte order mark, then the string's UTF-16 code units as they lie in memory.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    writeAll(path, utf16);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("gsxx"), QStringLiteral("mc")), q("婚纱店"));
    EXPECT_EQ(ini.readString(QStringLiteral("dbdz"), QStringLiteral("dbdz")), q("D:\\数据\\data.db"));
    // A new key is added to an existing section; the reread checks that the old key beside it
    // survived.
    ASSERT_TRUE(ini.writeString(QStringLiteral("gsxx"), QStringLiteral("dh"), QStringLiteral("123")));
    IniFile again(path);
    EXPECT_EQ(again.readString(QStringLiteral("gsxx"), QStringLiteral("mc")), q("婚纱店"));
    EXPECT_EQ(again.readString(QStringLiteral("gsxx"), QStringLiteral("dh")), QStringLiteral("123"));
}

TEST(BadSettingsFile, AwkwardValuesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Default.ini"));
    for (const auto& [label, text] : AwkwardTexts()) {
        SCOPED_TRACE(label);
        // Texts holding NUL are skipped here and tried separately after the loop.
        if (text.contains(QChar(0)))
            continue;  // a NUL cannot live in a line of text; refused or cut, never a crash
        ASSERT_TRUE(IniFile(path).writeString(QStringLiteral("a"), QStringLiteral("k"), text));
        // Read back trimmed, so leading and trailing blanks are not kept.
        EXPECT_EQ(IniFile(path).readString(QStringLiteral("a"), QStringLiteral("k")), text.trimmed());
    }
    // Goes to its own key, so k keeps the loop's last value. Only the absence of a crash is
    // checked.
    IniFile(path).writeString(QStringLiteral("a"), QStringLiteral("nul"), QString::fromUtf16(u"a\u0000b", 3));
    EXPECT_NO_FATAL_FAILURE(IniFile(path).readString(QStringLiteral("a"), QStringLiteral("nul")));
    // k still holds the loop's last text, a 10000-character string, so the NUL write did not touch
    // it.
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("a"), QStringLiteral("k")), QString(10000, QChar(0x7EB1)));
}

TEST(BadSettingsFile, AFolderInPlaceOfTheFileIsNeitherReadNorReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Default.ini"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Default.ini")));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    // The write fails and leaves the folder in place rather than replacing it with a file.
    EXPECT_FALSE(ini.writeString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// ------------------------------------------------------------------ numbers

TEST(BadNumbers, DecimalTextsThatAreNoAmountAreRefused)
{
    for (const char* text : {"1e400", "-1e400", "1e-400x", "--1", "+-1", "1-", "nan", "NaN", "inf", "-inf",
                             "infinity", "0x10", "1_000", "１２", "1.2e3.4", "\t", "1\n2", "e", ".e1",
                             "99999999999999999999999999999999999999999999999999"}) {
        SCOPED_TRACE(text);
        // Each text must be refused both ways: parse gives an empty optional and fromString
        // throws.
        EXPECT_FALSE(Decimal::parse(QString::fromUtf8(text)).has_value());
        EXPECT_ANY_THROW(Decimal::fromString(QString::fromUtf8(text)));
    }
    // A tiny exponent is simply zero, a long fraction is rounded: both are amounts.
    EXPECT_EQ(Decimal::parse(u"1e-400")->raw(), 0);
    // Ten thousand 1s after the point round to raw 1111, so four decimal places are kept.
    EXPECT_EQ(Decimal::parse(QString(QStringLiteral("0.") + QString(10000, QLatin1Char('1'))))->raw(), 1111);
    // A 10000-digit integer is out of range and refused, not rounded.
    EXPECT_FALSE(Decimal::parse(QString(10000, QLatin1Char('9'))).has_value());
    // NaN, infinity and 1e300 have no Decimal value; each throws.
    EXPECT_ANY_THROW(Decimal::fromDouble(std::nan("")));
    EXPECT_ANY_THROW(Decimal::fromDouble(HUGE_VAL));
    EXPECT_ANY_THROW(Decimal::fromDouble(1e300));
}

// ------------------------------------------------------------------ GBK

TEST(BadText, GbkHelpersTakeAnyText)
{
    for (const auto& [label, text] : AwkwardTexts()) {
        SCOPED_TRACE(label);
        bool ok = true;
        const QByteArray bytes = ToGbk(text, &ok);
        // Conversion reports failure only for texts whose label says they lie outside GBK.
        EXPECT_EQ(ok, !QString(label).contains(QLatin1String("outside GBK")));
        EXPECT_EQ(GbkLength(text), bytes.size());
        // Widths include negative, zero and far past any text's length.
        for (int width : {-5, 0, 1, 3, 40, 100000}) {
            const QString left = GbkLeft(text, width);
            const QString right = GbkRight(text, width);
            // Exact widths are checked only when the text converts and has at least width bytes.
            // The other widths only have to return without a crash.
            if (ok && width >= 0 && bytes.size() >= width) {
                EXPECT_EQ(GbkLength(left), width);
                EXPECT_EQ(GbkLength(right), width);
            }
        }
    }
    // Half a surrogate pair (a broken paste) is never a crash.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("a");
    bool ok = true;
    EXPECT_TRUE(ToGbk(lone, &ok).endsWith('a'));
    // A single byte with nothing after it. The check fails only when the result is null while ok
    // still reports success.
    EXPECT_FALSE(FromGbk(QByteArray("\x81", 1), &ok).isNull() && ok);
}

// ------------------------------------------------------------------ ports

TEST(BadPorts, PortNamesOutsideTheKnownSetAreNotSetUp)
{
    const struct {
        const char* name;
        const char* target;
    } cases[] = {
        {"COM1", "/dev/ttyS0"}, {" com2 ", "/dev/ttyS1"}, {"COM99", "/dev/ttyS98"}, {"COM0", ""},
        {"COMx", ""},           {"COM", ""},              {"COM100", ""},           {"COM-1", ""},
        {"COM1x", ""},          {"LPT0", ""},             {"LPT1", "/dev/usb/lp0"}, {"/dev/ttyS0", ""},
        {"", ""},               {"ＣＯＭ1", ""},          {"COM01", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultPortTarget(QString::fromUtf8(c.name)), QString::fromUtf8(c.target));
    }
}

TEST(BadPorts, SerialLineRefusesWhatItCannotOpenAndStaysClosed)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("plain")), "not a tty");
    const QString plain = dir.filePath(QStringLiteral("plain"));
    const QString folder = dir.path();
    // COM7 points to a plain file, COM8 to a folder and COM9 to a target that is no path; every
    // other name keeps its default target.
    SetPortMapping([&](const QString& name) -> QString {
        if (name == QLatin1String("COM7"))
            return plain;
        if (name == QLatin1String("COM8"))
            return folder;
        if (name == QLatin1String("COM9"))
            return QStringLiteral("cups:");
        return DefaultPortTarget(name);
    });
    SerialPort line;
    const struct {
        int port;
        int baud;
    } cases[] = {{0, 9600}, {-1, 9600}, {99, 9600}, {1, 0}, {1, -9600}, {7, 9600}, {8, 9600}, {9, 9600},
                 {2000000000, 9600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + " " + std::to_string(c.baud));
        EXPECT_FALSE(line.com_init(c.port, c.baud));
        EXPECT_FALSE(line.isOpen());
        // Sending on a line that never opened fails; com_rest is then called after each refused
        // case.
        EXPECT_FALSE(line.com_send(QByteArray("\x1B\x70\x00", 3)));
        line.com_rest();
    }
    // An empty function puts the default mapping back, so later tests see the normal targets.
    SetPortMapping({});
    // The plain file opened as COM7 was not written to.
    EXPECT_EQ(readAll(plain), QByteArray("not a tty"));
}

TEST(BadPorts, RawPrinterPortsThatCannotBeWrittenAreDeviceErrorsInChinese)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("plain")), "");
    // LPT1 points to a folder, LPT2 into a folder that does not exist, and LPT3 below a plain
    // file.
    SetPortMapping([&](const QString& name) -> QString {
        if (name == QLatin1String("LPT1"))
            return dir.path();  // a folder
        if (name == QLatin1String("LPT2"))
            return dir.filePath(QStringLiteral("missing/lp0"));
        if (name == QLatin1String("LPT3"))
            return dir.filePath(QStringLiteral("plain/below"));
        return DefaultPortTarget(name);
    });
    RawPrinter printer;
    for (const char* port : {"LPT1", "LPT2", "LPT3", "LPT0", "COMx", "", "PRN"}) {
        SCOPED_TRACE(port);
        try {
            printer.writeToPort(QString::fromUtf8(port), QByteArray("\x1B\x70", 2));
            ADD_FAILURE() << "written";
        } catch (const DeviceError& e) {
            EXPECT_TRUE(hasChinese(e.message())) << e.message().toStdString();
        }
    }
    SetPortMapping({});
    // Writing to LPT2 did not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

// ------------------------------------------------------------------ program folder paths

TEST(BadPaths, OddNamesAreResolvedWithoutHarm)
{
    TempProgramDir home;
    for (const QString& name :
         {QString(), QStringLiteral(".."), QStringLiteral("..\\..\\..\\etc"), QString(10000, QLatin1Char('a')),
          QString(300, QLatin1Char('/')), QString::fromUtf16(u"a\u0000b", 3), q("打印\\格式\\模板.frf"),
          QStringLiteral("\\\\server\\share\\x.db")}) {
        const QString resolved = ResolvePath(name);
        // No resolved path keeps a backslash, not even for an empty name, a NUL or a name starting
        // with two backslashes. Only 80 characters are printed on failure.
        EXPECT_FALSE(resolved.contains(QLatin1Char('\\'))) << resolved.left(80).toStdString();
    }
}

// ------------------------------------------------------------------ table files

TEST(BadTableFiles, LongAndAwkwardValuesRoundTripThroughADatFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dat"));
    TableData data;
    data.table = QStringLiteral("t");
    data.columns = {QStringLiteral("id"), QStringLiteral("text")};
    data.types = {QStringLiteral("INTEGER"), QStringLiteral("TEXT")};
    for (const auto& [label, text] : AwkwardTexts())
        data.rows << QVariantList{qlonglong(data.rows.size() + 1), text};
    // A final row of one million characters tests a very long line in the file.
    data.rows << QVariantList{qlonglong(99), QString(1000000, QChar(0x5A5A))};
    WriteDatFile(path, data);
    const TableData back = ReadDatFile(path);
    ASSERT_EQ(back.rows.size(), data.rows.size());
    for (int i = 0; i < data.rows.size(); ++i)
        EXPECT_EQ(back.rows.at(i).at(1).toString(), data.rows.at(i).at(1).toString()) << i;
}

TEST(BadTableFiles, DamagedDatFilesAreRefusedWithAClearMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dat"));
    TableData data;
    data.table = QStringLiteral("t");
    data.columns = {QStringLiteral("a"), QStringLiteral("b")};
    data.types = {QStringLiteral("TEXT"), QStringLiteral("REAL")};
    data.rows = {{QStringLiteral("x"), 1.5}, {QStringLiteral("y"), 2.5}};
    WriteDatFile(path, data);
    const QByteArray good = readAll(path);
    // The first line with its newline. Several cases put damage after this valid header.
    const QByteArray header = good.left(good.indexOf('\n') + 1);
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", header},
        {"cut inside a row", good.left(good.size() - 4)},
        {"million-char garbage line", header + QByteArray(1000000, '[') + "\n"},
        {"million-char header", QByteArray(1000000, '{') + "\n"},
        {"row of another width", header + "[\"x\"]\n[\"y\",1,2]\n"},
        {"a row that is no array", header + "{\"a\":1}\n[\"y\",1]\n"},
        {"binary", QByteArray(5000, '\xFF')},
        {"NUL bytes", header + QByteArray(200, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeAll(path, c.bytes);
        try {
            ReadDatFile(path);
            ADD_FAILURE() << "read";
        } catch (const TableFileError& e) {
            EXPECT_TRUE(hasChinese(e.message())) << e.message().toStdString();
        }
    }
    // A folder given as the file path is refused with the same error type.
    EXPECT_THROW(ReadDatFile(dir.path()), TableFileError);
}

TEST(BadTableFiles, FailedWritesLeaveTheOldFileWhole)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("plain")), "x");
    TableData data;
    data.table = QStringLiteral("t");
    data.columns = {QStringLiteral("a")};
    data.rows = {{QStringLiteral("x")}};
    // Neither format can be written below a plain file.
    EXPECT_THROW(WriteDatFile(dir.filePath(QStringLiteral("plain/t.dat")), data), TableFileError);
    EXPECT_THROW(WriteSheetFile(dir.filePath(QStringLiteral("plain/t.xlsx")), data), TableFileError);

    // A sheet the workbook format cannot hold is an error, not a quietly shortened file.
    const QString sheet = dir.filePath(QStringLiteral("t.xlsx"));
    WriteSheetFile(sheet, data);
    const QByteArray before = readAll(sheet);
    TableData tooLong = data;
    // 40000 characters exceed the 32767 a workbook cell can hold.
    tooLong.rows = {{QString(40000, QLatin1Char('x'))}};
    EXPECT_THROW(WriteSheetFile(sheet, tooLong), TableFileError);
    // The good file written above is unchanged after the refused write.
    EXPECT_EQ(readAll(sheet), before);
    TableData tooWide = data;
    // The one existing column plus 16384 more gives 16385 columns, one past the 16384 a sheet can
    // hold.
    for (int c = 1; c <= 16384; ++c)
        tooWide.columns << QStringLiteral("c%1").arg(c);
    EXPECT_THROW(WriteSheetFile(sheet, tooWide), TableFileError);
    EXPECT_EQ(readAll(sheet), before);
    // Only plain and t.xlsx remain, so the refused writes left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "a temporary file was left behind";
}

TEST(BadTableFiles, ListExportsTheWorkbookCannotHoldFailAndKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(q("列表.xlsx"));
    auto list = std::make_shared<report::MemoryDataSet>();
    report::ReportField field;
    field.name = QStringLiteral("MC");
    field.label = q("名称");
    list->addField(field);
    for (const auto& [label, text] : AwkwardTexts())
        list->addRow({text});
    QString error;
    // Writes a valid workbook of the awkward texts first, so the later failures can be checked
    // against its bytes.
    ASSERT_TRUE(office::WriteTableXlsx(path, *list, office::XlsxTable(), &error)) << error.toStdString();
    const QByteArray before = readAll(path);
    // A folder in the file's place is not replaced.
    QDir(dir.path()).mkdir(QStringLiteral("d.xlsx"));
    EXPECT_FALSE(office::WriteTableXlsx(dir.filePath(QStringLiteral("d.xlsx")), *list, office::XlsxTable(), &error));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("d.xlsx"))).isDir());
    // One 40000-character value makes the whole list impossible to export.
    list->addRow({QString(40000, QLatin1Char('x'))});
    EXPECT_FALSE(office::WriteTableXlsx(path, *list, office::XlsxTable(), &error));
    // The message is in Chinese and names the file that was not written.
    EXPECT_TRUE(hasChinese(error) && error.contains(q("列表.xlsx"))) << error.toStdString();
    EXPECT_EQ(readAll(path), before);
    // QDir::Hidden also counts hidden temporary files; only the list file may be there, since
    // d.xlsx is a folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left behind";
}

// A workbook built by hand from its parts, to reach shapes no writer produces.
void writeZip(const QString& path, const QList<std::pair<const char*, QByteArray>>& entries)
{
    // APPEND_STATUS_CREATE starts a new archive at path. Callers remove any old file first.
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
        // Each entry is stored with deflate at level 6 under the exact name given.
        ASSERT_EQ(zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
        zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// A minimal workbook listing one sheet under relation rId1. Cases add parts to it.
const QByteArray kWorkbook =
    "<workbook xmlns:r=\"r\"><sheets><sheet name=\"s\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Points rId1 at xl/worksheets/sheet1.xml, the part the cases supply or leave out.
const QByteArray kRels =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

// Wraps the given row XML in a worksheet's sheetData element.
QByteArray sheetXml(const QByteArray& rows)
{
    return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

TEST(BadWorkbooks, TenThousandColumnsAreRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
    TableData data;
    for (int c = 0; c < 10000; ++c)
        data.columns << QStringLiteral("c%1").arg(c);
    data.rows = {{1.5}};
    WriteSheetFile(path, data);
    const QList<QVariantList> rows = ReadWorkbookSheet(path);
    // One header row of column names plus one data row.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).size(), 10000);
    EXPECT_EQ(rows.at(0).last().toString(), QStringLiteral("c9999"));
    // The data cell comes back as a number, not as text.
    EXPECT_EQ(rows.at(1).at(0).toDouble(), 1.5);
}

TEST(BadWorkbooks, DamagedOrHostileWorkbooksAreRefusedWithAClearMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xlsx"));
    const struct {
        const char* label;
        QList<std::pair<const char*, QByteArray>> entries;
    } cases[] = {
        {"no entries", {{"readme.txt", "x"}}},
        {"no sheets", {{"xl/workbook.xml", "<workbook><sheets/></workbook>"}}},
        {"sheet part missing", {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels}}},
        {"broken sheet XML",
         {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
          {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c"}}},
        {"shared string out of range",
         {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
          {"xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>")}}},
        // A cell or row far past what a workbook can hold must not make the reader fill
        // billions of empty cells.
        {"cell reference past the last column",
         {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
          {"xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"ZZZZZZ1\"><v>1</v></c></row>")}}},
        {"cell reference that overflows",
         {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
          {"xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZ1\"><v>1</v></c></row>")}}},
        {"row number past the last row",
         {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
          {"xl/worksheets/sheet1.xml", sheetXml("<row r=\"2000000000\"><c r=\"A1\"><v>1</v></c></row>")}}},
    };
    // Each case is written as a new archive and must be refused with a Chinese WorkbookError.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(path);
        writeZip(path, c.entries);
        try {
            ReadWorkbookSheet(path);
            ADD_FAILURE() << "read";
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(hasChinese(e.message())) << e.message().toStdString();
        }
    }
    // An empty file, short byte strings that begin like archives but are not whole ones, and
    // 100000 letters.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("PK"), QByteArray("PK\x03\x04garbage", 11),
                                    QByteArray("\xD0\xCF\x11\xE0garbage", 11), QByteArray(100000, 'a')}) {
        writeAll(path, bytes);
        EXPECT_THROW(ReadWorkbookSheet(path), WorkbookError);
    }
    // A folder and a missing file are refused with the same error type.
    EXPECT_THROW(ReadWorkbookSheet(dir.path()), WorkbookError);
    EXPECT_THROW(ReadWorkbookSheet(dir.filePath(QStringLiteral("missing.xlsx"))), WorkbookError);
}

// Damaged copies of good files: bytes overwritten, cut short, or a block repeated,
// with a fixed seed so that a failure can be replayed.
QList<QByteArray> damagedCopies(const QByteArray& good, int count)
{
    std::mt19937 random(20261212);
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes = good;
        // i % 3 rotates the damage: overwritten bytes, a cut, or a repeated block. 300 copies give
        // 100 of each.
        switch (i % 3) {
        case 0:
            // The bound is drawn afresh on each pass, so the number of overwritten bytes varies.
            // Since n starts at 0, it is always at least one.
            for (int n = 0; n < 1 + int(random() % 8); ++n)
                bytes[int(random() % bytes.size())] = char(random() % 256);
            break;
        case 1:
            // The new length is below the old size, so every cut copy is shorter than the good
            // file.
            bytes.truncate(int(random() % bytes.size()));
            break;
        default: {
            const int at = int(random() % bytes.size());
            // Repeats a block of 1 to 64 bytes in place; mid stops at the end of the data if the
            // block would run past it.
            bytes.insert(at, bytes.mid(at, 1 + int(random() % 64)));
            break;
        }
        }
        out << bytes;
    }
    return out;
}

TEST(BadWorkbooks, DamagedCopiesOfAGoodWorkbookNeverCrashTheReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    TableData data;
    data.columns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("SJ")};
    for (int r = 0; r < 30; ++r)
        data.rows << QVariantList{QStringLiteral("%1").arg(r), q("婚纱礼服"), 1280.5 + r};
    WriteSheetFile(path, data);
    const QByteArray good = readAll(path);
    int refused = 0;
    // Any copy may be read or refused, but a refusal must be a WorkbookError with a Chinese
    // message.
    for (const QByteArray& bytes : damagedCopies(good, 300)) {
        writeAll(path, bytes);
        try {
            ReadWorkbookSheet(path);
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(hasChinese(e.message())) << e.message().toStdString();
            ++refused;
        }
    }
    // More than 50 of the 300 damaged copies must be detected as damaged.
    EXPECT_GT(refused, 50);
}

TEST(BadTableFiles, DamagedCopiesOfAGoodDatFileAreReadWholeOrRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dat"));
    TableData data;
    data.table = QStringLiteral("t");
    data.columns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("SJ")};
    data.types = {QStringLiteral("TEXT"), QStringLiteral("TEXT"), QStringLiteral("REAL")};
    for (int r = 0; r < 30; ++r)
        data.rows << QVariantList{QStringLiteral("%1").arg(r), q("婚纱\"礼服\""), 1280.5 + r};
    WriteDatFile(path, data);
    const QByteArray good = readAll(path);
    for (const QByteArray& bytes : damagedCopies(good, 300)) {
        writeAll(path, bytes);
        try {
            const TableData back = ReadDatFile(path);
            EXPECT_EQ(back.rows.size(), 30);  // never a file cut short taken for a whole one
            for (const QVariantList& row : back.rows)
                EXPECT_EQ(row.size(), 3);
        } catch (const TableFileError& e) {
            EXPECT_TRUE(hasChinese(e.message()));
        }
    }
}

// ------------------------------------------------------------------ report templates

QByteArray templateXml(const QByteArray& page, const QByteArray& band, const QByteArray& object)
{
    // One masterData band holding one text object that prints [NAME]. The three arguments are
    // spliced into the page, band and object attributes.
    return "<?xml version=\"1.0\"?><zqreport version=\"1\"><page " + page + "/><band type=\"masterData\" " + band +
           "><text name=\"t\" " + object + ">[NAME]</text></band></zqreport>";
}

TEST(BadTemplates, HostileSizesAreRefusedOrLaidOutOnFinitePages)
{
    const QByteArray okPage = "paper=\"A4\"";
    const QByteArray okBand = "height=\"8\"";
    const QByteArray okObject = "x=\"0\" y=\"0\" w=\"50\" h=\"6\"";
    const struct {
        const char* label;
        QByteArray xml;
    } cases[] = {
        {"huge custom paper", templateXml("paper=\"Custom\" width=\"1e300\" height=\"1e300\"", okBand, okObject)},
        {"infinite paper", templateXml("paper=\"Custom\" width=\"inf\" height=\"297\"", okBand, okObject)},
        {"paper of no number", templateXml("paper=\"Custom\" width=\"nan\" height=\"nan\"", okBand, okObject)},
        {"negative margins", templateXml("paper=\"A4\" left=\"-500\" top=\"-500\" right=\"-9\" bottom=\"-9\"", okBand,
                                         okObject)},
        {"margins wider than the paper",
         templateXml("paper=\"A4\" left=\"300\" top=\"400\" right=\"300\" bottom=\"400\"", okBand, okObject)},
        {"band taller than the page", templateXml(okPage, "height=\"5000\"", okObject)},
        {"band of no height", templateXml(okPage, "height=\"0\"", okObject)},
        {"negative band", templateXml(okPage, "height=\"-20\"", okObject)},
        {"band of no number", templateXml(okPage, "height=\"nan\"", okObject)},
        {"stretching band", templateXml(okPage, "height=\"8\" stretch=\"true\"", okObject + " wrap=\"true\"")},
        {"huge object", templateXml(okPage, okBand, "x=\"-1e300\" y=\"1e300\" w=\"1e308\" h=\"1e308\"")},
        {"object of no number", templateXml(okPage, okBand, "x=\"nan\" y=\"nan\" w=\"nan\" h=\"nan\"")},
        {"huge font", templateXml(okPage, okBand, okObject + " size=\"100000\"")},
        {"negative font", templateXml(okPage, okBand, okObject + " size=\"-10\"")},
        {"font of no size", templateXml(okPage, okBand, okObject + " size=\"0\"")},
        {"huge frame", templateXml(okPage, okBand, okObject + " frame=\"ltrb\" frameWidth=\"1e300\"")},
    };
    // 60 rows of 200 characters each, enough to need several pages and wrapping.
    auto data = std::make_shared<report::MemoryDataSet>();
    report::ReportField name;
    name.name = QStringLiteral("NAME");
    data->addField(name);
    for (int i = 0; i < 60; ++i)
        data->addRow({QString(200, QChar(0x7EB1))});
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        report::ReportTemplate t;
        try {
            // A template may be refused at load with a Chinese message; otherwise it must lay out.
            t = report::TemplateFromXml(c.xml, QStringLiteral("bad.frf"));
        } catch (const report::TemplateError& e) {
            EXPECT_TRUE(hasChinese(e.message()));
            continue;
        }
        report::ReportContext context;
        context.setMaster(data);
        const report::ReportDocument doc = report::LayoutReport(t, context);
        EXPECT_GE(doc.pageCount(), 1);
        // With 60 rows, a page count between 1 and 61 shows that layout neither drops all output
        // nor runs on without end.
        EXPECT_LE(doc.pageCount(), 61);
        QString error;
        // The PDF result and the page images are not checked; both calls only have to return.
        report::WritePdf(doc, dir.filePath(QStringLiteral("out.pdf")), &error);
        for (int p = 0; p < qMin(2, doc.pageCount()); ++p)
            report::RenderPageImage(doc, p, 20);
    }
}

TEST(BadTemplates, DamagedTemplateFilesNameTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("坏模板.frf"));
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("   \n"), QByteArray("<report"), QByteArray(100000, '<'),
          QByteArray("<?xml version=\"1.0\"?><other/>"), QByteArray("\xFF\xFE<\0r\0", 6),
          templateXml("paper=\"A4\"", "height=\"8\"", "x=\"a\"").left(120),
          QByteArray("<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                     "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><report>&c;</report>")}) {
        SCOPED_TRACE(bytes.left(30).toStdString());
        writeAll(path, bytes);
        try {
            report::LoadTemplate(path);
            ADD_FAILURE() << "loaded";
        } catch (const report::TemplateError& e) {
            // Every refusal names the file, whatever the damage.
            EXPECT_TRUE(e.message().contains(QStringLiteral("坏模板.frf"))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(report::LoadTemplate(dir.path()), report::TemplateError);
    // Saving into folders that do not exist is refused rather than creating them.
    EXPECT_THROW(report::SaveTemplate(report::ReportTemplate(), dir.filePath(QStringLiteral("x/y/z.frf"))),
                 report::TemplateError);
}

TEST(BadTemplates, DamagedCopiesOfAGoodTemplateLoadOrNameTheFile)
{
    report::ReportTemplate t = report::TemplateFromXml(
        templateXml("paper=\"A4\" left=\"5\"", "height=\"8\"", "x=\"0\" y=\"0\" w=\"50\" h=\"6\" size=\"12\""),
        QStringLiteral("t.frf"));
    // Adds a page header band of height 10 holding a copy of the master band's object, so the
    // saved XML has two bands to damage.
    t.ensureBand(report::BandType::PageHeader, 10).objects << t.bands[0].objects[0];
    const QByteArray good = report::TemplateToXml(t);
    auto data = std::make_shared<report::MemoryDataSet>();
    report::ReportField name;
    name.name = QStringLiteral("NAME");
    data->addField(name);
    data->addRow({q("婚纱")});
    report::ReportContext context;
    context.setMaster(data);
    for (const QByteArray& bytes : damagedCopies(good, 300)) {
        try {
            const report::ReportTemplate damaged = report::TemplateFromXml(bytes, QStringLiteral("t.frf"));
            const report::ReportDocument doc = report::LayoutReport(damaged, context);
            EXPECT_GE(doc.pageCount(), 1);
        } catch (const report::TemplateError& e) {
            // A damaged copy either lays out to at least one page or is refused with the file
            // name.
            EXPECT_TRUE(e.message().contains(QStringLiteral("t.frf")));
        }
    }
}

// A source that knows one field and sums nothing.
struct OneField : report::ValueSource {
    // Only JE is known, matched without regard to case. Its value 1e300 makes JE*JE overflow.
    QVariant lookup(const QString& name, bool* found) const override
    {
        *found = name.compare(QLatin1String("JE"), Qt::CaseInsensitive) == 0;
        return *found ? QVariant(1e300) : QVariant();
    }
    // Every aggregate returns 1e308, so SUM(JE)*10 overflows as well.
    QVariant aggregate(const QString&, const QString&) const override { return 1e308; }
};

TEST(BadTemplates, HostileExpressionsAndFormatsGiveAText)
{
    const OneField source;
    // 100000 levels of parentheses around a single 1, deep enough to test unbounded recursion.
    const QString deep = QString(100000, QLatin1Char('(')) + QStringLiteral("1") + QString(100000, QLatin1Char(')'));
    for (const QString& expression :
         {deep, QString(100000, QLatin1Char('(')), QString(100000, QLatin1Char('-')) + QStringLiteral("1"),
          QStringLiteral("1/0"), QStringLiteral("0/0"), QStringLiteral("1e400"), QStringLiteral("--1"),
          QStringLiteral("JE*JE"), QStringLiteral("SUM("), QStringLiteral("SUM(JE)*10"), QStringLiteral("COUNT("),
          QStringLiteral("FORMATFLOAT('#0.00', JE*JE)"), QStringLiteral("FORMATDATETIME('yyyy', 'x')"),
          QStringLiteral("'unterminated"), QStringLiteral("1+"), QString(), QString(10000, QChar(0x7EB1)),
          QString::fromUtf16(u"J\u0000E", 3)}) {
        SCOPED_TRACE(expression.left(30).toStdString());
        QString error;
        const QVariant v = report::EvaluateExpression(expression, source, &error);
        // The result, whatever it is, must also pass through both formats without a crash.
        report::FormatValue(v, QStringLiteral("#,##0.00"));
        report::FormatValue(v, QString());
    }
    const QString text = QString(10000, QLatin1Char('[')) + QStringLiteral("JE") + QString(10000, QLatin1Char(']'));
    // 10000 brackets on each side of the only known field name.
    report::ExpandText(text, QStringLiteral("#0.00"), source);
    // Includes both infinities, NaN and the smallest subnormal double.
    for (const double value : {1e300, -1e300, std::nan(""), HUGE_VAL, -HUGE_VAL, 5e-324, 9.2233720368547758e18}) {
        for (const char* pattern : {"#0.00", "#,##0.00", "0", "0.00元", "#,##0.000000000000000000000000", "", "%s%n"})
            report::FormatNumber(value, QString::fromLatin1(pattern));
        report::ExactSum sum;
        sum.add(value);
        sum.add(QStringLiteral("1e400"));
        sum.add(QStringLiteral("--1"));
        // Even with NaN added and two texts that are no numbers, the sum never comes out as NaN.
        EXPECT_FALSE(std::isnan(sum.value()));
    }
    report::FormatDateTime(QDateTime(), QStringLiteral("yyyy-mm-dd"));
    report::FormatDateTime(QDateTime::currentDateTime(), QString(10000, QLatin1Char('y')));
}

TEST(BadTemplates, BarcodesOfDataTheyCannotCarryAreEmptyNotACrash)
{
    // Every listed type, plus PDF417 and an empty type name.
    for (const QString& type : report::BarcodeTypes() + QStringList{QStringLiteral("PDF417"), QString()}) {
        for (const QString& data : {QString(), QStringLiteral("abc"), q("婚纱"), QString::fromUtf16(u"1\u00002", 3),
                                    QString(10000, QLatin1Char('9')), QString(3000, QChar(0x7EB1)),
                                    QStringLiteral("123456789012")}) {
            SCOPED_TRACE((type + QLatin1Char(' ') + data.left(12)).toStdString());
            QString error;
            const QImage image = report::RenderBarcode(type, data, &error);
            // An empty image must come with an error text; images that were drawn are not
            // examined.
            if (image.isNull()) {
                EXPECT_FALSE(error.isEmpty());
            }
        }
    }
}

TEST(BadTemplates, FieldsTheDataLacksPrintEmptyAndTheDesignerSaysWhich)
{
    report::ReportTemplate t = report::TemplateFromXml(
        templateXml("paper=\"A4\"", "height=\"8\"", "x=\"0\" y=\"0\" w=\"50\" h=\"6\""), QStringLiteral("t.frf"));
    // Known and unknown fields, a field of a second data set, the page number, a sum and a cut-off
    // function call.
    t.bands[0].objects[0].text = QStringLiteral("[NAME]|[NOPE]|[BM_GSXX.MC]|[BM_GSXX.XX]|[PAGE#]|[SUM(JE)]|[LEFT(");
    auto data = std::make_shared<report::MemoryDataSet>();
    for (const char* f : {"NAME", "JE"}) {
        report::ReportField field;
        field.name = QString::fromLatin1(f);
        data->addField(field);
    }
    data->addRow({QStringLiteral("婚纱"), 10});
    auto company = std::make_shared<report::MemoryDataSet>();
    report::ReportField mc;
    mc.name = QStringLiteral("MC");
    company->addField(mc);
    company->addRow({QStringLiteral("本店")});
    report::ReportContext context;
    context.setMaster(data);
    context.addDataSet(QStringLiteral("BM_GSXX"), company);

    // Only NOPE and BM_GSXX.XX are reported. The page number, the sum and the cut call are not
    // counted as unknown names.
    EXPECT_EQ(report::UnknownNames(t, context), (QStringList{QStringLiteral("NOPE"), QStringLiteral("BM_GSXX.XX")}));
    const report::ReportDocument doc = report::LayoutReport(t, context);
    ASSERT_EQ(doc.pageCount(), 1);
    // NAME gives the first value, NOPE nothing, BM_GSXX.MC the company name, BM_GSXX.XX nothing,
    // PAGE# 1 and SUM(JE) 10.
    EXPECT_TRUE(doc.pages[0].texts().join(QString()).startsWith(q("婚纱||本店||1|10|"))) << doc.pages[0].texts().join(QString()).toStdString();

    FakeDialogs dialogs;
    report::RecordingReportOutput output;
    report::ReportDesigner designer(QStringLiteral("t.frf"), t, context);
    auto* preview = designer.findChild<QToolButton*>(QStringLiteral("DesignerPreview"));
    ASSERT_NE(preview, nullptr);
    preview->click();
    ASSERT_EQ(output.entries.size(), 1);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MsgIcon::Warning);
    // The warning lists both unknown names in order, joined by the Chinese list mark.
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("NOPE、BM_GSXX.XX"))) << dialogs.lastText().toStdString();

    // Designing without any data to compare against warns of nothing.
    dialogs.clear();
    // A designer with an empty context has no data to compare against.
    report::ReportDesigner bare(QStringLiteral("t.frf"), t, report::ReportContext());
    bare.findChild<QToolButton*>(QStringLiteral("DesignerPreview"))->click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The bare preview still produced output, the second entry recorded.
    EXPECT_EQ(output.entries.size(), 2);
}

}  // namespace
}  // namespace zq::test
