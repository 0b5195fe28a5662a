#pragma once
// Fixtures shared by every test: a temporary program folder and a fresh shop
// database from the real schema, installed as the data module's connection.
#include "data_module.h"
#include "shell/clock.h"
#include "support/test_helpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zq::test {

// A temporary program folder ($ZELQUA_HOME) for the lifetime of the object.
class TempProgramDir {
public:
    TempProgramDir();
    ~TempProgramDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    // Writes a file below the folder (creating folders), UTF-8.
    void write(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<EnvGuard> home_;
};

// Test fixture: program folder + fresh database (schema and seed rows) as the
// data module's connection, logged in as operator "000", clock at 2026-01-15 10:00.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Database& database() { return dm().db(); }
    // First column of the first row (null when no row).
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return database().scalar(sql, params); }

    std::unique_ptr<TempProgramDir> home;
    std::unique_ptr<FixedClock> clock;
};

}  // namespace zq::test
