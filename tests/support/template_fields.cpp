/*
 * Collects the field names that print templates refer to, so tests can compare them with the data
 * the program supplies. TemplateFields loads a banded template through the report loader and scans
 * the text of every object in every band. ReceiptTemplateFields reads an INI receipt template,
 * using each section's Count key and its numbered line keys.
 */
#include "support/template_fields.h"

#include "report/report_template.h"
#include "settings/ini_file.h"

#include <QRegularExpression>

namespace zq::test {

QSet<QString> TemplateFields(const QString& templateFile)
{
    // These are names the engine fills in itself, compared after upper-casing.
    static const QSet<QString> engine = {QStringLiteral("LINE#"), QStringLiteral("PAGE#"), QStringLiteral("TOTALPAGES"),
                                         QStringLiteral("DATE")};
    // The expression of a placeholder ends at its format bar; a name followed by "(" is a function.
    static const QRegularExpression placeholder(QStringLiteral("\\[([^\\]|]*)"));
    // Matches a name with at most one dotted part and an optional trailing '#', and captures a
    // following '(' when there is one. For example, "[SUM(ZB.JE)" gives SUM with '(', which is
    // skipped as a function, then ZB.JE without it, which is kept.
    static const QRegularExpression name(
        QStringLiteral("([A-Za-z_][A-Za-z_0-9]*(?:\\.[A-Za-z_][A-Za-z_0-9]*)?#?)\\s*(\\()?"));
    QSet<QString> fields;
    for (const report::Band& band : report::LoadTemplate(templateFile).bands)
        for (const report::ReportObject& o : band.objects)
            for (const auto& p : placeholder.globalMatch(o.text))
                for (const auto& n : name.globalMatch(p.captured(1))) {
                    const QString field = n.captured(1).toUpper();
                    // The name is upper-cased first, so the engine names and the BM_GSXX. prefix
                    // match whatever case the template uses.
                    if (n.captured(2).isEmpty() && !engine.contains(field) && !field.startsWith(QStringLiteral("BM_GSXX.")))
                        fields.insert(field);
                }
    return fields;
}

QSet<QString> ReceiptTemplateFields(const QString& receiptTemplate)
{
    // Unlike the banded pattern, this one needs the closing bracket and ignores '|'. For
    // "[SPMC,20]" the text before the first comma gives SPMC, trimmed, with its case kept.
    static const QRegularExpression placeholder(QStringLiteral("\\[([^\\]]*)\\]"));
    const IniFile file(receiptTemplate);
    QSet<QString> fields;
    for (const auto& [section, key] : {std::pair{"Title", "T"}, std::pair{"Data", "D"}, std::pair{"Footer", "F"}}) {
        // A missing Count reads as 0, so that section adds nothing; otherwise lines T0, T1, … of
        // Title, D0, … of Data and F0, … of Footer are read.
        const int count = file.readInt(QString::fromLatin1(section), QStringLiteral("Count"), 0);
        for (int i = 0; i < count; ++i) {
            const QString line = file.readString(QString::fromLatin1(section), QString::fromLatin1(key) + QString::number(i));
            for (const auto& m : placeholder.globalMatch(line))
                fields.insert(m.captured(1).section(QLatin1Char(','), 0, 0).trimmed());
        }
    }
    return fields;
}

}  // namespace zq::test
