/*
 * Converts report templates to and from XML, and loads and saves them as files. TemplateToXml
 * writes a root element holding one page element, then one band element per band type in kBands
 * order. writeObject leaves out attributes that hold their default values. TemplateFromXml passes
 * the bytes to Reader, which walks a QXmlStreamReader and fills defaults for absent attributes.
 * Reader throws TemplateError, naming the file and line, for anything it cannot accept. kBands is
 * the single table linking band types to XML names, designer captions and printing order.
 */
#include "report/report_template.h"

#include "shell/save_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace zq::report {

namespace {

const QString kRoot = QStringLiteral("zqreport");

struct BandInfo {
    BandType type;
    const char* name;
    const char* caption;
};
// This order is what AllBandTypes returns and what TemplateToXml writes bands in; the summary
// comes before the page footer here, unlike in the enum.
const BandInfo kBands[] = {
    {BandType::ReportTitle, "reportTitle", "报表标题"},
    {BandType::PageHeader, "pageHeader", "页眉"},
    {BandType::ColumnHeader, "columnHeader", "列标题"},
    {BandType::MasterData, "masterData", "主数据"},
    {BandType::MasterFooter, "masterFooter", "主数据脚注"},
    {BandType::ReportSummary, "reportSummary", "报表合计"},
    {BandType::PageFooter, "pageFooter", "页脚"},
};

QString num(double v)
{
    // The shortest text that reads back as the same double, so 0.2 is written as "0.2" without
    // trailing digits.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString alignH(Qt::Alignment a)
{
    // Horizontal centre is tested first; with no horizontal bit set the result is left, which the
    // reader also assumes when align is absent.
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

QString alignV(Qt::Alignment a)
{
    if (a & Qt::AlignTop)
        return QStringLiteral("top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    // Neither top nor bottom means vertical centre, matching the reader's default.
    return QStringLiteral("center");
}

QString frameText(const Frame& f)
{
    // One letter per drawn side, for example "lt" for left and top. The reader only tests whether
    // each letter is present, so order and repeats do not matter.
    QString s;
    if (f.left)
        s += QLatin1Char('l');
    if (f.top)
        s += QLatin1Char('t');
    if (f.right)
        s += QLatin1Char('r');
    if (f.bottom)
        s += QLatin1Char('b');
    return s;
}

QString kindName(ObjectKind k)
{
    switch (k) {
    case ObjectKind::Text: return QStringLiteral("text");
    case ObjectKind::Line: return QStringLiteral("line");
    case ObjectKind::Rect: return QStringLiteral("rect");
    case ObjectKind::Picture: return QStringLiteral("picture");
    case ObjectKind::Barcode: return QStringLiteral("barcode");
    }
    // Reached only for a value outside the enum's cases.
    return QStringLiteral("text");
}

bool kindFromName(const QString& n, ObjectKind* k)
{
    // Object element names must match exactly, unlike band type names, which ignore case.
    static const QList<std::pair<QString, ObjectKind>> kinds = {
        {QStringLiteral("text"), ObjectKind::Text},       {QStringLiteral("line"), ObjectKind::Line},
        {QStringLiteral("rect"), ObjectKind::Rect},       {QStringLiteral("picture"), ObjectKind::Picture},
        {QStringLiteral("barcode"), ObjectKind::Barcode},
    };
    for (const auto& [name, kind] : kinds)
        if (name == n) {
            *k = kind;
            return true;
        }
    return false;
}

void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    const ReportObject d;  // defaults are not written
    w.writeStartElement(kindName(o.kind));
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    // A line's rectangle is not normalised, so its two ends are written as points. QRectF's
    // right() and bottom() are x + width and y + height, so the reader rebuilds the same
    // rectangle.
    if (o.kind == ObjectKind::Line) {
        w.writeAttribute(QStringLiteral("x1"), num(o.rect.left()));
        w.writeAttribute(QStringLiteral("y1"), num(o.rect.top()));
        w.writeAttribute(QStringLiteral("x2"), num(o.rect.right()));
        w.writeAttribute(QStringLiteral("y2"), num(o.rect.bottom()));
    } else {
        w.writeAttribute(QStringLiteral("x"), num(o.rect.x()));
        w.writeAttribute(QStringLiteral("y"), num(o.rect.y()));
        w.writeAttribute(QStringLiteral("w"), num(o.rect.width()));
        w.writeAttribute(QStringLiteral("h"), num(o.rect.height()));
    }
    // Font attributes are written only for text and barcodes, although the reader accepts them on
    // any element.
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
        w.writeAttribute(QStringLiteral("font"), o.fontFamily);
        w.writeAttribute(QStringLiteral("size"), num(o.fontSize));
        if (o.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
        if (o.italic)
            w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
        if (o.underline)
            w.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
    }
    if (o.kind == ObjectKind::Text) {
        // Alignment is always written for text, even at its default, while bold, italic, underline
        // and wrap appear only when set.
        w.writeAttribute(QStringLiteral("align"), alignH(o.align));
        w.writeAttribute(QStringLiteral("valign"), alignV(o.align));
        if (o.wordWrap)
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("true"));
        if (!o.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.format);
    }
    // Colour is written only when it differs from the default black, and fill only when valid,
    // since an invalid fill means transparent.
    if (o.color != d.color)
        w.writeAttribute(QStringLiteral("color"), o.color.name());
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), o.fill.name());
    // Frame width goes out only with at least one side, because the reader turns an empty frame
    // string into no sides.
    if (o.frame.any()) {
        w.writeAttribute(QStringLiteral("frame"), frameText(o.frame));
        w.writeAttribute(QStringLiteral("frameWidth"), num(o.frame.width));
    }
    if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Rect)
        w.writeAttribute(QStringLiteral("lineWidth"), num(o.lineWidth));
    if (o.kind == ObjectKind::Barcode) {
        w.writeAttribute(QStringLiteral("type"), o.barcodeType);
        if (!o.showText)
            w.writeAttribute(QStringLiteral("showText"), QStringLiteral("false"));
    }
    if (o.kind == ObjectKind::Picture && !o.keepAspect)
        w.writeAttribute(QStringLiteral("keepAspect"), QStringLiteral("false"));
    if (!o.text.isEmpty())
        w.writeCharacters(o.text);
    w.writeEndElement();
}

class Reader {
public:
    Reader(const QByteArray& xml, const QString& fileName) : r_(xml), file_(fileName) {}

    ReportTemplate read()
    {
        ReportTemplate t;
        // An input with no start element, such as an empty or non-XML file, reaches fail() before
        // started_ is set and is reported through foreign().
        if (!r_.readNextStartElement())
            fail();
        if (r_.name() != kRoot)
            foreign();
        // From here on, a parse error is reported as a damaged file with its line number rather
        // than as a foreign file.
        started_ = true;
        t.name = r_.attributes().value(QStringLiteral("name")).toString();
        // Unknown child elements are skipped, and a repeated page element overwrites the earlier
        // settings; the version attribute is never checked.
        while (r_.readNextStartElement()) {
            if (r_.name() == QLatin1String("page"))
                readPage(t.page);
            else if (r_.name() == QLatin1String("band"))
                t.bands << readBand();
            else
                r_.skipCurrentElement();
        }
        // readNextStartElement also stops on a parse error, so reaching the end of the loop alone
        // does not mean success.
        if (r_.hasError())
            fail();
        return t;
    }

private:
    [[noreturn]] void foreign()
    {
        throw TemplateError(QStringLiteral("打印格式文件“%1”不是本系统的打印格式，无法读取！请在“打印格式设置”中重新设计该格式。")
                                .arg(file_));
    }
    [[noreturn]] void fail()
    {
        if (!started_)
            foreign();
        throw TemplateError(QStringLiteral("打印格式文件“%1”已损坏，无法读取！（第%2行：%3）")
                                .arg(file_)
                                .arg(r_.lineNumber())
                                .arg(r_.errorString()));
    }
    [[noreturn]] void bad(const QString& what)
    {
        throw TemplateError(QStringLiteral("打印格式文件“%1”已损坏，无法读取！（第%2行：%3）")
                                .arg(file_)
                                .arg(r_.lineNumber())
                                .arg(what));
    }

    // An absent or empty attribute yields the default; text that is not a number throws, naming
    // the attribute and its value.
    double number(const QXmlStreamAttributes& a, const char* name, double def)
    {
        const QString s = a.value(QLatin1String(name)).toString();
        if (s.isEmpty())
            return def;
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok)
            bad(QStringLiteral("属性 %1 的值“%2”不是数字").arg(QLatin1String(name), s));
        return v;
    }
    static bool flag(const QXmlStreamAttributes& a, const char* name, bool def)
    {
        const QString s = a.value(QLatin1String(name)).toString();
        if (s.isEmpty())
            return def;
        // Only "true" or "1" is true; any other value that is present, such as "yes", is false
        // even when the default is true.
        return s == QLatin1String("true") || s == QLatin1String("1");
    }

    void readPage(PageSetup& p)
    {
        started_ = true;
        const QXmlStreamAttributes a = r_.attributes();
        const QString paper = a.value(QStringLiteral("paper")).toString();
        // A known paper name fixes width and height through setPaper, and width and height
        // attributes are ignored. An absent, Custom or unknown name (such as "B4") becomes Custom,
        // taking the size from the attributes or else from the current values, 210×297.
        if (!paper.isEmpty() && paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) != 0 && p.setPaper(paper)) {
        } else {
            p.paper = QStringLiteral("Custom");
            p.width = number(a, "width", p.width);
            p.height = number(a, "height", p.height);
        }
        // Any orientation value other than exactly "landscape" means portrait.
        p.landscape = a.value(QStringLiteral("orientation")) == QLatin1String("landscape");
        p.marginLeft = number(a, "left", p.marginLeft);
        p.marginTop = number(a, "top", p.marginTop);
        p.marginRight = number(a, "right", p.marginRight);
        p.marginBottom = number(a, "bottom", p.marginBottom);
        // Checked after both branches, so a custom size of zero or less is refused.
        if (p.width <= 0 || p.height <= 0)
            bad(QStringLiteral("纸张大小无效"));
        // Moves past the page element's end, so the loop in read() continues with its siblings.
        r_.skipCurrentElement();
    }

    Band readBand()
    {
        started_ = true;
        Band b;
        const QXmlStreamAttributes a = r_.attributes();
        // An unknown band type is an error, while an unknown object element inside a band is only
        // skipped.
        if (!BandTypeFromName(a.value(QStringLiteral("type")).toString(), &b.type))
            bad(QStringLiteral("未知的区域类型“%1”").arg(a.value(QStringLiteral("type")).toString()));
        b.height = number(a, "height", b.height);
        // The default of true matches the writer, which writes this attribute only when it is
        // false.
        b.printOnFirstPage = flag(a, "printOnFirstPage", true);
        b.stretch = flag(a, "stretch", false);
        while (r_.readNextStartElement()) {
            ObjectKind k;
            if (!kindFromName(r_.name().toString(), &k)) {
                r_.skipCurrentElement();
                continue;
            }
            b.objects << readObject(k);
        }
        return b;
    }

    ReportObject readObject(ObjectKind k)
    {
        ReportObject o;
        o.kind = k;
        const QXmlStreamAttributes a = r_.attributes();
        o.name = a.value(QStringLiteral("name")).toString();
        if (k == ObjectKind::Line) {
            // The two points become top-left and bottom-right without normalising, so a line from
            // (50,10) to (10,30) keeps its direction.
            o.rect = QRectF(QPointF(number(a, "x1", 0), number(a, "y1", 0)), QPointF(number(a, "x2", 0), number(a, "y2", 0)));
        } else {
            // A box without size attributes gets 20×5 mm.
            o.rect = QRectF(number(a, "x", 0), number(a, "y", 0), number(a, "w", 20), number(a, "h", 5));
        }
        // Font and the remaining attributes are read for every kind; absent ones keep the
        // ReportObject defaults.
        if (a.hasAttribute(QStringLiteral("font")))
            o.fontFamily = a.value(QStringLiteral("font")).toString();
        o.fontSize = number(a, "size", o.fontSize);
        o.bold = flag(a, "bold", false);
        o.italic = flag(a, "italic", false);
        o.underline = flag(a, "underline", false);
        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
        const QString ah = a.value(QStringLiteral("align")).toString();
        if (ah == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (ah == QLatin1String("right"))
            h = Qt::AlignRight;
        const QString av = a.value(QStringLiteral("valign")).toString();
        if (av == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (av == QLatin1String("bottom"))
            v = Qt::AlignBottom;
        o.align = h | v;
        o.wordWrap = flag(a, "wrap", false);
        o.format = a.value(QStringLiteral("format")).toString();
        // A QColor built from an unrecognised name is invalid, which for fill reads as
        // transparent.
        if (a.hasAttribute(QStringLiteral("color")))
            o.color = QColor(a.value(QStringLiteral("color")).toString());
        if (a.hasAttribute(QStringLiteral("fill")))
            o.fill = QColor(a.value(QStringLiteral("fill")).toString());
        const QString fr = a.value(QStringLiteral("frame")).toString();
        o.frame.left = fr.contains(QLatin1Char('l'));
        o.frame.top = fr.contains(QLatin1Char('t'));
        o.frame.right = fr.contains(QLatin1Char('r'));
        o.frame.bottom = fr.contains(QLatin1Char('b'));
        o.frame.width = number(a, "frameWidth", o.frame.width);
        o.lineWidth = number(a, "lineWidth", o.lineWidth);
        if (a.hasAttribute(QStringLiteral("type")))
            o.barcodeType = a.value(QStringLiteral("type")).toString();
        o.showText = flag(a, "showText", true);
        o.keepAspect = flag(a, "keepAspect", true);
        // Takes the element's text, skipping any child elements, and leaves the reader after the
        // element's end so readBand's loop can go on.
        o.text = r_.readElementText(QXmlStreamReader::SkipChildElements);
        return o;
    }

    QXmlStreamReader r_;
    QString file_;
    bool started_ = false;
};

}  // namespace

bool PageSetup::setPaper(const QString& name)
{
    // Sizes are portrait millimetres. The name matches without case and the table's spelling is
    // stored, so "a4" becomes "A4" at 210×297.
    static const QList<std::tuple<QString, double, double>> papers = {
        {QStringLiteral("A4"), 210, 297}, {QStringLiteral("A5"), 148, 210}, {QStringLiteral("A3"), 297, 420},
        {QStringLiteral("B5"), 176, 250}, {QStringLiteral("Letter"), 215.9, 279.4},
    };
    for (const auto& [n, w, h] : papers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            paper = n;
            width = w;
            height = h;
            return true;
        }
    return false;
}

const Band* ReportTemplate::band(BandType type) const
{
    // Returns the first band of the type, the one used when the list holds duplicates.
    for (const Band& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

Band* ReportTemplate::band(BandType type)
{
    for (Band& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

Band& ReportTemplate::ensureBand(BandType type, double height)
{
    // An existing band is returned with its own height unchanged; the height argument applies only
    // to a new band.
    if (Band* b = band(type))
        return *b;
    Band b;
    b.type = type;
    b.height = height;
    bands << b;
    // The reference points into bands and stays valid only until the list is next changed.
    return bands.last();
}

QString BandTypeName(BandType type)
{
    for (const BandInfo& i : kBands)
        if (i.type == type)
            return QLatin1String(i.name);
    // A type missing from kBands gives an empty string.
    return {};
}

QString BandTypeCaption(BandType type)
{
    for (const BandInfo& i : kBands)
        if (i.type == type)
            return QString::fromUtf8(i.caption);
    return {};
}

bool BandTypeFromName(const QString& name, BandType* type)
{
    // Case-insensitive, so "MasterData" is accepted as well as "masterData".
    for (const BandInfo& i : kBands)
        if (name.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0) {
            *type = i.type;
            return true;
        }
    return false;
}

QList<BandType> AllBandTypes()
{
    QList<BandType> out;
    for (const BandInfo& i : kBands)
        out << i.type;
    return out;
}

QByteArray TemplateToXml(const ReportTemplate& t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!t.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), t.name);
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("paper"), t.page.paper);
    // A named paper is written by name only, since the reader takes its size from setPaper.
    if (t.page.paper == QLatin1String("Custom")) {
        w.writeAttribute(QStringLiteral("width"), num(t.page.width));
        w.writeAttribute(QStringLiteral("height"), num(t.page.height));
    }
    w.writeAttribute(QStringLiteral("orientation"), t.page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), num(t.page.marginLeft));
    w.writeAttribute(QStringLiteral("top"), num(t.page.marginTop));
    w.writeAttribute(QStringLiteral("right"), num(t.page.marginRight));
    w.writeAttribute(QStringLiteral("bottom"), num(t.page.marginBottom));
    w.writeEndElement();
    // Bands go out in kBands order, one per type through band(); duplicates after the first are
    // dropped and absent types are skipped.
    for (BandType type : AllBandTypes()) {
        const Band* b = t.band(type);
        if (!b)
            continue;
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), BandTypeName(b->type));
        w.writeAttribute(QStringLiteral("height"), num(b->height));
        if (!b->printOnFirstPage)
            w.writeAttribute(QStringLiteral("printOnFirstPage"), QStringLiteral("false"));
        if (b->stretch)
            w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("true"));
        for (const ReportObject& o : b->objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

ReportTemplate TemplateFromXml(const QByteArray& xml, const QString& fileName)
{
    return Reader(xml, fileName).read();
}

ReportTemplate LoadTemplate(const QString& path)
{
    // Messages about content name only the file, while those about a missing or unopenable file
    // give the full path.
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.exists())
        throw TemplateError(QStringLiteral("打印格式文件“%1”不存在！").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("打印格式文件“%1”无法打开：%2").arg(path, f.errorString()));
    const QByteArray data = f.readAll();
    // A file holding only whitespace gets its own message before any XML parsing.
    if (data.trimmed().isEmpty())
        throw TemplateError(QStringLiteral("打印格式文件“%1”是空文件，无法读取！").arg(name));
    return TemplateFromXml(data, name);
}

void SaveTemplate(const ReportTemplate& t, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only when committed, so a
    // failed write leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw TemplateError(QStringLiteral("打印格式文件“%1”无法保存：%2").arg(path, f.errorString()));
    f.write(TemplateToXml(t));
    if (!CommitSaveFile(f))
        throw TemplateError(QStringLiteral("打印格式文件“%1”无法保存：%2").arg(path, f.errorString()));
}

}  // namespace zq::report
