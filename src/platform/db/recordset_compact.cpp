/*
 * Keeps the rows of a query column by column: each column takes a kind at its first non-NULL value
 * (whole numbers, amounts that are exact to Decimal's scale, texts, yyyy-MM-dd dates) and becomes
 * Mixed, with a tag per cell, once a later value does not fit that kind. Texts sit in one byte
 * pool addressed by offsets, and short ones are shared through a hash table of slots, so equal
 * texts are stored once. appendRow reads one statement row into every column. value, isNull, sum
 * and the contains test read cells back through cell(), which gives every kind as one tag and
 * payload.
 */
#include "db/recordset_compact.h"

#include "db/database.h"

#include <QDate>

#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace zq {

namespace {

// NULL markers inside typed columns. Because INT64_MIN marks NULL in a wide column, an integer
// equal to it cannot go into an Integer column and is stored Mixed instead (see putInteger).
constexpr std::int64_t kNullWide = INT64_MIN;
constexpr std::uint32_t kNullNarrow = UINT32_MAX;
// Texts longer than this seldom repeat: they go into the pool without a search.
constexpr size_t kSharedTextLength = 64;
// Below 2^53 / 10^4 every four-place amount is its own double, so one that gives the
// double back bit for bit is the double's exact decimal value.
constexpr std::int64_t kExactAmountLimit = std::int64_t(1) << 53;

// A byte-wise xor-then-multiply hash. Only its low bits are used, masked by the slot table's
// power-of-two size.
std::uint32_t HashBytes(std::string_view bytes)
{
    std::uint32_t h = 2166136261u;
    for (const char b : bytes)
        h = (h ^ static_cast<unsigned char>(b)) * 16777619u;
    return h;
}

}  // namespace

CompactRows::CompactRows(int columns, bool keepRowIds)
    : keepRowIds_(keepRowIds), columns_(size_t(std::max(columns, 0)))
{
    // A process-wide counter gives each store its own id; ContainsTest compares it to tell whether
    // its cache of results belongs to this store.
    static std::atomic<quint64> made{0};
    id_ = ++made;
}

// ---------------------------------------------------------------- the text pool

std::string_view CompactRows::pooled(std::uint32_t index) const
{
    // offsets_ has one entry more than there are texts: text i spans offsets_[i] to offsets_[i +
    // 1]. With offsets {0, 3, 7}, text 1 is the four bytes from 3 to 7.
    const std::uint32_t from = offsets_[index];
    return {bytes_.data() + from, size_t(offsets_[index + 1] - from)};
}

void CompactRows::growSlots()
{
    // The table starts at 1024 slots and doubles, so its size stays a power of two for the mask. A
    // slot holds pool index + 1, so 0 marks an empty slot; every entry is placed again by its hash
    // with linear probing.
    std::vector<std::uint32_t> table(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (std::uint32_t entry : slots_) {
        if (!entry)
            continue;
        size_t at = HashBytes(pooled(entry - 1)) & mask;
        while (table[at])
            at = (at + 1) & mask;
        table[at] = entry;
    }
    slots_ = std::move(table);
}

std::uint32_t CompactRows::append(std::string_view bytes)
{
    // Offsets are 32-bit, so a pool that would reach UINT32_MAX bytes throws instead of letting an
    // offset wrap.
    if (bytes_.size() + bytes.size() >= UINT32_MAX)
        throw std::length_error("CompactRows: text pool full");
    // The new text's index is the number of texts so far; its end offset is pushed after its
    // bytes.
    const auto index = std::uint32_t(offsets_.size() - 1);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    offsets_.push_back(std::uint32_t(bytes_.size()));
    return index;
}

std::uint32_t CompactRows::intern(std::string_view bytes, bool* found)
{
    // Texts over 64 bytes are appended every time and never entered in the table, so intern never
    // finds them and leaves *found untouched.
    if (bytes.size() > kSharedTextLength)
        return append(bytes);
    // The table grows before it is half full, counting every pooled text (long ones too). This
    // keeps probe runs short and guarantees the loop below reaches an empty slot.
    if ((offsets_.size() - 1) * 2 >= slots_.size())
        growSlots();
    const size_t mask = slots_.size() - 1;
    size_t at = HashBytes(bytes) & mask;
    // The walk stops at an equal text or at an empty slot; the empty slot is where the new entry
    // goes.
    while (const std::uint32_t entry = slots_[at]) {
        if (pooled(entry - 1) == bytes) {
            if (found)
                *found = true;
            return entry - 1;
        }
        at = (at + 1) & mask;
    }
    const std::uint32_t index = append(bytes);
    slots_[at] = index + 1;
    return index;
}

// ---------------------------------------------------------------- kinds of cells

bool CompactRows::exactAmount(double value, std::int64_t& raw)
{
    const double scaled = value * double(Decimal::Scale);
    // The negated test also turns away NaN, for which the comparison is false.
    if (!(std::fabs(scaled) < double(kExactAmountLimit)))
        return false;
    // The double is rounded to a raw amount and accepted only when dividing back gives the same
    // bits. For example, 12.5 becomes raw 125000, which gives 12.5 again; 0.00001 rounds to raw 0,
    // which gives 0.0, so it stays a REAL.
    raw = std::llround(scaled);
    const double back = double(raw) / double(Decimal::Scale);
    return std::memcmp(&back, &value, sizeof value) == 0;  // -0.0 stays a REAL of its own
}

// A date exactly as yyyy-MM-dd writes it (years 1000-9999).
bool CompactRows::dayNumber(std::string_view b, std::uint32_t& day)
{
    if (b.size() != 10 || b[4] != '-' || b[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8};
    const int length[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < length[p]; ++i) {
            const char c = b[size_t(from[p] + i)];
            if (c < '0' || c > '9')
                return false;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    // QDate::isValid refuses a day the month lacks, such as a 30th of February, so only real
    // calendar dates become Date cells.
    if (parts[0] < 1000 || !QDate::isValid(parts[0], parts[1], parts[2]))
        return false;
    // A Date column stores the Julian day number. dateText writes it back as the same ten
    // characters, so the value read equals the text that was stored.
    day = std::uint32_t(QDate(parts[0], parts[1], parts[2]).toJulianDay());
    return true;
}

QString CompactRows::dateText(std::uint32_t day)
{
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(day).getDate(&y, &m, &d);
    char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10), '-',
                     char('0' + m / 10), char('0' + m % 10), '-', char('0' + d / 10), char('0' + d % 10)};
    return QString::fromLatin1(text, 10);
}

// A typed column marks NULL with its marker value, and an Empty column (every row NULL so far)
// gives NULL for any row without holding any storage.
CompactRows::Cell CompactRows::cell(const Column& c, int row) const
{
    const auto r = size_t(row);
    switch (c.kind) {
    case Kind::Empty:
        return {};
    case Kind::Integer:
        return c.wide[r] == kNullWide ? Cell{} : Cell{TagInteger, c.wide[r]};
    case Kind::Amount:
        return c.wide[r] == kNullWide ? Cell{} : Cell{TagAmount, c.wide[r]};
    case Kind::Text:
        return c.narrow[r] == kNullNarrow ? Cell{} : Cell{TagText, c.narrow[r]};
    case Kind::Date:
        return c.narrow[r] == kNullNarrow ? Cell{} : Cell{TagDate, c.narrow[r]};
    case Kind::Mixed:
        return Cell{Tag(c.tags[r]), c.wide[r]};
    }
    return {};
}

// The column takes its kind at its first value: the rows before it were NULL.
void CompactRows::start(Column& c, Kind kind)
{
    // Called when the column already has rows_ rows that were all NULL; it fills that many NULL
    // markers before the first value is pushed.
    c.kind = kind;
    switch (kind) {
    case Kind::Integer:
    case Kind::Amount:
        c.wide.assign(size_t(rows_), kNullWide);
        break;
    case Kind::Text:
    case Kind::Date:
        c.narrow.assign(size_t(rows_), kNullNarrow);
        break;
    case Kind::Mixed:
        c.wide.assign(size_t(rows_), 0);
        c.tags.assign(size_t(rows_), TagNull);
        break;
    case Kind::Empty:
        break;
    }
}

void CompactRows::toMixed(Column& c)
{
    if (c.kind == Kind::Mixed)
        return;
    // The rows appended so far (the row being appended is not counted yet).
    const int held = c.kind == Kind::Empty ? 0 : rows_;
    // An Empty column has no vectors, so its earlier rows become NULL tags. Cells of a typed
    // column are copied through cell(), so a date keeps its day number under TagDate and a text
    // keeps its pool index under TagText.
    std::vector<std::int64_t> wide(size_t(rows_), 0);
    std::vector<std::uint8_t> tags(size_t(rows_), TagNull);
    for (int r = 0; r < held; ++r) {
        const Cell x = cell(c, r);
        wide[size_t(r)] = x.payload;
        tags[size_t(r)] = x.tag;
    }
    c.kind = Kind::Mixed;
    c.wide = std::move(wide);
    c.tags = std::move(tags);
    c.narrow.clear();
    c.narrow.shrink_to_fit();
}

void CompactRows::toText(Column& c)
{
    // A Date column that meets a text which is no date: each day number becomes its yyyy-MM-dd
    // text in the pool, and NULL markers stay. lastText is cleared so the next text is looked up
    // afresh.
    for (std::uint32_t& v : c.narrow)
        if (v != kNullNarrow) {
            const QByteArray text = dateText(v).toLatin1();
            v = intern(std::string_view(text.constData(), size_t(text.size())));
        }
    c.kind = Kind::Text;
    c.lastText = kNullNarrow;
}

void CompactRows::putMixed(Column& c, Tag tag, std::int64_t payload)
{
    if (c.kind != Kind::Mixed) {
        if (c.kind == Kind::Empty)
            start(c, Kind::Mixed);
        else
            toMixed(c);
    }
    c.tags.push_back(tag);
    c.wide.push_back(payload);
}

void CompactRows::putNull(Column& c)
{
    switch (c.kind) {
    case Kind::Empty:
        break;
    case Kind::Integer:
    case Kind::Amount:
        c.wide.push_back(kNullWide);
        break;
    case Kind::Text:
    case Kind::Date:
        c.narrow.push_back(kNullNarrow);
        break;
    case Kind::Mixed:
        c.tags.push_back(TagNull);
        c.wide.push_back(0);
        break;
    }
}

void CompactRows::putInteger(Column& c, std::int64_t v)
{
    // The NULL marker value itself is stored Mixed under TagInteger, so it is read back as that
    // integer and not as NULL.
    if (c.kind == Kind::Empty && v != kNullWide)
        start(c, Kind::Integer);
    if (c.kind == Kind::Integer && v != kNullWide)
        c.wide.push_back(v);
    else
        putMixed(c, TagInteger, v);
}

void CompactRows::putReal(Column& c, double v)
{
    std::int64_t raw = 0;
    // A double that is no exact amount keeps its raw bits under TagReal, which always makes the
    // column Mixed. An exact one goes into an Amount column; an Integer column that meets 2.5
    // becomes Mixed.
    if (!exactAmount(v, raw)) {
        std::int64_t bits = 0;
        std::memcpy(&bits, &v, sizeof v);
        putMixed(c, TagReal, bits);
        return;
    }
    if (c.kind == Kind::Empty)
        start(c, Kind::Amount);
    if (c.kind == Kind::Amount)
        c.wide.push_back(raw);
    else
        putMixed(c, TagAmount, raw);
}

void CompactRows::putText(Column& c, std::string_view bytes)
{
    std::uint32_t day = 0;
    if (c.kind == Kind::Empty)
        start(c, dayNumber(bytes, day) ? Kind::Date : Kind::Text);
    if (c.kind == Kind::Date) {
        if (dayNumber(bytes, day)) {
            c.narrow.push_back(day);
            return;
        }
        toText(c);
    }
    std::uint32_t index = c.lastText;
    // Sorted lists repeat the row above's text (a document number, a date, a clerk).
    if (index == kNullNarrow || pooled(index) != bytes) {
        if (c.shareTexts) {
            bool found = false;
            index = intern(bytes, &found);
            c.found += found ? 1 : 0;
            // After 2048 lookups with fewer than 256 hits, the column stops interning and appends
            // each new text. The check against the row above still catches repeated texts.
            if (++c.looked == 2048 && c.found < c.looked / 8)
                c.shareTexts = false;
        } else {
            index = append(bytes);
        }
    }
    c.lastText = index;
    if (c.kind == Kind::Text)
        c.narrow.push_back(index);
    else
        putMixed(c, TagText, index);
}

void CompactRows::putBlob(Column& c, std::string_view bytes)
{
    // Blobs are kept whole, outside the text pool, and the cell holds the blob's index, so a blob
    // always makes the column Mixed.
    blobs_.push_back(QByteArray(bytes.data(), qsizetype(bytes.size())));
    putMixed(c, TagBlob, std::int64_t(blobs_.size() - 1));
}

// ---------------------------------------------------------------- rows

void CompactRows::appendRow(const Statement& st, const std::vector<int>& sourceColumns, int rowIdColumn)
{
    // Source columns beyond the store's columns are ignored; store columns without a source get
    // NULL.
    const size_t n = std::min(sourceColumns.size(), columns_.size());
    for (size_t i = 0; i < n; ++i) {
        Column& c = columns_[i];
        const int from = sourceColumns[i];
        switch (st.type(from)) {
        case Statement::ValueType::Null:
            putNull(c);
            break;
        case Statement::ValueType::Integer:
            putInteger(c, st.integerValue(from));
            break;
        case Statement::ValueType::Real:
            putReal(c, st.realValue(from));
            break;
        case Statement::ValueType::Text: {
            const QByteArrayView b = st.textBytes(from);
            putText(c, std::string_view(b.data(), size_t(b.size())));
            break;
        }
        case Statement::ValueType::Blob: {
            const QByteArray b = st.value(from).toByteArray();
            putBlob(c, std::string_view(b.constData(), size_t(b.size())));
            break;
        }
        }
    }
    for (size_t i = n; i < columns_.size(); ++i)
        putNull(columns_[i]);
    if (keepRowIds_)
        rowIds_.push_back(rowIdColumn >= 0 ? st.integerValue(rowIdColumn) : 0);
    // Counted last, because start and toMixed take rows_ as the number of rows before the one
    // being appended.
    ++rows_;
}

void CompactRows::appendNullColumn()
{
    columns_.emplace_back();
}

QVariant CompactRows::value(int row, int column) const
{
    const Cell x = cell(columns_[size_t(column)], row);
    switch (x.tag) {
    case TagNull:
        return {};
    case TagInteger:
        return QVariant(qlonglong(x.payload));
    case TagAmount:
        // An amount comes back as raw / Scale, the same double that was read, because exactAmount
        // took only values that come back bit for bit.
        return QVariant(double(x.payload) / double(Decimal::Scale));
    case TagReal: {
        double d = 0;
        std::memcpy(&d, &x.payload, sizeof d);
        return QVariant(d);
    }
    case TagText: {
        const std::string_view b = pooled(std::uint32_t(x.payload));
        return QVariant(QString::fromUtf8(b.data(), qsizetype(b.size())));
    }
    case TagDate:
        return QVariant(dateText(std::uint32_t(x.payload)));
    case TagBlob:
        return QVariant(blobs_[size_t(x.payload)]);
    }
    return {};
}

bool CompactRows::isNull(int row, int column) const
{
    return cell(columns_[size_t(column)], row).tag == TagNull;
}

// A Mixed column counts as numeric by its first non-NULL cell alone.
bool CompactRows::holdsNumbers(int column) const
{
    const Column& c = columns_[size_t(column)];
    switch (c.kind) {
    case Kind::Empty:
    case Kind::Text:
    case Kind::Date:
        return false;
    case Kind::Integer:
    case Kind::Amount:
        return true;
    case Kind::Mixed:
        for (const std::uint8_t t : c.tags)
            if (t != TagNull)
                return t == TagInteger || t == TagAmount || t == TagReal;
        return false;
    }
    return false;
}

// A text adds its value when Decimal::parse accepts it; dates, blobs, NULLs and texts that are no
// number add nothing.
void CompactRows::addTo(Decimal& total, int row, int column) const
{
    const Cell x = cell(columns_[size_t(column)], row);
    switch (x.tag) {
    case TagNull:
    case TagDate:
    case TagBlob:
        return;
    case TagInteger:
        total += Decimal(x.payload);
        return;
    case TagAmount:
        total += Decimal::fromRaw(x.payload);
        return;
    case TagReal: {
        double d = 0;
        std::memcpy(&d, &x.payload, sizeof d);
        total += Decimal::fromDouble(d);
        return;
    }
    case TagText:
        if (const auto d = Decimal::parse(value(row, column).toString()))
            total += *d;
        return;
    }
}

Decimal CompactRows::sum(const std::vector<int>& rows, int column) const
{
    const Column& c = columns_[size_t(column)];
    // Any other kind is summed cell by cell through addTo; Empty and Date columns give 0 at once.
    if (c.kind != Kind::Amount && c.kind != Kind::Integer) {
        Decimal total;
        if (c.kind != Kind::Empty && c.kind != Kind::Date)
            for (const int r : rows)
                addTo(total, r, column);
        return total;
    }
    // Whole columns of numbers: the raw values added straight, each step checked as
    // Decimal's own addition checks it.
    constexpr std::int64_t maxWhole = INT64_MAX / Decimal::Scale;
    const bool whole = c.kind == Kind::Integer;
    std::int64_t total = 0;
    for (const int r : rows) {
        std::int64_t v = c.wide[size_t(r)];
        if (v == kNullWide)
            continue;
        if (whole) {
            if (v > maxWhole || v < -maxWhole)
                throw std::overflow_error("Decimal: whole number out of range");
            // An integer becomes raw units, so 7 adds 7 × Scale, like an amount's raw value.
            v *= Decimal::Scale;
        }
        if (__builtin_add_overflow(total, v, &total) || total == INT64_MIN)
            throw std::overflow_error("Decimal: addition overflow");
    }
    return Decimal::fromRaw(total);
}

bool CompactRows::ContainsTest::operator()(const CompactRows& rows, int row, int column) const
{
    // A pooled text is tested once: pooled_ keeps -1 (not tested), 0 or 1 for each pool index. The
    // cache is cleared when the test is used on another store, as told by its id.
    const Cell x = rows.cell(rows.columns_[size_t(column)], row);
    if (x.tag == TagNull)
        return false;
    if (x.tag != TagText)
        return rows.value(row, column).toString().contains(text_, Qt::CaseInsensitive);
    const auto entry = size_t(x.payload);
    if (of_ != rows.id_) {
        pooled_.clear();
        of_ = rows.id_;
    }
    if (pooled_.size() <= entry)
        pooled_.resize(rows.offsets_.size(), -1);
    signed char& known = pooled_[entry];
    if (known < 0) {
        const std::string_view b = rows.pooled(std::uint32_t(entry));
        known = QString::fromUtf8(b.data(), qsizetype(b.size())).contains(text_, Qt::CaseInsensitive) ? 1 : 0;
    }
    return known == 1;
}

size_t CompactRows::bytes() const
{
    // Counts the capacity of the store's vectors in bytes; blobs are not counted.
    size_t total = bytes_.capacity() + offsets_.capacity() * 4 + slots_.capacity() * 4 + rowIds_.capacity() * 8;
    for (const Column& c : columns_)
        total += c.wide.capacity() * 8 + c.narrow.capacity() * 4 + c.tags.capacity();
    return total;
}

}  // namespace zq
