#pragma once
// The one row of bm_gsxx: the shop's name, telephone and address, the main
// window's background picture, the backup folder, the default supplier and
// customer, the money per point and the store-wide discount factor.
#include "money/decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace zq {

class Database;

struct CompanyInfo {
    bool exists = false;  // the table held a row
    QString GSMC, DH, DZ, LOG, BF, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC;
    QVariant XJF;  // null when the column is empty
    QVariant TZK;  // null when the column is empty (counts as 1)
};

// The first row of bm_gsxx (exists = false when the table has none).
CompanyInfo ReadCompanyInfo(Database& db);
// Stores the record in the one row, in one transaction; a table without a row gets one.
// `xjf` and `tzk` are the checked numbers of the window.
void WriteCompanyInfo(Database& db, const CompanyInfo& info, int xjf, const Decimal& tzk);

// Full path of the record's background picture (named relative to the program
// folder); empty when the record names none.
QString CompanyPicturePath(const CompanyInfo& info);

// The name of a default supplier ("bm_ghs") or customer ("bm_kh") by its code;
// nothing when no row has that code. Throws DbError.
enum class Partner { Supplier, Customer };
std::optional<QString> PartnerName(Database& db, Partner partner, const QString& code);

// A whole number 1 to 10000 ("消费 ... 元，积一分"), or nothing.
std::optional<int> ParsePointsAmount(const QString& text);
// A discount factor rounded to the two places the column keeps, 0.01 to 1; an empty text is 1.
std::optional<Decimal> ParseDiscountFactor(const QString& text);

}  // namespace zq
