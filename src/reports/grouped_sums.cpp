/*
 * Groups the rows of stepped statements by case-folded text keys in one hash-map pass and sums the
 * REAL columns of each group. add builds a byte key for each row, finds or creates its group,
 * keeps that row's spelling of each key and adds its figures; any key or figure of another type
 * ends the pass with false. take sorts the groups with Before, hands out their keys and sums, and
 * empties the state, so a later add starts from no groups. State keeps the key buffer and the text
 * views between rows and calls.
 */
#include "grouped_sums.h"

#include "db/database.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace zq {

namespace {

// The engine's NOCASE folds the ASCII letters only.
char Folded(char c)
{
    // Bytes of a multi-byte UTF-8 character are never in A..Z, so they pass unchanged.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

struct Group {
    std::vector<std::string> folded;  // per key: the folded text
    std::vector<bool> null;           // per key: NULL
    // Overwritten whenever a row spells a key differently: after "abc" then "ABC", take gives
    // "ABC".
    std::vector<std::string> last;    // per key: the last row's bytes
    std::vector<double> sums;
};

// NOCASE order: NULL first, then the folded bytes (unsigned), a shorter text first
// when one begins the other.
bool Before(const Group& a, const Group& b)
{
    for (size_t k = 0; k < a.folded.size(); ++k) {
        if (a.null[k] != b.null[k])
            return a.null[k];
        if (a.null[k])
            continue;
        const int c = a.folded[k].compare(b.folded[k]);  // char_traits<char>::compare is memcmp: unsigned
        if (c != 0)
            return c < 0;
    }
    // Distinct map keys differ in some column's null mark or folded text, so false is reached only
    // for a group against itself.
    return false;
}

}  // namespace

struct GroupSums::State {
    int keyColumns = 0;
    int sumColumns = 0;
    std::vector<Group> groups;
    // Encoded key to the group's position in groups.
    std::unordered_map<std::string, size_t> index;
    // Reused for every row.
    std::string key;
    std::vector<QByteArrayView> texts;
};

GroupSums::GroupSums(int keyColumns, int sumColumns) : state_(std::make_unique<State>())
{
    state_->keyColumns = keyColumns;
    state_->sumColumns = sumColumns;
    // Sized once; every row overwrites every slot.
    state_->texts.resize(size_t(keyColumns));
}

GroupSums::~GroupSums() = default;

bool GroupSums::add(Statement& st)
{
    const int keyColumns = state_->keyColumns;
    const int sumColumns = state_->sumColumns;
    std::vector<Group>& groups = state_->groups;
    std::unordered_map<std::string, size_t>& index = state_->index;
    std::string& key = state_->key;
    std::vector<QByteArrayView>& texts = state_->texts;
    while (st.step()) {
        // The map's key: per column a NULL mark, or a text mark, the length and the folded bytes.
        key.clear();
        for (int k = 0; k < keyColumns; ++k) {
            const Statement::ValueType type = st.type(k);
            if (type == Statement::ValueType::Null) {
                // An empty view, so the folded text and the last spelling get no bytes for a NULL
                // key.
                texts[size_t(k)] = {};
                key += '\0';
                continue;
            }
            if (type != Statement::ValueType::Text)
                return false;
            const QByteArrayView text = st.textBytes(k);
            // The emptiness test keeps memchr off a possibly null data pointer.
            if (!text.isEmpty() && std::memchr(text.data(), 0, size_t(text.size())))
                return false;
            texts[size_t(k)] = text;
            const qsizetype size = text.size();
            key += '\1';
            // The raw length keeps the columns apart: ("a","bc") and ("ab","c") fold to the same
            // bytes but get different keys.
            key.append(reinterpret_cast<const char*>(&size), sizeof size);
            for (char c : text)
                key += Folded(c);
        }
        // groups.size() is stored only for a new key, and it is the position push_back below gives
        // the group.
        auto [it, fresh] = index.try_emplace(key, groups.size());
        if (fresh) {
            Group g;
            g.folded.resize(size_t(keyColumns));
            g.null.resize(size_t(keyColumns));
            g.last.resize(size_t(keyColumns));
            for (int k = 0; k < keyColumns; ++k) {
                // The views are only read here, before the next step, so the folded copies are
                // made now.
                g.null[size_t(k)] = st.type(k) == Statement::ValueType::Null;
                for (char c : texts[size_t(k)])
                    g.folded[size_t(k)] += Folded(c);
            }
            g.sums.assign(size_t(sumColumns), 0.0);
            groups.push_back(std::move(g));
        }
        Group& g = groups[it->second];
        for (int k = 0; k < keyColumns; ++k) {
            const QByteArrayView text = texts[size_t(k)];
            std::string& last = g.last[size_t(k)];
            // Copies only when the spelling changed; memcmp is skipped when both are empty.
            if (last.size() != size_t(text.size()) || (!last.empty() && std::memcmp(last.data(), text.data(), last.size()) != 0))
                last.assign(text.data(), size_t(text.size()));
        }
        for (int s = 0; s < sumColumns; ++s) {
            // An INTEGER or NULL figure ends the pass; the sums already added are then of no use.
            if (st.type(keyColumns + s) != Statement::ValueType::Real)
                return false;
            g.sums[size_t(s)] += st.realValue(keyColumns + s);
        }
    }
    return true;
}

std::vector<SummedGroup> GroupSums::take()
{
    const int keyColumns = state_->keyColumns;
    std::vector<Group>& groups = state_->groups;
    std::vector<size_t> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&groups](size_t a, size_t b) { return Before(groups[a], groups[b]); });
    std::vector<SummedGroup> out;
    out.reserve(groups.size());
    for (size_t i : order) {
        Group& g = groups[i];
        SummedGroup s;
        for (int k = 0; k < keyColumns; ++k)
            s.keys << (g.null[size_t(k)] ? QVariant()
                                         : QVariant(QString::fromUtf8(g.last[size_t(k)].data(),
                                                                      qsizetype(g.last[size_t(k)].size()))));
        s.sums = std::move(g.sums);
        out.push_back(std::move(s));
    }
    // The sums were moved out, so the groups are cleared rather than kept half-empty.
    groups.clear();
    state_->index.clear();
    return out;
}

std::optional<std::vector<SummedGroup>> SumGroupsCaseBlind(Statement& st, int keyColumns, int sumColumns)
{
    GroupSums sums(keyColumns, sumColumns);
    if (!sums.add(st))
        return std::nullopt;
    return sums.take();
}

}  // namespace zq
