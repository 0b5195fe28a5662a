#pragma once
// What the tests of the list windows start from: the administrator seeing cost and
// exporting, no window left in the registry, and a list window shown at a size where
// its columns are laid out.
#include "db/database.h"
#include "document_query_form.h"
#include "query_kinds.h"
#include "report/report_template.h"
#include "rights.h"
#include "window_registry.h"

#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QStringList>
#include <memory>

namespace zq::test {

// Rights 10 (cost and profit) and 18 (export) for the administrator; a clear registry.
inline void PrepareListWindows(Database& db)
{
    WindowRegistry::instance().clear();
    db.exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-10,18,' WHERE BM = '000'"));
    ReloadSqlQx();
}

// The sales list (bb_xsd) prints through a template of one master-data line of `text`,
// saved in `folder` (the program folder's PrintFormat).
inline void UseSalesListTemplate(Database& db, const QString& folder, const QString& text)
{
    report::ReportTemplate t;
    report::ReportObject line;
    line.text = text;
    line.rect = QRectF(0, 0, 150, 6);
    t.ensureBand(report::BandType::MasterData, 6).objects << line;
    QDir().mkpath(folder);
    report::SaveTemplate(t, QDir(folder).filePath(QStringLiteral("销售列表.frf")));
    db.exec(QStringLiteral("UPDATE gg_dj SET DZ = ? WHERE DM = 'bb_xsd'"), {QStringLiteral("销售列表.frf")});
}

// The list or line-detail window of a menu item, shown, over from..to.
inline std::unique_ptr<DocumentQueryForm> OpenListWindow(const char* item, const QDate& from, const QDate& to)
{
    auto form = std::make_unique<DocumentQueryForm>(*FindQueryKind(QString::fromLatin1(item)));
    form->resize(1000, 600);
    form->show();
    form->DateTimePicker1->setDate(from);
    form->DateTimePicker2->setDate(to);
    return form;
}

// The ID of every row the list holds, in order.
inline QStringList ShownListIds(DocumentQueryForm& form)
{
    QStringList ids;
    for (int r = 0; r < form.ADOQuery1->rowCount(); ++r)
        ids << form.ADOQuery1->value(r, QStringLiteral("ID")).toString();
    return ids;
}

}  // namespace zq::test
