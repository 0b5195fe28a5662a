#pragma once
// The bench generator's small shop, made once per test suite in a temporary program
// folder and opened for each test the way the login opens the shop's file.
#include "data_module.h"
#include "shop_database.h"
#include "shop_generator.h"
#include "support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

namespace zq::test {

class SmallShop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new TempProgramDir;
        QDir().mkpath(home_->file(QStringLiteral("data")));
        bench::ShopOptions options;
        options.path = home_->file(QStringLiteral("data/data.db"));
        ASSERT_TRUE(bench::ShopSizeByName(QStringLiteral("small"), &options.size));
        size_ = options.size;
        counts_ = bench::MakeShop(options);
    }
    static void TearDownTestSuite()
    {
        delete home_;
        home_ = nullptr;
    }
    void SetUp() override { dm().setDatabase(OpenShopDatabase()); }
    void TearDown() override { dm().closeDatabase(); }
    qint64 count(const QString& sql) { return dm().db().scalar(sql).toLongLong(); }

    static inline TempProgramDir* home_ = nullptr;
    static inline bench::ShopSize size_;
    static inline bench::ShopCounts counts_;
};

}  // namespace zq::test
