#include "shared_routines.h"

#include "db/database.h"
#include "text/gbk.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zq {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The tables whose rows are keyed by a code in BM. The table name is part of
// the statement text, so only these names are ever let through.
const char* const kCodeTables[] = {"bm_sp", "bm_splb", "bm_SM", "bm_CM", "bm_kh", "bm_khjb",
                                   "bm_ghs", "bm_yg", "bm_skfs", "bm_xm", "bm_jfsp"};

QString codeTableName(const QString& table)
{
    for (const char* name : kCodeTables)
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(name);
    throw std::invalid_argument("CodeExists: not a code table: " + table.toStdString());
}

// Reads the first column of every row; false when the read failed (what was read is kept).
bool readList(Database& db, const QString& sql, QStringList& list)
{
    try {
        Statement st = db.prepare(sql);
        while (st.step())
            list << st.value(0).toString();
    } catch (const DbError&) {
        return false;
    }
    return true;
}

}  // namespace

bool IsNumericText(const QString& text)
{
    if (text.isEmpty())
        return false;
    int points = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (!isAsciiDigit(c))
            return false;
    }
    if (points > 1)
        return false;
    // Only a whole part in front of a point is checked: "00" passes, "00.5" does not.
    const int point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? QString() : text.left(point);
    return whole.count(QLatin1Char('0')) <= 1;
}

bool IsDigitsAndDots(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c != QLatin1Char('.') && !isAsciiDigit(c))
            return false;
    return true;
}

// Padding to the width and then dropping the leading blanks leaves the width
// without effect.
QString FormatAmount(int width, int decimals, bool always, const Decimal& value)
{
    Q_UNUSED(width);
    if (value.isZero() && !always)
        return {};
    return value.toString(decimals);
}

QString PadToWidth(const QString& text, int width, const QString& align)
{
    if (width == 0)
        return text;
    if (width < 0)
        return {};
    const QString blanks(width, QLatin1Char(' '));
    if (align == QLatin1String("L"))
        return GbkLeft(text + blanks, width);
    return GbkRight(blanks + text, width);
}

bool CodeTaken(Database& db, const QString& table, const QString& code)
{
    const QString name = codeTableName(table);
    return !db.scalar(QStringLiteral("SELECT 1 FROM ") + name + QStringLiteral(" WHERE BM = ? LIMIT 1"), {code}).isNull();
}

// The first piece gives the first byte, or a blank when it is not a number;
// up to seven more pieces follow, and the list ends at the first empty piece.
// Each number is taken modulo 256. A later piece that is not a number also
// gives a blank (the shop's list is all numbers).
QByteArray ByteListToString(const QString& list)
{
    const QStringList pieces = list.split(QLatin1Char(','));
    const auto byteOf = [](const QString& piece) {
        bool ok = false;
        const qlonglong n = piece.trimmed().toLongLong(&ok, 10);
        return ok ? static_cast<char>(n & 0xFF) : ' ';
    };
    QByteArray bytes;
    bytes += byteOf(pieces.value(0));
    for (int i = 1; i < pieces.size() && i < 8; ++i) {
        if (pieces.at(i).trimmed().isEmpty())
            break;
        bytes += byteOf(pieces.at(i));
    }
    return bytes;
}

ColourSizeLists ReadColourSizeLists(Database& db)
{
    ColourSizeLists lists;
    lists.coloursUnread = !readList(db, QStringLiteral("SELECT MC FROM bm_SM ORDER BY BM ASC"), lists.colours);
    lists.sizesUnread = !readList(db, QStringLiteral("SELECT MC FROM bm_CM ORDER BY BM ASC"), lists.sizes);
    return lists;
}

}  // namespace zq
