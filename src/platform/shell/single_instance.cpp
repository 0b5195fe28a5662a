#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace zq {

SingleInstanceGuard::SingleInstanceGuard(const QString& title)
{
    // The title is Chinese; a hash keeps the lock file name plain.
    const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(dir + QStringLiteral("/zelqua-") + QString::fromLatin1(hash) + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);  // a crashed copy's lock is taken over (its process is gone)
    // Only a lock that another copy holds keeps this one from starting; a lock
    // that cannot be made at all (an unusable runtime folder) is no reason to
    // refuse the operator.
    acquired_ = lock_->tryLock(0) || lock_->error() != QLockFile::LockFailedError;
}

}  // namespace zq
