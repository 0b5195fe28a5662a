#include "shell/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zq {

namespace {
QString& cachedDir()
{
    static QString dir;
    return dir;
}

void copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    QDir().mkpath(to);
    for (const QFileInfo& info : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir())
            copyTree(info.filePath(), target);
        else if (!QFileInfo::exists(target))
            QFile::copy(info.filePath(), target);
    }
}
}  // namespace

QString ProgramDir()
{
    QString& dir = cachedDir();
    if (!dir.isEmpty())
        return dir;
    const QString home = qEnvironmentVariable("ZELQUA_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        dir = QDir(home).absolutePath();
        return dir;
    }
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(exeDir).isWritable()) {
        dir = exeDir;
        return dir;
    }
    dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    copyTree(exeDir, dir);  // the shipped templates, pages and pictures
    return dir;
}

void ResetProgramDir()
{
    cachedDir().clear();
}

QString FindPathIgnoringCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString built = QStringLiteral("/");
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString prefix = built.endsWith(QLatin1Char('/')) ? built : built + QLatin1Char('/');
        if (QFileInfo::exists(prefix + part)) {
            built = prefix + part;
            continue;
        }
        QString match;
        const QStringList entries = QDir(built).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& entry : entries)
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        if (match.isEmpty())
            return path;
        built = prefix + match;
    }
    return built;
}

QString ResolvePath(const QString& name)
{
    QString path = name.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return ProgramDir();
    if (!QDir::isAbsolutePath(path))
        path = ProgramDir() + QLatin1Char('/') + path;
    return FindPathIgnoringCase(QDir::cleanPath(path));
}

}  // namespace zq
