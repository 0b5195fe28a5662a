#include "shell/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zq {

namespace {
QString& cachedDir()
{
    static QString dir;
    return dir;
}

}  // namespace

void SeedProgramDir(const QString& shipped, const QString& target)
{
    QDir().mkpath(target);
    const QDir source(shipped);
    if (shipped.isEmpty() || !source.exists())
        return;
    for (const QFileInfo& info : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString to = target + QLatin1Char('/') + info.fileName();
        if (info.isDir())
            SeedProgramDir(info.filePath(), to);
        else if (!info.isExecutable() && !QFileInfo::exists(to))  // never the programs themselves
            QFile::copy(info.filePath(), to);
    }
}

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
    // An installed copy: the shipped files live in ../share/<program> beside a
    // shared bin folder, or beside the program itself in a folder of its own.
    QString target = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (target.isEmpty())
        target = QDir::homePath() + QStringLiteral("/.zelqua");
    const QString shared = QDir::cleanPath(exeDir + QStringLiteral("/../share/")
                                           + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    SeedProgramDir(QFileInfo(shared).isDir() ? shared : exeDir, target);
    dir = QDir(target).absolutePath();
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
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString built = QStringLiteral("/");
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        const QString prefix = built.endsWith(QLatin1Char('/')) ? built : built + QLatin1Char('/');
        if (QFileInfo::exists(prefix + part)) {
            built = prefix + part;
            continue;
        }
        QString match;
        const QStringList entries = QDir(built).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& entry : entries)
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        if (match.isEmpty()) {
            // The rest does not exist yet (a file about to be written): keep it as given,
            // below the folders that were found.
            return prefix + parts.mid(i).join(QLatin1Char('/'));
        }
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
