#pragma once
// A banded report template and its file format (our own XML, see docs/report-templates.md).
// Geometry is in millimetres; an object's position is relative to its band.
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <stdexcept>

namespace zq::report {

// A template that cannot be read; the message is for the operator and names the file.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

enum class BandType { ReportTitle, PageHeader, ColumnHeader, MasterData, MasterFooter, PageFooter, ReportSummary };
enum class ObjectKind { Text, Line, Rect, Picture, Barcode };

struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2;  // mm
    bool any() const { return left || top || right || bottom; }
    bool operator==(const Frame&) const = default;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    // Text, rectangle, picture, barcode: the box. Line: from topLeft() to bottomRight()
    // (not normalised, so a line may run in any direction).
    QRectF rect;
    // Text: the text with [expressions]; Picture: a file name (relative to the template's
    // folder) or an expression giving one; Barcode: the data expression.
    QString text;
    QString fontFamily = QStringLiteral("宋体");
    double fontSize = 10.5;  // points
    bool bold = false, italic = false, underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    QString format;  // "#0.00", "yyyy-mm-dd", ... applied to every bracketed value
    QColor color = Qt::black;
    QColor fill;     // invalid: transparent
    Frame frame;
    double lineWidth = 0.2;  // lines and rectangles, mm
    QString barcodeType = QStringLiteral("CODE128");
    bool showText = true;     // barcode: human-readable text under the bars
    bool keepAspect = true;   // picture

    bool operator==(const ReportObject&) const = default;
};

struct Band {
    BandType type = BandType::MasterData;
    double height = 8;  // mm
    bool printOnFirstPage = true;  // page header and page footer
    // Grows to fit its word-wrapped texts; objects reaching the band's bottom grow with it.
    bool stretch = false;
    QList<ReportObject> objects;
    bool operator==(const Band&) const = default;
};

struct PageSetup {
    QString paper = QStringLiteral("A4");  // "A4", "A5", "B5", "Letter" or "Custom"
    double width = 210, height = 297;      // portrait size in mm (a named paper fixes it)
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;

    // The size as printed (landscape swaps).
    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    double contentWidth() const { return pageWidth() - marginLeft - marginRight; }
    // Sets width and height from a named paper; false for an unknown name.
    bool setPaper(const QString& name);
    bool operator==(const PageSetup&) const = default;
};

struct ReportTemplate {
    QString name;
    PageSetup page;
    QList<Band> bands;  // in any order; at most one of each type is used

    const Band* band(BandType type) const;
    Band* band(BandType type);
    Band& ensureBand(BandType type, double height);
    bool operator==(const ReportTemplate&) const = default;
};

QString BandTypeName(BandType type);  // the XML name, e.g. "masterData"
QString BandTypeCaption(BandType type);  // Chinese caption shown in the designer
bool BandTypeFromName(const QString& name, BandType* type);
QList<BandType> AllBandTypes();  // in printing order down a page

// The XML text of a template and back. `fileName` only names the file in messages.
QByteArray TemplateToXml(const ReportTemplate& t);
ReportTemplate TemplateFromXml(const QByteArray& xml, const QString& fileName);

// Reads and writes template files; errors are TemplateError with a Chinese message naming
// the file. Saving goes through a temporary file, so a failure leaves the old file whole.
ReportTemplate LoadTemplate(const QString& path);
void SaveTemplate(const ReportTemplate& t, const QString& path);

}  // namespace zq::report
