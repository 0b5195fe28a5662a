#pragma once
// Sums per group of text columns, the same as the engine's GROUP BY over case-blind
// (NOCASE) text columns with SUM over REAL columns gives them, made in one pass over
// the rows instead of the engine's sort of every row (most of the time of a report
// over years of sales lines).
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace zq {

class Statement;

struct SummedGroup {
    QVariantList keys;         // each NULL or a text, spelled as the group's last row spells it
    std::vector<double> sums;  // added up in the order the rows came
};

// Reads every row of `st` (bound, not yet stepped): `keyColumns` key columns, then
// `sumColumns` columns to add up. The groups come in the engine's GROUP BY order:
// by each key in turn, NULL first, texts compared byte by byte with the ASCII letters
// case-blind. Returns nothing when a row holds a value the engine would group or add up
// otherwise (a key that is neither text nor NULL or that holds a NUL character, a
// figure that is not REAL): the caller then lets the engine group. Throws DbError.
std::optional<std::vector<SummedGroup>> SumGroupsCaseBlind(Statement& st, int keyColumns, int sumColumns);

// The same over the rows of several statements taken one after the other (a range read
// in consecutive parts): the groups and sums are those of one statement giving all
// their rows in that order.
class GroupSums {
public:
    GroupSums(int keyColumns, int sumColumns);
    ~GroupSums();
    GroupSums(const GroupSums&) = delete;
    GroupSums& operator=(const GroupSums&) = delete;
    // Reads every row of `st`; false where SumGroupsCaseBlind returns nothing (the
    // groups are then of no use). Throws DbError.
    bool add(Statement& st);
    // The groups in the engine's GROUP BY order; the sums are then empty.
    std::vector<SummedGroup> take();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zq
