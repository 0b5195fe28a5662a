#pragma once
// The fixture of the link tests: a temporary program folder ($ZELQUA_HOME) for each
// test, the shop's connection closed afterwards. Only the core and the app rules.
#include "data_module.h"
#include "shell/program_dir.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ProgramFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("ZELQUA_HOME", QFile::encodeName(home.path()));
        zq::ResetProgramDir();
    }
    void TearDown() override
    {
        zq::dm().closeDatabase();
        qunsetenv("ZELQUA_HOME");
        zq::ResetProgramDir();
    }
    QTemporaryDir home;
};
