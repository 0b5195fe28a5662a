#pragma once
// Where the add-member dialog (windows/ttjkh.h) hands a new member back.
//
// The rental and sales windows (documents layer) open the dialog in the middle of
// a document and want the new customer loaded as if its code had been typed. This
// layer cannot include them, so each registers a sink here when it is created:
//
//     AddMemberSinks::instance().add("TCZGHD", {this, [this](const QString& code) {
//         KHBM->setText(code);   // the customer code box
//         LookupCustomer();      // the window's own customer look-up
//     }});
//
// and, to add a member, calls ShowAddMember(this, "TCZGHD") (windows/ttjkh.h),
// which hands the dialog the caller's tag and shows it modally. After the member is
// stored the dialog calls the sink of the tag, then closes: "TCZGHD" goes to the
// rental window's sink and every other tag to the sales window's ("TXSD"). A tag
// whose window is gone (or never registered) gets nothing.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace zq {

struct AddMemberSink {
    // The window written into; the sink is dead once it is gone.
    QPointer<QWidget> window;
    // Sets the window's customer code box KHBM to the code and runs its look-up.
    std::function<void(const QString& code)> takeCode;

    bool alive() const { return !window.isNull() && bool(takeCode); }
};

class AddMemberSinks {
public:
    static AddMemberSinks& instance();

    // Replaces an earlier sink of the same tag (one window per kind).
    void add(const QString& tag, AddMemberSink sink);
    // Only when the tag is still held by that window.
    void remove(const QString& tag, const QWidget* window);
    // The live sink that a caller tag hands back to: "TCZGHD" the rental
    // window's, any other the sales window's. Null when there is none.
    const AddMemberSink* forCaller(const QString& callerTag) const;
    void clear();

private:
    struct Entry {
        QString tag;
        AddMemberSink sink;
    };
    std::vector<Entry> sinks_;
};

// The sink key that a caller tag is handed back to ("TCZGHD" or "TXSD").
QString AddMemberSinkTag(const QString& callerTag);

}  // namespace zq
