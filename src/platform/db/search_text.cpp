#include "db/search_text.h"

#include <sqlcipher/sqlite3.h>

namespace zq {

QString BoundedSearchText(const QString& text)
{
    return text.left(kLongestSearchText);
}

QString LikeLiteral(const QString& text)
{
    QString escaped = BoundedSearchText(text);
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped;
}

QString LikeContainsPattern(const QString& text)
{
    return QLatin1Char('%') + LikeLiteral(text) + QLatin1Char('%');
}

QString LookUpFailureText(const DbError& error)
{
    // The file was replaced under the connection: its own text says to restart.
    if (error.code() == SQLITE_READONLY_DBMOVED)
        return error.message();
    switch (error.code() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("查找没有完成：数据库正被其他电脑使用，请稍后再试。");
    case SQLITE_NOMEM:
        return QStringLiteral("查找没有完成：内存不足。");
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
        return QStringLiteral("查找没有完成：数据库文件无法读取，请在“系统维护”中检查或恢复帐套。");
    case SQLITE_ERROR:
        // The typed text is bound and bounded: it is never what the engine refuses.
        return QStringLiteral("查找没有完成：数据库中缺少要查找的表或字段（数据库与本程序的版本不符或已损坏），"
                              "请在“系统维护”中检查或恢复帐套。");
    default:
        return QStringLiteral("查找没有完成：数据库无法执行这次查找。");
    }
}

}  // namespace zq
