/*
 * Runs the rental document's stages against the stored czghd_zb header and its czghd_mx lines.
 * RunRentalStage first asks RentalStageRefusal whether the stored flags allow the stage, then
 * re-reads the header into Header. It moves each goods line through one StockPosting using
 * RentalStockMove and posts the customer's account through PostCustomerAccount. Finally it
 * rewrites the header with the new money, flags, dates and method. The local Header is updated in
 * memory step by step, so the values written are the ones computed earlier in the same stage.
 */
#include "rental_approval.h"
#include "db/value_kinds.h"

#include "customer_account.h"
#include "rental_document.h"
#include "stock_posting.h"

#include <QVariantMap>

namespace zq {

namespace {

// Used both for a stage the flags forbid and for a header row that is gone.
const QString StateChanged = QStringLiteral("单据状态已改变，请重新打开单据！");

struct Header {
    QString KHBM;
    QString RQ;
    Decimal YYSK, SS, QXSK, YS, YSYJ, YSZJ, SSJE, QK, QK_YY, QK_XS;
    QString YYSK_FS, SS_FS, QXSK_FS;
};

Header readHeader(Database& db, const QString& number)
{
    Statement s = db.prepare(QStringLiteral(
        "SELECT KHBM, RQ, YYSK, SS, QXSK, YS, YSYJ, YSZJ, SSJE, QK, QK_YY, QK_XS, YYSK_FS, SS_FS, QXSK_FS "
        "FROM czghd_zb WHERE ID=?"));
    s.bindAll({number});
    if (!s.step())
        throw DbError(StateChanged);
    Header h;
    h.KHBM = s.value(0).toString();
    h.RQ = s.value(1).toString();
    // The order must match the SELECT's columns 2 to 11, and the loop count 10 is the size of this
    // array.
    Decimal* money[] = {&h.YYSK, &h.SS, &h.QXSK, &h.YS, &h.YSYJ, &h.YSZJ, &h.SSJE, &h.QK, &h.QK_YY, &h.QK_XS};
    for (int i = 0; i < 10; ++i)
        *money[i] = Decimal::fromVariant(s.value(2 + i));
    h.YYSK_FS = s.value(12).toString();
    h.SS_FS = s.value(13).toString();
    h.QXSK_FS = s.value(14).toString();
    return h;
}

struct Line {
    qint64 rowid = 0;
    QString SPBM, SCPH, SCPH1, ZT;
    Decimal SL, CBJJ;
};

QList<Line> readLines(Database& db, const QString& number)
{
    // Lines without a goods code are skipped; rowid is kept so setLineState can update exactly
    // that row.
    Statement s = db.prepare(QStringLiteral(
        "SELECT rowid, SPBM, SCPH, SCPH1, ZT, SL, CBJJ FROM czghd_mx WHERE ID=? AND IFNULL(SPBM,'')<>'' ORDER BY rowid"));
    s.bindAll({number});
    QList<Line> lines;
    while (s.step()) {
        Line l;
        l.rowid = s.value(0).toLongLong();
        l.SPBM = s.value(1).toString();
        l.SCPH = s.value(2).toString();
        l.SCPH1 = s.value(3).toString();
        l.ZT = s.value(4).toString();
        l.SL = Decimal::fromVariant(s.value(5));
        l.CBJJ = Decimal::fromVariant(s.value(6));
        lines << l;
    }
    return lines;
}

void moveStock(StockPosting& posting, const Line& l, bool out)
{
    posting.post(RentalStockMove(l.SPBM, l.SCPH, l.SCPH1, l.SL, l.CBJJ, out));
}

void setLineState(Database& db, const Line& l, const QString& state)
{
    db.exec(QStringLiteral("UPDATE czghd_mx SET ZT=? WHERE rowid=?"), {state, l.rowid});
}

// The customer's last business is the document's date.
void touchCustomer(Database& db, const QString& number)
{
    // Both subqueries bind the same ?1, and a document whose customer code matches no bm_kh row
    // changes nothing.
    db.exec(QStringLiteral("UPDATE bm_kh SET ZJRQ=(SELECT RQ FROM czghd_zb WHERE ID=?1) "
                           "WHERE BM=(SELECT KHBM FROM czghd_zb WHERE ID=?1)"),
            {number});
}

// The arrears shown before the return leave (or come back to) the customer's account.
void moveReturnArrears(Database& db, const QString& number, const Decimal& change)
{
    // A null ZHQK counts as 0 and the sum is rounded to cents, so null plus -30 stores -30. The
    // change goes in as a double.
    db.exec(QStringLiteral("UPDATE bm_kh SET ZHQK=round(coalesce(ZHQK,0) + ?2, 2) "
                           "WHERE BM=(SELECT KHBM FROM czghd_zb WHERE ID=?1)"),
            {number, change.toDouble()});
}

// Binds the header's customer code. The cancels pass add as false with the same amounts their
// approval posted.
void post(Database& db, const Header& h, bool add, const Decimal& spending, const Decimal& arrears,
          const Decimal& storedValue, const Decimal& points)
{
    PostCustomerAccount(db, h.KHBM, add, spending, arrears, storedValue, points);
}


}  // namespace

StockMove RentalStockMove(const QString& spbm, const QString& scph, const QString& scph1, const Decimal& sl,
                          const Decimal& cbjj, bool out)
{
    StockMove m;
    m.SPBM = spbm;
    m.SCPH = scph;
    m.SCPH1 = scph1;
    // The value is cost times quantity, rounded half up to cents. For example, SL 2 and CBJJ
    // 10.005 give 20.01. Out then gives dQ -2, dV -20.01 and dL +2; in gives the mirror signs.
    const Decimal value = RoundHalfUp2(cbjj * sl);
    m.dQ = out ? -sl : sl;
    m.dV = out ? -value : value;
    m.dL = out ? sl : -sl;
    return m;
}

std::optional<Decimal> ParseRentalAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Decimal();
    // Only digits, '.' and '-' pass, so "+5", "1,000" and "1e2" are refused here; where '-' or '.'
    // may stand is left to Decimal::parse.
    for (const QChar c : t) {
        if (!(c.isDigit() || c == u'.' || c == u'-'))
            return std::nullopt;
    }
    // Money of the stages is kept to the cent: a third place is a slip, not an amount.
    const std::optional<Decimal> amount = Decimal::parse(t);
    if (!amount || HasMoreThanCents(t))
        return std::nullopt;
    return amount;
}

bool ReturnSettles(const Decimal& yysk, const Decimal& ss, const Decimal& amount, const Decimal& yszj)
{
    // Example: YYSK 100, SS 200 and amount 50 settle a YSZJ of 350, while an amount of 49.99 does
    // not.
    return yysk + ss + amount == yszj;
}

QString RentalStageRefusal(Database& db, RentalStage stage, const QString& number)
{
    const RentalFlags f = ReadRentalFlags(db, number);
    bool allowed = false;
    // Rent needs only not-rented, so it runs with or without a reservation; CancelRent and Return
    // share one condition.
    switch (stage) {
    case RentalStage::Reserve: allowed = !f.reserved && !f.rented; break;
    case RentalStage::CancelReserve: allowed = f.reserved && !f.rented; break;
    case RentalStage::Rent: allowed = !f.rented; break;
    case RentalStage::CancelRent: allowed = f.rented && !f.returned; break;
    case RentalStage::Return: allowed = f.rented && !f.returned; break;
    case RentalStage::CancelReturn: allowed = f.rented && f.returned; break;
    }
    return allowed ? QString() : StateChanged;
}

RentalStageResult RunRentalStage(Database& db, RentalStage stage, const RentalStageInput& in)
{
    const QString refusal = RentalStageRefusal(db, stage, in.number);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    Header h = readHeader(db, in.number);
    RentalStageResult result;
    const bool storedValue = in.method == RentalStoredValueMethod;
    // The document number is prepended as ?1, so the assignments passed in number their values
    // from ?2.
    const auto write = [&](const QString& assignments, QVariantList values) {
        values.prepend(in.number);
        db.exec(QStringLiteral("UPDATE czghd_zb SET %1 WHERE ID=?1").arg(assignments), values);
    };
    // Computed when called, after the stage has changed h, so it shows the new YYSK and SS.
    const auto label = [&] { return (h.YSZJ - h.YYSK - h.SS).toPlainString(); };
    StockPosting posting(db, NegativeStock::RefuseWhenSet);

    switch (stage) {
    case RentalStage::Reserve: {
        // Read after the transaction took the write lock: a booking another till
        // committed before counts, and none can come in until this one ends.
        result.shortages = ReservationCheck(db, in.number);
        if (ReservationClashes(result.shortages))
            throw ReservationRefused(result.shortages);
        // Example: YS 500, QXSK 0, SS 0 and amount 100 give SSJE 100 and QK 400. The same 400 is
        // also kept as QK_YY, the arrears at reservation.
        h.YYSK = in.amount;
        h.SSJE = h.QXSK + h.SS + h.YYSK;
        h.QK = h.YS - h.SSJE;
        h.QK_YY = h.QK;
        post(db, h, true, h.YYSK, h.QK_YY, 0, 0);
        // Only a stored-value payment posts the amount a second time, as stored value.
        if (storedValue)
            post(db, h, true, 0, 0, h.YYSK, 0);
        write(QStringLiteral("YYSK=?2, SSJE=?3, QK=?4, QK_YY=?5, YYSH='T', YYSK_FS=?6, YYSK_RQ=?7"),
              {h.YYSK.toDouble(), h.SSJE.toDouble(), h.QK.toDouble(), h.QK_YY.toDouble(), in.method, StoredDate(in.today)});
        break;
    }
    case RentalStage::CancelReserve: {
        // The reversal uses the stored YYSK, QK_YY and YYSK_FS, and the amount text is taken
        // before YYSK is zeroed.
        post(db, h, false, h.YYSK, h.QK_YY, 0, 0);
        if (h.YYSK_FS == RentalStoredValueMethod)
            post(db, h, false, 0, 0, h.YYSK, 0);
        result.amountText = h.YYSK.toPlainString();
        h.SSJE -= h.YYSK;
        h.YYSK = 0;
        h.QK = h.YS - h.SSJE;
        write(QStringLiteral("YYSH='F', YYSK_RQ=?2, YYSK=0, SSJE=?3, QK=?4, QK_YY=0"),
              {StoredDate(in.today), h.SSJE.toDouble(), h.QK.toDouble()});
        break;
    }
    case RentalStage::Rent: {
        for (const Line& l : readLines(db, in.number))
            moveStock(posting, l, true);
        touchCustomer(db, in.number);
        h.SS = in.amount;
        h.SSJE = h.QXSK + h.YYSK + h.SS;
        h.QK = h.YS - h.SSJE;
        h.QK_XS = h.QK;
        // The rental's YSZJ is posted as points, next to SS as spending.
        post(db, h, true, h.SS, 0, 0, h.YSZJ);
        if (storedValue)
            post(db, h, true, 0, 0, h.SS, 0);
        // Only the change in arrears since the reservation is posted; for example, QK_YY 400 and
        // QK_XS 100 post -300.
        post(db, h, true, 0, h.QK_XS - h.QK_YY, 0, 0);
        write(QStringLiteral("SS=?2, SSJE=?3, QK=?4, QK_XS=?5, SH='T', SS_FS=?6, SS_RQ=?7"),
              {h.SS.toDouble(), h.SSJE.toDouble(), h.QK.toDouble(), h.QK_XS.toDouble(), in.method, StoredDate(in.today)});
        result.label11 = label();
        break;
    }
    case RentalStage::CancelRent: {
        for (const Line& l : readLines(db, in.number))
            moveStock(posting, l, false);
        touchCustomer(db, in.number);
        // The goods come back in stock, and the rental's spending and points are reversed; stored
        // value is refunded only when the stored SS_FS says so.
        post(db, h, false, h.SS, 0, 0, h.YSZJ);
        if (h.SS_FS == RentalStoredValueMethod)
            post(db, h, false, 0, 0, h.SS, 0);
        // Posted with add true and the opposite difference, which undoes the delta the rental
        // posted.
        post(db, h, true, 0, h.QK_YY - h.QK_XS, 0, 0);
        result.amountText = h.SS.toPlainString();
        h.SSJE -= h.SS;
        h.SS = 0;
        h.QK = h.YS - h.SSJE;
        write(QStringLiteral("SS=0, SSJE=?2, QK=?3, SH='F', QK_XS=0"), {h.SSJE.toDouble(), h.QK.toDouble()});
        break;
    }
    case RentalStage::Return: {
        if (!ReturnSettles(h.YYSK, h.SS, in.amount, h.YSZJ))
            throw DbError(QStringLiteral("审核后存在欠款，欠款单据不允许审核！"));
        // The arrears from before the return are kept so that moveReturnArrears can take them off
        // ZHQK after the new QK has been posted.
        const Decimal returnArrears = h.QK;
        h.QXSK = in.amount;
        h.SSJE = h.YYSK + h.SS + h.QXSK;
        // The deposit YSYJ is also subtracted here, unlike in the QK of the other stages.
        h.QK = h.YS - h.SSJE - h.YSYJ;
        for (const Line& l : readLines(db, in.number)) {
            // With washing on the goods stay lent out until they are washed.
            if (!in.washing)
                moveStock(posting, l, false);
            // Each line gets the waiting-for-washing state when washing is on, and an empty state
            // otherwise.
            setLineState(db, l, in.washing ? WaitingForWashing : QString());
        }
        touchCustomer(db, in.number);
        post(db, h, true, h.QXSK, 0, 0, 0);
        if (storedValue)
            post(db, h, true, 0, 0, h.QXSK, 0);
        post(db, h, true, 0, h.QK, 0, 0);
        write(QStringLiteral("QXSK=?2, SSJE=?3, QK=?4, QX='T', QXSK_FS=?5, QXSK_RQ=?6"),
              {h.QXSK.toDouble(), h.SSJE.toDouble(), h.QK.toDouble(), in.method, StoredDate(in.today)});
        moveReturnArrears(db, in.number, -returnArrears);
        result.label11 = label();
        break;
    }
    case RentalStage::CancelReturn: {
        // QK read here is the value the return stored, and it is given back to ZHQK at the end.
        const Decimal returnArrears = h.QK;
        for (const Line& l : readLines(db, in.number)) {
            // Goods back in stock (returned without washing, or washed since) go out
            // again; goods still waiting or damaged never came back.
            if (l.ZT.isEmpty() || l.ZT == WashedBackInStock)
                moveStock(posting, l, true);
            // The state is reset from the current washing setting, whatever state the line had
            // before.
            setLineState(db, l, in.washing ? WaitingForWashing : QString());
        }
        touchCustomer(db, in.number);
        post(db, h, false, h.QXSK, 0, 0, 0);
        if (h.QXSK_FS == RentalStoredValueMethod)
            post(db, h, false, 0, 0, h.QXSK, 0);
        // The arrears posted back here are the rental's stored QK_XS.
        post(db, h, true, 0, h.QK_XS, 0, 0);
        result.amountText = h.QXSK.toPlainString();
        h.SSJE -= h.QXSK;
        h.QXSK = 0;
        h.QK = h.YS - h.SSJE;
        write(QStringLiteral("QXSK=0, SSJE=?2, QK=?3, QX='F'"), {h.SSJE.toDouble(), h.QK.toDouble()});
        moveReturnArrears(db, in.number, returnArrears);
        result.label11 = label();
        break;
    }
    }
    return result;
}

}  // namespace zq
