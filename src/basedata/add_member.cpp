/*
 * Keeps one add-member sink per tag in a process-wide list. Adding under a tag already present
 * replaces its sink. Removing drops that tag's entries whose window matches or whose sink is no
 * longer alive. Callers look a sink up by their own tag, which is mapped onto one of two sink tags
 * first.
 */
#include "add_member.h"

namespace zq {

AddMemberSinks& AddMemberSinks::instance()
{
    // A function-local static: created on first use, and the same object for every caller.
    static AddMemberSinks sinks;
    return sinks;
}

void AddMemberSinks::add(const QString& tag, AddMemberSink sink)
{
    for (Entry& e : sinks_) {
        if (e.tag == tag) {
            e.sink = std::move(sink);
            return;
        }
    }
    sinks_.push_back({tag, std::move(sink)});
}

void AddMemberSinks::remove(const QString& tag, const QWidget* window)
{
    // Entries of the tag whose sink is no longer alive are removed too, even when their window is
    // different.
    std::erase_if(sinks_, [&](const Entry& e) { return e.tag == tag && (e.sink.window == window || !e.sink.alive()); });
}

const AddMemberSink* AddMemberSinks::forCaller(const QString& callerTag) const
{
    const QString tag = AddMemberSinkTag(callerTag);
    for (const Entry& e : sinks_)
        if (e.tag == tag)
            return e.sink.alive() ? &e.sink : nullptr;
    return nullptr;
}

void AddMemberSinks::clear()
{
    sinks_.clear();
}

QString AddMemberSinkTag(const QString& callerTag)
{
    // Compared exactly, as every caller tag is.
    const QString rental = QStringLiteral("TCZGHD");
    // "TCZGHD" maps to itself and every other tag, empty included, maps to "TXSD", so "tczghd"
    // also gives "TXSD".
    return callerTag == rental ? rental : QStringLiteral("TXSD");
}

}  // namespace zq
