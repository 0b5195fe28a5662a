#pragma once
// Small routines many windows and rules share, without widgets: checks of typed
// numbers, amount and receipt-column formatting, the code look-up of the
// duplicate-code guard, the byte command of the cash drawer and the colour and
// size names. What the operator is told about them is in shared_window_routines.h.
#include "money/decimal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zq {

class Database;

// Yes when the text is made of digits and at most one point, and the part
// before the point holds at most one '0' (a text without a point has no such
// part). "10.5", "1000", "0.25", "00" pass; "100.5", "00.5", "1.2.3", "-1" fail.
bool IsNumericText(const QString& text);
// Yes when the text is not empty and every character is one of ".0123456789".
bool IsDigitsAndDots(const QString& text);
// The value in fixed point with `decimals` places (0 to 4), rounded half away
// from zero, padded to `width` as printf does and with the leading blanks
// removed; the empty text for 0 unless `always`.
QString FormatAmount(int width, int decimals, bool always, const Decimal& value);
// The text fitted to `width` GBK bytes (a Chinese character counts two): align
// "L" pads and cuts on the right, any other align pads and cuts on the left. A
// character that the cut would split becomes a blank. Width 0 leaves the text as it is.
QString PadToWidth(const QString& text, int width, const QString& align);
// Whether `code` is already a code (BM) of `table`. The table must be one of the
// code tables (bm_sp, bm_splb, bm_SM, bm_CM, bm_kh, bm_khjb, bm_ghs, bm_yg, bm_skfs,
// bm_xm, bm_jfsp); any other name throws std::invalid_argument. Database failures
// throw DbError.
bool CodeTaken(Database& db, const QString& table, const QString& code);
// Comma-separated decimal numbers to bytes (at most eight; see the .cpp).
// "27,112,0,128,128" gives 1B 70 00 80 80.
QByteArray ByteListToString(const QString& list);

struct ColourSizeLists {
    QStringList colours;  // bm_SM names in code order
    QStringList sizes;    // bm_CM names in code order
    bool coloursUnread = false;  // bm_SM could not be read (what was read is kept)
    bool sizesUnread = false;    // bm_CM could not be read
};
// The names of the colour and size pick lists of the document line grids. A table
// that cannot be read is marked; the other one is still read.
ColourSizeLists ReadColourSizeLists(Database& db);

}  // namespace zq
