#include "sql_console.h"

#include "db/database.h"
#include "text/gbk.h"

#include <QList>
#include <QStringList>

namespace zq {

namespace {

QString displayValue(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// Pads a value with blanks to the column's width plus one (widths in GBK bytes,
// so Chinese text lines up in a fixed-width font).
QString padded(const QString& text, int width)
{
    return text + QString(width - GbkLength(text) + 1, QLatin1Char(' '));
}

}  // namespace

ConsoleOutcome RunConsoleStatement(Database& db, const QString& statement)
{
    ConsoleOutcome outcome;
    if (statement.isEmpty())
        return outcome;
    const QString upper = statement.toUpper();
    const bool select = upper.contains(QLatin1String("SELECT"));
    const bool command = upper.contains(QLatin1String("UPDATE")) || upper.contains(QLatin1String("DELETE")) ||
                         upper.contains(QLatin1String("INSERT")) || upper.contains(QLatin1String("ALTER"));
    try {
        if (command) {
            db.exec(statement);
            outcome.kind = ConsoleOutcome::Command;
            outcome.message = QStringLiteral("操作成功！");
        } else if (select) {
            Statement st = db.prepare(statement);
            const int columns = st.columnCount();
            QStringList labels;
            for (int c = 0; c < columns; ++c)
                labels << st.columnName(c);
            QList<QStringList> rows;
            while (st.step()) {
                QStringList row;
                for (int c = 0; c < columns; ++c)
                    row << displayValue(st.value(c));
                rows << row;
            }
            if (rows.isEmpty()) {
                outcome.kind = ConsoleOutcome::NoRows;
                outcome.message = QStringLiteral("无符合条件的数据！");
                return outcome;
            }
            QList<int> widths;
            for (int c = 0; c < columns; ++c) {
                int w = GbkLength(labels.at(c));
                for (const QStringList& row : rows)
                    w = std::max(w, GbkLength(row.at(c)));
                widths << w;
            }
            QString header;
            for (int c = 0; c < columns; ++c)
                header += padded(labels.at(c), widths.at(c));
            QStringList lines{header, QString(GbkLength(header), QLatin1Char('='))};
            for (const QStringList& row : rows) {
                QString line;
                for (int c = 0; c < columns; ++c)
                    line += padded(row.at(c), widths.at(c));
                lines << line;
            }
            outcome.kind = ConsoleOutcome::Rows;
            outcome.text = lines.join(QLatin1Char('\n'));
        } else {
            const QVariant value = db.scalar(QStringLiteral("select ") + statement);
            outcome.kind = ConsoleOutcome::Expression;
            outcome.text = statement + QLatin1Char('=') + displayValue(value);
        }
    } catch (const DbError&) {
        outcome.kind = ConsoleOutcome::Error;
        outcome.text.clear();
        outcome.message = QStringLiteral("命令有误！");
    }
    return outcome;
}

}  // namespace zq
