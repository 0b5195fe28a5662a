#include "document_numbering.h"

#include "data_module.h"
#include "shell/clock.h"

namespace zq {

namespace {

bool shortMode()
{
    return dm().login.ShortNumberMode == QLatin1String("T");
}

QString today()
{
    return Clock::instance().today().toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace

QString NextDocumentNumber(Database& database, const QString& typeCode)
{
    const QString day = today();
    const QString op = dm().login.CurrentUserCode;
    const bool isShort = shortMode();

    Transaction tx(database);
    const qint64 stored = database
                              .scalar(QStringLiteral("SELECT DJSL FROM GG_XZ WHERE YGBM=? AND DJLX=? AND RQ=?"),
                                      {op, typeCode, day})
                              .toLongLong();
    qint64 next = 1;
    if (stored != 0) {
        next = stored + 1;
    } else {
        // First number of the day: older days' counters of this operator and type go.
        database.exec(QStringLiteral("DELETE FROM GG_XZ WHERE YGBM=? AND DJLX=?"), {op, typeCode});
        database.exec(QStringLiteral("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, 0)"),
                      {op, typeCode, day});
    }
    tx.commit();

    // Past the last number the counter digits would start again at zero and
    // repeat numbers that already have documents: refuse instead.
    const int digits = isShort ? 4 : 5;
    const qint64 capacity = isShort ? 9999 : 99999;
    if (next > capacity || next < 1)
        throw DocumentNumbersExhausted(
            QStringLiteral("今天本操作员的此类单据编号已用完（每天最多 %1 张），不能再新建单据！").arg(capacity));
    const QString normal = day + op + QString::number(next).rightJustified(5, QLatin1Char('0'));
    if (!isShort)
        return normal;
    // The short number keeps the date and everything from the 13th character of
    // the normal one: with the usual three-character operator codes that is the
    // last four counter digits; a longer code keeps its tail in front of them.
    // A shorter code would leave fewer than four counter digits (and the commit
    // would read date digits as the counter), so it gets the four digits.
    if (op.size() >= 3)
        return normal.left(8) + normal.mid(12);
    return day + QString::number(next).rightJustified(digits, QLatin1Char('0'));
}

void CommitDocumentNumber(Database& db, const QString& typeCode, const QString& number)
{
    const int digits = shortMode() ? 4 : 5;
    if (number.size() < digits)
        return;
    const QString counterText = number.right(digits);
    for (const QChar c : counterText) {
        if (c < u'0' || c > u'9')
            return;
    }
    const qint64 counter = counterText.toLongLong();
    db.exec(QStringLiteral("UPDATE GG_XZ SET DJSL=? WHERE YGBM=? AND DJLX=? AND RQ=? AND IFNULL(DJSL, 0)<?"),
              {counter, dm().login.CurrentUserCode, typeCode, today(), counter});
}

}  // namespace zq
