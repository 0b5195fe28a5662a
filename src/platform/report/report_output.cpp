#include "report/report_output.h"

#include "report/report_preview.h"
#include "report/report_renderer.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace zq::report {

namespace {
ReportOutput* g_output = nullptr;
}

ReportOutput& ReportOutput::instance()
{
    static QtReportOutput real;
    return g_output ? *g_output : real;
}

void ReportOutput::setInstance(ReportOutput* output)
{
    g_output = output;
}

bool QtReportOutput::preview(const ReportDocument& doc, const QString& caption, QWidget* parent)
{
    ReportPreview window(doc, parent);
    if (!caption.isEmpty())
        window.setWindowTitle(caption);
    window.exec();
    return window.sentOut();
}

bool QtReportOutput::printDirect(const ReportDocument& doc, QWidget*, QString* error)
{
    if (!PrinterAvailable()) {
        if (error)
            *error = NoPrinterMessage();
        return false;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    return PrintDocument(doc, printer, error);
}

RecordingReportOutput::RecordingReportOutput()
{
    ReportOutput::setInstance(this);
}

RecordingReportOutput::~RecordingReportOutput()
{
    ReportOutput::setInstance(nullptr);
}

bool RecordingReportOutput::preview(const ReportDocument& doc, const QString& caption, QWidget*)
{
    entries.append({false, caption, doc});
    return printedFromPreview;
}

bool RecordingReportOutput::printDirect(const ReportDocument& doc, QWidget*, QString* error)
{
    if (!printerWorks) {
        if (error)
            *error = NoPrinterMessage();
        return false;
    }
    entries.append({true, QString(), doc});
    return true;
}

}  // namespace zq::report
