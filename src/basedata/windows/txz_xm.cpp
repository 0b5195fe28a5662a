#include "windows/txz_xm.h"

#include "picker_tags.h"
#include "windows/code_tables.h"
#include "windows/shared_dialogs.h"

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace zq {

namespace {

QString itemSql(bool expenses)
{
    // SZ as stored: items imported from elsewhere may hold -1 for yes.
    return expenses ? QStringLiteral("SELECT rowid AS __rowid, * FROM bm_xm WHERE SZ <> 0 ORDER BY BM ASC")
                           : QStringLiteral("SELECT rowid AS __rowid, * FROM bm_xm WHERE SZ = 0 ORDER BY BM ASC");
}

MasterDataConfig itemPickerConfig()
{
    MasterDataConfig c;
    c.windowClass = QStringLiteral("Txz_xm");
    c.caption = QStringLiteral("项目选择");
    c.table = QStringLiteral("bm_xm");
    c.sql = itemSql(true);
    c.mode = MasterWriteMode::RowByRow;
    c.dirtyOn = DirtyNever;
    c.navigator = NavigatorButtons::None;
    c.filterFields = {QStringLiteral("BM"), QStringLiteral("MC")};
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("项目名称"))};
    return c;
}

}  // namespace

Txz_xm::Txz_xm(QWidget* parent) : PickerForm(itemPickerConfig(), PickerKind::Item, DoubleClickOnlyKeys(), parent)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(420, 380);
    // Only the exit button: what is typed is stored as the row is left.
    if (auto* save = findChild<QToolButton*>(QStringLiteral("SpeedButton1")))
        save->hide();
    // A double-click chooses; typing starts an edit.
    grid()->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                    QAbstractItemView::SelectedClicked);
    // The row being edited is stored before its name is handed over; a refused row stays.
    chooser()->setBeforeChoice([this] {
        grid()->commitEdit();
        return recordSet()->post();
    });
}

void Txz_xm::pickerShown()
{
    reload(itemSql(expense_));
    CentreOnScreen(this);
}

void Txz_xm::afterInsert(int row)
{
    // A new item belongs to the kind on show.
    recordSet()->setValue(row, QStringLiteral("SZ"), expense_ ? 1 : 0);
}

}  // namespace zq
