// The bench's scratch files: two entries on one file trip over each other (the backup
// entry once copied the large shop over the file the approval entry's connections held),
// so a second claim of a name stops the bench, naming the file.
#include "scratch_names.h"

#include <gtest/gtest.h>

namespace zq::bench {

TEST(BenchScratchNames, EachNameBelongsToOneEntry)
{
    ScratchNames names;
    EXPECT_EQ(names.claim(QStringLiteral("backup-shared.db")), QStringLiteral("backup-shared.db"));
    EXPECT_EQ(names.claim(QStringLiteral("approval-shared.db")), QStringLiteral("approval-shared.db"));
    try {
        names.claim(QStringLiteral("backup-shared.db"));
        FAIL() << "a second claim went through";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("backup-shared.db"), std::string::npos) << e.what();
    }
}

}  // namespace zq::bench
