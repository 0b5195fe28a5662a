#pragma once
// Every amount a receipt or payment can touch, one text per row, for comparing
// the shop's state before and after approvals and cancels.
#include "db/database.h"

#include <QStringList>

namespace zq::test {

inline QStringList SettlementAmounts(Database& db)
{
    QStringList rows;
    for (const char* sql : {"SELECT ID, QK, HK FROM xsd_zb ORDER BY ID", "SELECT ID, QK, HK FROM xtd_zb ORDER BY ID",
                            "SELECT ID, QK, HK FROM rkd_zb ORDER BY ID", "SELECT ID, QK, HK FROM thd_zb ORDER BY ID",
                            "SELECT BM, ZHQK, ZHYE FROM bm_kh ORDER BY BM", "SELECT BM, ZHQK, 0 FROM bm_ghs ORDER BY BM"}) {
        Statement s = db.prepare(QString::fromLatin1(sql));
        while (s.step())
            rows << QStringLiteral("%1 %2 %3").arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString());
    }
    return rows;
}

}  // namespace zq::test
