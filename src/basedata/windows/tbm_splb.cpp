/*
 * Builds the goods-category window over bm_splb, ordered by code and stored row by row, and adds a
 * button that pushes each stored category's points rule to its goods. The row-by-row mode with
 * DirtyNever means the window keeps no unsaved flag for closing to ask about. The push runs
 * through PushCategoryPointsRules and reports success or the database message.
 */
#include "windows/tbm_splb.h"

#include "data_module.h"
#include "goods_rules.h"
#include "windows/code_tables.h"

#include "ui/dialogs.h"

#include <QPushButton>

namespace zq {

namespace {

MasterDataConfig categoryConfig()
{
    MasterDataConfig c;
    c.windowClass = QStringLiteral("TBM_SPLB");
    c.caption = QStringLiteral("商品类别");
    c.table = QStringLiteral("bm_splb");
    // Each row also carries its SQLite rowid as __rowid next to all columns, ordered by code
    // ascending.
    c.sql = QStringLiteral("SELECT rowid AS __rowid, * FROM bm_splb ORDER BY BM ASC");
    c.mode = MasterWriteMode::RowByRow;
    // No change ever raises the unsaved flag, since rows are written one at a time rather than by
    // a list-wide Save.
    c.dirtyOn = DirtyNever;
    c.navigator = NavigatorButtons::Short;
    c.fixedSize = QSize(540, 345);
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("名称")),
                 TitledColumn(QStringLiteral("JFGZ"), QStringLiteral("消费多少元积1分"))};
    return c;
}

}  // namespace

TBM_SPLB::TBM_SPLB(QWidget* parent) : MasterDataForm(categoryConfig(), parent)
{
    Button1 = new QPushButton(QStringLiteral("统一修改积分规则"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    insertButton(Button1);
    connect(Button1, &QPushButton::clicked, this, &TBM_SPLB::Button1Click);
}

void TBM_SPLB::Button1Click()
{
    // The row still in edit is not stored yet, so its rule does not count.
    try {
        // On a DbError the warning carries the database message and the success message is skipped
        // by the return.
        PushCategoryPointsRules(db());
    } catch (const DbError& e) {
        dialogs().message(this, HintCaption, QStringLiteral("修改失败！") + e.message(), MsgIcon::Warning);
        return;
    }
    dialogs().message(this, HintCaption, QStringLiteral("修改成功！"));
}

}  // namespace zq
