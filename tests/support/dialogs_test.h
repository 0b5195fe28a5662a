#pragma once
// A database test whose message boxes and questions are recorded: `dialogs` answers
// them and keeps what they said, from SetUp until just before the database goes.
#include "support/fake_dialogs.h"
#include "support/test_env.h"

#include <memory>

namespace zq::test {

class DialogsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        dialogs = std::make_unique<FakeDialogs>();
    }
    void TearDown() override
    {
        dialogs.reset();
        DbTest::TearDown();
    }

    std::unique_ptr<FakeDialogs> dialogs;
};

}  // namespace zq::test
