#pragma once
// The caller tags of the pickers and what a choice writes for each.
//
// A window that wants a picker's choice shows the picker with its tag
// (windows/pickers.h); the picker keeps the tag for that showing. When a row is chosen
// the picker looks the tag up here, exactly (letters as written: "Tthd" is not
// "tthd"), and replays the entry's steps through the sink the caller registered
// for that tag (picker_sinks.h). The steps run in table order, one value each, so
// the caller's rule on a field sees the fields written before it.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace zq {

enum class PickerKind {
    Product,         // TXZSP: all goods by category
    MatchList,       // Txspx: goods found by the caller's search
    Stock,           // TXZSP_XS: stock rows by category
    StockMatchList,  // Txspxxs: stock rows found by the caller's search
    Customer,        // Txzkh
    Supplier,        // Txzghs
    Item,            // Txz_xm: income and expense items
    PointsGoods,     // TXZJFSP: gifts for points (no tag variable)
};

// The sink key under which the points redemption window receives the points-goods
// picker's choice (that picker has no tag of its own).
QString PointsGoodsSinkTag();

enum class PickerStepKind {
    InsertLine,    // a new line at the end of Query_MX, made current
    LineField,     // a field of the current line := source field of the row (or the literal)
    PostLine,      // the line is stored in the caller's cache
    Control,       // a named control of the caller := text of the source field
    Flag,          // a flag of the caller := "T" (the receipt's and payment's "reload the open documents")
    ClearScanBox,  // the scan box TXMXZ emptied and focused
    Answer,        // the picker's result becomes OK; the modal caller reads the row itself
};

struct PickerStep {
    PickerStepKind kind;
    QString name;    // line field, control or flag
    QString source;  // field of the chosen row ("" when a literal is written)
    QVariant literal;
};

struct PickerTagEntry {
    PickerKind picker;
    QString tag;     // exact; empty: the entry for any tag the picker does not list
    QString caller;  // who sets it (for people reading the table)
    QList<PickerStep> steps;
};

// Every live tag of every picker.
const QList<PickerTagEntry>& PickerTagTable();
// The entry of a tag, compared exactly; the item picker sends every tag but "srd"
// to the expense voucher. Null when the picker does not know the tag.
const PickerTagEntry* FindPickerTag(PickerKind picker, const QString& tag);

// The value a step writes: the source field of the chosen row (field names
// without regard to case) or the literal.
QVariant PickerStepValue(const PickerStep& step, const QVariantMap& row);

}  // namespace zq
