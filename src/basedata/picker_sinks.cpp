/*
 * Keeps one registry of picker sinks keyed by tag and writes a picker's chosen row into the window
 * registered under that tag. WritePickerChoice takes the tag's steps from FindPickerTag and finds
 * the sink, which for points goods is always PointsGoodsSinkTag(). It then runs the steps in order
 * against a copy of the sink.
 */
#include "picker_sinks.h"

#include "db/recordset.h"

#include <QLineEdit>

namespace zq {

PickerSinks& PickerSinks::instance()
{
    static PickerSinks sinks;
    return sinks;
}

void PickerSinks::add(const QString& tag, PickerSink sink)
{
    // Replaces any sink already under the tag, so the latest window to register wins.
    sinks_.insert(tag, std::move(sink));
}

void PickerSinks::remove(const QString& tag, const QWidget* window)
{
    auto it = sinks_.find(tag);
    // A window removes only its own sink or a dead one, so closing an earlier window leaves a
    // later window's sink for the tag in place.
    if (it != sinks_.end() && (it->window == window || !it->alive()))
        sinks_.erase(it);
}

const PickerSink* PickerSinks::find(const QString& tag) const
{
    auto it = sinks_.constFind(tag);
    if (it == sinks_.constEnd() || !it->alive())
        return nullptr;
    return &*it;
}

namespace {

bool touchesLines(const PickerTagEntry& entry)
{
    for (const PickerStep& step : entry.steps) {
        if (step.kind == PickerStepKind::InsertLine || step.kind == PickerStepKind::LineField ||
            step.kind == PickerStepKind::PostLine)
            return true;
    }
    return false;
}

bool onlyAnswers(const PickerTagEntry& entry)
{
    for (const PickerStep& step : entry.steps) {
        if (step.kind != PickerStepKind::Answer)
            return false;
    }
    return true;
}

}  // namespace

PickerOutcome WritePickerChoice(PickerKind picker, const QString& tag, const QVariantMap& row)
{
    const PickerTagEntry* entry = FindPickerTag(picker, tag);
    if (!entry)
        return PickerOutcome::NoEntry;
    // An entry of only Answer steps writes nothing, so it needs no sink.
    if (onlyAnswers(*entry))
        return PickerOutcome::Answered;
    const PickerSink* found = PickerSinks::instance().find(picker == PickerKind::PointsGoods ? PointsGoodsSinkTag() : tag);
    if (!found)
        return PickerOutcome::NoSink;
    // A copy: the caller's rules may register or drop sinks while we write.
    const PickerSink sink = *found;
    RecordSet* lines = nullptr;
    if (touchesLines(*entry)) {
        lines = sink.lines ? sink.lines() : nullptr;
        // All four line callbacks must exist before any step runs, so a partial sink fails with
        // nothing written.
        if (!lines || !sink.insertLine || !sink.setLineField || !sink.postLine)
            return PickerOutcome::NoSink;
    }
    auto newLine = [&] {
        const int before = lines->rowCount();
        sink.insertLine();
        // The line counts only if the row count grew and a current row exists; otherwise the step
        // returns Refused.
        return lines->rowCount() > before && lines->currentRow() >= 0;
    };
    for (const PickerStep& step : entry->steps) {
        // If the window dies mid-way, the remaining steps are skipped and the result is still
        // Written.
        if (!sink.alive())
            break;
        switch (step.kind) {
        case PickerStepKind::InsertLine:
            if (!newLine())
                return PickerOutcome::Refused;
            break;
        case PickerStepKind::LineField:
            // An empty document has no line to write into: it gets one, as typing would.
            if (lines->currentRow() < 0 && !newLine())
                return PickerOutcome::Refused;
            sink.setLineField(step.name, PickerStepValue(step, row));
            break;
        case PickerStepKind::PostLine:
            sink.postLine();
            break;
        case PickerStepKind::Control:
            if (sink.setControlText)
                sink.setControlText(step.name, PickerStepValue(step, row).toString());
            break;
        case PickerStepKind::Flag:
            if (sink.setFlag)
                sink.setFlag(step.name, PickerStepValue(step, row).toString());
            break;
        case PickerStepKind::ClearScanBox:
            if (QLineEdit* box = sink.scanBox ? sink.scanBox() : nullptr) {
                box->clear();
                box->setFocus();
            }
            break;
        case PickerStepKind::Answer:
            break;
        }
    }
    return PickerOutcome::Written;
}

}  // namespace zq
