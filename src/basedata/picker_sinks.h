#pragma once
// Where a picker writes its choice. A picker of this layer never knows the
// document windows above it: each document window registers, per caller tag
// (exact, case-sensitive: "Tthd" is not "tthd"), a sink that reaches its named
// controls, its current line set, line insert and post, and its scan box. The
// picker looks the tag up, writes through the sink and forgets it.
//
// Writing through the sink runs the document's own rule for the field or
// control, exactly as a typed value does.
//
// WritePickerChoice replays a tag's entry of the picker table (picker_tags.h)
// through the sink of that tag.
#include "picker_tags.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace zq {

class RecordSet;

struct PickerSink {
    // The window the sink writes into; the sink is dead once the window is gone.
    QPointer<QWidget> window;
    // A named control of the window ("KHBM", "KHMC", "TYE", ...), null when it has none.
    std::function<QWidget*(const QString& name)> control;
    // Sets a named control's text as typing would (its change rule runs).
    std::function<void(const QString& name, const QString& text)> setControlText;
    // The line set (Query_MX); null for windows without lines.
    std::function<RecordSet*()> lines;
    // Appends a line with the document's defaults and makes it current.
    std::function<void()> insertLine;
    // Sets a field of the current line and runs the document's rule for it.
    std::function<void(const QString& field, const QVariant& value)> setLineField;
    // Posts the current line (totals follow).
    std::function<void()> postLine;
    // The scan box TXMXZ (null when the window has none).
    std::function<QLineEdit*()> scanBox;
    // Sets a flag of the window by name (a Flag step); null when it keeps none.
    std::function<void(const QString& name, const QString& value)> setFlag;

    bool alive() const { return !window.isNull(); }
};

class PickerSinks {
public:
    static PickerSinks& instance();

    // A later registration of the same tag replaces the earlier one (one window per kind).
    void add(const QString& tag, PickerSink sink);
    // Only when the tag is still held by that window.
    void remove(const QString& tag, const QWidget* window);
    // The live sink of the tag, or null.
    const PickerSink* find(const QString& tag) const;
    void clear() { sinks_.clear(); }

private:
    QHash<QString, PickerSink> sinks_;
};

// What a choice came to.
enum class PickerOutcome {
    NoEntry,   // the picker does not know the tag: nothing written
    NoSink,    // no live window holds the tag (or it has no lines): nothing written
    Refused,   // the window refused the new line (an approved document): nothing written
    Written,   // the steps ran through the sink
    Answered,  // the tag only asks for the row: the modal caller reads it
};
// Writes the chosen row (field names in upper case) for the tag, step by step.
PickerOutcome WritePickerChoice(PickerKind picker, const QString& tag, const QVariantMap& row);

}  // namespace zq
