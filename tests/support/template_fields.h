#pragma once
// The data fields a print template prints: every name inside its "[...]" placeholders,
// upper-cased ("ZB.ZJTS", "SPBM", the argument of a SUM), without the functions, the
// engine's own fields (LINE#, PAGE#, TOTALPAGES, DATE) and the company record (BM_GSXX.).
#include <QSet>
#include <QString>

namespace zq::test {

QSet<QString> TemplateFields(const QString& templateFile);

}  // namespace zq::test
