/*
 * Converts between text and GBK bytes through iconv, and measures and cuts text by its GBK byte
 * width. convert does the byte work for both directions and skips what cannot be converted; ToGbk
 * and FromGbk wrap it, and GbkLength counts its output. GbkLeft and GbkRight split the text into
 * characters, keeping a surrogate pair whole, alongside their GBK widths, then take characters
 * from one end while they fit.
 */
#include "text/gbk.h"

#include <QList>
#include <QStringDecoder>

#include <iconv.h>

#include <algorithm>

#include <cerrno>

namespace zq {

namespace {

// Converts one buffer; on an unconvertible sequence it skips one input unit
// (one UTF-8 character, or one byte of GBK input) and remembers the failure.
QByteArray convert(const char* to, const char* from, const QByteArray& input, bool* ok, bool utf8Input)
{
    if (ok)
        *ok = true;
    // An encoding pair that iconv does not know gives empty output and ok false.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (ok)
            *ok = false;
        return {};
    }
    QByteArray out;
    out.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Anything but -1 means all the input was consumed.
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            if (ok)
                *ok = false;
            size_t skip = 1;
            if (utf8Input) {
                const unsigned char c = static_cast<unsigned char>(*in);
                // The lead byte gives the UTF-8 length: 0xE4 (14 after shifting by 4) skips 3,
                // 0xC3 skips 2 and 0xF0 skips 4; a stray continuation byte skips just 1.
                skip = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
                skip = std::min(skip, inLeft);
            }
            in += skip;
            inLeft -= skip;
            continue;
        }
        break;  // E2BIG cannot happen with the buffer above
    }
    // Writes any pending shift sequence before the output is cut to what was written.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(static_cast<int>(outPtr - out.data()));
    return out;
}

// Byte lengths of each character of a GBK string.
QList<int> charWidths(const QString& text)
{
    QList<int> widths;
    for (int i = 0; i < text.size();) {
        // A high surrogate that has a partner takes both units as one character, as chars does
        // below.
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        widths << (text.at(i).unicode() < 0x80 ? 1 : int(ToGbk(text.mid(i, len)).size()));
        i += len;
    }
    return widths;
}

QList<QString> chars(const QString& text)
{
    QList<QString> list;
    for (int i = 0; i < text.size();) {
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        list << text.mid(i, len);
        i += len;
    }
    return list;
}

}  // namespace

QByteArray ToGbk(const QString& text, bool* ok)
{
    return convert("GBK", "UTF-8", text.toUtf8(), ok, true);
}

QString FromGbk(const QByteArray& bytes, bool* ok)
{
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, ok, false));
}

int GbkLength(const QString& text)
{
    return ToGbk(text).size();
}

QString GbkLeft(const QString& text, int width)
{
    if (width <= 0)
        return {};
    const QList<QString> cs = chars(text);
    const QList<int> ws = charWidths(text);
    QString result;
    int used = 0;
    // For "a中b" at width 2 the widths are 1, 2, 1: "a" fits (used 1), "中" would need 3, so one
    // blank fills to 2 and the loop stops, giving "a ".
    for (int i = 0; i < cs.size() && used < width; ++i) {
        if (used + ws[i] <= width) {
            result += cs[i];
            used += ws[i];
        } else {
            result += QString(width - used, QLatin1Char(' '));
            used = width;
        }
    }
    return result;
}

QString GbkRight(const QString& text, int width)
{
    if (width <= 0)
        return {};
    const QList<QString> cs = chars(text);
    const QList<int> ws = charWidths(text);
    QString result;
    int used = 0;
    // The same from the end: "a中b" at width 2 keeps "b", then pads one blank for "中", giving " b".
    for (int i = cs.size() - 1; i >= 0 && used < width; --i) {
        if (used + ws[i] <= width) {
            result.prepend(cs[i]);
            used += ws[i];
        } else {
            result.prepend(QString(width - used, QLatin1Char(' ')));
            used = width;
        }
    }
    return result;
}

QString FromUtf8OrGbk(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Stateless decoding of the whole buffer flags any bad sequence, and then all of it is read as
    // GBK instead.
    return utf8.hasError() ? FromGbk(bytes) : text;
}

}  // namespace zq
