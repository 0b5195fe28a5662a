#pragma once
// Pinyin initials: the search code made of the first pinyin letter of each
// Chinese character of a name (婚纱礼服 -> HSLF), stored in the JP columns.
//
// The level-1 characters of GB2312 are ordered by pinyin, so their GBK code
// gives the letter; every other character is looked up in BM_JP (mc -> jp) of the
// database given.
#include <QByteArray>
#include <QChar>
#include <QString>

namespace zq {

class Database;

// The initial of one character (the first character of the text): the
// upper-case letter of its code range, else the first character of its BM_JP
// jp, else QChar(0) meaning "no initial" (also for a character GBK cannot encode).
QChar PinyinInitial(Database& db, const QString& character);

// The initials of a text: characters below 128 pass through unchanged (Latin
// letters in their own case, digits, blanks, punctuation); every two-byte
// character adds its initial, or nothing when it has none. Characters GBK
// cannot encode add nothing.
QString PinyinInitials(Database& db, const QString& text);

// The same walk over GBK bytes. A last byte that starts a two-byte character
// without its second byte adds nothing.
QString PinyinInitialsOfGbk(Database& db, const QByteArray& gbk);

}  // namespace zq
