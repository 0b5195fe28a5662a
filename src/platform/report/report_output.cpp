/*
 * Sends finished reports through one replaceable ReportOutput. instance() returns the installed
 * override, or a function-local QtReportOutput when none is set. QtReportOutput either shows a
 * modal ReportPreview or prints on the default printer through the print service; in the second
 * case a DeviceError becomes false plus a message. RecordingReportOutput installs itself while it
 * lives and keeps each report instead of showing it.
 */
#include "report/report_output.h"

#include "devices/print_service.h"
#include "report/report_preview.h"
#include "report/report_renderer.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace zq::report {

namespace {
// The override set by setInstance. It is not owned, and null means the real service.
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
    // Finding the printer and sending the job both ask the print service: off the
    // window thread, with the document's own copy.
    try {
        CallPrintService([doc](const std::atomic<bool>& abandoned) {
            if (!PrinterAvailable())
                throw DeviceError(NoPrinterMessage());
            QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
            if (abandoned)
                return;
            QString failure;
            if (!PrintDocument(doc, printer, &failure))
                throw DeviceError(failure);
        });
    } catch (const DeviceError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

RecordingReportOutput::RecordingReportOutput()
{
    ReportOutput::setInstance(this);
}

RecordingReportOutput::~RecordingReportOutput()
{
    // This clears any override, even one installed after this recorder, so a nested recorder is
    // dropped when the outer one dies.
    ReportOutput::setInstance(nullptr);
}

bool RecordingReportOutput::preview(const ReportDocument& doc, const QString& caption, QWidget*)
{
    // The return value stands in for the operator's choice in the window that is never shown.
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
