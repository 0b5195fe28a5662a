#pragma once
// Zip archives (workbooks) that a test makes itself, entry by entry. A large
// entry is written in pieces, so that the test never holds it either.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace zq::test {

struct ZipEntry {
    const char* name;
    // Called once with a writer; calls it as often as it likes.
    std::function<void(const std::function<void(const QByteArray&)>& write)> content;
};

ZipEntry FixedZipEntry(const char* name, const QByteArray& bytes);

// Writes the archive (deflated at `level`), replacing an older file; false when it
// cannot be written.
bool WriteZip(const QString& path, const QList<ZipEntry>& entries, int level = 6);

// One part of a zip file (a workbook's XML), empty when absent.
QByteArray zipEntry(const QString& zip, const char* name);

}  // namespace zq::test
