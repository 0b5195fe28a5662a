#pragma once
// Fixtures shared by every test: a temporary program folder and a fresh shop
// database from the real schema, installed as the data module's connection.
#include "data_module.h"
#include "shell/clock.h"
#include "support/test_helpers.h"

#include <QList>
#include <QTemporaryDir>
#include <utility>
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

// A temporary user home ($HOME, $XDG_CONFIG_HOME, $XDG_DATA_HOME below it, with a
// Desktop folder) for the lifetime of the object: the desktop launcher, the
// toolkit's settings and the per-user data folder never touch the real home.
class TempUserHome {
public:
    TempUserHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir dir_;
    EnvGuard home_;
    EnvGuard config_;
    EnvGuard data_;
};

// Texts that reach SQL, files and boxes from the operator's typing: quotes,
// backslashes, NUL, SQL, wildcards, characters GBK cannot encode, very long texts.
QList<std::pair<const char*, QString>> AwkwardTexts();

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
