/*
 * Reads and writes the shop's single company record in bm_gsxx, and checks the two numbers its
 * window edits. ReadCompanyInfo and WriteCompanyInfo both address the first row by rowid, so a
 * read after a write sees the stored values; the write inserts that row when the table is empty.
 * Two column helpers turn missing or NULL columns into empty values. PartnerName looks up a
 * default supplier's or customer's name by its code.
 */
#include "company_record.h"

#include "db/database.h"
#include "shell/program_dir.h"

namespace zq {

namespace {

// The column is looked up by name, so a table that lacks it reads as an empty string instead of
// failing; NULL reads the same way.
QString textColumn(const Statement& row, const char* name)
{
    const int index = row.columnIndex(QString::fromLatin1(name));
    if (index < 0 || row.isNull(index))
        return {};
    return row.value(index).toString();
}

QVariant numberColumn(const Statement& row, const char* name)
{
    const int index = row.columnIndex(QString::fromLatin1(name));
    if (index < 0 || row.isNull(index))
        return {};
    const QVariant v = row.value(index);
    // Whitespace-only text counts as empty, so " " gives a null QVariant just as NULL does; any
    // other value, text of digits included, is returned unchanged.
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return {};
    return v;
}

}  // namespace

std::optional<int> ParsePointsAmount(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // toInt rejects decimals and stray text: " 25 " gives 25, while "2.5", "0" and "10001" give
    // nothing.
    if (!ok || value < 1 || value > 10000)
        return std::nullopt;
    return value;
}

std::optional<Decimal> ParseDiscountFactor(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Decimal(1);
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value)
        return std::nullopt;
    // The value is rounded before the range check, so it is judged as it will be stored; 1.2 is
    // refused as above 1.
    const Decimal factor = RoundHalfUp2(*value);
    if (factor < Decimal::fromRaw(100) || factor > Decimal(1))
        return std::nullopt;
    return factor;
}

CompanyInfo ReadCompanyInfo(Database& db)
{
    CompanyInfo info;
    Statement row = db.prepare(QStringLiteral("SELECT * FROM bm_gsxx ORDER BY rowid LIMIT 1"));
    if (!row.step())
        return info;
    info.exists = true;
    info.GSMC = textColumn(row, "GSMC");
    info.DH = textColumn(row, "DH");
    info.DZ = textColumn(row, "DZ");
    info.LOG = textColumn(row, "LOG");
    info.BF = textColumn(row, "BF");
    info.MR_GHS = textColumn(row, "MR_GHS");
    info.MR_GHSMC = textColumn(row, "MR_GHSMC");
    info.MR_KH = textColumn(row, "MR_KH");
    info.MR_KHMC = textColumn(row, "MR_KHMC");
    info.XJF = numberColumn(row, "XJF");
    info.TZK = numberColumn(row, "TZK");
    return info;
}

void WriteCompanyInfo(Database& db, const CompanyInfo& info, int xjf, const Decimal& tzk)
{
    // The order matches both the INSERT column list and the UPDATE SET list, and the UPDATE
    // appends the rowid for its WHERE. XJF and TZK come from the arguments, not from info.
    const QVariantList values{info.GSMC,  info.DZ,    info.DH,       info.MR_GHS, info.MR_GHSMC, info.MR_KH,
                              info.MR_KHMC, info.LOG, info.BF,       xjf,         tzk.toDouble()};
    Transaction tx(db);
    const QVariant rowid = db.scalar(QStringLiteral("SELECT rowid FROM bm_gsxx ORDER BY rowid LIMIT 1"));
    if (rowid.isNull()) {
        db.exec(QStringLiteral("INSERT INTO bm_gsxx (GSMC, DZ, DH, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC, LOG, BF, XJF, TZK) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
    } else {
        QVariantList params = values;
        params << rowid;
        db.exec(QStringLiteral("UPDATE bm_gsxx SET GSMC = ?, DZ = ?, DH = ?, MR_GHS = ?, MR_GHSMC = ?, MR_KH = ?, "
                               "MR_KHMC = ?, LOG = ?, BF = ?, XJF = ?, TZK = ? WHERE rowid = ?"),
                params);
    }
    tx.commit();
}

QString CompanyPicturePath(const CompanyInfo& info)
{
    const QString name = info.LOG.trimmed();
    return name.isEmpty() ? QString() : ResolvePath(name);
}

std::optional<QString> PartnerName(Database& db, Partner partner, const QString& code)
{
    Statement row = db.prepare(partner == Partner::Supplier ? QStringLiteral("SELECT mc FROM bm_ghs WHERE bm = ?")
                                                            : QStringLiteral("SELECT mc FROM bm_kh WHERE bm = ?"));
    row.bind(1, code);
    if (!row.step())
        return std::nullopt;
    // A row whose name is NULL gives an empty string, not nothing, so callers can tell a missing
    // code from an unnamed one.
    return row.isNull(0) ? QString() : row.value(0).toString();
}

}  // namespace zq
