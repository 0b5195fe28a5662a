#pragma once
// The plain text receipt of a sale (and of a rental): a template in the settings-
// file shape (PrintFormat/xpjlt.piv: [Title] T0.., [Data] D0.. per document line,
// [Footer] F0.., each with Count), whose "[name]" / "[name,width]" placeholders take
// the document's values, sent in GBK between the double-byte mode commands 1C 26
// and 1C 2E as one raw job to the receipt printer.
//
// A template line written between double quotes keeps its leading blanks (the
// quotes are dropped); the settings file drops them otherwise.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <stdexcept>

namespace zq {

enum class ReceiptAlign {
    Left,   // padded and cut on the right
    Right,  // padded and cut on the left
    Money,  // cut on the left as a plain decimal, then "0.00", right-aligned in the width
};

struct ReceiptField {
    QString value;  // plain text (amounts as plain decimals)
    ReceiptAlign align = ReceiptAlign::Left;
};

// The value of a placeholder name (exact case) for the document line `line`;
// nothing for a name the document does not know (which prints itself).
using ReceiptFields = std::function<std::optional<ReceiptField>(const QString& name, const QVariantMap& line)>;

// A template that cannot be printed (a width that is no whole number).
class ReceiptError : public std::runtime_error {
public:
    explicit ReceiptError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// One value fitted to its width (0: as it is).
QString AlignReceiptValue(const ReceiptField& field, int width);

// One template line with its placeholders replaced, left to right, each once: the
// scan goes on after each inserted value, so a value holding "[" is printed as it
// is, and a "[" without a "]" after it ends the scan. Throws ReceiptError.
QString ConverString(const QString& line, const ReceiptFields& fields, const QVariantMap& currentLine);

// The whole receipt as the printer gets it. Title placeholders take the line at
// `currentRow` (the grid's), the footer's the first line. Throws ReceiptError.
QByteArray BuildTextReceipt(const QString& templatePath, const ReceiptFields& fields, const QList<QVariantMap>& lines,
                            int currentRow);

// The template of the program folder: PrintFormat/xpjlt.piv.
QString ReceiptTemplatePath();

// Sends the receipt as one job: to the target [devices] ReceiptQueue when set (read
// as a port's target; a bare name is a print queue), else to the port "LPT1".
// Throws DeviceError.
void SendTextReceipt(const QByteArray& bytes);

// The placeholders of a sale: id, now, czybm, khbm, khmc, zje, ss, zl (change), QK,
// JF from the header; spbm, spmc, sl, dj, je, bz from the line; djmc, the document
// word of a title shared with the rental ("婚纱服装[djmc]小票"), is "销售".
ReceiptFields SalesReceiptFields(const QVariantMap& header);

// The placeholders of a ticket whose values are already named as the template names
// them (the rental's): looked up by exact name in the line, then in the header; zje,
// ss, zl, QK, dj and je print as money, sl on the right.
ReceiptFields NamedTicketFields(const QVariantMap& header);

}  // namespace zq
