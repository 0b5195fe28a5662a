#pragma once
// A shop file shared by several tills (the rollback journal, no log beside it) in a
// temporary folder, and another till's restore of it: a new file renamed over the name.
#include "db/database.h"
#include "db/read_connections.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace zq::test {

class ReplacedSharedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DropReadConnections();
        ASSERT_TRUE(dir.isValid());
        write(options().path, before());
    }
    void TearDown() override { DropReadConnections(); }

    // The one note of the shop before and after the restore.
    static QString before() { return QStringLiteral("恢复前"); }
    static QString after() { return QStringLiteral("恢复后"); }

    Database::Options options() const
    {
        Database::Options o;
        o.path = dir.filePath(QStringLiteral("data.db"));
        o.key = QStringLiteral("共享 key");
        o.shared = true;
        return o;
    }
    // A new file at `path` holding one note.
    void write(const QString& path, const QString& note) const
    {
        Database::Options o = options();
        o.path = path;
        auto db = Database::create(o);
        db->exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
        db->exec(QStringLiteral("INSERT INTO notes VALUES (?)"), {note});
    }
    // A file holding `note` takes the shop's name.
    void renameOver(const QString& note) const
    {
        const QString incoming = options().path + QStringLiteral(".restore");
        write(incoming, note);
        ASSERT_EQ(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(options().path).constData()), 0);
    }
    // Another till restores.
    void restoreOver() const { renameOver(after()); }
    static QString note(Database& db) { return db.scalar(QStringLiteral("SELECT txt FROM notes")).toString(); }

    QTemporaryDir dir;
};

}  // namespace zq::test
