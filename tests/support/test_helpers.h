#pragma once
// Small helpers many tests share.
#include <QByteArray>
#include <QString>

namespace zq::test {

// Sets an environment variable for the lifetime of the object, then restores it.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value);
    // Unsets the variable for the lifetime of the object.
    explicit EnvGuard(const char* name);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A file's bytes (empty when it cannot be read).
QByteArray readAll(const QString& path);
// Writes a file whole, making its folder; a failure fails the running test.
void writeAll(const QString& path, const QByteArray& bytes);
// A path inside the source tree ("resources/program/PrintFormat"): the shipped files
// and golden files the tests compare with.
QString SourcePath(const QString& relative);
// True when the text holds a Chinese character (messages shown to the shop are Chinese).
bool hasChinese(const QString& text);

}  // namespace zq::test
