// Workbooks and table files made to exhaust the memory, and values that do not fit
// their columns: refused or read within bounds, the tables as they were.
#include "db/database.h"
#include "office/table_files.h"
#include "office/workbook_reader.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"
#include "table_transfer.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zq::test {

namespace {

QList<ZipEntry> workbookAround(ZipEntry sheet)
{
    return {FixedZipEntry("xl/workbook.xml", "<workbook><sheets><sheet name=\"sheet1\" sheetId=\"1\" id=\"rId1\"/></sheets></workbook>"),
            FixedZipEntry("xl/_rels/workbook.xml.rels",
                  "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"),
            sheet};
}

QByteArray inlineCell(const QByteArray& ref, const QByteArray& text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

qint64 addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Runs `body` in a child process whose address space may grow by `extra` bytes at
// most (an allocation past it fails, as on a machine out of memory); its result is
// the child's exit code, and a child ended by a signal (an uncaught bad_alloc, say)
// fails the test.
int withinMemory(qint64 extra, const std::function<int()>& body)
{
    const qint64 base = addressSpaceInUse();
    EXPECT_GT(base, 0);
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{rlim_t(base + extra), rlim_t(base + extra)};
        setrlimit(RLIMIT_AS, &limit);
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr qint64 kMiB = 1024 * 1024;

void writeWorkbook(const QString& path, const QList<ZipEntry>& entries, int level = 6)
{
    ASSERT_TRUE(WriteZip(path, entries, level));
}

}  // namespace

class TransferLimitsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("DELETE FROM gg_xtb"));
        database().exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES ('t_count', '计数', 'F')"));
        database().exec(QStringLiteral("CREATE TABLE t_count (BM TEXT COLLATE NOCASE, SL INTEGER, JE REAL NOT NULL DEFAULT 0)"));
        database().exec(QStringLiteral("INSERT INTO t_count VALUES ('001', 5, 1.5)"));
        folder = home->file(QStringLiteral("transfer"));
        QDir().mkpath(folder);
        sheet = folder + QStringLiteral("/t_count.xlsx");
    }
    int count() { return scalar(QStringLiteral("SELECT count(*) FROM t_count")).toInt(); }
    // The import run in a child process with little memory to spare: 0 when it
    // succeeded, 1 when it was refused with a Chinese reason (written to `reason`).
    int importWithinMemory(TransferFormat format, qint64 extra)
    {
        const Database::Options options = database().options();
        dm().closeDatabase();
        const QString reasonFile = folder + QStringLiteral("/reason.txt");
        const int code = withinMemory(extra, [&] {
            auto db = Database::open(options);
            const TransferOutcome out = ImportTables(*db, folder, format, ImportMode::Append);
            QFile file(reasonFile);
            if (file.open(QIODevice::WriteOnly))
                file.write(out.error.toUtf8());
            return out.ok ? 0 : 1;
        });
        dm().setDatabase(Database::open(options));
        reason = QString::fromUtf8(readAll(reasonFile));
        return code;
    }
    QString folder;
    QString sheet;
    QString reason;
};

// Every row has one cell in the sheet's last column: read as the rows come, keeping only
// the table's columns, it takes no more memory than one row.
TEST_F(TransferLimitsTest, ASheetWithCellsInItsLastColumnIsReadWithinBoundedMemory)
{
    constexpr int kRows = 300000;
    writeWorkbook(sheet, workbookAround({"xl/worksheets/sheet1.xml", [](const auto& write) {
        write("<worksheet><sheetData><row r=\"1\">" + inlineCell("A1", "BM") + inlineCell("B1", "SL") + "</row>");
        QByteArray chunk;
        for (int r = 2; r <= kRows; ++r) {
            const QByteArray n = QByteArray::number(r);
            chunk += "<row r=\"" + n + "\">" + inlineCell("XFD" + n, "x");
            if (r % 1000 == 0)  // now and then a row the table takes
                chunk += inlineCell("A" + n, "R" + n);
            chunk += "</row>";
            if (chunk.size() > 1 << 20) {
                write(chunk);
                chunk.clear();
            }
        }
        write(chunk + "</sheetData></worksheet>");
    }}));
    EXPECT_EQ(importWithinMemory(TransferFormat::Excel, 200 * kMiB), 0) << reason.toStdString();
    EXPECT_EQ(count(), 1 + kRows / 1000 - 0);
}

// A part packed a thousand to one: refused before it fills the memory.
TEST_F(TransferLimitsTest, AWorkbookThatInflatesOutOfProportionIsRefused)
{
    writeWorkbook(sheet, workbookAround({"xl/worksheets/sheet1.xml", [](const auto& write) {
        write("<worksheet><sheetData><row r=\"1\">" + inlineCell("A1", "BM") + "</row>");
        const QByteArray blanks(kMiB, ' ');
        for (int i = 0; i < 600; ++i)
            write(blanks);
        write("</sheetData></worksheet>");
    }}), 1);
    ASSERT_LT(QFile(sheet).size(), 5 * kMiB);
    EXPECT_EQ(importWithinMemory(TransferFormat::Excel, 200 * kMiB), 1);
    EXPECT_TRUE(reason.contains(QStringLiteral("解压后过大"))) << reason.toStdString();
    EXPECT_EQ(count(), 1);

    // Shared texts are held, so they are bounded the same way.
    writeWorkbook(sheet, {FixedZipEntry("xl/workbook.xml", "<workbook><sheets><sheet name=\"sheet1\" id=\"rId1\"/></sheets></workbook>"),
                          {"xl/sharedStrings.xml", [](const auto& write) {
                               write("<sst><si><t>");
                               const QByteArray x(kMiB, 'x');
                               for (int i = 0; i < 600; ++i)
                                   write(x);
                               write("</t></si></sst>");
                           }}},
                  1);
    EXPECT_THROW(SheetReader reader(sheet), WorkbookError);
}

// Every column written is checked against its type; the row is the sheet's own.
TEST_F(TransferLimitsTest, ValuesThatDoNotFitTheirColumnAreRefusedNamingTheSheetRow)
{
    const struct {
        QByteArray cell;
        const char* column;
        const char* says;
    } cases[] = {
        {inlineCell("B3", "abc"), "SL", "不是整数"},
        {"<c r=\"B3\"><v>1e300</v></c>", "SL", "不是整数"},
        {"<c r=\"B3\"><v>2.5</v></c>", "SL", "不是整数"},
        {inlineCell("C3", "十元"), "JE", "数值不正确"},
        {"<c r=\"C3\"><v>1e300</v></c>", "JE", "数值不正确"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        writeWorkbook(sheet, workbookAround(FixedZipEntry(
            "xl/worksheets/sheet1.xml",
            "<worksheet><sheetData><row r=\"1\">" + inlineCell("A1", "BM") + inlineCell("B1", "SL") +
                inlineCell("C1", "JE") + "</row><row r=\"2\">" + inlineCell("A2", "002") +
                "<c r=\"B2\"><v>7</v></c></row><row r=\"3\">" + inlineCell("A3", "003") + c.cell +
                "</row></sheetData></worksheet>")));
        const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Excel, ImportMode::Append);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.error.contains(QStringLiteral("t_count 表第 3 行“%1”%2")
                                           .arg(QString::fromLatin1(c.column), QString::fromUtf8(c.says))))
            << out.error.toStdString();
        EXPECT_EQ(count(), 1);
    }

    // Whole numbers in any form go into the integer column; empty cells stay empty.
    writeWorkbook(sheet, workbookAround(FixedZipEntry(
        "xl/worksheets/sheet1.xml",
        "<worksheet><sheetData><row r=\"1\">" + inlineCell("A1", "BM") + inlineCell("B1", "SL") +
            "</row><row r=\"2\">" + inlineCell("A2", "002") + inlineCell("B2", " 12 ") + "</row><row r=\"3\">" +
            inlineCell("A3", "003") + "<c r=\"B3\"><v>4.0</v></c></row><row r=\"4\">" + inlineCell("A4", "004") +
            inlineCell("B4", "") + "</row></sheetData></worksheet>")));
    const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Excel, ImportMode::Append);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ifnull(SL, 'null') || ':' || typeof(SL)) FROM t_count")).toString(),
              QStringLiteral("5:integer,12:integer,4:integer,null:null"));
}

// Integers beyond 2^53 go out to a ".dat" file and come back exactly.
TEST_F(TransferLimitsTest, LargeIntegersSurviveTheDatFile)
{
    const qlonglong large[] = {9007199254740993LL, -9223372036854775807LL - 1, 9223372036854775807LL};
    database().exec(QStringLiteral("DELETE FROM t_count"));
    for (qlonglong n : large)
        database().exec(QStringLiteral("INSERT INTO t_count (BM, SL) VALUES ('x', ?)"), {n});
    ASSERT_TRUE(ExportTables(database(), folder, TransferFormat::Dat).ok);
    const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Replace);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    Statement st = database().prepare(QStringLiteral("SELECT SL FROM t_count ORDER BY rowid"));
    for (qlonglong n : large) {
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0).toLongLong(), n);
    }
}

}  // namespace zq::test
