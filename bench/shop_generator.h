#pragma once
// A busy shop, made up deterministically from a seed: goods with colours and
// sizes, members with levels, and years of documents in every document table,
// approved the way the program approves them, so stock rows, customer and
// supplier accounts and the open amounts agree with the documents.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace zq::bench {

// How big a shop to make. The counts below are met exactly; purchases, receipts,
// payments and stocktakings follow from the business they serve.
struct ShopSize {
    QString name;
    int goods = 0;
    int categories = 60;       // 6 groups of 9 sub-categories + the 6 groups
    int stockRows = 0;         // goods x colour x size keys
    int members = 0;           // besides the walk-in customer "999"
    int years = 5;
    int sales = 0;
    int salesLines = 0;
    int rentals = 0;
    int salesReturns = 0;
    int purchaseReturns = 0;
    int recharges = 0;
    int redemptions = 0;
    int incomeVouchers = 0;
    int expenseVouchers = 0;
    int pointsAdjustments = 0;
};

// "small" (tests, a second or two), "medium", "large" (the default: five busy years).
// False for an unknown name.
bool ShopSizeByName(const QString& name, ShopSize* size);
QStringList ShopSizeNames();

struct ShopOptions {
    QString path;            // the file to make; it must not exist
    QString key;             // the database key; empty: the program's default key
    ShopSize size;
    quint64 seed = 20260115;
    QString lastDay = QStringLiteral("2026-12-31");  // the shop's "today"; documents end here
    int rowsPerTransaction = 4000;
    // Stage name, done, total: called now and then while the file is written.
    std::function<void(const QString& stage, qint64 done, qint64 total)> progress;
};

// Row counts per table, as written (table name in lower case).
using ShopCounts = std::map<QString, qint64>;

// Makes the shop file: schema and seed rows through the program's own
// routines, then the generated rows. Throws DbError.
ShopCounts MakeShop(const ShopOptions& options);

}  // namespace zq::bench
