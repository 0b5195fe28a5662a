#include "office/workbook_reader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <minizip/unzip.h>

namespace zq {

namespace {

class ZipArchive {
public:
    explicit ZipArchive(const QString& path) : zip_(unzOpen(QFile::encodeName(path).constData())) {}
    ~ZipArchive()
    {
        if (zip_)
            unzClose(zip_);
    }
    bool ok() const { return zip_ != nullptr; }
    // The entry's bytes; `found` false when the archive has no such entry.
    QByteArray read(const QString& name, bool* found)
    {
        *found = false;
        if (unzLocateFile(zip_, name.toUtf8().constData(), 2 /* case-blind */) != UNZ_OK)
            return {};
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw WorkbookError(QStringLiteral("工作簿已损坏：") + name);
        // The size is the archive's claim: a part larger than any real sheet is refused
        // before memory is taken for it.
        if (info.uncompressed_size > 1024UL * 1024 * 1024)
            throw WorkbookError(QStringLiteral("工作簿已损坏：") + name);
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            throw WorkbookError(QStringLiteral("工作簿已损坏：") + name);
        QByteArray data;
        data.resize(static_cast<qsizetype>(info.uncompressed_size));
        const int got = unzReadCurrentFile(zip_, data.data(), static_cast<unsigned>(data.size()));
        unzCloseCurrentFile(zip_);
        if (got < 0 || got != data.size())
            throw WorkbookError(QStringLiteral("工作簿已损坏：") + name);
        *found = true;
        return data;
    }

private:
    unzFile zip_;
};

// What a workbook can hold; a sheet that claims more is damaged (or made to exhaust memory).
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

[[noreturn]] void tooLarge()
{
    throw WorkbookError(QStringLiteral("工作簿已损坏：单元格位置超出工作表的范围"));
}

int columnIndex(QStringView ref)
{
    int col = 0;
    for (QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        col = col * 26 + (u - 'A' + 1);
        if (col > kMaxColumns)
            tooLarge();
    }
    return col - 1;
}

void checkXml(const QXmlStreamReader& xml, const QString& part)
{
    if (xml.hasError())
        throw WorkbookError(QStringLiteral("工作簿已损坏：") + part + QStringLiteral("（") + xml.errorString() +
                            QStringLiteral("）"));
}

QStringList sharedStrings(ZipArchive& zip)
{
    bool found = false;
    const QByteArray data = zip.read(QStringLiteral("xl/sharedStrings.xml"), &found);
    QStringList strings;
    if (!found)
        return strings;
    QXmlStreamReader xml(data);
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
            current += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            strings << current;
            inItem = false;
        }
    }
    checkXml(xml, QStringLiteral("sharedStrings.xml"));
    return strings;
}

QString sheetPart(ZipArchive& zip, const QString& sheet)
{
    bool found = false;
    const QByteArray workbook = zip.read(QStringLiteral("xl/workbook.xml"), &found);
    if (!found)
        throw WorkbookError(QStringLiteral("不是 Excel 工作簿。"));
    QString firstId;
    QString wantedId;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            if (firstId.isEmpty())
                firstId = id;
            if (!sheet.isEmpty() &&
                xml.attributes().value(QLatin1String("name")).compare(sheet, Qt::CaseInsensitive) == 0)
                wantedId = id;
        }
    }
    checkXml(xml, QStringLiteral("workbook.xml"));
    const QString id = wantedId.isEmpty() ? firstId : wantedId;
    if (id.isEmpty())
        throw WorkbookError(QStringLiteral("工作簿中没有工作表。"));
    const QByteArray rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &found);
    QXmlStreamReader relXml(rels);
    while (!relXml.atEnd()) {
        relXml.readNext();
        if (relXml.isStartElement() && relXml.name() == QLatin1String("Relationship") &&
            relXml.attributes().value(QLatin1String("Id")) == id) {
            const QString target = relXml.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    checkXml(relXml, QStringLiteral("workbook.xml.rels"));
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

QList<QVariantList> readXlsx(const QString& path, const QString& sheet)
{
    ZipArchive zip(path);
    if (!zip.ok())
        throw WorkbookError(QStringLiteral("不是 Excel 工作簿：") + path);
    const QStringList strings = sharedStrings(zip);
    const QString part = sheetPart(zip, sheet);
    bool found = false;
    const QByteArray data = zip.read(part, &found);
    if (!found)
        throw WorkbookError(QStringLiteral("工作簿已损坏：") + part);

    QList<QVariantList> rows;
    QXmlStreamReader xml(data);
    QVariantList row;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            row.clear();
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            rowNumber = ok ? r : rowNumber + 1;
            if (rowNumber > kMaxRows)
                tooLarge();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            while (rows.size() < rowNumber - 1)
                rows << QVariantList();  // rows the sheet skipped
            rows << row;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            const int col = ref.isEmpty() ? static_cast<int>(row.size()) : columnIndex(ref);
            if (col >= kMaxColumns)
                tooLarge();
            QVariant value;
            QString raw;
            bool haveRaw = false;
            while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t"))) {
                    raw += xml.readElementText();
                    haveRaw = true;
                }
            }
            if (haveRaw) {
                if (type == QLatin1String("s")) {
                    const int index = raw.toInt();
                    if (index < 0 || index >= strings.size())
                        throw WorkbookError(QStringLiteral("工作簿已损坏：共享字符串不存在"));
                    value = strings.at(index);
                } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
                    value = raw;
                } else if (type == QLatin1String("b")) {
                    value = raw == QLatin1String("1") ? 1 : 0;
                } else {
                    bool ok = false;
                    const double d = raw.toDouble(&ok);
                    value = ok ? QVariant(d) : QVariant(raw);
                }
            }
            if (col >= 0) {
                while (row.size() <= col)
                    row << QVariant();
                row[col] = value;
            }
        }
    }
    checkXml(xml, part);
    return rows;
}

QList<QVariantList> readXls(const QString& path, const QString& sheet)
{
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        throw WorkbookError(QStringLiteral("不是 Excel 工作簿：") + path);
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};

    unsigned int sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    unsigned short chosen = 0;
    for (unsigned short i = 0; i < sheets && !sheet.isEmpty(); ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, i, &name) == FREEXL_OK && name &&
            QString::fromUtf8(name).compare(sheet, Qt::CaseInsensitive) == 0)
            chosen = i;
    }
    if (freexl_select_active_worksheet(handle, chosen) != FREEXL_OK)
        throw WorkbookError(QStringLiteral("工作簿中没有工作表。"));
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_worksheet_dimensions(handle, &rowCount, &colCount) != FREEXL_OK)
        throw WorkbookError(QStringLiteral("工作簿已损坏：") + path);
    QList<QVariantList> rows;
    for (unsigned int r = 0; r < rowCount; ++r) {
        QVariantList row;
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                throw WorkbookError(QStringLiteral("工作簿已损坏：") + path);
            switch (cell.type) {
            case FREEXL_CELL_INT:
                row << QVariant(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                row << QVariant(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                row << QVariant(QString::fromUtf8(cell.value.text_value));
                break;
            default:
                row << QVariant();
                break;
            }
        }
        rows << row;
    }
    return rows;
}

}  // namespace

QList<QVariantList> ReadWorkbookSheet(const QString& path, const QString& sheet)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("文件无法打开：") + path);
    const QByteArray magic = file.read(4);
    file.close();
    if (magic.startsWith("PK"))
        return readXlsx(path, sheet);
    if (magic == QByteArray("\xD0\xCF\x11\xE0", 4))
        return readXls(path, sheet);
    throw WorkbookError(QStringLiteral("不是 Excel 工作簿：") + path);
}

}  // namespace zq
