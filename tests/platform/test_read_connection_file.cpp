// The connections kept for the worker reads: one is handed out again only while its
// path still names the file it holds, so reads after a restore see the restored shop.
#include "db/read_connections.h"
#include "support/replaced_shared_file.h"

namespace zq::test {
namespace {

using ReadConnectionFileTest = ReplacedSharedFileTest;

TEST_F(ReadConnectionFileTest, AKeptConnectionIsHandedOutAgainForTheSameFile)
{
    auto first = TakeReadConnection(options());
    Database* held = first.get();
    EXPECT_EQ(note(*first), before());
    KeepReadConnection(std::move(first));
    auto again = TakeReadConnection(options());
    EXPECT_EQ(again.get(), held);
    EXPECT_EQ(note(*again), before());
}

// The file replaced while the read ran (the connection is kept afterwards) or while the
// connection lay kept: the next read gets a connection on the restored file.
TEST_F(ReadConnectionFileTest, AConnectionOnAReplacedFileIsNeverHandedOutAgain)
{
    for (const bool duringTheRead : {true, false}) {
        SCOPED_TRACE(duringTheRead ? "replaced during the read" : "replaced while kept");
        DropReadConnections();
        renameOver(before());
        auto read = TakeReadConnection(options());
        EXPECT_EQ(note(*read), before());
        if (duringTheRead)
            restoreOver();
        KeepReadConnection(std::move(read));
        if (!duringTheRead)
            restoreOver();
        auto next = TakeReadConnection(options());
        EXPECT_EQ(note(*next), after());
    }
}

}  // namespace
}  // namespace zq::test
