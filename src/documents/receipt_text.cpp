/*
 * Turns a receipt template into the bytes the printer gets and sends them. BuildTextReceipt reads
 * the Title, Data and Footer lines of the settings file and hands each one to ConverString.
 * ConverString asks a ReceiptFields callback about every bracketed name and fits each answer with
 * AlignReceiptValue. Each finished line is converted to GBK and ended with CR LF.
 * SalesReceiptFields and NamedTicketFields build the two callbacks, and each keeps its own copy of
 * the document header. SendTextReceipt delivers the finished bytes unchanged as one job.
 */
#include "receipt_text.h"

#include "data_module.h"
#include "devices/port_mapping.h"
#include "devices/raw_printer.h"
#include "money/decimal.h"
#include "shell/program_dir.h"
#include "settings/ini_file.h"
#include "settings_catalog.h"
#include "shared_routines.h"
#include "shell/clock.h"
#include "text/gbk.h"

namespace zq {

namespace {

// Upper bound for the width after the comma of a placeholder; a wider value throws ReceiptError
// before any padding is built.
const int MaxReceiptWidth = 1000;

// Gives the text of an amount. A null or blank value gives "0", and a value Decimal::fromVariant
// accepts gives its plain decimal. A value it throws on prints as its raw text instead of stopping
// the receipt.
QString plainDecimal(const QVariant& v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QStringLiteral("0");
    try {
        return Decimal::fromVariant(v).toPlainString();
    } catch (const std::exception&) {
        return v.toString();
    }
}

// A template line as written: between double quotes its blanks are its own.
QString templateLine(const IniFile& file, const QString& section, const QString& key)
{
    QString line = file.readString(section, key);
    // The test needs at least two characters, so a lone quote stays as written, and a line of just
    // two quotes becomes empty.
    if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
        line = line.mid(1, line.size() - 2);
    return line;
}

}  // namespace

QString AlignReceiptValue(const ReceiptField& field, int width)
{
    // A width of 0 or less leaves the value unpadded; a positive width hands the value to
    // PadToWidth with the side letter.
    switch (field.align) {
    case ReceiptAlign::Left:
        return width > 0 ? PadToWidth(field.value, width, QStringLiteral("L")) : field.value;
    case ReceiptAlign::Right:
        return width > 0 ? PadToWidth(field.value, width, QStringLiteral("R")) : field.value;
    case ReceiptAlign::Money: {
        // The value is first fitted to the width from the right, then trimmed. An empty result
        // prints 0.00, a parsable one goes through FormatMoney, and anything else prints as the
        // trimmed text.
        const QString cut = width > 0 ? PadToWidth(field.value, width, QStringLiteral("R")) : field.value;
        const QString trimmed = cut.trimmed();
        const std::optional<Decimal> v = Decimal::parse(trimmed);
        const QString amount = trimmed.isEmpty() ? QStringLiteral("0.00") : v ? FormatMoney(*v) : trimmed;
        // Right-aligned in its width, so the amounts of a column end under each other;
        // the two decimals are never cut for it.
        const int blanks = width - GbkLength(amount);
        // The blanks are counted from GbkLength of the amount, not its QString size. For example,
        // width 8 and an amount of GbkLength 5 give three leading blanks. Width 0, or an amount at
        // least as long as the width, gives the amount alone.
        return blanks > 0 ? QString(blanks, QLatin1Char(' ')) + amount : amount;
    }
    }
    // Reached only for an align value outside the three enumerators.
    return field.value;
}

QString ConverString(const QString& line, const ReceiptFields& fields, const QVariantMap& currentLine)
{
    QString out = line;
    qsizetype cursor = 0;
    while (true) {
        const qsizetype open = out.indexOf(QLatin1Char('['), cursor);
        if (open < 0)
            break;
        const qsizetype close = out.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;  // the rest prints as it stands
        // The content between the brackets is trimmed and the text after its first comma is the
        // width, so "[je, 8]" gives name "je" and width 8. A placeholder without a comma has width
        // 0.
        const QString content = out.mid(open + 1, close - open - 1).trimmed();
        QString name = content;
        int width = 0;
        const qsizetype comma = content.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            name = content.left(comma);
            const QString widthText = content.mid(comma + 1).trimmed();
            bool ok = false;
            width = widthText.toInt(&ok);
            // toInt rejects empty text too, so "[je,]" throws just as "[je,x]" does. A negative
            // width passes and leaves the value unpadded.
            if (!ok)
                throw ReceiptError(QStringLiteral("小票格式中的宽度“%1”不是整数！").arg(widthText));
            // No receipt line is that wide; a mistyped width must not fill the memory.
            if (width > MaxReceiptWidth)
                throw ReceiptError(QStringLiteral("小票格式中的宽度“%1”超出范围！").arg(widthText));
        }
        name = name.trimmed();
        const std::optional<ReceiptField> field = fields ? fields(name, currentLine) : std::nullopt;
        // An unknown name, or a missing callback, prints the bare name, with the brackets and any
        // width dropped.
        const QString value = field ? AlignReceiptValue(*field, width) : name;
        out = out.left(open) + value + out.mid(close + 1);
        // Example: "A[x]B" with x as "yy" becomes "AyyB", and the next search starts at index 3,
        // just after the inserted text.
        cursor = open + value.size();
    }
    return out;
}

QByteArray BuildTextReceipt(const QString& templatePath, const ReceiptFields& fields, const QList<QVariantMap>& lines,
                            int currentRow)
{
    const IniFile file(templatePath);
    // Count is read from the file on every loop test; a missing Count gives 0, and that section
    // prints nothing.
    const auto count = [&](const char* section) {
        return file.readInt(QString::fromLatin1(section), QStringLiteral("Count"), 0);
    };
    const QVariantMap none;
    // A current row out of range falls back to the first line. With no lines at all, the title
    // placeholders are looked up against an empty map.
    const QVariantMap& current = currentRow >= 0 && currentRow < lines.size() ? lines.at(currentRow)
                                 : lines.isEmpty()                             ? none
                                                                               : lines.first();
    const QVariantMap& first = lines.isEmpty() ? none : lines.first();
    // The stream starts with a fixed two-byte printer command, and a second one closes it after
    // all lines.
    QByteArray out("\x1C\x26", 2);
    const auto put = [&](const QString& text) { out += ToGbk(text) + QByteArray("\r\n"); };
    for (int i = 0; i < count("Title"); ++i)
        put(ConverString(templateLine(file, QStringLiteral("Title"), QStringLiteral("T%1").arg(i)), fields, current));
    // The Data lines repeat once per document line, in list order, each filled from that line;
    // with no lines the section prints nothing.
    for (const QVariantMap& line : lines) {
        for (int i = 0; i < count("Data"); ++i)
            put(ConverString(templateLine(file, QStringLiteral("Data"), QStringLiteral("D%1").arg(i)), fields, line));
    }
    // Footer placeholders are filled from the first line, or from an empty map when there are no
    // lines.
    for (int i = 0; i < count("Footer"); ++i)
        put(ConverString(templateLine(file, QStringLiteral("Footer"), QStringLiteral("F%1").arg(i)), fields, first));
    out += QByteArray("\x1C\x2E", 2);
    return out;
}

QString ReceiptTemplatePath()
{
    return ResolvePath(QStringLiteral("PrintFormat/xpjlt.piv"));
}

void SendTextReceipt(const QByteArray& bytes)
{
    const QString target = ReadSetting(settings::dev_ReceiptQueue).trimmed();
    if (target.isEmpty()) {
        RawPrinter::instance().writeToPort(QStringLiteral("LPT1"), bytes);
        return;
    }
    // The box takes what a port takes ("cups:队列名", a device file); a bare name,
    // as earlier versions saved it, is a print queue.
    const bool named = IsCupsTarget(target) || target.startsWith(QLatin1Char('/'));
    RawPrinter::instance().writeToTarget(QStringLiteral("小票打印机"),
                                         named ? target : QStringLiteral("cups:") + target, bytes);
}

ReceiptFields SalesReceiptFields(const QVariantMap& header)
{
    // The header is captured by value, while line-level names read the line passed at each call.
    // Names compare exactly, so "QK" and "JF" must be upper case in the template while the rest
    // are lower case.
    return [header](const QString& name, const QVariantMap& line) -> std::optional<ReceiptField> {
        const auto text = [](const QVariantMap& row, const char* f) {
            return ReceiptField{row.value(QString::fromLatin1(f)).toString(), ReceiptAlign::Left};
        };
        const auto money = [](const QVariantMap& row, const char* f) {
            return ReceiptField{plainDecimal(row.value(QString::fromLatin1(f))), ReceiptAlign::Money};
        };
        if (name == QLatin1String("id"))
            return text(header, "ID");
        // The clock is read at each occurrence of the placeholder, not once per receipt.
        if (name == QLatin1String("now"))
            return ReceiptField{Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), ReceiptAlign::Left};
        if (name == QLatin1String("czybm"))
            return ReceiptField{dm().login.CurrentUserCode, ReceiptAlign::Left};
        if (name == QLatin1String("khbm"))
            return text(header, "KHBM");
        if (name == QLatin1String("khmc"))
            return text(header, "KHMC");
        if (name == QLatin1String("spbm"))
            return text(line, "SPBM");
        if (name == QLatin1String("spmc"))
            return text(line, "SPMC");
        // The quantity is a plain decimal aligned right, not formatted as money.
        if (name == QLatin1String("sl"))
            return ReceiptField{plainDecimal(line.value(QStringLiteral("SL"))), ReceiptAlign::Right};
        if (name == QLatin1String("dj"))
            return money(line, "DJ");
        if (name == QLatin1String("je"))
            return money(line, "JE");
        if (name == QLatin1String("bz"))
            return text(line, "BZ");
        if (name == QLatin1String("zje"))
            return money(header, "ZJE");
        if (name == QLatin1String("ss"))
            return money(header, "SS");
        if (name == QLatin1String("QK"))
            return money(header, "QK");
        if (name == QLatin1String("zl"))
            return money(header, "ZL");
        // Points print as a plain decimal aligned left.
        if (name == QLatin1String("JF"))
            return ReceiptField{plainDecimal(header.value(QStringLiteral("JF"))), ReceiptAlign::Left};
        if (name == QLatin1String("djmc"))
            return ReceiptField{QStringLiteral("销售"), ReceiptAlign::Left};
        // Any other name returns nothing, so ConverString prints it bare.
        return std::nullopt;
    };
}

ReceiptFields NamedTicketFields(const QVariantMap& header)
{
    return [header](const QString& name, const QVariantMap& line) -> std::optional<ReceiptField> {
        const QVariant value = line.contains(name) ? line.value(name) : header.value(name);
        // A name absent from both maps gives nothing, which makes ConverString print the name
        // bare.
        if (!line.contains(name) && !header.contains(name))
            return std::nullopt;
        // Being static, the list is built once; its names are case-sensitive, like the lookup.
        static const QStringList moneyNames{QStringLiteral("zje"), QStringLiteral("ss"), QStringLiteral("zl"), QStringLiteral("QK"),
                                            QStringLiteral("dj"), QStringLiteral("je")};
        if (moneyNames.contains(name))
            return ReceiptField{plainDecimal(value), ReceiptAlign::Money};
        if (name == QLatin1String("sl"))
            return ReceiptField{plainDecimal(value), ReceiptAlign::Right};
        return ReceiptField{value.toString(), ReceiptAlign::Left};
    };
}

}  // namespace zq
