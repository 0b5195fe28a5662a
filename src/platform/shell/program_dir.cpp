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
    QString path = qEnvironmentVariable("ZELQUA_HOME");
    if (path.isEmpty()) {
        QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        path = data + QStringLiteral("/zelqua");
    }
    QDir().mkpath(path);
    dir = QDir(path).absolutePath();
    return dir;
}

QString ShippedFilesDir()
{
    const QString shipped =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zelqua"));
    return QFileInfo(shipped).isDir() ? shipped : QString();
}

void PrepareProgramDir()
{
    SeedProgramDir(ShippedFilesDir(), ProgramDir());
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
