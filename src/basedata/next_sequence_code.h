#pragma once
// The next code after a base code: its digits read as a number plus one, written
// back zero-padded to the same width, keeping a category prefix. The goods,
// quick-add, member and add-member windows number new rows with it.
#include <QString>

namespace zq {

// With a non-empty `prefix` that `base` begins with (compared without regard to
// case): the prefix followed by the tail after it, counted up by one. A base no
// longer than the prefix gives the base itself. Otherwise the whole base counted
// up, without any prefix. An empty base, or a counted part that is not all ASCII
// digits, gives "".
//
// The width never grows: "0009" becomes "0010", "9999" becomes "0000". The
// digits are counted as text, so codes longer than any integer work too.
QString NextSequenceCode(const QString& base, const QString& prefix);

}  // namespace zq
