#pragma once
// The two protocols of every printing window: "设计" edits the template of the window's
// template code (through the template window), "打印" prints with it. Codes are mapped to
// file names by the table gg_dj; the files live in PrintFormat under the program folder.
#include "shipped_data.h"
#include "report/report_engine.h"
#include "ui/dialogs.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

class QWidget;

namespace zq {

enum class PrintWindowKind {
    Document,  // a document window: a bad template is reported and nothing printed
    List,      // a list or summary: a bad template falls back to the plain table print
};

struct TemplatePrint {
    QString code;                          // template code (gg_dj.DM), compared without case
    PrintWindowKind kind = PrintWindowKind::List;
    report::DataSetPtr master;             // the window's data set (lines, list rows)
    QString masterName = QStringLiteral("MASTER");
    QList<std::pair<QString, report::DataSetPtr>> dataSets;  // e.g. the document header "ZB"
    QHash<QString, QVariant> variables;
    bool directPrintSetting = false;       // documents that print at once when [xsd] yl is "T"
    QString caption;                       // the window's caption: title of the fallback table
    QString note;                          // printed at the foot of every page when not empty
    bool successMessage = true;            // false: the caller says "打印成功" once after a chain of prints
    QString successCaption = HintCaption;  // the window's own words for a print that went out
    QString successText = QStringLiteral("打印成功");
    QWidget* parent = nullptr;
};

enum class PrintOutcome {
    Printed,         // sent to the printer or a file; "打印成功" was shown unless left out
    Previewed,       // shown in the preview, closed without printing: no "打印成功"
    PrintedAsTable,  // the template failed and the list went out as a plain table
    Failed,          // reported to the operator; nothing printed
};

// gg_dj.DZ of a code (empty when the code has no row or no file).
QString TemplateFileName(const QString& code);

// The rows of gg_dj for a template code, as the template window edits them.
struct TemplateRecord {
    QVariant rowid;
    TemplateRow row;
};
std::vector<TemplateRecord> TemplateRows(const QString& code);
// Stores the names and file names of the rows, in one transaction (DbError when it fails).
void SaveTemplateRows(const std::vector<TemplateRecord>& rows);
// The full path of a template file name: PrintFormat under the program folder, matched
// without regard to case. Only the name counts, never a folder stored with it.
QString TemplateFilePath(const QString& fileName);
// The data a template of this job sees: its data sets and variables plus the company
// record as BM_GSXX (first row of bm_gsxx).
report::ReportContext TemplateContext(const TemplatePrint& job);

PrintOutcome PrintWithTemplate(const TemplatePrint& job);
// The same for a fixed template file that gg_dj does not list (e.g. the profit report).
PrintOutcome PrintWithTemplateFile(const QString& fileName, const TemplatePrint& job);

// "设计": the template window on the code's row; modal unless `wait` is false. The
// context (when given) is what the designer's preview prints.
void DesignTemplate(const QString& code, QWidget* parent = nullptr, bool wait = true,
                    const report::ReportContext& preview = report::ReportContext());
// The designer directly on a fixed template file (a missing file starts a new template).
void DesignTemplateFile(const QString& fileName, QWidget* parent = nullptr,
                        const report::ReportContext& preview = report::ReportContext());

}  // namespace zq
