// A report's dates go into the workbook as date cells (a number with a date format),
// as the lists' do, so a spreadsheet sorts and filters them as dates: the cash
// journal's 开单日期 exported through its window, read back with the workbook reader.
#include "data_module.h"
#include "office/sheet_dates.h"
#include "office/workbook_reader.h"
#include "report_table.h"
#include "rights.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "support/zip_fixture.h"
#include "db/recordset.h"
#include "windows/tbbczghtj.h"
#include "windows/tbbkcdtbhz.h"
#include "windows/tbbkchz.h"
#include "windows/tbblsz.h"
#include "windows/tbbxsdhz.h"
#include "windows/tbbxsdmxtj.h"

#include <QDateEdit>
#include <QHash>
#include <QXmlStreamReader>

namespace zq::test {

namespace {

// How the workbook holds one cell: a number or not, and what its number format shows
// (DateFormatKind: 0 no date, 1 a date, 2 a date and a time).
struct CellForm {
    bool found = false;
    bool number = false;
    int dateKind = 0;
};

CellForm CellFormOf(const QString& path, const QString& ref)
{
    CellForm form;
    int style = 0;
    QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement || sheet.name() != QLatin1String("c") ||
            sheet.attributes().value(QLatin1String("r")) != ref)
            continue;
        form.found = true;
        const QString type = sheet.attributes().value(QLatin1String("t")).toString();
        style = sheet.attributes().value(QLatin1String("s")).toInt();
        form.number = type.isEmpty() || type == QLatin1String("n");
        break;
    }
    // The cell's style -> its number format id -> that format's code.
    QList<int> formatOfStyle;
    QHash<int, QString> codes;
    QXmlStreamReader styles(zipEntry(path, "xl/styles.xml"));
    bool inCellStyles = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::StartElement && styles.name() == QLatin1String("cellXfs"))
            inCellStyles = true;
        else if (token == QXmlStreamReader::EndElement && styles.name() == QLatin1String("cellXfs"))
            inCellStyles = false;
        else if (token == QXmlStreamReader::StartElement && styles.name() == QLatin1String("numFmt"))
            codes.insert(styles.attributes().value(QLatin1String("numFmtId")).toInt(),
                         styles.attributes().value(QLatin1String("formatCode")).toString());
        else if (token == QXmlStreamReader::StartElement && inCellStyles && styles.name() == QLatin1String("xf"))
            formatOfStyle << styles.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    const int format = formatOfStyle.value(style);
    form.dateKind = DateFormatKind(format, codes.value(format));
    return form;
}

class ReportDateCellsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-10,18,' WHERE BM = '000'"));
        ReloadSqlQx();
    }
    FakeDialogs dialogs;
};

}  // namespace

TEST_F(ReportDateCellsTest, TheCashJournalExportsItsDatesAsDateCells)
{
    database().exec(QStringLiteral("INSERT INTO srd_zb (ID, RQ, XM, JE) VALUES ('2026011000100001', '2026-01-10', '场地', 100)"));
    database().exec(QStringLiteral("INSERT INTO zcd_zb (ID, RQ, XM, JE) VALUES ('2026012000100001', '2026-01-20', '水电', 30)"));
    Tbblsz w;
    w.show();
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(w.ClientDataSet1->rowCount(), 2);
    // The grid still shows the stored text.
    EXPECT_EQ(w.ClientDataSet1->recordSet()->value(0, QStringLiteral("RQ")).toString(), QStringLiteral("2026-01-10"));

    const QString file = home->file(QStringLiteral("流水账.xlsx"));
    dialogs.answerFile(file);
    click(w, QStringLiteral("SpeedButton4"));
    const QList<QVariantList> rows = ReadWorkbookSheet(file);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].value(2).toString(), QStringLiteral("开单日期"));
    EXPECT_EQ(rows[2].value(2).toString(), QStringLiteral("2026-01-10"));  // the date comes back exactly
    EXPECT_EQ(rows[3].value(2).toString(), QStringLiteral("2026-01-20"));
    for (const char* ref : {"C3", "C4"}) {
        const CellForm cell = CellFormOf(file, QString::fromLatin1(ref));
        ASSERT_TRUE(cell.found) << ref;
        EXPECT_TRUE(cell.number) << ref;
        EXPECT_EQ(cell.dateKind, 1) << ref;
    }
    // The document number stays a text.
    EXPECT_FALSE(CellFormOf(file, QStringLiteral("B3")).number);
}

// No statistics window declares a date field as text.
TEST_F(ReportDateCellsTest, EveryReportsDateFieldIsADate)
{
    Tbbxsdmxtj ranking;
    Tbbczghtj rentals;
    TBBKCHZ movement;
    TBBKCDTBHZ grouped;
    Tbblsz journal;
    Tbbxsdhz totals;
    int dates = 0;
    for (const ReportTable* table : {ranking.ClientDataSet1, rentals.ClientDataSet1, movement.ClientDataSet1,
                                     grouped.ClientDataSet1, journal.ClientDataSet1, totals.ADOQuery1}) {
        for (const ReportTableField& f : table->fields()) {
            if (!f.name.endsWith(QStringLiteral("RQ"), Qt::CaseInsensitive))
                continue;
            EXPECT_EQ(f.kind, ReportFieldKind::Date) << f.name.toStdString();
            ++dates;
        }
    }
    EXPECT_EQ(dates, 1);  // the journal's 开单日期
}

}  // namespace zq::test
