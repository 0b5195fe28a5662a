/*
 * Turns a template code into its file through gg_dj, loads and lays out that template against the
 * job's data plus the company record, and sends the result to a printer or the preview.
 * PrintWithTemplate and PrintWithTemplateFile both end in printFile, which routes every template
 * or database failure to fail: a list window then prints its master data as a plain table, while a
 * document window shows the error. TemplateContext builds the data that printing and the designer
 * preview of DesignTemplateFile both see.
 */
#include "print_templates.h"

#include "data_module.h"
#include "report/designer.h"
#include "report/report_output.h"
#include "settings_catalog.h"
#include "shell/program_dir.h"
#include "table_print.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace zq {

using namespace zq::report;

QString TemplateFileName(const QString& code)
{
    // Without a connection the code yields an empty name, which printFile then reports as a
    // template with no file.
    if (!dm().connected())
        return {};
    return db().scalar(QStringLiteral("SELECT DZ FROM gg_dj WHERE DM = ?"), {code}).toString().trimmed();
}

std::vector<TemplateRecord> TemplateRows(const QString& code)
{
    std::vector<TemplateRecord> rows;
    Statement st = db().prepare(QStringLiteral("SELECT rowid, DM, MC, DZ FROM gg_dj WHERE DM = ?"));
    st.bind(1, code);
    while (st.step())
        rows.push_back({st.value(0), {st.value(1).toString(), st.value(2).toString(), st.value(3).toString()}});
    return rows;
}

void SaveTemplateRows(const std::vector<TemplateRecord>& rows)
{
    // All updates are committed together at tx.commit(); a DbError from any update leaves the
    // commit unreached.
    Transaction tx(db());
    for (const TemplateRecord& record : rows)
        db().exec(QStringLiteral("UPDATE gg_dj SET MC = ?, DZ = ? WHERE rowid = ?"), {record.row.name, record.row.file, record.rowid});
    tx.commit();
}

QString TemplateFilePath(const QString& fileName)
{
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes are turned into slashes first so that QFileInfo strips a stored Windows folder
    // on every platform, e.g. "C:\Old\xsd" becomes "xsd".
    name = QFileInfo(name).fileName();
    return FindPathIgnoringCase(QDir(ProgramDir()).filePath(QStringLiteral("PrintFormat/") + name));
}

ReportContext TemplateContext(const TemplatePrint& job)
{
    ReportContext c;
    if (job.master)
        c.setMaster(job.master, job.masterName);
    for (const auto& [name, ds] : job.dataSets)
        c.addDataSet(name, ds);
    for (auto it = job.variables.constBegin(); it != job.variables.constEnd(); ++it)
        c.setVariable(it.key(), it.value());
    // The table check lets a database without bm_gsxx still print; only its first row becomes
    // BM_GSXX.
    if (dm().connected() && db().tableExists(QStringLiteral("bm_gsxx")))
        c.addDataSet(QStringLiteral("BM_GSXX"), QueryDataSet(db(), QStringLiteral("SELECT * FROM bm_gsxx LIMIT 1")));
    c.setPictureFolder(ProgramDir());
    return c;
}

namespace {

PrintOutcome fail(const TemplatePrint& job, const QString& message)
{
    if (job.kind == PrintWindowKind::List) {
        const MemoryDataSet empty;
        // The master, or an empty set when there is none, goes out as a table titled with the
        // caption; the error message itself is not shown.
        PrintDataSetAsTable(job.caption, QString(), job.note, job.master ? *job.master : empty, 9, true, 0, 0, job.parent);
        return PrintOutcome::PrintedAsTable;
    }
    dialogs().message(job.parent, QStringLiteral("错误"), message, MsgIcon::Error);
    return PrintOutcome::Failed;
}

PrintOutcome printFile(const QString& fileName, const TemplatePrint& job)
{
    if (fileName.isEmpty())
        return fail(job, QStringLiteral("打印格式“%1”没有指定打印格式文件！请在“打印格式设置”中选择。").arg(job.code));
    ReportDocument doc;
    // Only TemplateError and DbError become a fallback here; any other exception reaches the
    // caller.
    try {
        const ReportTemplate t = LoadTemplate(TemplateFilePath(fileName));
        doc = LayoutReport(t, TemplateContext(job));
    } catch (const TemplateError& e) {
        return fail(job, e.message());
    } catch (const DbError& e) {
        return fail(job, e.message());
    }
    if (doc.title.isEmpty())
        doc.title = job.caption;
    AddPageNote(doc, job.note);
    ReportOutput& out = ReportOutput::instance();
    bool wentOut = false;
    // Direct printing happens only for a document window whose job asks for it and when the xsd_yl
    // setting is "T"; a failure warns and falls through to the preview.
    if (job.kind == PrintWindowKind::Document && job.directPrintSetting && SettingIsT(settings::xsd_yl)) {
        QString error;
        wentOut = out.printDirect(doc, job.parent, &error);
        if (!wentOut)  // no printer: say so, and still offer the preview (print later, or save a PDF)
            dialogs().message(job.parent, HintCaption, error, MsgIcon::Warning);
    }
    // "打印成功" only for pages that reached a printer or a file, never for a preview
    // closed without printing.
    if (!wentOut && !out.preview(doc, job.caption, job.parent))
        return PrintOutcome::Previewed;
    // Reached only when the pages went out directly or the preview reports that it printed.
    if (job.successMessage)
        dialogs().message(job.parent, job.successCaption, job.successText, MsgIcon::Information);
    return PrintOutcome::Printed;
}

}  // namespace

PrintOutcome PrintWithTemplate(const TemplatePrint& job)
{
    QString file;
    try {
        file = TemplateFileName(job.code);
    } catch (const DbError& e) {
        return fail(job, e.message());
    }
    return printFile(file, job);
}

PrintOutcome PrintWithTemplateFile(const QString& fileName, const TemplatePrint& job)
{
    return printFile(fileName, job);
}

void DesignTemplateFile(const QString& fileName, QWidget* parent, const ReportContext& preview)
{
    TemplatePrint job;
    ReportContext context = preview;
    // The default job supplies just the company record, added only when the caller's context has
    // no BM_GSXX of its own.
    if (dm().connected() && !context.dataSet(QStringLiteral("BM_GSXX")))
        context.addDataSet(QStringLiteral("BM_GSXX"), TemplateContext(job).dataSet(QStringLiteral("BM_GSXX")));
    OpenDesigner(TemplateFilePath(fileName), context, parent);
}

}  // namespace zq
