#include "pinyin.h"

#include "db/database.h"
#include "text/gbk.h"

namespace zq {

namespace {

struct Range {
    char letter;
    int from;
    int to;
};

// GB2312 level-1 characters by initial. The codes D189..D1B8 between X and Y
// belong to no letter; those characters are in BM_JP.
constexpr Range Ranges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

QChar lookUpException(Database& db, const QString& character)
{
    if (character.isEmpty())
        return QChar(0);
    const QString jp = db.scalar(QStringLiteral("SELECT jp FROM BM_JP WHERE mc=?"), {character}).toString();
    return jp.isEmpty() ? QChar(0) : jp.at(0);
}

// The initial of a two-byte GBK character.
QChar initialOfPair(Database& db, unsigned char first, unsigned char second)
{
    const int code = first * 256 + second;
    for (const Range& range : Ranges) {
        if (code >= range.from && code <= range.to)
            return QLatin1Char(range.letter);
    }
    const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
    bool ok = false;
    const QString character = FromGbk(QByteArray(bytes, 2), &ok);
    return ok ? lookUpException(db, character) : QChar(0);
}

}  // namespace

QChar PinyinInitial(Database& db, const QString& character)
{
    if (character.isEmpty())
        return QChar(0);
    const int length = character.at(0).isHighSurrogate() && character.size() > 1 ? 2 : 1;
    const QString first = character.left(length);
    bool ok = false;
    const QByteArray gbk = ToGbk(first, &ok);
    if (!ok || gbk.isEmpty())
        return QChar(0);
    if (gbk.size() == 2)
        return initialOfPair(db, static_cast<unsigned char>(gbk[0]), static_cast<unsigned char>(gbk[1]));
    return lookUpException(db, first);
}

QString PinyinInitials(Database& db, const QString& text)
{
    return PinyinInitialsOfGbk(db, ToGbk(text));  // characters GBK cannot encode are dropped here
}

QString PinyinInitialsOfGbk(Database& db, const QByteArray& gbk)
{
    QString result;
    for (qsizetype i = 0; i < gbk.size();) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte != 0 && byte < 128) {
            result += QLatin1Char(static_cast<char>(byte));
            ++i;
            continue;
        }
        if (byte == 0x80) {
            ++i;  // the euro sign, GBK's one single byte above 0x7F: no initial, and no pair
            continue;
        }
        if (i + 1 >= gbk.size())
            break;  // a lead byte without its second byte is no character
        const QChar initial = initialOfPair(db, byte, static_cast<unsigned char>(gbk[i + 1]));
        if (!initial.isNull())
            result += initial;
        i += 2;
    }
    return result;
}

}  // namespace zq
