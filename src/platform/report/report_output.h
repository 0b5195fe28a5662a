#pragma once
// Where finished reports go: the preview window or the default printer. One replaceable
// service, like the dialogs, so tests record reports instead of showing them.
#include "report/report_engine.h"

class QWidget;

namespace zq::report {

class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    // Shows the preview (zoom, pages, print, save as PDF) and returns when it is closed:
    // true when a page went from it to a printer or a file.
    virtual bool preview(const ReportDocument& doc, const QString& caption, QWidget* parent) = 0;
    // Prints one copy of all pages on the default printer without a preview. False (and a
    // message for the operator in *error) when nothing could be printed.
    virtual bool printDirect(const ReportDocument& doc, QWidget* parent, QString* error) = 0;

    static ReportOutput& instance();
    // Replaces the service (not owned); nullptr restores the real one.
    static void setInstance(ReportOutput* output);
};

class QtReportOutput : public ReportOutput {
public:
    bool preview(const ReportDocument& doc, const QString& caption, QWidget* parent) override;
    bool printDirect(const ReportDocument& doc, QWidget* parent, QString* error) override;
};

// Keeps every report it is given (tests); installs itself for its lifetime.
class RecordingReportOutput : public ReportOutput {
public:
    RecordingReportOutput();
    ~RecordingReportOutput() override;
    bool preview(const ReportDocument& doc, const QString& caption, QWidget* parent) override;
    bool printDirect(const ReportDocument& doc, QWidget* parent, QString* error) override;

    struct Entry {
        bool direct = false;
        QString caption;
        ReportDocument doc;
    };
    QList<Entry> entries;
    bool printerWorks = true;  // printDirect fails like a machine with no printer when false
    bool printedFromPreview = true;  // the operator prints from each preview (false: closes it unprinted)
};

}  // namespace zq::report
