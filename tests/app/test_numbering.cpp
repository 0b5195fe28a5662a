// Document numbers: daily counters per operator and type in GG_XZ.
#include "document_numbering.h"
#include "support/test_env.h"

namespace zq::test {

namespace {

// Helpers that seed and read GG_XZ rows keyed by operator (YGBM), type (DJLX) and day (RQ), with
// DJSL as the stored counter.
class Numbering : public DbTest {
protected:
    void setCounter(const QString& op, const QString& type, const QString& day, qint64 counter)
    {
        // Deleting first keeps one row per operator, type and day, even when a row for that key is
        // already there.
        database().exec(QStringLiteral("DELETE FROM GG_XZ WHERE YGBM=? AND DJLX=? AND RQ=?"), {op, type, day});
        database().exec(QStringLiteral("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, ?)"),
                        {op, type, day, counter});
    }
    // Today's stored counter of operator "000", or -1 when there is no row.
    qint64 counter(const QString& type = QStringLiteral("XSD"), const QString& day = QStringLiteral("20260115"),
                   const QString& op = QStringLiteral("000"))
    {
        const QVariant v = scalar(QStringLiteral("SELECT DJSL FROM GG_XZ WHERE YGBM=? AND DJLX=? AND RQ=?"), {op, type, day});
        // isNull tells a missing row apart from a stored 0.
        return v.isNull() ? -1 : v.toLongLong();
    }
    qint64 rows(const QString& op, const QString& type)
    {
        // Counts the rows of all days, so a test can see older days were removed.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM GG_XZ WHERE YGBM=? AND DJLX=?"), {op, type}).toLongLong();
    }
};

// Sale documents are numbered under the type code XSD.
const QString Sale = QStringLiteral("XSD");

}  // namespace

TEST_F(Numbering, FirstNumberOfTheDayClearsOlderDaysOfThatOperatorAndType)
{
    // Older days of operator 000's sales, plus rows of another type and of another operator, show
    // that the day's first number clears only its own older rows.
    setCounter(QStringLiteral("000"), Sale, QStringLiteral("20260114"), 12);
    setCounter(QStringLiteral("000"), Sale, QStringLiteral("20251231"), 3);
    setCounter(QStringLiteral("000"), QStringLiteral("RKD"), QStringLiteral("20260114"), 4);
    setCounter(QStringLiteral("001"), Sale, QStringLiteral("20260114"), 9);

    // In normal mode the number is eight date digits, then the operator code 000, then a
    // five-digit counter starting at 00001.
    EXPECT_EQ(NextDocumentNumber(db(), Sale), QStringLiteral("2026011500000001"));
    EXPECT_EQ(rows(QStringLiteral("000"), Sale), 1);
    // A stored 0 shows that proposing a number reserves nothing.
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(rows(QStringLiteral("000"), QStringLiteral("RKD")), 1);  // other types and operators keep theirs
    EXPECT_EQ(rows(QStringLiteral("001"), Sale), 1);
}

TEST_F(Numbering, UnsavedProposalIsProposedAgain)
{
    const QString first = NextDocumentNumber(db(), Sale);
    // Without a commit, the stored counter stays 0 and the same number is proposed again.
    EXPECT_EQ(NextDocumentNumber(db(), Sale), first);
    EXPECT_EQ(rows(QStringLiteral("000"), Sale), 1);
}

TEST_F(Numbering, CommitMovesTheCounterOn)
{
    NextDocumentNumber(db(), Sale);
    // Today's row already exists after the first proposal; it is overwritten with a counter of 6.
    setCounter(QStringLiteral("000"), Sale, QStringLiteral("20260115"), 6);
    const QString number = NextDocumentNumber(db(), Sale);
    // The proposal is the stored counter plus one: 6 gives 00007.
    EXPECT_EQ(number, QStringLiteral("2026011500000007"));
    CommitDocumentNumber(db(), Sale, number);
    // The commit stores the counter digits read from the number, here 7.
    EXPECT_EQ(counter(), 7);
    EXPECT_EQ(NextDocumentNumber(db(), Sale), QStringLiteral("2026011500000008"));
    // Types and operators count separately.
    EXPECT_EQ(NextDocumentNumber(db(), QStringLiteral("RKD")), QStringLiteral("2026011500000001"));
    dm().login.CurrentUserCode = QStringLiteral("002");
    // Operator code 002 takes the place of 000 in the middle, and its counter starts afresh at
    // 00001.
    EXPECT_EQ(NextDocumentNumber(db(), Sale), QStringLiteral("2026011500200001"));
}

TEST_F(Numbering, CommitOfALowerNumberDoesNotLowerTheCounter)
{
    NextDocumentNumber(db(), Sale);
    CommitDocumentNumber(db(), Sale, QStringLiteral("2026011500000007"));
    CommitDocumentNumber(db(), Sale, QStringLiteral("2026011500000003"));  // typed in, or an older document saved again
    // The stored counter only rises: 7 followed by a commit of 3 stays 7.
    EXPECT_EQ(counter(), 7);
    EXPECT_EQ(NextDocumentNumber(db(), Sale), QStringLiteral("2026011500000008"));
}

TEST_F(Numbering, CommitIgnoresCountersThatAreNotDigits)
{
    NextDocumentNumber(db(), Sale);
    CommitDocumentNumber(db(), Sale, QStringLiteral("2026011500000002"));
    // Letters, spaces, a minus, full-width digits, a decimal point, a too-short string and an
    // empty string each fail the all-digits test on the counter part.
    const QString numbers[] = {
        QStringLiteral("20260115000000A9"), QStringLiteral("2026011500000 09"), QStringLiteral("20260115000-0009"),
        QStringLiteral("2026011500000００9"), QStringLiteral("abc"), QStringLiteral("9"), QString(),
        QStringLiteral("20260115000009.5"), QStringLiteral("2026011500000 9 "),
    };
    for (const QString& number : numbers) {
        // Each bad number is ignored without an exception and leaves the counter at 2.
        EXPECT_NO_THROW(CommitDocumentNumber(db(), Sale, number)) << number.toStdString();
        EXPECT_EQ(counter(), 2) << number.toStdString();
    }
}

TEST_F(Numbering, CommitWithoutTodaysRowChangesNothing)
{
    // With no row for today the commit inserts nothing, because only the proposal creates the
    // day's row.
    CommitDocumentNumber(db(), Sale, QStringLiteral("2026011500000005"));
    EXPECT_EQ(rows(QStringLiteral("000"), Sale), 0);
}

TEST_F(Numbering, AcrossMidnight)
{
    const QString evening = NextDocumentNumber(db(), Sale);
    EXPECT_EQ(evening, QStringLiteral("2026011500000001"));
    // The clock moves to just after midnight of the next day.
    clock->set(QDateTime(QDate(2026, 1, 16), QTime(0, 5)));
    CommitDocumentNumber(db(), Sale, evening);  // saved after midnight: keeps its date, moves no counter
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(counter(Sale, QStringLiteral("20260116")), -1);
    // The next day's first proposal deletes the previous day's row and starts again at 00001.
    EXPECT_EQ(NextDocumentNumber(db(), Sale), QStringLiteral("2026011600000001"));
    EXPECT_EQ(counter(), -1);  // yesterday's row is gone
    EXPECT_EQ(counter(Sale, QStringLiteral("20260116")), 0);

    // A day that was used starts again at 1 the next day.
    CommitDocumentNumber(db(), Sale, QStringLiteral("2026011600000001"));
    clock->set(QDateTime(QDate(2026, 1, 17), QTime(9, 0)));
    // A day with a committed counter of 1 does not carry into the day after: that day starts again
    // at 00001.
    EXPECT_EQ(NextDocumentNumber(db(), Sale), QStringLiteral("2026011700000001"));
}

TEST_F(Numbering, ShortMode)
{
    // ShortNumberMode T drops the operator code and keeps a four-digit counter, so the number is
    // 12 characters long.
    dm().login.ShortNumberMode = QStringLiteral("T");
    EXPECT_EQ(NextDocumentNumber(db(), Sale), QStringLiteral("202601150001"));
    setCounter(QStringLiteral("000"), Sale, QStringLiteral("20260115"), 11);
    const QString number = NextDocumentNumber(db(), Sale);
    // A stored 11 gives 0012.
    EXPECT_EQ(number, QStringLiteral("202601150012"));
    CommitDocumentNumber(db(), Sale, number);
    EXPECT_EQ(counter(), 12);
    // A code shorter than three characters would leave fewer than four counter
    // digits: it keeps four.
    dm().login.CurrentUserCode = QStringLiteral("07");
    // Code 07 has its own row, separate from 000's, so its counter starts at 0001.
    EXPECT_EQ(NextDocumentNumber(db(), Sale), QStringLiteral("202601150001"));
    CommitDocumentNumber(db(), Sale, QStringLiteral("202601150003"));
    // The commit stores 3 under operator 07, read from the four-digit short form.
    EXPECT_EQ(counter(Sale, QStringLiteral("20260115"), QStringLiteral("07")), 3);
}

TEST_F(Numbering, ShortModeKeepsTheDateAndTheThirteenthCharacterOn)
{
    dm().login.ShortNumberMode = QStringLiteral("T");
    struct Case {
        const char* op;
        const char* first;  // the first number of the day
        const char* eighth; // after committing number 7
    };
    // The short form is the date followed by the normal number from its 13th character on. For
    // 002, the normal number with its 16 characters gives 0001. For 1234 it gives 00001. For 12345
    // it gives 5 followed by 00001, so part of a long code survives.
    const Case cases[] = {
        {"002", "202601150001", "202601150008"},
        {"1234", "2026011500001", "2026011500008"},
        {"12345", "20260115500001", "20260115500008"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        dm().login.CurrentUserCode = QString::fromLatin1(c.op);
        const QString first = NextDocumentNumber(db(), Sale);
        EXPECT_EQ(first, QString::fromLatin1(c.first));
        QString seventh = first;
        // Replacing the last digit with 7 gives the day's number with counter 7, in whatever shape
        // the code produced.
        seventh.replace(seventh.size() - 1, 1, QLatin1Char('7'));
        CommitDocumentNumber(db(), Sale, seventh);
        // The commit reads the counter from each shape correctly, so the next proposal ends in 8.
        EXPECT_EQ(counter(Sale, QStringLiteral("20260115"), QString::fromLatin1(c.op)), 7);
        EXPECT_EQ(NextDocumentNumber(db(), Sale), QString::fromLatin1(c.eighth));
    }
}

TEST_F(Numbering, OperatorCodeLengthShapesTheNormalNumber)
{
    dm().login.CurrentUserCode = QStringLiteral("12");
    // Code 12 sits between the date and the five-digit counter, giving 15 characters in all.
    EXPECT_EQ(NextDocumentNumber(db(), Sale), QStringLiteral("202601151200001"));
    dm().login.CurrentUserCode = QStringLiteral("1234");
    const QString number = NextDocumentNumber(db(), Sale);
    EXPECT_EQ(number, QStringLiteral("20260115123400001"));
    CommitDocumentNumber(db(), Sale, number);
    // The counter is read after the four-character code, giving 1.
    EXPECT_EQ(counter(Sale, QStringLiteral("20260115"), QStringLiteral("1234")), 1);
}

TEST_F(Numbering, RefusesPastTheLastNumber)
{
    struct Case {
        const char* shortMode;
        qint64 stored;
        const char* expected;  // nullptr: refused
    };
    // Normal mode stops at 99999 and short mode at 9999. A stored 12345 from normal mode is
    // already past the short limit, so it is refused as well.
    const Case cases[] = {
        {"F", 99998, "2026011500099999"},
        {"F", 99999, nullptr},
        {"T", 9998, "202601159999"},
        {"T", 9999, nullptr},
        {"T", 12345, nullptr},  // counted in normal mode before the setting changed
    };
    for (const auto& c : cases) {
        dm().login.ShortNumberMode = QString::fromLatin1(c.shortMode);
        setCounter(QStringLiteral("000"), Sale, QStringLiteral("20260115"), c.stored);
        if (c.expected) {
            EXPECT_EQ(NextDocumentNumber(db(), Sale), QString::fromLatin1(c.expected)) << c.stored;
            continue;
        }
        try {
            // A stored counter at the limit must throw, and reaching the next line means no
            // refusal happened.
            NextDocumentNumber(db(), Sale);
            ADD_FAILURE() << "no refusal at " << c.stored;
        } catch (const DbError& e) {  // the windows report it like any database failure
            EXPECT_TRUE(e.message().contains(QStringLiteral("已用完"))) << e.message().toStdString();
            EXPECT_NE(dynamic_cast<const DocumentNumbersExhausted*>(&e), nullptr);
        }
        // A refusal leaves the stored counter untouched.
        EXPECT_EQ(counter(), c.stored);
    }
}

}  // namespace zq::test
