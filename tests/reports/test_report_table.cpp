// The in-memory table of the statistics windows: widths, NULL, order, locate, filter,
// and what the grid, print and export get.
#include "db/recordset.h"
#include "report_table.h"

#include <algorithm>
#include <numeric>
#include <gtest/gtest.h>

namespace zq::test {

namespace {

// CODE sits at index 0 and QTY at index 2. The filter at 254 reads the code by position, and the
// order test stores its copies of rows in that layout. The two text fields are 10 and 20 wide, and
// the number fields are 0 wide.
QList<ReportTableField> Fields()
{
    return {{"CODE", ReportFieldKind::Text, 10, QStringLiteral("编码"), 0, true},
            {"NAME", ReportFieldKind::Text, 20, QStringLiteral("名称"), 15, true},
            {"QTY", ReportFieldKind::Float, 0, QStringLiteral("数量"), 0, true},
            {"RANK", ReportFieldKind::Integer, 0, QStringLiteral("名次"), 0, true}};
}

// Reads every row the table currently presents, after its filter and order, so a filtered table
// yields only the rows that pass. An invalid QVariant becomes "<null>", which keeps a NULL apart
// from an empty text in the compared lists.
QStringList Column(const ReportTable& t, const char* field)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) {
        const QVariant v = t.value(r, QString::fromLatin1(field));
        out << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
    }
    return out;
}

}  // namespace

// A field's width says how wide it shows: at every width a text is kept exactly as
// given (a code, a barcode, a long name, characters GBK cannot encode, pairs of UTF-16
// units, a lone half of a pair, blanks at either end).
TEST(ReportTable, TextsAreKeptWholeWhateverTheirWidth)
{
    // Covers the empty string, exactly 10 and 11 characters against the widths around them, CJK
    // text that a byte cut would split, surrogate pairs, a lone high surrogate followed by 'a',
    // and blanks at both ends.
    const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("abcdefghij"), QStringLiteral("6900000003725"),
                             QStringLiteral("一二三四五六七八九十壹"), QStringLiteral("a一二三四五六七八九十"),
                             QStringLiteral("000123-张三丰"), QStringLiteral("€ř😀x"), QStringLiteral("一二三四五六七八九十😀"),
                             QStringLiteral("ab😀😀"), QString(QChar(0xD83D)) + QStringLiteral("a"),
                             QStringLiteral("  lead and trail  ")};
    // The widths run below, at and above the text lengths 1, 10, 11 and 20, and include 0.
    for (int width : {0, 1, 2, 3, 5, 9, 10, 11, 19, 20, 21, 60}) {
        ReportTable t({{"T", ReportFieldKind::Text, width, QStringLiteral("T"), 0, true}});
        for (const QString& text : texts) {
            // clear() empties the table before each append, so the checked row is always row 0.
            t.clear();
            t.append({text});
            EXPECT_EQ(t.value(0, 0).toString(), text) << width << " " << text.toStdString();
            // Checks dataSet() as well as value(), so both the table and the data set it hands on
            // keep the text unchanged.
            EXPECT_EQ(t.dataSet()->value(0, QStringLiteral("T")).toString(), text) << width;
        }
    }
}

TEST(ReportTable, NullStaysDistinctFromZeroAndBadNumbersCountZero)
{
    ReportTable t(Fields());
    // Row A leaves NAME, QTY and RANK invalid. Row B gives an empty text and zeros. Row C puts
    // texts into the number fields. Row D stores the double sum 0.1 + 0.2.
    t.append({QStringLiteral("A"), QVariant(), QVariant(), QVariant()});
    t.append({QStringLiteral("B"), QString(), 0, 0});
    t.append({QStringLiteral("C"), QString(), QStringLiteral("abc"), QStringLiteral("x")});
    t.append({QStringLiteral("D"), QString(), 0.1 + 0.2, 2});
    EXPECT_FALSE(t.value(0, QStringLiteral("QTY")).isValid());
    EXPECT_FALSE(t.value(0, QStringLiteral("NAME")).isValid());
    EXPECT_TRUE(t.value(1, QStringLiteral("QTY")).isValid());
    EXPECT_EQ(t.value(1, QStringLiteral("NAME")).toString(), QString());
    EXPECT_EQ(t.value(2, QStringLiteral("QTY")).toDouble(), 0.0);
    // EXPECT_EQ compares the doubles exactly. The stored sum must therefore read back as the
    // literal 0.3, not as 0.30000000000000004.
    EXPECT_EQ(t.value(3, QStringLiteral("QTY")).toDouble(), 0.3);  // read exactly

    // A filter "QTY <> 0" lets no NULL through.
    t.setFilter([](const ReportTable& table, const QVariantList& v) {
        const QVariant q = v.value(table.fieldIndex(QStringLiteral("QTY")));
        return q.isValid() && q.toDouble() != 0;
    });
    EXPECT_EQ(Column(t, "CODE"), QStringList{"D"});
    // An empty std::function removes the filter, and all four rows come back.
    t.setFilter({});
    EXPECT_EQ(t.rowCount(), 4);
}

TEST(ReportTable, OrderIsStableSwitchableAndLocateIsExact)
{
    ReportTable t(Fields());
    {
        // Rows appended while the Batch lives are not seen by recordSet() until the batch goes out
        // of scope, as 231 and 233 check.
        ReportTable::Batch batch(t);
        t.append({QStringLiteral("100"), QStringLiteral("x"), 2});
        t.append({QStringLiteral("b"), QStringLiteral("y"), 1});
        t.append({QStringLiteral("10"), QStringLiteral("z"), 2});
        t.append({QStringLiteral("A"), QStringLiteral("w"), QVariant()});
        EXPECT_EQ(t.recordSet()->rowCount(), 0);  // the view waits for the batch
    }
    EXPECT_EQ(t.recordSet()->rowCount(), 4);
    // The QTY values are 2, 1, 2 and NULL. NULL sorts first (A), then 1 (b), then the two 2s in
    // the order they were appended (100 before 10), which shows the sort is stable.
    t.setOrder(QStringLiteral("QTY"));
    EXPECT_EQ(Column(t, "CODE"), (QStringList{"A", "b", "100", "10"}));  // NULL first, equal keep their order
    t.setOrder(QStringLiteral("CODE"));
    // Texts compare without case, so A comes before b. "10" is a prefix of "100", so it sorts
    // first.
    EXPECT_EQ(Column(t, "CODE"), (QStringList{"10", "100", "A", "b"}));
    EXPECT_EQ(t.recordSet()->value(0, QStringLiteral("CODE")).toString(), QStringLiteral("10"));
    // An empty order name puts the rows back in the order they were appended. locate() below then
    // counts in that order.
    t.setOrder(QString());
    EXPECT_EQ(Column(t, "CODE"), (QStringList{"100", "b", "10", "A"}));

    // locate matches whole values only: "1" does not find "10" or "100". It ignores case, so "B"
    // finds "b" at row 1. An invalid QVariant finds the NULL QTY at row 3.
    EXPECT_EQ(t.locate(QStringLiteral("CODE"), QStringLiteral("10")), 2);
    EXPECT_EQ(t.locate(QStringLiteral("CODE"), QStringLiteral("1")), -1);
    EXPECT_EQ(t.locate(QStringLiteral("CODE"), QStringLiteral("B")), 1);  // case as the database
    EXPECT_EQ(t.locate(QStringLiteral("QTY"), QVariant()), 3);
}

TEST(ReportTable, DataSetCarriesVisibleFieldsAndFilteredRows)
{
    ReportTable t(Fields());
    t.append({QStringLiteral("A"), QStringLiteral("甲"), 1.5, 1});
    t.append({QStringLiteral("B"), QStringLiteral("乙"), 2, 2});
    // QTY is hidden, so it drops out of the data set's field names. Index 1 of those fields is
    // still NAME, and its label comes along.
    t.setFieldVisible(QStringLiteral("QTY"), false);
    t.setFilter([](const ReportTable&, const QVariantList& v) { return v.value(0).toString() == QStringLiteral("B"); });
    const report::DataSetPtr ds = t.dataSet();
    EXPECT_EQ(ds->fieldNames(), (QStringList{"CODE", "NAME", "RANK"}));
    EXPECT_EQ(ds->fields()[1].label, QStringLiteral("名称"));
    ASSERT_EQ(ds->rowCount(), 1);
    EXPECT_EQ(ds->value(0, QStringLiteral("NAME")).toString(), QStringLiteral("乙"));
}

TEST(ReportTable, ShortNumberTextIsTheShortestForm)
{
    // Results are whole numbers without ".0", the double sum 0.1 + 0.2 printed as "0.3", and "0"
    // both for an invalid QVariant and for negative zero, with no minus sign.
    EXPECT_EQ(ShortNumberText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(ShortNumberText(2.0), QStringLiteral("2"));
    EXPECT_EQ(ShortNumberText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(ShortNumberText(QVariant()), QStringLiteral("0"));
    EXPECT_EQ(ShortNumberText(-0.0), QStringLiteral("0"));
}

}  // namespace zq::test

namespace zq::test {

// The order works each row's key out once; it must be the order of comparing the
// values pair by pair as the table always did (texts without case, NULL first, stable).
TEST(ReportTable, OrderByWorkedOutKeysIsTheOrderOfComparingValues)
{
    // The texts include case pairs, German ß against SS, three forms of sigma, an empty text, CJK
    // text where one string is a prefix of the other, digit strings, and an emoji outside the BMP.
    const QStringList texts = {QStringLiteral("b"),   QStringLiteral("B"),     QStringLiteral("a"),  QStringLiteral("Ä"),
                               QStringLiteral("ä"),   QStringLiteral("ß"),     QStringLiteral("SS"), QStringLiteral(""),
                               QStringLiteral("婚纱"), QStringLiteral("婚"),   QStringLiteral("XS2026010301"),
                               QStringLiteral("xs2026010301"), QStringLiteral("Σ"), QStringLiteral("σ"), QStringLiteral("ς"),
                               QStringLiteral("10"),  QStringLiteral("9"),     QStringLiteral("👰"), QStringLiteral("z")};
    ReportTable t(Fields());
    std::vector<QVariantList> rows;
    {
        ReportTable::Batch batch(t);
        // There are 200 rows. Every 23rd code and every 17th quantity is NULL. Because 7 and 19
        // share no factor, (i*7) % 19 cycles through every text. The quantity (i*37) % 11 - 5.5
        // lies in -5.5..4.5 with many repeats: i=1 gives -1.5 and i=2 gives 2.5. So stability
        // decides the order of equal keys.
        for (int i = 0; i < 200; ++i) {
            const QVariant code = i % 23 == 0 ? QVariant() : QVariant(texts[(i * 7) % texts.size()]);
            const QVariant qty = i % 17 == 0 ? QVariant() : QVariant(double((i * 37) % 11) - 5.5);
            // NAME holds the row's index as text, so reading NAME after ordering shows where each
            // row came from. RANK is left out.
            t.append({code, QString::number(i), qty});
            rows.push_back({code, QString::number(i), qty});
        }
    }
    for (const char* field : {"CODE", "QTY"}) {
        SCOPED_TRACE(field);
        // Index into the copied rows: 0 for CODE and 2 for QTY, as in Fields().
        const int f = QString::fromLatin1(field) == QStringLiteral("CODE") ? 0 : 2;
        std::vector<int> expected(rows.size());
        std::iota(expected.begin(), expected.end(), 0);
        // This is the reference order. NULL comes before any value and two NULLs are equal. Texts
        // use QString::compare without case, and numbers compare as doubles. std::stable_sort
        // keeps equal keys in append order, so the table must agree index for index.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const QVariant &x = rows[size_t(a)][f], &y = rows[size_t(b)][f];
            if (x.isNull() || y.isNull())
                return x.isNull() && !y.isNull();
            if (f == 0)
                return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
            return x.toDouble() < y.toDouble();
        });
        t.setOrder(QString::fromLatin1(field));
        QStringList want;
        for (int r : expected)
            want << QString::number(r);
        EXPECT_EQ(Column(t, "NAME"), want);
    }
}

TEST(ReportTable, RowsFilledElsewhereAreTakenWithTheirOrderAndFilter)
{
    // Keeps rows whose QTY reads above 0. Row a with -1 fails it.
    const auto positive = [](const ReportTable& table, const QVariantList& values) {
        return values.value(table.fieldIndex(QStringLiteral("QTY"))).toDouble() > 0;
    };
    for (const bool filterChangedMeanwhile : {false, true}) {
        SCOPED_TRACE(filterChangedMeanwhile ? "filter changed meanwhile" : "same filter");
        ReportTable shown(Fields());
        // The row "old" appears in neither expected list, so takeRows replaces what shown held.
        shown.append({QStringLiteral("old")});
        ReportTable filled(Fields());
        {
            // filled gets its order and filter inside a batch. shown then takes both rows and
            // order, as 338 checks.
            ReportTable::Batch batch(filled);
            filled.setOrder(QStringLiteral("CODE"));
            filled.setFilter(positive);
            filled.append({QStringLiteral("c"), QStringLiteral("x"), 1});
            filled.append({QStringLiteral("a"), QStringLiteral("y"), -1});
            filled.append({QStringLiteral("b"), QStringLiteral("z"), 2});
            filled.settle();
            if (filterChangedMeanwhile)
                shown.setFilter({});
            shown.takeRows(filled, filterChangedMeanwhile);
        }
        EXPECT_EQ(shown.order(), QStringLiteral("CODE"));
        EXPECT_EQ(Column(shown, "CODE"), filterChangedMeanwhile ? (QStringList{"a", "b", "c"}) : (QStringList{"b", "c"}));
        // Even with filled's batch still open, shown's recordSet holds as many rows as shown
        // itself. filled is left with no rows at all.
        EXPECT_EQ(shown.recordSet()->rowCount(), shown.rowCount());
        EXPECT_EQ(filled.totalRowCount(), 0);
    }
}

}  // namespace zq::test
