#pragma once
// Lays a template out over pages: the result is a list of drawn items per page, in
// millimetres, so it can be checked without painting and painted on any device.
#include "report/report_dataset.h"
#include "report/report_template.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QSizeF>

namespace zq::report {

// What a report is bound to: the master data set (one master-data band per row), other
// data sets read at their first row (a document's header, the company record), named
// variables and the folder that relative picture names are taken from.
class ReportContext {
public:
    // The master's fields are reachable as [FIELD] and as [name.FIELD].
    void setMaster(DataSetPtr master, const QString& name = QStringLiteral("MASTER"));
    void addDataSet(const QString& name, DataSetPtr dataSet);
    void setVariable(const QString& name, const QVariant& value);
    void setPictureFolder(const QString& folder) { pictureFolder_ = folder; }
    void setToday(const QDateTime& now) { now_ = now; }

    DataSetPtr master() const { return master_; }
    QString masterName() const { return masterName_; }
    DataSetPtr dataSet(const QString& name) const;  // case-blind; null when absent
    QStringList dataSetNames() const;
    const QHash<QString, QVariant>& variables() const { return variables_; }  // keys upper-case
    QString pictureFolder() const { return pictureFolder_; }
    QDateTime now() const;

private:
    DataSetPtr master_;
    QString masterName_ = QStringLiteral("MASTER");
    QList<std::pair<QString, DataSetPtr>> dataSets_;
    QHash<QString, QVariant> variables_;
    QString pictureFolder_;
    QDateTime now_;
};

struct DrawnItem {
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    QRectF rect;    // page coordinates, mm
    QLineF line;    // Kind::Line
    QString text;
    QString fontFamily;
    double fontSize = 10.5;  // points
    bool bold = false, italic = false, underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    QColor color = Qt::black;
    QColor fill;
    Frame frame;
    double lineWidth = 0.2;
    QImage image;
    bool keepAspect = true;
    bool smooth = true;  // false for barcodes (sharp bars)
};

struct ReportPage {
    QList<DrawnItem> items;
    QStringList texts() const;  // the texts of the page in order (tests)
};

struct ReportDocument {
    QSizeF pageSize;  // mm, orientation applied
    QList<ReportPage> pages;
    QString title;
    int pageCount() const { return int(pages.size()); }
};

// The one font table of the reports. Every family a template names (宋体, 黑体, Arial, a
// name no machine knows) is measured and painted with one face that the program registers
// itself from the WenQuanYi Micro Hei file, so a page is laid out and printed the same on
// every machine whatever other fonts it has. The family of that face; empty when the font
// file is missing (then the desktop's default face is used).
QString ReportFaceFamily();
// The font of a report text: the one face at a size in pixels, without falling back to
// other fonts for single characters.
QFont ReportFont(const QString& templateFamily, int pixelSize, bool bold, bool italic);

// Lays out the report. Never throws for data problems: an unknown name prints empty.
ReportDocument LayoutReport(const ReportTemplate& t, const ReportContext& context);

// Puts a line of text at the foot of every page, below the template's own bands (a list
// printed from rows that were not all read says so). An empty note puts nothing.
void AddPageNote(ReportDocument& doc, const QString& note);

// The names in the template's texts that the context does not hold (they print empty).
QStringList UnknownNames(const ReportTemplate& t, const ReportContext& context);

}  // namespace zq::report
