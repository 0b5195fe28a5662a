#pragma once
// Rows of a query held column by column, the way a long list keeps them: whole
// numbers and exact amounts as 64-bit numbers (an amount as its Decimal raw value),
// dates (yyyy-MM-dd) as day numbers, texts as indices into one pool shared by every
// column, in which equal texts are kept once. A cell becomes a QVariant only when it
// is asked for: painted, filtered, summed, printed.
//
// A value comes back exactly as the engine gave it: a REAL that no four-place amount
// gives back bit for bit, a blob, or a column whose cells change their kind keeps
// every cell with its kind beside it (a "mixed" column), never an approximation.
#include "money/decimal.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zq {

class Statement;

class CompactRows {
public:
    explicit CompactRows(int columns = 0, bool keepRowIds = false);

    int rowCount() const { return rows_; }
    int columnCount() const { return int(columns_.size()); }
    bool keepsRowIds() const { return keepRowIds_; }

    // Appends the statement's current row: the cells at sourceColumns, the rowid from
    // rowIdColumn when the rows keep one.
    void appendRow(const Statement& st, const std::vector<int>& sourceColumns, int rowIdColumn = -1);
    // A further column, NULL in every row.
    void appendNullColumn();

    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    qint64 rowId(int row) const { return keepRowIds_ ? rowIds_[size_t(row)] : 0; }
    // The first value that is not NULL is a number (how an expression column is typed).
    bool holdsNumbers(int column) const;
    // Adds the cell as the sums count it: NULL and texts that are no number add nothing.
    // Throws std::overflow_error past Decimal's range.
    void addTo(Decimal& total, int row, int column) const;
    // The sum over the given rows, exactly as addTo row by row (and throwing where it throws).
    Decimal sum(const std::vector<int>& rows, int column) const;

    // Tests cells for a text they contain without regard to case (a NULL contains
    // nothing); each pooled text is tested once however many rows hold it.
    class ContainsTest {
    public:
        explicit ContainsTest(QString text) : text_(std::move(text)) {}
        bool operator()(const CompactRows& rows, int row, int column) const;

    private:
        QString text_;
        mutable quint64 of_ = 0;  // the rows the answers below belong to
        mutable std::vector<signed char> pooled_;  // per pool entry: -1 unknown, 0 no, 1 yes
    };

    // Bytes held (for the benchmarks' notes).
    size_t bytes() const;

private:
    enum class Kind : std::uint8_t { Empty, Integer, Amount, Text, Date, Mixed };
    enum Tag : std::uint8_t { TagNull, TagInteger, TagAmount, TagReal, TagText, TagDate, TagBlob };
    struct Column {
        Kind kind = Kind::Empty;
        std::vector<std::int64_t> wide;    // Integer, Amount, Mixed
        std::vector<std::uint32_t> narrow;  // Text (pool index), Date (day number)
        std::vector<std::uint8_t> tags;     // Mixed
        std::uint32_t lastText = UINT32_MAX;
        // Texts are looked for in the pool while enough of them turn out to be there;
        // a column of codes, names or phone numbers that hardly repeat stops looking.
        bool shareTexts = true;
        std::uint32_t looked = 0;
        std::uint32_t found = 0;
    };
    struct Cell {
        Tag tag = TagNull;
        std::int64_t payload = 0;
    };

    std::uint32_t intern(std::string_view bytes, bool* found = nullptr);
    std::uint32_t append(std::string_view bytes);
    std::string_view pooled(std::uint32_t index) const;
    void growSlots();
    static bool exactAmount(double value, std::int64_t& raw);
    static bool dayNumber(std::string_view bytes, std::uint32_t& day);
    static QString dateText(std::uint32_t day);

    Cell cell(const Column& c, int row) const;
    void start(Column& c, Kind kind);
    void toMixed(Column& c);
    void toText(Column& c);
    void putMixed(Column& c, Tag tag, std::int64_t payload);
    void putNull(Column& c);
    void putInteger(Column& c, std::int64_t v);
    void putReal(Column& c, double v);
    void putText(Column& c, std::string_view bytes);
    void putBlob(Column& c, std::string_view bytes);

    quint64 id_;  // unique in the run
    int rows_ = 0;
    bool keepRowIds_ = false;
    std::vector<Column> columns_;
    std::vector<std::int64_t> rowIds_;
    // The text pool: entry i is bytes_[offsets_[i], offsets_[i + 1]); slots_ is an
    // open-addressed table of entry + 1 (0 free) for finding an equal text.
    std::vector<char> bytes_;
    std::vector<std::uint32_t> offsets_{0};
    std::vector<std::uint32_t> slots_;
    std::vector<QByteArray> blobs_;
};

}  // namespace zq
