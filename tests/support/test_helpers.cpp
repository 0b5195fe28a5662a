/*
 * Environment, file and text helpers shared by tests. EnvGuard records whether a variable was set,
 * and its old value, before changing it, and its destructor puts back exactly that state.
 */
#include "support/test_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zq::test {

EnvGuard::EnvGuard(const char* name, const QByteArray& value)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
{
    qputenv(name, value);
}

EnvGuard::EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
{
    qunsetenv(name);
}

EnvGuard::~EnvGuard()
{
    // A variable that was unset is unset again rather than set to empty, so code that checks
    // whether it is set sees the same as before.
    if (had_)
        qputenv(name_, old_);
    else
        qunsetenv(name_);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    // The number of bytes written is not checked; only a failed open fails the test.
    f.write(bytes);
}

bool hasChinese(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

QString SourcePath(const QString& relative)
{
    // ZELQUA_SOURCE_DIR is a string literal joined at compile time, so the build fixes the source
    // root.
    return QStringLiteral(ZELQUA_SOURCE_DIR "/") + relative;
}

}  // namespace zq::test
