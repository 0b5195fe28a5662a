#include "shell/program_dir.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace zq {

namespace {
QString& cachedDir()
{
    static QString dir;
    return dir;
}

// The list of earlier shipped versions, kept beside the shipped files and never
// copied into the program folder: "<path below the folder> <sha256 of that version>".
const QString SupersededList = QStringLiteral(".superseded");

QMultiHash<QString, QByteArray> readSuperseded(const QString& shipped)
{
    QMultiHash<QString, QByteArray> versions;
    QFile list(shipped + QLatin1Char('/') + SupersededList);
    if (!list.open(QIODevice::ReadOnly))
        return versions;
    while (!list.atEnd()) {
        const QList<QByteArray> parts = list.readLine().trimmed().split(' ');
        if (parts.size() == 2 && !parts[0].startsWith('#'))
            versions.insert(QString::fromUtf8(parts[0]), parts[1].toLower());
    }
    return versions;
}

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Puts the shipped file in place of `to` in one rename, so a cut leaves the old or the new.
void replaceWith(const QString& from, const QString& to)
{
    const QString temp = to + QStringLiteral(".new");
    QFile::remove(temp);
    if (!QFile::copy(from, temp))
        return;
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0)
        QFile::remove(temp);
}

void seed(const QString& shipped, const QString& target, const QString& below,
          const QMultiHash<QString, QByteArray>& superseded)
{
    QDir().mkpath(target);
    const QDir source(shipped);
    if (shipped.isEmpty() || !source.exists())
        return;
    for (const QFileInfo& info : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString to = target + QLatin1Char('/') + info.fileName();
        const QString relative = below.isEmpty() ? info.fileName() : below + QLatin1Char('/') + info.fileName();
        if (info.isDir()) {
            seed(info.filePath(), to, relative, superseded);
        } else if (info.isExecutable() || relative == SupersededList) {
            continue;  // never the programs themselves, nor the list of earlier versions
        } else if (!QFileInfo::exists(to)) {
            QFile::copy(info.filePath(), to);
        } else if (superseded.contains(relative) && superseded.values(relative).contains(sha256Of(to))) {
            // A copy the shop never changed of a version we shipped earlier: the current
            // one replaces it (a file the shop edited is never touched).
            replaceWith(info.filePath(), to);
        }
    }
}

}  // namespace

void SeedProgramDir(const QString& shipped, const QString& target)
{
    seed(shipped, target, QString(), readSuperseded(shipped));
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
