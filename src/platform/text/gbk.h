#pragma once
// The Chinese code page GBK, used for receipt widths and pinyin code ranges.
#include <QByteArray>
#include <QString>

namespace zq {

// UTF-8 (QString) to GBK bytes. Characters GBK cannot encode are dropped;
// ok (when given) reports whether every character was encoded.
QByteArray ToGbk(const QString& text, bool* ok = nullptr);
// GBK bytes to text; ok reports whether the bytes were valid GBK.
QString FromGbk(const QByteArray& bytes, bool* ok = nullptr);
// Bytes that are valid UTF-8 as UTF-8, anything else as GBK (files and replies
// written by older tools in the Chinese code page).
QString FromUtf8OrGbk(const QByteArray& bytes);
// Width of the text in GBK bytes (a Chinese character counts two).
int GbkLength(const QString& text);
// The first `width` GBK bytes of the text. A character that the cut would split
// is replaced by a blank, so the result is exactly `width` bytes wide when the
// text is at least that wide.
QString GbkLeft(const QString& text, int width);
// The last `width` GBK bytes, with the same blank for a split character.
QString GbkRight(const QString& text, int width);

}  // namespace zq
