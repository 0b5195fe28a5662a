#include "picker_sinks.h"

namespace zq {

PickerSinks& PickerSinks::instance()
{
    static PickerSinks sinks;
    return sinks;
}

void PickerSinks::add(const QString& tag, PickerSink sink)
{
    sinks_.insert(tag, std::move(sink));
}

void PickerSinks::remove(const QString& tag, const QWidget* window)
{
    auto it = sinks_.find(tag);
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

}  // namespace zq
