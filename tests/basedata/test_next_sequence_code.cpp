#include "next_sequence_code.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

struct Case {
    const char* base;
    const char* prefix;
    const char* expected;
};

TEST(NextSequenceCode, CountsTheTailUpInItsOwnWidth)
{
    const Case cases[] = {
        // inside a category
        {"K10099", "K1", "K10100"},
        {"K19999", "K1", "K10000"},  // the width never grows
        {"K10009", "K1", "K10010"},
        {"K30017", "K3", "K30018"},
        {"k10099", "K1", "K10100"},  // "begins with" is blind to case; the prefix is written as given
        {"K1", "K1", "K1"},          // nothing after the prefix: the base itself
        {"K1", "K10", ""},           // shorter than the prefix: it does not begin with it, and "K1" is no number
        // base outside the prefix: the whole base counts, without the prefix
        {"1507", "K1", "1508"},
        {"A15", "K1", ""},
        {"0009", "", "0010"},
        {"9999", "", "0000"},
        {"9", "", "0"},
        {"", "K1", ""},
        {"", "", ""},
        // tails that are not all ASCII digits
        {"K1 12", "K1", ""},
        {"K1-1", "K1", ""},
        {"K1１２", "K1", ""},  // full-width digits
        {"K11.5", "K1", ""},
        {"+12", "", ""},
        // longer than any integer
        {"K1999999999999999999999", "K1", "K1000000000000000000000"},
        {"K1123456789012345678901", "K1", "K1123456789012345678902"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextSequenceCode(QString::fromUtf8(c.base), QString::fromUtf8(c.prefix)), QString::fromUtf8(c.expected))
            << c.base << " / " << c.prefix;
    }
}

}  // namespace
}  // namespace zq
