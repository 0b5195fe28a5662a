#pragma once
// The two generic ways out of any list: a plain ruled table printed through the report
// engine (with its preview), and an Excel workbook.
#include "report/report_engine.h"

#include <QString>

class QWidget;

namespace zq {

// Paper codes as the printing windows pass them (9 is A4).
QString PaperName(int paperSize);

// The ruled-table template for a data set's visible fields: title centred, optional page
// header, column titles on every page, every cell framed, footer "第[PAGE#]页".
report::ReportTemplate BuildTablePrintTemplate(const QString& title, const QString& pageHeader, const QString& pageFooter,
                                               const report::ReportDataSet& dataSet, int paperSize, bool landscape,
                                               int titleAlignment, int headerAlignment);
// The laid-out table (what the preview shows).
report::ReportDocument LayoutTablePrint(const QString& title, const QString& pageHeader, const QString& pageFooter,
                                        const report::ReportDataSet& dataSet, int paperSize, bool landscape,
                                        int titleAlignment = 0, int headerAlignment = 0);

// Builds the table report and shows it in the preview, from which the operator prints.
void PrintDataSetAsTable(const QString& title, const QString& pageHeader, const QString& pageFooter,
                         const report::ReportDataSet& dataSet, int paperSize = 9, bool landscape = true,
                         int titleAlignment = 0, int headerAlignment = 0, QWidget* parent = nullptr);

// Asks for a file name and writes the data set's visible fields to an .xlsx workbook.
// Needs the current operator's other right 18. Returns the file written (empty when refused,
// cancelled or failed; failures are reported to the operator). A note goes into the sheet's
// title line after the title, in brackets; the file name offered is the title alone.
QString ExportDataSetToExcel(const report::ReportDataSet& dataSet, const QString& title,
                             const QString& fontName = QStringLiteral("黑体"), int fontSize = 18, QWidget* parent = nullptr,
                             const QString& note = QString());
// The filter of the save dialog of every workbook the program writes.
inline const QString ExcelFileFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");

}  // namespace zq
