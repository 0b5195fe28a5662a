// Export and import of the listed tables: nothing of a table is lost or half-imported.
#include "office/table_files.h"
#include "office/workbook_reader.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "table_transfer.h"
#include "tggdc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace zq::test {

class TransferTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS gg_xtb (MC TEXT COLLATE NOCASE, SM TEXT COLLATE NOCASE, XZ TEXT COLLATE NOCASE)"));
        database().exec(QStringLiteral("DELETE FROM gg_xtb"));
        database().exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES ('t_goods', '商品', 'T'), ('t_member', '会员', 'T')"));
        database().exec(QStringLiteral(
            "CREATE TABLE t_goods (BM TEXT COLLATE NOCASE NOT NULL, MC TEXT, SJ REAL NOT NULL DEFAULT 0, QTY INTEGER, PIC BLOB)"));
        database().exec(QStringLiteral("CREATE UNIQUE INDEX ux_t_goods ON t_goods (BM)"));
        database().exec(QStringLiteral("CREATE TABLE t_member (BM TEXT COLLATE NOCASE, MC TEXT, ZHYE REAL NOT NULL DEFAULT 0)"));
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('001', '婚纱 \"白\", 长款', 1280.5, 3, x'00FF10')"));
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('002', '', 0.1, NULL, NULL)"));
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('003', NULL, 99999.99, -2, NULL)"));
        database().exec(QStringLiteral("INSERT INTO t_member VALUES ('0001', '王小姐', 500)"));
        folder = home->file(QStringLiteral("transfer"));
        QDir().mkpath(folder);
    }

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
    for (TransferFormat format : {TransferFormat::Dat, TransferFormat::Excel}) {
        const QList<QVariantList> goods = rows(QStringLiteral("t_goods"));
        const QList<QVariantList> members = rows(QStringLiteral("t_member"));
        ASSERT_TRUE(ExportTables(database(), folder, format).ok);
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
        EXPECT_EQ(rows(QStringLiteral("t_member")), members);
    }
}

TEST_F(TransferTest, ExportReplacesOlderFiles)
{
    home->write(QStringLiteral("transfer/t_goods.dat"), "old content");
    ASSERT_TRUE(ExportTables(database(), folder, TransferFormat::Dat).ok);
    EXPECT_EQ(ReadDatFile(folder + QStringLiteral("/t_goods.dat")).rows.size(), 3);
}

TEST_F(TransferTest, FailingImportLeavesThatTableUnchanged)
{
    ASSERT_TRUE(ExportTables(database(), folder, TransferFormat::Dat).ok);
    database().exec(QStringLiteral("DELETE FROM t_goods WHERE BM = '002'"));
    database().exec(QStringLiteral("DELETE FROM t_member"));
    const QList<QVariantList> before = rows(QStringLiteral("t_goods"));

    // Appending hits the unique code '001' after '002' would have gone in.
    const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Append);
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
    const QByteArray cases[] = {whole.left(whole.lastIndexOf('\n', whole.size() - 2) + 1),  // last row missing
                                whole + "[1,2\n", QByteArray("not a table file\n")};
    for (const QByteArray& content : cases) {
        home->write(QStringLiteral("transfer/t_goods.dat"), content);
        const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Replace);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(rows(QStringLiteral("t_goods")).size(), 3);
    }
}

TEST_F(TransferTest, MissingFilesAreSkippedAndColumnsMatchWithoutCase)
{
    TableData data;
    data.table = QStringLiteral("t_member");
    data.columns = {QStringLiteral("bm"), QStringLiteral("Mc"), QStringLiteral("unknown")};
    data.rows = {{QStringLiteral("0009"), QStringLiteral("新会员"), QStringLiteral("ignored")}};
    WriteDatFile(folder + QStringLiteral("/t_member.dat"), data);
    const TransferOutcome out = ImportTables(database(), folder, TransferFormat::Dat, ImportMode::Append);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM t_member WHERE BM='0009'")).toString(), QStringLiteral("新会员"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHYE FROM t_member WHERE BM='0009'")).toDouble(), 0.0);
    EXPECT_EQ(rows(QStringLiteral("t_goods")).size(), 3);
}

TEST_F(TransferTest, WorkbookCarriesChineseAndNumbers)
{
    ASSERT_TRUE(ExportTables(database(), folder, TransferFormat::Excel).ok);
    const QList<QVariantList> sheet = ReadWorkbookSheet(folder + QStringLiteral("/t_member.xlsx"));
    ASSERT_EQ(sheet.size(), 2);
    EXPECT_EQ(sheet[0][0].toString(), QStringLiteral("BM"));
    EXPECT_EQ(sheet[1][1].toString(), QStringLiteral("王小姐"));
    EXPECT_DOUBLE_EQ(sheet[1][2].toDouble(), 500.0);
    home->write(QStringLiteral("junk.xlsx"), "PK\x03\x04 broken");
    EXPECT_THROW(ReadWorkbookSheet(home->file(QStringLiteral("junk.xlsx"))), WorkbookError);
}

TEST_F(TransferTest, WindowRunsTheTransferAndRemembersTheFolder)
{
    FakeDialogs dialogs;
    TGGDC window;
    EXPECT_EQ(window.LabeledEdit1->text(), QStringLiteral("a"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM gg_xtb WHERE XZ = 'F'")).toInt(), 2);
    EXPECT_TRUE(window.Export->isChecked());
    EXPECT_TRUE(window.FormatDat->isChecked());

    window.LabeledEdit1->setText(folder);
    window.SpeedButton1Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("导出成功！"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示："));

    window.ImportAppend->setChecked(true);
    window.SpeedButton1Click();
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("导入失败！原因："))) << dialogs.lastText().toStdString();

    window.ImportReplace->setChecked(true);
    window.SpeedButton1Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("导入成功！"));

    window.LabeledEdit1->setText(home->file(QStringLiteral("no-such-folder")));
    window.Export->setChecked(true);
    window.SpeedButton1Click();
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("导出失败！原因：")));

    window.LabeledEdit1->setText(folder);
    window.close();
    TGGDC again;
    EXPECT_EQ(again.LabeledEdit1->text(), folder);
}

}  // namespace zq::test
