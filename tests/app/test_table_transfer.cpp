// Export and import of the listed tables: nothing of a table is lost or half-imported.
#include "office/table_files.h"
#include "office/workbook_reader.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "support/zip_fixture.h"
#include "table_transfer.h"
#include "windows/tggdc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace zq::test {

namespace {

// A legacy Excel 97 workbook (BIFF8 inside an OLE compound file), written by
// hand: one sheet, text cells through the shared-string table, numbers as
// NUMBER records. The workbook stream is padded to 4096 bytes so that it lives
// in ordinary sectors rather than the mini stream.
QByteArray LegacyWorkbook(const QString& sheetName, const QList<QVariantList>& cells)
{
    // These write little-endian values. le16 appends the low byte first and le32 writes the low 16
    // bits first, so 0x0600 becomes the bytes 00 06.
    const auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto le32 = [&](QByteArray& b, quint32 v) { le16(b, quint16(v & 0xFFFF)); le16(b, quint16(v >> 16)); };
    // Each record is its type and its data length as two 16-bit values, followed by the data. A
    // record body must therefore stay under 65536 bytes.
    const auto record = [&](quint16 type, const QByteArray& data) {
        QByteArray r;
        le16(r, type);
        le16(r, quint16(data.size()));
        return r + data;
    };
    // Each QChar becomes two bytes, low byte first. Characters outside the basic plane pass
    // through as their two surrogate units.
    const auto utf16 = [](const QString& s) {
        QByteArray b;
        for (QChar c : s)
            b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return b;
    };
    // Builds a start-of-substream record. The kind argument separates the workbook globals from
    // the sheet; the other fields are fixed.
    const auto bof = [&](quint16 kind) {
        QByteArray d;
        le16(d, 0x0600);
        le16(d, kind);
        le16(d, 0x0DBB);
        le16(d, 0x07CC);
        le32(d, 0);
        le32(d, 6);
        return record(0x0809, d);
    };

    QStringList strings;
    QByteArray cellRecords;
    quint16 columns = 0;
    for (int r = 0; r < cells.size(); ++r) {
        // The widest row sets the column count used in the dimensions record.
        columns = std::max<quint16>(columns, quint16(cells[r].size()));
        for (int c = 0; c < cells[r].size(); ++c) {
            const QVariant& v = cells[r][c];
            QByteArray d;
            le16(d, quint16(r));
            le16(d, quint16(c));
            le16(d, 15);  // the default cell format
            // Only values whose QVariant type is double become number cells, with their eight
            // bytes copied as they lie in memory. Ints, strings and anything else take the text
            // branch.
            if (v.typeId() == QMetaType::Double) {
                const double value = v.toDouble();
                d.append(reinterpret_cast<const char*>(&value), 8);
                cellRecords += record(0x0203, d);
            } else {
                // Each distinct text enters the shared-string list once, and the cell stores its
                // index, so repeated texts share one entry.
                if (!strings.contains(v.toString()))
                    strings << v.toString();
                le32(d, quint32(strings.indexOf(v.toString())));
                cellRecords += record(0x00FD, d);
            }
        }
    }
    // The string count is written twice with the same value. Then each string follows as its
    // length in characters, a flag byte and its UTF-16 bytes.
    QByteArray sst;
    le32(sst, quint32(strings.size()));
    le32(sst, quint32(strings.size()));
    for (const QString& s : strings) {
        le16(sst, quint16(s.size()));
        sst.append(char(1));  // UTF-16
        sst += utf16(s);
    }
    QByteArray formats;
    // Writes sixteen format records. The first fifteen are alike and the last differs in one
    // field; index 15, the last, is the one every cell names.
    for (int i = 0; i < 16; ++i) {
        QByteArray d;
        le16(d, 0);
        le16(d, 0);
        le16(d, i < 15 ? 0xFFF5 : 0x0001);
        d.append(char(0x20)).append(char(0)).append(char(0)).append(char(0));
        le32(d, 0);
        le32(d, 0);
        le16(d, 0x20C0);
        formats += record(0x00E0, d);
    }
    QByteArray font;
    // The font body is built once here and written four times in the globals.
    for (quint16 v : {200, 0, 0x7FFF, 400, 0})
        le16(font, v);
    font.append(4, '\0').append(char(5)).append(char(1)).append(utf16(QStringLiteral("Arial")));
    // Builds the globals for a given sheet offset. The offset is a fixed four-byte field, so the
    // size of the result does not depend on its value.
    const auto globals = [&](quint32 sheetOffset) {
        QByteArray sheet;
        le32(sheet, sheetOffset);
        sheet.append(char(0)).append(char(0)).append(char(sheetName.size())).append(char(1)).append(utf16(sheetName));
        QByteArray codepage;
        le16(codepage, 1200);
        QByteArray fonts;
        for (int i = 0; i < 4; ++i)
            fonts += record(0x0031, font);
        return bof(0x0005) + record(0x0042, codepage) + fonts + formats + record(0x0085, sheet) + record(0x00FC, sst) +
               record(0x000A, {});
    };
    // The globals are built twice. The first build, with offset 0, only measures their length;
    // that length is where the sheet's start record begins, and the second build uses it.
    const QByteArray head = globals(quint32(globals(0).size()));
    QByteArray dimensions;
    le32(dimensions, 0);
    // The dimensions cover rows 0 up to cells.size() and columns 0 up to the widest row, matching
    // the cell records.
    le32(dimensions, quint32(cells.size()));
    le16(dimensions, 0);
    le16(dimensions, columns);
    le16(dimensions, 0);
    QByteArray stream = head + bof(0x0010) + record(0x0200, dimensions) + cellRecords + record(0x000A, {});
    // Pads the stream to at least 4096 bytes, so it never needs the mini stream, which this
    // builder does not write.
    const quint32 streamSize = quint32(std::max<qsizetype>(stream.size(), 4096));
    stream.append(QByteArray(streamSize - stream.size(), '\0'));
    // Rounds up to whole 512-byte sectors: a 4096-byte stream needs 8 sectors and no further
    // padding, while 4100 bytes would need 9.
    const quint32 sectors = (streamSize + 511) / 512;
    stream.append(QByteArray(sectors * 512 - streamSize, '\0'));

    // Sector 0: the allocation table; 1..n: the workbook; n+1: the directory.
    const quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE;
    QByteArray fat;
    // Sector 0 holds this table and is marked with its own special value. Each workbook sector i
    // from 1 links to i + 1, the last workbook sector ends its chain, and the directory sector
    // after it is a one-sector chain. With 8 workbook sectors, entries 1–7 point to 2–8, entries 8
    // and 9 end their chains, and the rest are free.
    le32(fat, 0xFFFFFFFD);
    for (quint32 i = 1; i < sectors; ++i)
        le32(fat, i + 1);
    le32(fat, kEnd);
    le32(fat, kEnd);
    while (fat.size() < 512)
        le32(fat, kFree);
    // Each directory entry is 128 bytes. It holds the UTF-16 name with a two-byte terminator
    // padded to 64, the name's byte length, the type, one flag byte, two sibling links left free,
    // the child link, 36 zero bytes, the start sector, the size and a final zero.
    const auto entry = [&](const QString& name, char type, quint32 child, quint32 start, quint32 size) {
        QByteArray e = name.isEmpty() ? QByteArray() : utf16(name) + QByteArray(2, '\0');
        const quint16 nameBytes = quint16(e.size());
        e = e.leftJustified(64, '\0');
        le16(e, nameBytes);
        e.append(type).append(char(1));
        le32(e, kFree);
        le32(e, kFree);
        le32(e, child);
        e.append(QByteArray(36, '\0'));
        le32(e, start);
        le32(e, size);
        le32(e, 0);
        return e;
    };
    // The root links to entry 1, the workbook stream starting at sector 1. Two empty entries fill
    // the directory sector to 4 × 128 = 512 bytes.
    const QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0) +
                                 entry(QStringLiteral("Workbook"), 2, kFree, 1, streamSize) +
                                 entry({}, 0, kFree, kFree, 0) + entry({}, 0, kFree, kFree, 0);
    // The header is a fixed signature and fixed fields, with sectors + 1 (the directory's sector)
    // among its values, then free markers up to 512 bytes.
    QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0');
    for (quint16 v : {0x3E, 3, 0xFFFE, 9, 6})
        le16(header, v);
    header.append(QByteArray(6, '\0'));
    for (quint32 v : {0u, 1u, sectors + 1, 0u, 0x1000u, kEnd, 0u, kEnd, 0u, 0u})
        le32(header, v);
    while (header.size() < 512)
        le32(header, kFree);
    // The header comes before sector 0 and is not numbered itself, so sector k starts at byte 512
    // × (k + 1).
    return header + fat + stream + directory;
}

}  // namespace

class TransferTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // gg_xtb lists the tables to transfer. It is emptied and then given exactly the two test
        // tables, both marked T.
        database().exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS gg_xtb (MC TEXT COLLATE NOCASE, SM TEXT COLLATE NOCASE, XZ TEXT COLLATE NOCASE)"));
        database().exec(QStringLiteral("DELETE FROM gg_xtb"));
        database().exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES ('t_goods', '商品', 'T'), ('t_member', '会员', 'T')"));
        // t_goods holds the hard cases: a unique, case-blind code, text with quotes and a comma,
        // an empty text beside a NULL, a blob, a NOT NULL default and a negative integer.
        database().exec(QStringLiteral(
            "CREATE TABLE t_goods (BM TEXT COLLATE NOCASE NOT NULL, MC TEXT, SJ REAL NOT NULL DEFAULT 0, QTY INTEGER, PIC BLOB)"));
        database().exec(QStringLiteral("CREATE UNIQUE INDEX ux_t_goods ON t_goods (BM)"));
        database().exec(QStringLiteral("CREATE TABLE t_member (BM TEXT COLLATE NOCASE, MC TEXT, ZHYE REAL NOT NULL DEFAULT 0)"));
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('001', '婚纱 \"白\", 长款', 1280.5, 3, x'00FF10')"));
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('002', '', 0.1, NULL, NULL)"));
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('003', NULL, 99999.99, -2, NULL)"));
        database().exec(QStringLiteral("INSERT INTO t_member VALUES ('0001', '王小姐', 500)"));
        // Each test writes its files into this transfer folder.
        folder = home->file(QStringLiteral("transfer"));
        QDir().mkpath(folder);
    }

    // Reads every column of every row in rowid order, so comparing two results checks order,
    // values and NULLs together.
    QList<QVariantList> rows(const QString& table)
    {
        QList<QVariantList> all;
        Statement st = database().prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
        while (st.step()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c);
            all << row;
        }
        return all;
    }

    QString folder;
};

TEST_F(TransferTest, ExportThenReplaceImportGivesIdenticalRows)
{
    // Runs the same round trip for both formats; the second pass starts from what the first one
    // restored.
    for (TransferFormat format : {TransferFormat::Dat, TransferFormat::Excel}) {
        const QList<QVariantList> goods = rows(QStringLiteral("t_goods"));
        const QList<QVariantList> members = rows(QStringLiteral("t_member"));
        ASSERT_TRUE(ExportTables(database(), folder, format).ok);
        // The tables are changed after the export, so only the import can bring back the old
        // values.
        database().exec(QStringLiteral("UPDATE t_goods SET SJ = 1"));
        database().exec(QStringLiteral("INSERT INTO t_member VALUES ('0002', 'x', 1)"));

        const TransferOutcome in = ImportTables(database(), folder, format, ImportMode::Replace);
        ASSERT_TRUE(in.ok) << in.error.toStdString();
        if (format == TransferFormat::Dat) {
            EXPECT_EQ(rows(QStringLiteral("t_goods")), goods);  // blobs, NULL vs empty and numbers exact
        } else {
            // A sheet has no NULL/empty distinction for text and no blobs; values otherwise match.
            const QList<QVariantList> back = rows(QStringLiteral("t_goods"));
            ASSERT_EQ(back.size(), 3);
            EXPECT_EQ(back[0][0].toString(), QStringLiteral("001"));
            EXPECT_EQ(back[0][1].toString(), QStringLiteral("婚纱 \"白\", 长款"));
            EXPECT_DOUBLE_EQ(back[0][2].toDouble(), 1280.5);
            EXPECT_DOUBLE_EQ(back[2][2].toDouble(), 99999.99);
        }
        // The member table has no NULLs or blobs, so it comes back identical in both formats.
        EXPECT_EQ(rows(QStringLiteral("t_member")), members);
    }
}

// The operators' password hashes and login tokens never go into a file, and a
// replacing import keeps those stored for the operators it writes again (a file
// that carries them, made by an older version, does not set them).
TEST_F(TransferTest, OperatorSecretsStayInTheDatabase)
{
    // Adds the operator table to the transfer list, plus one operator whose hash and token have
    // known test values.
    database().exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES ('bm_yg', '员工', 'T')"));
    database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM, DLLP) VALUES ('001', '王五', 'wang', 'hash-w', 'token-w')"));
    const QString adminHash = scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString();
    for (TransferFormat format : {TransferFormat::Dat, TransferFormat::Excel}) {
        ASSERT_TRUE(ExportTables(database(), folder, format).ok);
        QStringList header;
        QList<QVariantList> fileRows;
        if (format == TransferFormat::Dat) {
            const TableData dat = ReadDatFile(folder + QStringLiteral("/bm_yg.dat"));
            header = dat.columns;
            fileRows = dat.rows;
        } else {
            fileRows = ReadWorkbookSheet(folder + QStringLiteral("/bm_yg.xlsx"));
            // The first sheet row holds the column names, so it is taken off as the header.
            for (const QVariant& cell : fileRows.takeFirst())
                header << cell.toString();
        }
        EXPECT_TRUE(header.contains(QStringLiteral("DLMC")));
        // The secret columns are missing from the header whatever their case. No cell holds the
        // administrator's hash or one of the test secret values.
        EXPECT_FALSE(header.contains(QStringLiteral("MM"), Qt::CaseInsensitive));
        EXPECT_FALSE(header.contains(QStringLiteral("DLLP"), Qt::CaseInsensitive));
        for (const QVariantList& row : fileRows)
            for (const QVariant& cell : row)
                EXPECT_FALSE(cell.toString() == adminHash || cell.toString().startsWith(QStringLiteral("hash-"))
                             || cell.toString().startsWith(QStringLiteral("token-")));

        // Renaming the operator makes the replacing import visibly rewrite the row, while the
        // stored hash and token for 001 must survive it.
        database().exec(QStringLiteral("UPDATE bm_yg SET MC = '改名' WHERE BM = '001'"));
        const TransferOutcome in = ImportTables(database(), folder, format, ImportMode::Replace);
        ASSERT_TRUE(in.ok) << in.error.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT MC || MM || DLLP FROM bm_yg WHERE BM = '001'")).toString(),
                  QStringLiteral("王五hash-wtoken-w"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString(), adminHash);
    }
    // An older file with the secrets in it: they are not read.
    TableData old;
    old.columns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("MM"), QStringLiteral("DLLP")};
    old.rows = {{QStringLiteral("000"), QStringLiteral("sa"), QStringLiteral("806"), QStringLiteral("x")},
                {QStringLiteral("001"), QStringLiteral("王五"), QStringLiteral("known"), QStringLiteral("y")},
                {QStringLiteral("002"), QStringLiteral("新人"), QStringLiteral("known"), QStringLiteral("z")}};
    // The file's MM and DLLP columns are ignored: 000 and 001 keep their stored values, and 002,
    // new to the database, gets a NULL hash.
    WriteDatFile(folder + QStringLiteral("/bm_yg.dat"), old);
    ASSERT_TRUE(ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Replace).ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString(), adminHash);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MM || DLLP FROM bm_yg WHERE BM = '001'")).toString(),
              QStringLiteral("hash-wtoken-w"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '002'")).isNull());
}

// Dates and date-times go into a workbook as date cells (a spreadsheet sorts and
// filters them as dates) and come back as exactly the texts the database keeps;
// texts that only look like dates stay texts. A date a spreadsheet program wrote
// with a format of its own reads as the stored text too.
TEST_F(TransferTest, DatesTravelAsDateCellsAndComeBackExactly)
{
    database().exec(QStringLiteral("DELETE FROM gg_xtb"));
    database().exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES ('t_days', '日期', 'T')"));
    // t_days is the only table transferred here. It holds valid dates and date-times, plus texts
    // that merely look like them.
    database().exec(QStringLiteral("CREATE TABLE t_days (BM TEXT, RQ TEXT, SJ TEXT)"));
    database().exec(QStringLiteral("INSERT INTO t_days VALUES ('1', '2026-01-15', '2026-01-15 10:20:30'), "
                                   "('2', '2026-1-5', '下午'), ('3', '1899-12-31', '2026-02-30')"));
    const QList<QVariantList> before = rows(QStringLiteral("t_days"));
    ASSERT_TRUE(ExportTables(database(), folder, TransferFormat::Excel).ok);
    const QString file = folder + QStringLiteral("/t_days.xlsx");
    const QString sheet = QString::fromUtf8(zipEntry(file, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(zipEntry(file, "xl/styles.xml"));
    // A valid date becomes a styled number cell, here the serial 46037. In the next column the
    // time 10:20:30 adds 37230 / 86400 ≈ 0.43 of a day.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B2\" s=\"\\d+\"><v>46037</v>"))))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"\\d+\"><v>46037.43"))));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd hh:mm:ss\"")));
    for (const char* text : {"B3", "B4", "C4"})  // not a date the workbook can hold: a text cell
        EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"%1\" t=\"").arg(QString::fromLatin1(text)))) << text;

    database().exec(QStringLiteral("DELETE FROM t_days"));
    // After the table is emptied, the import gives back exactly the rows read before the export.
    const TransferOutcome in = ImportTables(database(), folder, TransferFormat::Excel, ImportMode::Replace);
    ASSERT_TRUE(in.ok) << in.error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("t_days")), before);

    // A spreadsheet's own date formats: the built-in date (14), a date-time (22), its own code.
    WriteZip(file, {FixedZipEntry("xl/workbook.xml", "<workbook><sheets><sheet name=\"sheet1\" sheetId=\"1\" id=\"rId1\"/></sheets></workbook>"),
                    FixedZipEntry("xl/_rels/workbook.xml.rels",
                                  "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"),
                    FixedZipEntry("xl/styles.xml",
                                  "<styleSheet><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"YYYY/MM/DD\"/></numFmts>"
                                  "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
                                  "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/>"
                                  "<xf numFmtId=\"164\"><alignment horizontal=\"left\"/></xf></cellXfs></styleSheet>"),
                    FixedZipEntry("xl/worksheets/sheet1.xml",
                                  "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>BM</t></is></c>"
                                  "<c r=\"B1\" t=\"inlineStr\"><is><t>RQ</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>SJ</t></is></c></row>"
                                  "<row r=\"2\"><c r=\"A2\" s=\"0\"><v>7</v></c><c r=\"B2\" s=\"1\"><v>46037</v></c>"
                                  "<c r=\"C2\" s=\"2\"><v>46037.5</v></c></row>"
                                  "<row r=\"3\"><c r=\"A3\"><v>8</v></c><c r=\"B3\" s=\"3\"><v>46038</v></c></row>"
                                  "</sheetData></worksheet>")});
    ASSERT_TRUE(ImportTables(database(), folder, TransferFormat::Excel, ImportMode::Replace).ok);
    // The numeric code 7 reads as the text 7, and the half day .5 reads as 12:00:00. The
    // custom-format serial reads as the following day, and the missing SJ cell as NULL, which
    // ifnull shows as empty.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(BM || '|' || RQ || '|' || ifnull(SJ, ''), ';') FROM t_days")).toString(),
              QStringLiteral("7|2026-01-15|2026-01-15 12:00:00;8|2026-01-16|"));
}

TEST_F(TransferTest, ExportReplacesOlderFiles)
{
    // A stale file of the same name is overwritten. Reading it back gives the three current rows,
    // not the old text.
    home->write(QStringLiteral("transfer/t_goods.dat"), "old content");
    ASSERT_TRUE(ExportTables(database(), folder, TransferFormat::Dat).ok);
    EXPECT_EQ(ReadDatFile(folder + QStringLiteral("/t_goods.dat")).rows.size(), 3);
}

TEST_F(TransferTest, FailingImportLeavesThatTableUnchanged)
{
    ASSERT_TRUE(ExportTables(database(), folder, TransferFormat::Dat).ok);
    // The export holds all three goods and the one member. Then 002 is deleted from the goods and
    // the member table is emptied.
    database().exec(QStringLiteral("DELETE FROM t_goods WHERE BM = '002'"));
    database().exec(QStringLiteral("DELETE FROM t_member"));
    const QList<QVariantList> before = rows(QStringLiteral("t_goods"));

    // Appending hits the unique code '001' after '002' would have gone in.
    const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Append);
    // The failed append leaves the goods as they were and returns a non-empty reason.
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("t_goods")), before);
    EXPECT_TRUE(rows(QStringLiteral("t_member")).isEmpty()) << "the run stops at the first error";
}

TEST_F(TransferTest, DamagedOrShortFilesAreRefusedBeforeTheTableIsEmptied)
{
    ASSERT_TRUE(ExportTables(database(), folder, TransferFormat::Dat).ok);
    QFile file(folder + QStringLiteral("/t_goods.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    // Three damaged copies are tried. The first cuts the file just after its second-to-last
    // newline; the search starts before the final newline, so the last row goes. The second is the
    // whole file plus an unfinished row, and the third is not a table file at all.
    const QByteArray cases[] = {whole.left(whole.lastIndexOf('\n', whole.size() - 2) + 1),  // last row missing
                                whole + "[1,2\n", QByteArray("not a table file\n")};
    for (const QByteArray& content : cases) {
        home->write(QStringLiteral("transfer/t_goods.dat"), content);
        const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Replace);
        EXPECT_FALSE(out.ok);
        // Each copy is refused before the table is emptied, so all three goods remain.
        EXPECT_EQ(rows(QStringLiteral("t_goods")).size(), 3);
    }
}

TEST_F(TransferTest, MissingFilesAreSkippedAndColumnsMatchWithoutCase)
{
    TableData data;
    // Only t_member.dat is written, so t_goods has no file, is skipped and keeps its three rows.
    data.table = QStringLiteral("t_member");
    // Column names match whatever their case, and a column the table lacks is ignored. ZHYE is not
    // in the file, so it gets its default of 0.
    data.columns = {QStringLiteral("bm"), QStringLiteral("Mc"), QStringLiteral("unknown")};
    data.rows = {{QStringLiteral("0009"), QStringLiteral("新会员"), QStringLiteral("ignored")}};
    WriteDatFile(folder + QStringLiteral("/t_member.dat"), data);
    const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Append);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM t_member WHERE BM='0009'")).toString(), QStringLiteral("新会员"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHYE FROM t_member WHERE BM='0009'")).toDouble(), 0.0);
    EXPECT_EQ(rows(QStringLiteral("t_goods")).size(), 3);
}

TEST_F(TransferTest, FiguresThatCannotBeCountedAreRefused)
{
    // Each of these sits in the second row's ZHYE cell: a word, the number 1e300, a text beyond
    // the double range, and nan.
    const QVariant bad[] = {QStringLiteral("abc"), QVariant(1e300), QStringLiteral("1e400"), QStringLiteral("nan")};
    for (const QVariant& value : bad) {
        TableData data;
        data.table = QStringLiteral("t_member");
        data.columns = {QStringLiteral("BM"), QStringLiteral("ZHYE")};
        data.rows = {{QStringLiteral("0005"), 10}, {QStringLiteral("0006"), value}};
        WriteDatFile(folder + QStringLiteral("/t_member.dat"), data);
        const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Replace);
        EXPECT_FALSE(out.ok) << value.toString().toStdString();
        // The error names the row and the column. Although the first row was fine, the table keeps
        // its single row from SetUp.
        EXPECT_TRUE(out.error.contains(QStringLiteral("第 2 行“ZHYE”"))) << out.error.toStdString();
        EXPECT_EQ(rows(QStringLiteral("t_member")).size(), 1) << "the table stays as it was";
    }
    TableData fine;
    fine.table = QStringLiteral("t_member");
    fine.columns = {QStringLiteral("BM"), QStringLiteral("ZHYE")};
    // Spaces around a number are accepted and zero is an ordinary value, so the sum is 12.5.
    fine.rows = {{QStringLiteral("0007"), QStringLiteral(" 12.5 ")}, {QStringLiteral("0008"), 0}};
    WriteDatFile(folder + QStringLiteral("/t_member.dat"), fine);
    const TransferOutcome ok = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Replace);
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(ZHYE) FROM t_member")).toDouble(), 12.5);
}

TEST_F(TransferTest, WorkbookCarriesChineseAndNumbers)
{
    ASSERT_TRUE(ExportTables(database(), folder, TransferFormat::Excel).ok);
    const QList<QVariantList> sheet = ReadWorkbookSheet(folder + QStringLiteral("/t_member.xlsx"));
    // The sheet has the column names, then the one member, with the balance read back as a number.
    ASSERT_EQ(sheet.size(), 2);
    EXPECT_EQ(sheet[0][0].toString(), QStringLiteral("BM"));
    EXPECT_EQ(sheet[1][1].toString(), QStringLiteral("王小姐"));
    EXPECT_DOUBLE_EQ(sheet[1][2].toDouble(), 500.0);
    // A file that starts like a zip but is not one makes the reader throw WorkbookError.
    home->write(QStringLiteral("junk.xlsx"), "PK\x03\x04 broken");
    EXPECT_THROW(ReadWorkbookSheet(home->file(QStringLiteral("junk.xlsx"))), WorkbookError);
}

TEST_F(TransferTest, LegacyWorkbookIsReadAndImported)
{
    // The BM cells are the number 9.0 and the text 0010; the import must store the first as the
    // text 9.
    const QList<QVariantList> cells = {
        {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("ZHYE")},
        {9.0, QStringLiteral("新会员"), 88.5},
        {QStringLiteral("0010"), QStringLiteral("李先生"), 0.0},
    };
    home->write(QStringLiteral("transfer/t_member.xls"), LegacyWorkbook(QStringLiteral("sheet1"), cells));
    // The file's sheet is named sheet1, yet asking for Sheet1 finds it.
    const QList<QVariantList> sheet = ReadWorkbookSheet(folder + QStringLiteral("/t_member.xls"), QStringLiteral("Sheet1"));
    ASSERT_EQ(sheet.size(), 3);
    EXPECT_EQ(sheet[0][2].toString(), QStringLiteral("ZHYE"));
    EXPECT_EQ(sheet[1][1].toString(), QStringLiteral("新会员"));
    EXPECT_DOUBLE_EQ(sheet[1][2].toDouble(), 88.5);

    // An old workbook is used when there is no newer one of that name.
    EXPECT_EQ(TransferFile(folder, QStringLiteral("t_member"), TransferFormat::Excel, true),
              folder + QStringLiteral("/t_member.xls"));
    // Only t_member has a file, so the goods stay as they are.
    const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Excel, ImportMode::Append);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC || '/' || ZHYE FROM t_member WHERE BM = '9'")).toString(),
              QStringLiteral("新会员/88.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM t_member WHERE BM = '0010'")).toString(), QStringLiteral("李先生"));
    EXPECT_EQ(rows(QStringLiteral("t_goods")).size(), 3);

    // Cut to 700 bytes, the file ends inside the allocation-table sector, and reading it throws.
    home->write(QStringLiteral("broken.xls"), LegacyWorkbook(QStringLiteral("sheet1"), cells).left(700));
    EXPECT_THROW(ReadWorkbookSheet(home->file(QStringLiteral("broken.xls"))), WorkbookError);
}

TEST_F(TransferTest, WindowRunsTheTransferAndRemembersTheFolder)
{
    FakeDialogs dialogs;
    TGGDC window;
    EXPECT_EQ(window.LabeledEdit1->text(), QStringLiteral("a"));
    // Opening the window leaves both listed tables marked F, the folder box at its default, and
    // export in the dat format selected.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM gg_xtb WHERE XZ = 'F'")).toInt(), 2);
    EXPECT_TRUE(window.Export->isChecked());
    EXPECT_TRUE(window.FormatDat->isChecked());

    // The picture beside the box chooses the folder.
    window.show();
    dialogs.answerFile(folder);
    // Clicking the picture shows the folder chooser, and its answer fills the folder box.
    QTest::mouseClick(window.Image1, Qt::LeftButton);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().kind, QStringLiteral("chooseFolder"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("我的电脑"));
    EXPECT_EQ(window.LabeledEdit1->text(), folder);

    // SpeedButton1 runs whatever the radio buttons select, against the folder in the box, and
    // reports the outcome in a message.
    click(window, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("导出成功！"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示："));

    window.ImportAppend->setChecked(true);
    // Appending the files just exported fails, and the message gives the reason after its fixed
    // prefix. Replacing with the same files then succeeds.
    click(window, QStringLiteral("SpeedButton1"));
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("导入失败！原因："))) << dialogs.lastText().toStdString();

    window.ImportReplace->setChecked(true);
    click(window, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("导入成功！"));

    // A folder that does not exist makes the export fail.
    window.LabeledEdit1->setText(home->file(QStringLiteral("no-such-folder")));
    window.Export->setChecked(true);
    click(window, QStringLiteral("SpeedButton1"));
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("导出失败！原因：")));

    window.LabeledEdit1->setText(folder);
    window.close();
    TGGDC again;
    // The folder set before closing is what a new window shows.
    EXPECT_EQ(again.LabeledEdit1->text(), folder);
}

}  // namespace zq::test
