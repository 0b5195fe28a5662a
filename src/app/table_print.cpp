#include "table_print.h"

#include "office/xlsx_writer.h"
#include "report/report_expression.h"
#include "report/report_output.h"
#include "rights.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zq {

using namespace zq::report;

namespace {

constexpr double kPx = 0.75;  // the table printer's sizes are in pixels at 96 dpi
constexpr double kPointMm = 25.4 / 72.0;
constexpr double kBodySize = 14 * kPx;
constexpr double kRowHeight = 6.0;

// The table refers to columns as C1, C2, ... so that any label or field name prints,
// whatever characters it holds.
class AliasDataSet : public ReportDataSet {
public:
    explicit AliasDataSet(const ReportDataSet& source) : source_(source)
    {
        const QList<ReportField> visible = source.visibleFields();
        for (int i = 0; i < visible.size(); ++i) {
            ReportField f = visible[i];
            names_ << f.name;
            f.name = QStringLiteral("C%1").arg(i + 1);
            fields_ << f;
        }
    }
    int rowCount() const override { return source_.rowCount(); }
    QList<ReportField> fields() const override { return fields_; }
    QVariant value(int row, const QString& field) const override
    {
        for (int i = 0; i < fields_.size(); ++i)
            if (fields_[i].name.compare(field, Qt::CaseInsensitive) == 0)
                return source_.value(row, names_[i]);
        return {};
    }

private:
    const ReportDataSet& source_;
    QList<ReportField> fields_;
    QStringList names_;
};

// Width of a text in mm at the body size: East Asian characters are one em, others about half.
double textWidthMm(const QString& s, double points)
{
    double ems = 0;
    for (const QChar c : s)
        ems += c.unicode() >= 0x2E80 ? 1.0 : 0.55;
    return ems * points * kPointMm;
}

// The widest part of a text that cannot be broken over lines: a run of letters and digits
// (a document number, an amount); East Asian characters break anywhere.
double unbreakableWidthMm(const QString& s, double points)
{
    double widest = 0, run = 0;
    for (const QChar c : s) {
        if (c.isSpace() || c.unicode() >= 0x2E80) {
            widest = qMax(widest, run);
            run = 0;
            if (!c.isSpace())
                widest = qMax(widest, textWidthMm(QString(c), points));
        } else {
            run += textWidthMm(QString(c), points);
        }
    }
    return qMax(widest, run);
}

bool isNumeric(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Float;
}

ReportObject cell(const QString& text, const QRectF& rect, double size, Qt::Alignment align)
{
    ReportObject o;
    o.text = text;
    o.rect = rect;
    o.fontFamily = QStringLiteral("宋体");
    o.fontSize = size;
    o.align = align | Qt::AlignVCenter;
    o.frame = {true, true, true, true, 0.2};
    return o;
}

}  // namespace

QString PaperName(int paperSize)
{
    switch (paperSize) {
    case 1: return QStringLiteral("Letter");
    case 8: return QStringLiteral("A3");
    case 11: return QStringLiteral("A5");
    case 13: return QStringLiteral("B5");
    default: return QStringLiteral("A4");
    }
}

ReportTemplate BuildTablePrintTemplate(const QString& title, const QString& pageHeader, const QString& pageFooter,
                                       const ReportDataSet& dataSet, int paperSize, bool landscape, int /*titleAlignment*/,
                                       int headerAlignment)
{
    ReportTemplate t;
    t.name = title;
    t.page.setPaper(PaperName(paperSize));
    t.page.landscape = landscape;
    // Real printers cannot print to the paper's edge: keep a small margin all round.
    t.page.marginLeft = t.page.marginRight = t.page.marginTop = t.page.marginBottom = 10;
    double width = t.page.contentWidth();

    const QList<ReportField> fields = dataSet.visibleFields();
    const double widest = qMax(t.page.width, t.page.height) - t.page.marginLeft - t.page.marginRight;
    QList<double> widths, least;  // natural widths, and the least a column can take
    double total = 0;
    for (const ReportField& f : fields) {
        double w = textWidthMm(f.label, kBodySize);
        double m = unbreakableWidthMm(f.label, kBodySize);
        for (int r = 0; r < dataSet.rowCount(); ++r) {
            const QString shown = FormatValue(dataSet.value(r, f.name), f.displayFormat);
            w = qMax(w, textWidthMm(shown, kBodySize));
            m = qMax(m, isNumeric(f.type) ? textWidthMm(shown, kBodySize) : unbreakableWidthMm(shown, kBodySize));
        }
        w = qBound(8.0, w + 2.5, widest);
        widths << w;
        least << qBound(8.0, m + 2.5, w);
        total += w;
    }
    // Automatic orientation: a portrait table more than a fifth wider than the paper turns
    // to landscape rather than squeezing every column.
    if (!landscape && total > width * 1.2) {
        t.page.landscape = true;
        width = t.page.contentWidth();
    }
    // Too wide: the widest columns whose texts can wrap (names, remarks) are narrowed to a
    // common cap, so short columns, numbers and codes stay whole; when even their least
    // widths do not fit every column gives up the same share. Narrower: the table is centred.
    if (total > width) {
        auto capped = [&](double cap) {
            double sum = 0;
            for (int i = 0; i < widths.size(); ++i)
                sum += qMax(least[i], qMin(widths[i], cap));
            return sum;
        };
        double leastTotal = 0;
        for (double m : least)
            leastTotal += m;
        if (leastTotal >= width) {
            for (int i = 0; i < widths.size(); ++i)
                widths[i] = least[i] * width / leastTotal;
        } else {
            double lo = 0, hi = widest;
            for (int step = 0; step < 50; ++step) {
                const double mid = (lo + hi) / 2;
                (capped(mid) > width ? hi : lo) = mid;
            }
            for (double& w : widths)
                w = qMin(w, lo);
            for (int i = 0; i < widths.size(); ++i)
                widths[i] = qMax(widths[i], least[i]);
        }
    }
    const double scale = 1.0;
    double x = total > width ? 0 : (width - total) / 2;

    Band& titleBand = t.ensureBand(BandType::ReportTitle, 14);
    ReportObject titleText;
    titleText.text = title;
    titleText.rect = QRectF(0, 0, width, 12);
    titleText.fontFamily = QStringLiteral("黑体");
    titleText.fontSize = 20 * kPx;
    titleText.bold = true;
    titleText.align = Qt::AlignCenter;  // the title is centred whatever alignment is asked
    titleBand.objects << titleText;

    if (!pageHeader.isEmpty()) {
        ReportObject h = cell(pageHeader, QRectF(0, 0, width, 7), 14 * kPx,
                              (headerAlignment == 0 || headerAlignment == 1) ? Qt::AlignHCenter : Qt::AlignRight);
        h.frame = Frame();
        t.ensureBand(BandType::PageHeader, 8).objects << h;
    }

    t.ensureBand(BandType::ColumnHeader, 7);
    t.ensureBand(BandType::MasterData, kRowHeight);
    t.ensureBand(BandType::PageFooter, 8);
    // References only now: adding a band may move the others.
    Band& columns = *t.band(BandType::ColumnHeader);
    Band& data = *t.band(BandType::MasterData);
    data.stretch = true;
    for (int i = 0; i < fields.size(); ++i) {
        const double w = widths[i] * scale;
        columns.objects << cell(fields[i].label, QRectF(x, 0, w, 7), kBodySize, Qt::AlignHCenter);
        ReportObject body = cell(QStringLiteral("[C%1]").arg(i + 1), QRectF(x, 0, w, kRowHeight), kBodySize,
                                 isNumeric(fields[i].type) ? Qt::AlignRight : Qt::AlignLeft);
        body.format = fields[i].displayFormat;
        body.wordWrap = true;  // long names wrap and the row grows, never cut off
        data.objects << body;
        x += w;
    }

    QString footer = pageFooter.isEmpty() ? QStringLiteral("第[PAGE#]页") : pageFooter + QStringLiteral("    第[PAGE#]页");
    ReportObject f;
    f.text = footer;
    f.rect = QRectF(0, 1, width, 6);
    f.fontFamily = QStringLiteral("Arial");
    f.fontSize = 13 * kPx;
    f.align = Qt::AlignCenter;
    t.band(BandType::PageFooter)->objects << f;
    return t;
}

ReportDocument LayoutTablePrint(const QString& title, const QString& pageHeader, const QString& pageFooter,
                                const ReportDataSet& dataSet, int paperSize, bool landscape, int titleAlignment,
                                int headerAlignment)
{
    auto alias = std::make_shared<AliasDataSet>(dataSet);
    const ReportTemplate t =
        BuildTablePrintTemplate(title, pageHeader, pageFooter, *alias, paperSize, landscape, titleAlignment, headerAlignment);
    ReportContext context;
    context.setMaster(alias);
    return LayoutReport(t, context);
}

void PrintDataSetAsTable(const QString& title, const QString& pageHeader, const QString& pageFooter,
                         const ReportDataSet& dataSet, int paperSize, bool landscape, int titleAlignment,
                         int headerAlignment, QWidget* parent)
{
    const ReportDocument doc =
        LayoutTablePrint(title, pageHeader, pageFooter, dataSet, paperSize, landscape, titleAlignment, headerAlignment);
    ReportOutput::instance().preview(doc, title, parent);
}

QString ExportDataSetToExcel(const ReportDataSet& dataSet, const QString& title, const QString& fontName, int fontSize,
                             QWidget* parent, const QString& note)
{
    if (!CurrentOperatorMay(parent, QStringLiteral("18"), HintCaption, QStringLiteral("您没有导出权！")))
        return {};
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = dialogs().saveFile(parent, QStringLiteral("另存为"), QDir(dir).filePath(title + QStringLiteral(".xlsx")),
                                      ExcelFileFilter);
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");

    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    office::XlsxTable table;
    table.title = note.isEmpty() ? title : title + QStringLiteral("（") + note + QStringLiteral("）");
    table.titleFont = fontName;
    table.titleSize = fontSize;
    QString error;
    const bool ok = office::WriteTableXlsx(path, dataSet, table, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        dialogs().message(parent, QStringLiteral("错误"), error, MsgIcon::Error);
        return {};
    }
    return path;
}

}  // namespace zq
