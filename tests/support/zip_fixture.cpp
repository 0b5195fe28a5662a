/*
 * Writes and reads zip archives with minizip for tests. Each entry's content callback streams its
 * pieces straight into the open entry, and zipEntry reads one entry back whole.
 */
#include "support/zip_fixture.h"

#include <QFile>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace zq::test {

ZipEntry FixedZipEntry(const char* name, const QByteArray& bytes)
{
    // The bytes are captured by value, so the entry stays usable after the caller's array is gone.
    return {name, [bytes](const auto& write) { write(bytes); }};
}

bool WriteZip(const QString& path, const QList<ZipEntry>& entries, int level)
{
    // Any older file is removed first, and APPEND_STATUS_CREATE then makes a new archive at the
    // path.
    QFile::remove(path);
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        if (zipOpenNewFileInZip64(zip, entry.name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, 1) !=
            ZIP_OK) {
            ok = false;
            break;
        }
        entry.content([zip, &ok](const QByteArray& bytes) {
            // The write runs before ok is combined, so one failed piece is recorded while the
            // later pieces are still written.
            ok = zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK && ok;
        });
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    // The archive is closed even after a failed entry, and the result is false if any step failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QByteArray zipEntry(const QString& zip, const char* name)
{
    unzFile f = unzOpen64(QFile::encodeName(zip).constData());
    if (!f)
        return {};
    QByteArray out;
    // The name lookup is case-sensitive (0). A missing entry gives an empty result, and a read
    // error ends the loop, keeping the bytes already read.
    if (unzLocateFile(f, name, 0) == UNZ_OK && unzOpenCurrentFile(f) == UNZ_OK) {
        char buf[4096];
        int n;
        while ((n = unzReadCurrentFile(f, buf, sizeof buf)) > 0)
            out.append(buf, n);
        unzCloseCurrentFile(f);
    }
    unzClose(f);
    return out;
}

}  // namespace zq::test
