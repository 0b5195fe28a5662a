#pragma once
// Paints laid-out pages with QPainter: on screen (preview), to a PDF file, to a printer.
#include "report/report_engine.h"

class QPainter;
class QPrinter;

namespace zq::report {

// Paints one page; `devicePerMm` is the device's units per millimetre (origin = paper corner).
void PaintPage(QPainter& painter, const ReportPage& page, double devicePerMm);
// One page as a picture at the given resolution (white paper).
QImage RenderPageImage(const ReportDocument& doc, int pageIndex, double dpi);

// Writes every page to a PDF file. The file is written beside and renamed into place, so
// a failure leaves no half file. False with a Chinese message naming the file.
bool WritePdf(const ReportDocument& doc, const QString& path, QString* error);

// Prints every page (one copy) on the given printer, paper size taken from the report.
bool PrintDocument(const ReportDocument& doc, QPrinter& printer, QString* error);

// True when at least one printer is installed (CUPS).
bool PrinterAvailable();
// The message shown when none is.
QString NoPrinterMessage();

}  // namespace zq::report
