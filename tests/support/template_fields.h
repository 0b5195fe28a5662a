#pragma once
// The data fields a print template prints: every name inside its "[...]" placeholders,
// upper-cased ("ZB.ZJTS", "SPBM", the argument of a SUM), without the functions, the
// engine's own fields (LINE#, PAGE#, TOTALPAGES, DATE) and the company record (BM_GSXX.).
#include <QSet>
#include <QString>

namespace zq::test {

QSet<QString> TemplateFields(const QString& templateFile);

// The placeholder names of a text receipt template (PrintFormat/xpjlt.piv): the name of
// every "[name]" or "[name,width]" in its title, data and footer lines, as written
// (the receipt compares names with their case).
QSet<QString> ReceiptTemplateFields(const QString& receiptTemplate);

}  // namespace zq::test
