/*
 * Reads one worksheet of a workbook file a row at a time, as (column, value) cells. SheetReader
 * looks at the first four bytes: a zip archive goes to XlsxSource, and the other accepted
 * signature goes to XlsSource over freexl. XlsxSource reads the shared strings and cell styles
 * whole, then streams the sheet's XML through a ZipEntryDevice that bounds how far each part may
 * inflate. Each source's next() passes over rows with no cell in the columns set by keepColumns.
 * Numbers with a date style come back as the database's date text, and xlsx rows and columns are
 * checked against a workbook's limits. ReadWorkbookSheet gathers all rows into a grid of
 * QVariantLists under a size cap.
 */
#include "office/workbook_reader.h"
#include "office/sheet_dates.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <freexl.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <vector>

namespace zq {

namespace {

// What a workbook can hold; a sheet that claims more is damaged (or made to exhaust memory).
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;
// Sheet XML packs tightly, but a part that inflates to more than a hundred times its
// packed size (beyond the first 32 MiB) is no sheet of data: it is made to fill the
// memory or the disk. No part may inflate beyond 2 GiB.
constexpr qint64 kFreelyInflated = 32LL * 1024 * 1024;
constexpr qint64 kLargestRatio = 100;
constexpr qint64 kLargestPart = 2LL * 1024 * 1024 * 1024;

// Example: a part packed to 100 KiB may inflate up to 32 MiB, since 100 times its packed size lies
// below that, and is refused beyond it; a part packed to 1 MiB may reach 100 MiB. Past 2 GiB every
// part is refused.
bool outOfProportion(qint64 inflated, qint64 packed)
{
    return inflated > kLargestPart || (inflated > kFreelyInflated && inflated > packed * kLargestRatio);
}

QString damaged(const QString& part)
{
    return QStringLiteral("工作簿已损坏：") + part;
}

// Thrown for a row or column position beyond kMaxRows or kMaxColumns, before that position is
// used.
[[noreturn]] void outOfRange()
{
    throw WorkbookError(QStringLiteral("工作簿已损坏：单元格位置超出工作表的范围"));
}

// One part of the archive, inflated as it is read.
class ZipEntryDevice : public QIODevice {
public:
    // The archive's current entry must be `name`. Throws WorkbookError.
    ZipEntryDevice(unzFile zip, const QString& name) : zip_(zip), name_(name)
    {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw WorkbookError(damaged(name));
        // These are the archive's own claims; readData checks the bytes actually inflated against
        // both.
        packed_ = qint64(info.compressed_size);
        declared_ = qint64(info.uncompressed_size);
        // The archive's own claim is checked before anything is inflated.
        if (outOfProportion(declared_, packed_))
            throw WorkbookError(tooLarge(declared_));
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            throw WorkbookError(damaged(name));
        // Opening the QIODevice is what lets reads reach readData.
        open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override { unzCloseCurrentFile(zip_); }
    bool isSequential() const override { return true; }
    // Why reading stopped early (empty when it did not).
    const QString& refusal() const { return refusal_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Once refused, every later read fails as well, so the XML reader stops and checkRead
        // reports the refusal.
        if (!refusal_.isEmpty())
            return -1;
        // At most 1 MiB per call, which keeps the length within the unsigned count minizip takes.
        const int got = unzReadCurrentFile(zip_, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (got < 0) {
            refusal_ = damaged(name_);
            return -1;
        }
        // The real inflated total is checked after every chunk, so a refusal comes within 1 MiB of
        // the limit.
        inflated_ += got;
        // A part that inflates beyond what the archive claims lies about its size.
        if (inflated_ > declared_)
            refusal_ = damaged(name_);
        else if (outOfProportion(inflated_, packed_))
            refusal_ = tooLarge(inflated_);
        return refusal_.isEmpty() ? got : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString tooLarge(qint64 inflated) const
    {
        return QStringLiteral("工作簿中的“%1”解压后过大（压缩后 %2 字节，解压后达 %3 字节），不是正常的工作簿，已拒绝读取。")
            .arg(name_)
            .arg(packed_)
            .arg(inflated);
    }

    unzFile zip_;
    QString name_;
    qint64 packed_ = 0;
    qint64 declared_ = 0;
    qint64 inflated_ = 0;
    QString refusal_;
};

class ZipArchive {
public:
    // unzOpen64 gives null for a file that is no zip archive; ok() reports that, and XlsxSource
    // refuses the file.
    explicit ZipArchive(const QString& path) : zip_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~ZipArchive()
    {
        if (zip_)
            unzClose(zip_);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    bool ok() const { return zip_ != nullptr; }
    // The entry as a device to read; null when the archive has no such entry.
    std::unique_ptr<ZipEntryDevice> open(const QString& name)
    {
        // A missing part is not an error here; each caller decides whether it needs that part.
        if (unzLocateFile(zip_, name.toUtf8().constData(), 2 /* case-blind */) != UNZ_OK)
            return nullptr;
        return std::make_unique<ZipEntryDevice>(zip_, name);
    }

private:
    unzFile zip_;
};

// Throws the reason a part could not be read to its end.
void checkRead(const QXmlStreamReader& xml, const ZipEntryDevice& device, const QString& part)
{
    // The refusal is checked first: a refused device also ends the XML early, and the refusal is
    // the real reason.
    if (!device.refusal().isEmpty())
        throw WorkbookError(device.refusal());
    if (xml.hasError())
        throw WorkbookError(damaged(part) + QStringLiteral("（") + xml.errorString() + QStringLiteral("）"));
}

// The workbook's shared texts, packed in one block of UTF-8.
class SharedStrings {
public:
    void read(ZipArchive& zip)
    {
        const QString part = QStringLiteral("xl/sharedStrings.xml");
        auto device = zip.open(part);
        // Without a shared-strings part the table stays empty, and any cell that refers to it
        // throws in at().
        if (!device)
            return;
        QXmlStreamReader xml(device.get());
        QString current;
        bool inItem = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
                // Every t inside one si, such as the runs of a formatted text, is joined into one
                // string.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                // Each si adds one end offset, even an empty one, so indexes match the workbook's
                // numbering. Example: "ab", "" and "c" give text "abc" and ends 2, 2, 3; at(1)
                // spans 2 to 2 and returns "".
                text_ += current.toUtf8();
                ends_.push_back(text_.size());
                inItem = false;
            }
        }
        checkRead(xml, *device, part);
    }
    QString at(int index) const
    {
        if (index < 0 || index >= int(ends_.size()))
            throw WorkbookError(QStringLiteral("工作簿已损坏：共享字符串不存在"));
        const qsizetype begin = index == 0 ? 0 : ends_[size_t(index) - 1];
        return QString::fromUtf8(text_.constData() + begin, ends_[size_t(index)] - begin);
    }

private:
    QByteArray text_;
    std::vector<qsizetype> ends_;
};

// Which cell styles show dates (xl/styles.xml: the cell formats in order, each with its
// number format), so that a date cell reads as the stored date text it was written from.
class DateStyles {
public:
    void read(ZipArchive& zip)
    {
        const QString part = QStringLiteral("xl/styles.xml");
        auto device = zip.open(part);
        if (!device)
            return;
        QXmlStreamReader xml(device.get());
        QHash<int, QString> codes;
        std::vector<int> formats;
        bool inCellFormats = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
                // Custom number formats are keyed by id; a built-in id has no entry, so
                // codes.value() gives the empty code that DateFormatKind takes for a built-in
                // format.
                codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                             xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellFormats = true;
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellFormats = false;
            } else if (inCellFormats && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
                // The position of an xf inside cellXfs is the style index a cell's s attribute
                // names, so the order must be kept.
                formats.push_back(xml.attributes().value(QLatin1String("numFmtId")).toInt());
            }
        }
        checkRead(xml, *device, part);
        kinds_.reserve(formats.size());
        for (int id : formats)
            kinds_.push_back(char(DateFormatKind(id, codes.value(id))));
    }
    // 0: no date, 1: a date, 2: a date and a time.
    int kind(int style) const { return style >= 0 && style < int(kinds_.size()) ? kinds_[size_t(style)] : 0; }

private:
    std::vector<char> kinds_;
};

// Column letters count in bijective base 26: "AB7" gives 1, then 1*26+2 = 28, returned as 27;
// reading stops at the first digit. A reference without letters gives -1, which readCell refuses,
// and the check in the loop ends a long run of letters before col can overflow.
int columnIndex(QStringView ref)
{
    int col = 0;
    for (QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        col = col * 26 + (u - 'A' + 1);
        if (col > kMaxColumns)
            outOfRange();
    }
    return col - 1;
}

bool wanted(const std::vector<char>& keep, int column)
{
    // An empty keep means every column; keepColumns never leaves it empty once columns were asked
    // for.
    return keep.empty() || (column >= 0 && column < int(keep.size()) && keep[size_t(column)]);
}

}  // namespace

struct SheetReader::Source {
    virtual ~Source() = default;
    // The next row with a cell in a kept column; false at the end.
    virtual bool next(SheetRow* row, const std::vector<char>& keep) = 0;
};

namespace {

class XlsxSource : public SheetReader::Source {
public:
    XlsxSource(const QString& path, const QString& sheet) : zip_(path)
    {
        if (!zip_.ok())
            throw WorkbookError(QStringLiteral("不是 Excel 工作簿：") + path);
        // The archive has one current entry, so the strings, the styles, workbook.xml and its
        // relationships are each read to the end before the sheet is opened; the sheet's device
        // then stays open for next().
        strings_.read(zip_);
        dates_.read(zip_);
        part_ = sheetPart(sheet);
        device_ = zip_.open(part_);
        // A relationship whose target is not in the archive means a damaged workbook.
        if (!device_)
            throw WorkbookError(damaged(part_));
        xml_.setDevice(device_.get());
    }

    bool next(SheetRow* row, const std::vector<char>& keep) override
    {
        row->cells.clear();
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = xml_.attributes().value(QLatin1String("r")).toInt(&ok);
                // A row without r follows the previous one: after row 4, an unnumbered row is 5.
                rowNumber_ = ok ? r : rowNumber_ + 1;
                if (rowNumber_ < 1 || rowNumber_ > kMaxRows)
                    outOfRange();
                // Cells are cleared at each row start, so cells from a row left without kept
                // values never carry into the next row.
                row->cells.clear();
                lastColumn_ = -1;
            } else if (xml_.isEndElement() && xml_.name() == QLatin1String("row")) {
                // A row with no kept cells is passed over, and the loop goes on to the next row.
                if (!row->cells.isEmpty()) {
                    row->number = rowNumber_;
                    return true;
                }
            } else if (xml_.isStartElement() && xml_.name() == QLatin1String("c")) {
                readCell(row, keep);
            }
        }
        // Reached only at the end of the sheet; a refused or broken part throws here instead of
        // ending as a short sheet.
        checkRead(xml_, *device_, part_);
        return false;
    }

private:
    void readCell(SheetRow* row, const std::vector<char>& keep)
    {
        const QStringView ref = xml_.attributes().value(QLatin1String("r"));
        const QString type = xml_.attributes().value(QLatin1String("t")).toString();
        // A cell without an s attribute reads as style 0.
        const int dateKind = dates_.kind(xml_.attributes().value(QLatin1String("s")).toInt());
        // A cell without r follows the previous cell of its row; lastColumn_ is reset to -1 at
        // each row.
        const int col = ref.isEmpty() ? lastColumn_ + 1 : columnIndex(ref);
        if (col < 0 || col >= kMaxColumns)
            outOfRange();
        lastColumn_ = col;
        const bool keepIt = wanted(keep, col);
        QString raw;
        bool haveRaw = false;
        // Reads up to the end of the cell: v holds a value, and t holds the text of an inline
        // string. A cell that is not kept is still read through, so the reader ends up past it.
        while (!(xml_.isEndElement() && xml_.name() == QLatin1String("c")) && !xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && (xml_.name() == QLatin1String("v") || xml_.name() == QLatin1String("t"))) {
                const QString text = xml_.readElementText();
                if (keepIt) {  // a cell that is not kept is read past, never held
                    raw += text;
                    haveRaw = true;
                }
            }
        }
        // A cell without a value, such as a styled empty one, adds nothing.
        if (!haveRaw)
            return;
        QVariant value;
        if (type == QLatin1String("s")) {
            value = strings_.at(raw.toInt());
        } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
            value = raw;
        } else if (type == QLatin1String("b")) {
            // Booleans read as 1 or 0, as in fromJson for ".dat" files.
            value = raw == QLatin1String("1") ? 1 : 0;
        } else {
            bool ok = false;
            const double d = raw.toDouble(&ok);
            // Text that does not parse as a number, such as an error cell's, is kept as text.
            value = ok ? QVariant(d) : QVariant(raw);
            // A date cell reads as the text the database keeps for a date.
            if (ok && dateKind != 0) {
                // StoredDateText is empty for a count that is no date, and then the cell keeps its
                // number.
                const QString date = StoredDateText(d, dateKind == 2);
                if (!date.isEmpty())
                    value = date;
            }
        }
        row->cells.append({col, value});
    }

    // The workbook's small parts, read whole (they are bounded like every part).
    QByteArray readSmall(const QString& name, bool* found)
    {
        // Small parts go through the same bounded device, so readAll stops at the same limits.
        auto device = zip_.open(name);
        *found = device != nullptr;
        if (!device)
            return {};
        const QByteArray bytes = device->readAll();
        if (!device->refusal().isEmpty())
            throw WorkbookError(device->refusal());
        return bytes;
    }

    QString sheetPart(const QString& sheet)
    {
        bool found = false;
        // workbook.xml lists the sheets in order, each with a relationship id.
        const QByteArray workbook = readSmall(QStringLiteral("xl/workbook.xml"), &found);
        if (!found)
            throw WorkbookError(QStringLiteral("不是 Excel 工作簿。"));
        QString firstId;
        QString wantedId;
        QXmlStreamReader xml(workbook);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                QString id;
                // The id attribute is matched by its local name, so the prefixed relationship id
                // is found whatever its prefix.
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                if (firstId.isEmpty())
                    firstId = id;
                // Names are compared ignoring case, and a later sheet of the same name wins; when
                // no name is given or none matches, the first sheet is used.
                if (!sheet.isEmpty() &&
                    xml.attributes().value(QLatin1String("name")).compare(sheet, Qt::CaseInsensitive) == 0)
                    wantedId = id;
            }
        }
        if (xml.hasError())
            throw WorkbookError(damaged(QStringLiteral("workbook.xml")));
        const QString id = wantedId.isEmpty() ? firstId : wantedId;
        if (id.isEmpty())
            throw WorkbookError(QStringLiteral("工作簿中没有工作表。"));
        const QByteArray rels = readSmall(QStringLiteral("xl/_rels/workbook.xml.rels"), &found);
        QXmlStreamReader relXml(rels);
        while (!relXml.atEnd()) {
            relXml.readNext();
            if (relXml.isStartElement() && relXml.name() == QLatin1String("Relationship") &&
                relXml.attributes().value(QLatin1String("Id")) == id) {
                const QString target = relXml.attributes().value(QLatin1String("Target")).toString();
                // An absolute target such as "/xl/worksheets/sheet2.xml" loses its slash; a
                // relative one such as "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
                if (target.startsWith(QLatin1Char('/')))
                    return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
        if (relXml.hasError())
            throw WorkbookError(damaged(QStringLiteral("workbook.xml.rels")));
        // Used when no relationship carries the sheet's id.
        return QStringLiteral("xl/worksheets/sheet1.xml");
    }

    ZipArchive zip_;
    SharedStrings strings_;
    DateStyles dates_;
    QString part_;
    std::unique_ptr<ZipEntryDevice> device_;
    QXmlStreamReader xml_;
    int rowNumber_ = 0;
    int lastColumn_ = -1;
};

class XlsSource : public SheetReader::Source {
public:
    XlsSource(const QString& path, const QString& sheet) : path_(path)
    {
        if (freexl_open(QFile::encodeName(path).constData(), &handle_) != FREEXL_OK) {
            // The handle is closed if freexl_open set one before failing.
            if (handle_)
                freexl_close(handle_);
            handle_ = nullptr;
            throw WorkbookError(QStringLiteral("不是 Excel 工作簿：") + path);
        }
        unsigned int sheets = 0;
        freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets);
        // Sheet 0, the first, is used when no name is given or none matches; a later sheet with
        // the same name wins.
        unsigned short chosen = 0;
        for (unsigned short i = 0; i < sheets && !sheet.isEmpty(); ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle_, i, &name) == FREEXL_OK && name &&
                QString::fromUtf8(name).compare(sheet, Qt::CaseInsensitive) == 0)
                chosen = i;
        }
        // The handle is closed here because the destructor does not run for a constructor that
        // throws.
        if (freexl_select_active_worksheet(handle_, chosen) != FREEXL_OK) {
            freexl_close(handle_);
            throw WorkbookError(QStringLiteral("工作簿中没有工作表。"));
        }
        if (freexl_worksheet_dimensions(handle_, &rows_, &columns_) != FREEXL_OK) {
            freexl_close(handle_);
            throw WorkbookError(damaged(path));
        }
    }
    ~XlsSource() override { freexl_close(handle_); }

    bool next(SheetRow* row, const std::vector<char>& keep) override
    {
        while (next_ < rows_) {
            const unsigned int r = next_++;
            row->cells.clear();
            // Only kept columns are asked of freexl, so unkept cells are never converted.
            for (unsigned short c = 0; c < columns_; ++c) {
                if (!wanted(keep, c))
                    continue;
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle_, r, c, &cell) != FREEXL_OK)
                    throw WorkbookError(damaged(path_));
                QVariant value;
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    value = cell.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    value = cell.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // freexl gives dates and times as text, which is passed on unchanged.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    value = QString::fromUtf8(cell.value.text_value);
                    break;
                // continue goes on to the next column, so empty cells and other kinds add nothing.
                default:
                    continue;
                }
                row->cells.append({int(c), value});
            }
            if (!row->cells.isEmpty()) {
                // freexl counts rows from 0, while SheetRow numbers start at 1, as the xlsx r
                // attribute does.
                row->number = int(r) + 1;
                return true;
            }
        }
        return false;
    }

private:
    QString path_;
    const void* handle_ = nullptr;
    unsigned int rows_ = 0;
    unsigned short columns_ = 0;
    unsigned int next_ = 0;
};

}  // namespace

SheetReader::SheetReader(const QString& path, const QString& sheet)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("文件无法打开：") + path);
    // Four bytes are enough to choose the source; the file is closed because each source opens the
    // path itself.
    const QByteArray magic = file.read(4);
    file.close();
    if (magic.startsWith("PK"))
        source_ = std::make_unique<XlsxSource>(path, sheet);
    else if (magic == QByteArray("\xD0\xCF\x11\xE0", 4))
        source_ = std::make_unique<XlsSource>(path, sheet);
    else
        throw WorkbookError(QStringLiteral("不是 Excel 工作簿：") + path);
}

SheetReader::~SheetReader() = default;

void SheetReader::keepColumns(const QList<int>& columns)
{
    keep_.clear();
    for (int c : columns) {
        if (c < 0 || c >= kMaxColumns)
            continue;
        // keep_ grows to the largest requested column: {2, 5} gives flags 0, 0, 1, 0, 0, 1.
        if (keep_.size() <= size_t(c))
            keep_.resize(size_t(c) + 1, 0);
        keep_[size_t(c)] = 1;
    }
    if (!columns.isEmpty() && keep_.empty())
        keep_.push_back(0);  // only columns no sheet has: nothing is kept
}

bool SheetReader::next(SheetRow* row)
{
    return source_->next(row, keep_);
}

QList<QVariantList> ReadWorkbookSheet(const QString& path, const QString& sheet)
{
    // Held whole, a sheet is laid out as rows times columns: a few scattered cells far
    // apart would take more memory than the machine has.
    constexpr qint64 kLargestGrid = 10'000'000;
    SheetReader reader(path, sheet);
    QList<QVariantList> rows;
    qint64 held = 0;
    SheetRow row;
    while (reader.next(&row)) {
        int width = 0;
        for (const auto& cell : row.cells)
            width = std::max(width, cell.first + 1);
        // held adds the rows this row brings in, skipped ones included, plus the row's width. On
        // an empty grid, row 5 with cells up to column C adds 5 + 3 = 8. Past 10,000,000 the read
        // stops.
        held += (row.number - rows.size()) + width;
        if (held > kLargestGrid)
            throw WorkbookError(QStringLiteral("工作表太大，无法整张读入：") + path);
        // Index i of the result holds sheet row i+1; skipped rows are empty lists.
        while (rows.size() < row.number - 1)
            rows << QVariantList();  // rows the sheet skipped
        QVariantList values;
        for (const auto& [column, value] : row.cells) {
            // Values are padded with nulls up to the column, so a value's index is its column.
            while (values.size() <= column)
                values << QVariant();
            values[column] = value;
        }
        rows << values;
    }
    return rows;
}

}  // namespace zq
