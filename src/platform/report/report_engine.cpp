/*
 * Turns a report template and its bound data into pages of positioned items in millimetres. A
 * Layouter opens each page with title, page header and column header bands. It places the
 * master-data band once per master row, breaking the page before a band would cross the page
 * footer, then adds the master footer and summary and closes each page with its footer. Texts are
 * expanded through Scope, which answers field names, built-ins such as PAGE and LINE#, and
 * aggregates from the ReportContext. After the last page, the total-page placeholder is filled in
 * and overlong one-line texts are shrunk.
 */
#include "report/report_engine.h"

#include "report/barcode.h"
#include "report/report_expression.h"
#include "shell/clock.h"
#include "shell/program_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>

namespace zq::report {

namespace {

// Placeholder that lookup returns for TOTALPAGES. run() swaps it for the real count once every
// page exists, since the count is unknown while bands are still being placed.
const QString kTotalPagesMark = QStringLiteral("\x01TOTALPAGES\x01");
// Tolerance in millimetres for position comparisons, so rounding in summed band heights does not
// force a page break.
constexpr double kEps = 1e-6;
// Millimetres per point: 10.5 pt × 25.4/72 ≈ 3.70 mm.
constexpr double kPointMm = 25.4 / 72.0;
constexpr double kTextPadMm = 0.6;  // the painter keeps this much room at both sides of a text
constexpr double kSmallestFit = 0.6;  // a text shrinks to at most this share of its size

QFont measuringFont(const QString& family, double points, bool bold, bool italic)
{
    // Converts points to the painter's pixel size in hundredths of a millimetre, the same unit as
    // the room measured below. For example, 10.5 pt ≈ 3.70 mm gives pixel size 370, and the size
    // is never below 1.
    return ReportFont(family, qMax(1, qRound(points * kPointMm * 100)), bold, italic);  // in 0.01 mm, as painted
}

// A one-line text wider than its box (a large amount, a long remark in a header) is printed
// smaller rather than cut off; a wrapping text grows its band instead.
void shrinkToFit(DrawnItem& item)
{
    // Wrapping texts get their room from the band height instead (see heightOf), and an empty text
    // needs no room.
    if (item.wordWrap || item.text.isEmpty())
        return;
    // Usable width in hundredths of a millimetre: a 30 mm box leaves (30 − 1.2) × 100 = 2880.
    const double room = (item.rect.width() - 2 * kTextPadMm) * 100;
    if (room <= 0)
        return;
    const QFontMetricsF fm(measuringFont(item.fontFamily, item.fontSize, item.bold, item.italic));
    // Width on a single line: the huge rectangle and the absence of wrap flags keep the text from
    // breaking.
    const double need = fm.boundingRect(QRectF(0, 0, 1e7, 1e7), 0, item.text).width();
    if (need <= room)
        return;
    // The first guess scales by room/need, floored at kSmallestFit. A need of 3600 in a room of
    // 2880 turns 10 pt into 8 pt; a need of 6000 would give 0.48, which is floored to 6 pt.
    double size = item.fontSize * qMax(kSmallestFit, room / need);
    // Font sizes round to whole hundredths of a millimetre: step down until it really fits.
    for (int i = 0; i < 20 && size > item.fontSize * kSmallestFit; ++i) {
        const QFontMetricsF smaller(measuringFont(item.fontFamily, size, item.bold, item.italic));
        if (smaller.boundingRect(QRectF(0, 0, 1e7, 1e7), 0, item.text).width() <= room)
            return void(item.fontSize = size);
        size *= 0.98;
    }
    // Too long for one line even then (a long remark): break it over the lines the box holds,
    // at the largest size that lets all of it show.
    for (double wrapped = item.fontSize * 0.95; wrapped >= item.fontSize * 0.5; wrapped *= 0.95) {
        const QFontMetricsF fm2(measuringFont(item.fontFamily, wrapped, item.bold, item.italic));
        const QRectF r = fm2.boundingRect(QRectF(0, 0, room, 1e7), Qt::TextWordWrap, item.text);
        if (r.width() <= room && r.height() <= item.rect.height() * 100) {
            item.fontSize = wrapped;
            item.wordWrap = true;
            return;
        }
    }
    item.fontSize *= kSmallestFit;  // the start still shows; the rest is cut at the box
}

}  // namespace

// The face is looked up once per process. The static is filled on the first call from the first of
// the two files that exists, and every later call returns that same result, which is empty when
// neither file exists.
QString ReportFaceFamily()
{
    static const QString family = [] {
        // The file of the font package the install script installs.
        const QStringList files = {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
                                   QStringLiteral("/usr/share/fonts/wqy-microhei/wqy-microhei.ttc")};
        for (const QString& file : files) {
            if (!QFileInfo::exists(file))
                continue;
            // If registration fails the id is -1, the family list comes back empty, and the next
            // file is tried.
            const int id = QFontDatabase::addApplicationFont(file);
            for (const QString& name : QFontDatabase::applicationFontFamilies(id))
                if (!name.contains(QLatin1String("Mono")))
                    return name;  // the proportional face; the file also holds a mono one
        }
        return QString();
    }();
    return family;
}

// Uses the registered face whatever family the template names; the template's family is used only
// when no face was registered.
QFont ReportFont(const QString& templateFamily, int pixelSize, bool bold, bool italic)
{
    const QString face = ReportFaceFamily();
    QFont f(face.isEmpty() ? templateFamily : face);
    f.setPixelSize(qMax(1, pixelSize));
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::NoFontMerging);  // no glyph borrowed from whatever else is installed
    return f;
}

void ReportContext::setMaster(DataSetPtr master, const QString& name)
{
    master_ = std::move(master);
    masterName_ = name;
}

void ReportContext::addDataSet(const QString& name, DataSetPtr dataSet)
{
    // A set already held under the same name (compared without case) is replaced in place;
    // otherwise the new set is appended. Names stay unique and keep their insertion order.
    for (auto& [n, ds] : dataSets_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            ds = std::move(dataSet);
            return;
        }
    dataSets_.append({name, std::move(dataSet)});
}

void ReportContext::setVariable(const QString& name, const QVariant& value)
{
    variables_.insert(name.toUpper(), value);
}

DataSetPtr ReportContext::dataSet(const QString& name) const
{
    // The master is matched first, so a set added under the master's name is never returned here.
    if (master_ && name.compare(masterName_, Qt::CaseInsensitive) == 0)
        return master_;
    for (const auto& [n, ds] : dataSets_)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

// Lists the master first, then the other sets in insertion order; Scope::lookup searches them in
// this order.
QStringList ReportContext::dataSetNames() const
{
    QStringList out;
    if (master_)
        out << masterName_;
    for (const auto& [n, ds] : dataSets_)
        out << n;
    return out;
}

QDateTime ReportContext::now() const
{
    // A time fixed with setToday wins over the clock, so DATE and TIME can be pinned.
    return now_.isValid() ? now_ : Clock::instance().now();
}

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const DrawnItem& i : items)
        if (i.kind == DrawnItem::Kind::Text)
            out << i.text;
    return out;
}

// Only pages present at the time of the call get the note.
void AddPageNote(ReportDocument& doc, const QString& note)
{
    if (note.isEmpty())
        return;
    // In the bottom margin, under whatever the template's own bands print.
    DrawnItem item;
    // A 5 mm strip starting 9 mm above the page edge, with 10 mm side margins. On a 210 × 297 mm
    // page it spans x 10 to 200 and y 288 to 293.
    item.rect = QRectF(10, doc.pageSize.height() - 9, qMax(0.0, doc.pageSize.width() - 20), 5);
    item.text = note;
    item.fontFamily = QStringLiteral("宋体");
    item.fontSize = 9;
    item.align = Qt::AlignLeft | Qt::AlignVCenter;
    for (ReportPage& page : doc.pages)
        page.items << item;
}

namespace {

// Where a band is being printed: the master row it shows and the rows its sums cover.
struct Scope : ValueSource {
    // Context that names are read from; it must outlive the scope.
    const ReportContext* ctx = nullptr;
    int row = -1;       // current master row (-1: none)
    int sumFrom = 0;    // rows [sumFrom, sumTo) for SUM/COUNT
    int sumTo = 0;
    // 1-based number of the page being laid out, returned for PAGE and PAGE#.
    int page = 1;

    // Looks in the master only; found is left untouched when there is no master or no such field.
    // The row is clamped, so -1 (title bands, UnknownNames) reads row 0, and so does an empty
    // master.
    QVariant masterValue(const QString& field, bool* found) const
    {
        const DataSetPtr m = ctx->master();
        if (!m || m->fieldIndex(field) < 0)
            return {};
        *found = true;
        const int r = qBound(0, row, qMax(0, m->rowCount() - 1));
        return m->value(r, field);
    }

    // Resolution order: built-ins, then SET.FIELD, then a master field, then a variable, then a
    // field of any other set at its first row. The first hit wins; if nothing matches, the result
    // is null and found is false.
    QVariant lookup(const QString& name, bool* found) const override
    {
        *found = true;
        // Built-ins compare upper-cased, so page, Page and PAGE all match.
        const QString up = name.toUpper();
        if (up == QLatin1String("PAGE#") || up == QLatin1String("PAGE"))
            return page;
        if (up == QLatin1String("TOTALPAGES") || up == QLatin1String("TOTALPAGES#"))
            return kTotalPagesMark;
        // LINE# is 1-based: master row 0 prints 1.
        if (up == QLatin1String("LINE#"))
            return row + 1;
        if (up == QLatin1String("DATE"))
            return ctx->now().date();
        if (up == QLatin1String("TIME"))
            return ctx->now().time().toString(QStringLiteral("hh:mm:ss"));
        *found = false;
        const int dot = name.indexOf(QLatin1Char('.'));
        // A dot at index 0 is not a set prefix. A prefix naming no set falls through, and the
        // whole dotted text is then tried as a plain name.
        if (dot > 0) {
            const QString set = name.left(dot), field = name.mid(dot + 1);
            if (ctx->master() && set.compare(ctx->masterName(), Qt::CaseInsensitive) == 0)
                return masterValue(field, found);
            if (const DataSetPtr ds = ctx->dataSet(set)) {
                if (ds->fieldIndex(field) >= 0) {
                    *found = true;
                    // Sets other than the master are always read at row 0.
                    return ds->value(0, field);
                }
                return {};
            }
        }
        const QVariant mv = masterValue(name, found);
        if (*found)
            return mv;
        // setVariable stores keys upper-cased, so the upper-cased name finds them.
        const auto it = ctx->variables().constFind(up);
        if (it != ctx->variables().constEnd()) {
            *found = true;
            return *it;
        }
        for (const QString& set : ctx->dataSetNames()) {
            const DataSetPtr ds = ctx->dataSet(set);
            // Skips the master, which was searched above; the first set in dataSetNames order that
            // has the field wins.
            if (ds && ds != ctx->master() && ds->fieldIndex(name) >= 0) {
                *found = true;
                return ds->value(0, name);
            }
        }
        return {};
    }

    // Covers master rows [sumFrom, sumTo), clamped to the master's size; without a master the
    // range is empty. COUNT ignores its argument and counts rows. Other functions evaluate the
    // argument once per row on a copy of this scope with row set, so plain field names read that
    // row.
    QVariant aggregate(const QString& function, const QString& argument) const override
    {
        const DataSetPtr m = ctx->master();
        const int from = m ? qMax(0, sumFrom) : 0;
        const int to = m ? qMin(sumTo, m->rowCount()) : 0;
        if (function == QLatin1String("COUNT"))
            return qMax(0, to - from);
        ExactSum sum;
        bool haveExtreme = false;
        double extreme = 0;
        Scope inner = *this;
        for (int r = from; r < to; ++r) {
            inner.row = r;
            const QVariant v = EvaluateExpression(argument, inner);
            // ExactSum skips nulls and non-numbers, so AVG divides by the numeric values only: 10,
            // empty and 20 average to 15.
            sum.add(v);
            double d = 0;
            // MIN keeps a smaller value and MAX a larger one; the first numeric value seeds the
            // result.
            if (ToNumber(v, &d) && (!haveExtreme || (function == QLatin1String("MIN") ? d < extreme : d > extreme))) {
                extreme = d;
                haveExtreme = true;
            }
        }
        if (function == QLatin1String("SUM"))
            return sum.value();
        if (function == QLatin1String("AVG"))
            return sum.count() ? QVariant(sum.value() / sum.count()) : QVariant(0.0);
        // MIN or MAX over no numeric value gives null, which prints empty.
        return haveExtreme ? QVariant(extreme) : QVariant();
    }
};

// Places bands top to bottom while tracking y_ in millimetres and the master rows the current page
// holds, which the page-footer sums need. run() appends to doc_, so one instance serves one
// layout.
class Layouter {
public:
    Layouter(const ReportTemplate& t, const ReportContext& ctx) : t_(t), ctx_(ctx)
    {
        doc_.pageSize = QSizeF(t.page.pageWidth(), t.page.pageHeight());
        doc_.title = t.name;
        // Kept for bodyBottom and endPage: the body must stop above this band on every page.
        footer_ = t.band(BandType::PageFooter);
    }

    ReportDocument run()
    {
        const Band* data = t_.band(BandType::MasterData);
        const Band* masterFooter = t_.band(BandType::MasterFooter);
        const Band* summary = t_.band(BandType::ReportSummary);
        const DataSetPtr master = ctx_.master();
        // Without a master, a data band still prints once; master names then resolve to nothing.
        const int rows = master ? master->rowCount() : (data ? 1 : 0);

        // Column headers are placed only while data rows are printing; on page one this means only
        // when a data band exists.
        inData_ = data != nullptr;
        startPage(true);
        if (data) {
            for (int r = 0; r < rows; ++r) {
                // The height is measured before ensureSpace, so a stretched row moves to the next
                // page as a whole.
                const double h = heightOf(*data, scopeAll(r));
                ensureSpace(h);
                place(*data, scopeAll(r), h);
                // Set after placing, so a break triggered for row r closes the previous page with
                // rows up to r−1.
                rowsOnPageTo_ = r + 1;
            }
        }
        inData_ = false;
        // Footer and summary read the last master row, or row 0 when there is none.
        const int last = qMax(0, rows - 1);
        if (masterFooter) {
            // Master footer and summary are placed at their fixed band height; they do not
            // stretch.
            ensureSpace(masterFooter->height);
            place(*masterFooter, scopeAll(last));
        }
        if (summary) {
            ensureSpace(summary->height);
            place(*summary, scopeAll(last));
        }
        endPage();
        const QString total = QString::number(doc_.pages.size());
        for (ReportPage& p : doc_.pages)
            for (DrawnItem& i : p.items)
                if (i.kind == DrawnItem::Kind::Text) {
                    i.text.replace(kTotalPagesMark, total);
                    // Shrinking runs after the total is filled in, because the final text's width
                    // differs from the marker's.
                    shrinkToFit(i);
                }
        return doc_;
    }

private:
    // Scope for a band: the given row, sums over all master rows, and the current page number. The
    // page was already appended, so the count is 1-based.
    Scope scopeAll(int row) const
    {
        Scope s;
        s.ctx = &ctx_;
        s.row = row;
        s.sumFrom = 0;
        s.sumTo = ctx_.master() ? ctx_.master()->rowCount() : 0;
        s.page = int(doc_.pages.size());
        return s;
    }

    // Lowest y a body band may reach: above the bottom margin and the page footer.
    double bodyBottom() const
    {
        double b = t_.page.pageHeight() - t_.page.marginBottom;
        if (footer_)
            b -= footer_->height;
        return b;
    }

    // Appends a page and places its top bands in order: the title (page one only), the page
    // header, then the column header. bodyTop_ records where data may start.
    void startPage(bool first)
    {
        doc_.pages.append(ReportPage());
        y_ = t_.page.marginTop;
        // The new page's rows begin where the previous page's rows ended.
        rowsOnPageFrom_ = rowsOnPageTo_;
        // Page one starts with the title; the page header follows it there.
        if (first)
            if (const Band* title = t_.band(BandType::ReportTitle))
                place(*title, scopeAll(0));
        const Band* header = t_.band(BandType::PageHeader);
        // Page headers are skipped on page one unless printOnFirstPage is set.
        if (header && (!first || header->printOnFirstPage))
            place(*header, scopeAll(rowsOnPageFrom_));
        const Band* columns = t_.band(BandType::ColumnHeader);
        if (columns && inData_)
            place(*columns, scopeAll(rowsOnPageFrom_));
        bodyTop_ = y_;
    }

    // Places the footer at its fixed bottom position, with sums limited to this page's rows: if
    // page two holds rows 40 to 79, SUM covers [40, 80). The footer is skipped on page one unless
    // printOnFirstPage is set.
    void endPage()
    {
        if (!footer_ || (doc_.pages.size() == 1 && !footer_->printOnFirstPage))
            return;
        Scope s = scopeAll(qMax(0, rowsOnPageTo_ - 1));
        s.sumFrom = rowsOnPageFrom_;
        s.sumTo = rowsOnPageTo_;
        y_ = t_.page.pageHeight() - t_.page.marginBottom - footer_->height;
        place(*footer_, s);
    }

    void ensureSpace(double height)
    {
        // Breaks only when the band overflows and the page already holds body content. A band
        // taller than the whole body is placed on a fresh page anyway, instead of leaving an empty
        // page behind it.
        if (y_ + height > bodyBottom() + kEps && y_ > bodyTop_ + kEps) {
            endPage();
            startPage(false);
        }
    }

    // The band's height for this row: a stretching band grows to fit its wrapped texts.
    double heightOf(const Band& band, const Scope& s) const
    {
        if (!band.stretch)
            return band.height;
        double h = band.height;
        for (const ReportObject& o : band.objects) {
            if (o.kind != ObjectKind::Text || !o.wordWrap)
                continue;
            const QFontMetricsF fm(measuringFont(o.fontFamily, o.fontSize, o.bold, o.italic));
            // Same width rule as shrinkToFit, in 0.01 mm and never below 1.
            const double width = qMax(1.0, (o.rect.width() - 2 * kTextPadMm) * 100);
            const QRectF need = fm.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap | int(o.align & Qt::AlignHorizontal_Mask),
                                                ExpandText(o.text, o.format, s));
            // Object top, plus the wrapped height converted back to mm, plus 0.8 mm. A text 12.3
            // mm tall at top 1 needs 14.1 mm, which is used if it beats the band height.
            h = qMax(h, o.rect.top() + need.height() / 100 + 0.8);
        }
        return h;
    }

    // height is the row height measured by heightOf, or -1 for the fixed band height. Any excess
    // is given to objects that touch the band's bottom.
    void place(const Band& band, const Scope& s, double height = -1)
    {
        const QPointF origin(t_.page.marginLeft, y_);
        ReportPage& page = doc_.pages.last();
        const double grow = height > band.height ? height - band.height : 0;
        for (const ReportObject& o : band.objects) {
            if (grow > 0) {
                ReportObject tall = o;
                if (o.kind == ObjectKind::Line) {
                    // Line ends lying on the band's bottom edge move down with it, so a rule under
                    // a row stays under the grown row.
                    if (qAbs(o.rect.top() - band.height) < 0.01)
                        tall.rect.setTop(o.rect.top() + grow);
                    if (qAbs(o.rect.bottom() - band.height) < 0.01)
                        tall.rect.setBottom(o.rect.bottom() + grow);
                } else if (o.rect.bottom() >= band.height - 0.01) {
                    // Boxes reaching the bottom edge grow taller so a row's frames stay joined;
                    // objects above that edge keep their place.
                    tall.rect.setHeight(o.rect.height() + grow);
                }
                emitObject(page, tall, origin, s);
            } else {
                emitObject(page, o, origin, s);
            }
        }
        y_ += band.height + grow;
    }

    void emitObject(ReportPage& page, const ReportObject& o, const QPointF& origin, const Scope& s)
    {
        DrawnItem item;
        // Template rects are band-relative; the origin shifts them to the left margin and the
        // current y.
        item.rect = o.rect.translated(origin);
        item.color = o.color;
        item.fill = o.fill;
        item.frame = o.frame;
        item.lineWidth = o.lineWidth;
        item.fontFamily = o.fontFamily;
        item.fontSize = o.fontSize;
        item.bold = o.bold;
        item.italic = o.italic;
        item.underline = o.underline;
        item.align = o.align;
        item.wordWrap = o.wordWrap;
        switch (o.kind) {
        case ObjectKind::Text:
            item.kind = DrawnItem::Kind::Text;
            item.text = ExpandText(o.text, o.format, s);
            page.items << item;
            break;
        case ObjectKind::Line:
            item.kind = DrawnItem::Kind::Line;
            item.line = QLineF(o.rect.topLeft() + origin, o.rect.bottomRight() + origin);
            page.items << item;
            break;
        case ObjectKind::Rect:
            item.kind = DrawnItem::Kind::Rect;
            page.items << item;
            break;
        case ObjectKind::Picture: {
            item.kind = DrawnItem::Kind::Image;
            item.keepAspect = o.keepAspect;
            // The text is expanded as a file name: backslashes become slashes, and a relative name
            // is taken from the picture folder.
            QString file = ExpandText(o.text, {}, s).trimmed();
            if (!file.isEmpty()) {
                file.replace(QLatin1Char('\\'), QLatin1Char('/'));
                if (QFileInfo(file).isRelative() && !ctx_.pictureFolder().isEmpty())
                    file = QDir(ctx_.pictureFolder()).filePath(file);
                item.image.load(FindPathIgnoringCase(file));
            }
            page.items << item;  // an unreadable picture leaves its frame only
            break;
        }
        case ObjectKind::Barcode: {
            const QString data = ExpandText(o.text, {}, s).trimmed();
            // Room under the bars for the readable text: the font size in mm times 1.3, so 9 pt
            // gives about 4.1 mm.
            const double textH = o.showText ? o.fontSize * kPointMm * 1.3 : 0;
            DrawnItem bars = item;
            bars.kind = DrawnItem::Kind::Image;
            bars.keepAspect = false;
            bars.smooth = false;
            // The bars get the rest of the box, at least 1 mm.
            bars.rect.setHeight(qMax(1.0, item.rect.height() - textH));
            bars.image = RenderBarcode(o.barcodeType, data);
            page.items << bars;
            if (o.showText) {
                DrawnItem text = item;
                text.kind = DrawnItem::Kind::Text;
                // The caption has no frame or fill; the bar image, copied from the same item,
                // carries them.
                text.frame = Frame();
                text.fill = QColor();
                text.text = data;
                text.align = Qt::AlignHCenter | Qt::AlignTop;
                text.rect = QRectF(item.rect.left(), bars.rect.bottom(), item.rect.width(), textH);
                page.items << text;
            }
            break;
        }
        }
    }

    const ReportTemplate& t_;
    const ReportContext& ctx_;
    ReportDocument doc_;
    const Band* footer_ = nullptr;
    double y_ = 0;
    double bodyTop_ = 0;
    bool inData_ = false;
    int rowsOnPageFrom_ = 0;
    int rowsOnPageTo_ = 0;
};

}  // namespace

ReportDocument LayoutReport(const ReportTemplate& t, const ReportContext& context)
{
    return Layouter(t, context).run();
}

// Evaluates every bracket of every text object once, through a scope with no row and page 1. The
// values are discarded; only whether each name resolves matters.
QStringList UnknownNames(const ReportTemplate& t, const ReportContext& context)
{
    // The engine's own look-up, remembering every name it cannot find.
    struct Recorder : Scope {
        QStringList* unknown = nullptr;
        QVariant lookup(const QString& name, bool* found) const override
        {
            const QVariant v = Scope::lookup(name, found);
            // Each name is reported once, compared without case, in the order it is first met.
            if (!*found && !unknown->contains(name, Qt::CaseInsensitive))
                *unknown << name;
            return v;
        }
    };
    QStringList unknown;
    Recorder recorder;
    recorder.ctx = &context;
    recorder.unknown = &unknown;
    for (const Band& band : t.bands)
        for (const ReportObject& o : band.objects)
            if (o.kind == ObjectKind::Text)
                for (const QString& expression : BracketExpressions(o.text))
                    EvaluateExpression(expression, recorder);
    return unknown;
}

}  // namespace zq::report
