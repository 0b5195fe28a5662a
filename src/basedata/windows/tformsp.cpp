/*
 * Runs the goods window over table bm_sp. A category tree on the left picks which goods the grid
 * lists: each pick rebuilds the query through GoodsOfCategoryFilter and keeps it in sql_ and
 * params_ for later reloads. beforeInsert and afterInsert number a new row inside the chosen
 * category and fill its category, discount, points and points-rule fields, while beforeDelete
 * refuses goods still in use. Buttons copy and paste a whole row through the database, regenerate
 * pinyin behind a progress dialog, clear the catalogue, zero the opening stock and print the grid.
 * A row click loads that goods' picture into the side panel, which the preview setting shows or
 * hides.
 */
#include "windows/tformsp.h"
#include "ui/data_grid.h"
#include "ui/window_habits.h"

#include "category_tree.h"
#include "data_module.h"
#include "goods_rules.h"
#include "rights.h"
#include "settings_catalog.h"
#include "shared_window_routines.h"
#include "table_print.h"
#include "windows/category_tree_widget.h"
#include "windows/code_tables.h"
#include "windows/picture_label.h"
#include "windows/tbm_tp.h"
#include "windows/tformspzx.h"

#include "report/view_dataset.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

namespace zq {

namespace {

const QString& Hint = HintCaption;
const QString& HintColon = HintColonCaption;

// Only the condition text is spliced in, and the filter's values travel separately in params.
// Ordering by BM puts the highest code, in text order, on the last row, which beforeInsert reads.
QString GoodsSql(const QString& where)
{
    return QStringLiteral("SELECT rowid AS __rowid, * FROM bm_sp WHERE ") + where + QStringLiteral(" ORDER BY BM");
}

MasterDataConfig goodsConfig()
{
    MasterDataConfig c;
    c.windowClass = QStringLiteral("TFormSP");
    c.caption = QStringLiteral("商品资料");
    c.table = QStringLiteral("bm_sp");
    // The window opens on the root category, so the first list is the result of the root's filter.
    const GoodsOfCategory all = GoodsOfCategoryFilter(CategoryRootCode());
    c.sql = GoodsSql(all.where);
    c.params = all.params;
    c.mode = MasterWriteMode::RowByRow;
    // An insert raises the flag only under a chosen category (afterInsert).
    c.dirtyOn = DirtyOnEdit | DirtyOnDelete;
    c.navigator = NavigatorButtons::Full;
    c.filterFields = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("TXM"), QStringLiteral("SCCJ"),
                      QStringLiteral("JP")};
    c.exportButton = true;
    const QString& money = MoneyNumberFormat;
    // These money columns are grouped under the shared header group 出租 for deposit and rent.
    auto rent = [money](const QString& field, const QString& title) {
        MasterColumn col = TitledColumn(field, title, money);
        col.group = QStringLiteral("出租");
        return col;
    };
    auto check = [](const QString& field, const QString& title) {
        MasterColumn col = TitledColumn(field, title);
        col.checkBox = true;
        return col;
    };
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("商品编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("商品名称")),
                 TitledColumn(QStringLiteral("TXM"), QStringLiteral("条形码")),
                 rent(QStringLiteral("YJ"), QStringLiteral("押金")),
                 rent(QStringLiteral("ZJ"), QStringLiteral("租金")),
                 TitledColumn(QStringLiteral("JJ"), QStringLiteral("进价"), money),
                 TitledColumn(QStringLiteral("LSJ"), QStringLiteral("零售价"), money),
                 TitledColumn(QStringLiteral("XH"), QStringLiteral("型号")),
                 TitledColumn(QStringLiteral("DW"), QStringLiteral("单位")),
                 TitledColumn(QStringLiteral("SCCJ"), QStringLiteral("季节")),
                 TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注")),
                 check(QStringLiteral("TDZ"), QStringLiteral("打折")),
                 check(QStringLiteral("TJF"), QStringLiteral("积分")),
                 TitledColumn(QStringLiteral("QCKC"), QStringLiteral("期初库存"))};
    // The selling-price columns follow the opening stock; LB and JFGZ come last and are filled by
    // afterInsert for a new row.
    c.columns << SellingPriceColumns(false) << TitledColumn(QStringLiteral("JP"), QStringLiteral("简拼"))
              << TitledColumn(QStringLiteral("JFGZ"), QStringLiteral("积分规则")) << TitledColumn(QStringLiteral("LB"), QStringLiteral("类别"));
    return c;
}

}  // namespace

TFormSP::TFormSP(QWidget* parent) : MasterDataForm(goodsConfig(), parent)
{
    // The opening query is kept so that ReloadAtSameRow works before any category has been chosen.
    sql_ = config().sql;
    params_ = config().params;

    // Button bar: 保存 导出 简拼 打印 退出, then the panel switch.
    SpeedButton2 = MakeToolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("简拼[&J]"));
    insertButton(SpeedButton2);
    SpeedButton3 = MakeToolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("打印[&P]"));
    insertButton(SpeedButton3);
    CheckBox3 = new QCheckBox(QStringLiteral("显示预览图"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    buttonBar()->addWidget(CheckBox3);

    // Second bar, beside the filter and the navigator.
    ZHFZ = MakeButton(this, "ZHFZ", QStringLiteral("整行复制"));
    ZHZT = MakeButton(this, "ZHZT", QStringLiteral("整行粘贴"));
    // Stays disabled until ZHFZClick has a copied code to paste.
    ZHZT->setEnabled(false);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setMaximumWidth(70);
    Button2 = MakeButton(this, "Button2", QStringLiteral("期初归零"));
    Button1 = MakeButton(this, "Button1", QStringLiteral("清空商品资料（注：操作前请先备份！）"));
    filterBar()->addWidget(ZHFZ);
    filterBar()->addWidget(ZHZT);
    filterBar()->addWidget(new QLabel(QStringLiteral("共有"), this));
    filterBar()->addWidget(Edit2);
    filterBar()->addWidget(new QLabel(QStringLiteral("行商品"), this));
    filterBar()->addWidget(Button2);
    filterBar()->addWidget(Button1);

    // Left the category tree, right the picture panel.
    TV_LB = new QTreeWidget(this);
    TV_LB->setObjectName(QStringLiteral("TV_LB"));
    TV_LB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV_LB->setMaximumWidth(160);
    body()->insertWidget(0, TV_LB);
    Image1 = new PictureLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedWidth(200);
    Image1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    body()->addWidget(Image1);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("显示预览图"));
    N1->setObjectName(QStringLiteral("N1"));
    QTableView* view = grid()->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position in viewport coordinates, so it is mapped from the viewport,
    // not the view, to place the menu under the pointer.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { PopupMenu1->popup(view->viewport()->mapToGlobal(pos)); });
    connect(N1, &QAction::triggered, this, &TFormSP::N1Click);
    // Only a mouse click loads the picture; moving between rows with the keyboard leaves the panel
    // as it was.
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { DBGridEh1CellClick(index.row()); });

    grid()->setPickList(QStringLiteral("SCCJ"),
                        {QStringLiteral("春款"), QStringLiteral("夏款"), QStringLiteral("秋款"), QStringLiteral("冬款")}, true);
    // A typed code must be new: an empty text changes nothing, a used one is refused.
    addTextCheck(QStringLiteral("BM"), [this](int, const QString& text) {
        if (text.isEmpty())
            return false;
        // A database error during the check also refuses the code, after the warning.
        try {
            return !CodeExists(this, QStringLiteral("bm_sp"), text);
        } catch (const DbError& e) {
            dialogs().message(this, HintColon, e.message(), MsgIcon::Warning);
            return false;
        }
    });

    connect(SpeedButton2, &QToolButton::clicked, this, &TFormSP::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFormSP::SpeedButton3Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &TFormSP::CheckBox3Click);
    connect(ZHFZ, &QPushButton::clicked, this, &TFormSP::ZHFZClick);
    connect(ZHZT, &QPushButton::clicked, this, &TFormSP::ZHZTClick);
    connect(Button1, &QPushButton::clicked, this, &TFormSP::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormSP::Button2Click);

    // The checkbox and the panel start from the stored setting that CheckBox3Click writes back.
    const bool preview = SettingIsT(settings::xsd_YLTP);
    CheckBox3->setChecked(preview);
    Image1->setVisible(preview);

    // A tree that cannot be read only gives a warning: the window still opens on the root list.
    try {
        FillCategoryTree(TV_LB, db());
    } catch (const DbError& e) {
        dialogs().message(this, HintColon, e.message(), MsgIcon::Warning);
    }
    category_ = CategoryRootCode();
    Edit2->setText(QString::number(recordSet()->rowCount()));
    // Connected only after the tree is filled, so no change of current item during filling reaches
    // TV_LBChange.
    connect(TV_LB, &QTreeWidget::currentItemChanged, this, &TFormSP::TV_LBChange);
}

QString TFormSP::currentCode() const
{
    const int row = recordSet()->currentRow();
    return row < 0 ? QString() : recordSet()->value(row, QStringLiteral("BM")).toString();
}

// sql_ and params_ change only after reload succeeds, so a refused reload leaves ReloadAtSameRow
// on the previous category. The false result tells TV_LBChange to step back.
bool TFormSP::loadCategory()
{
    const GoodsOfCategory filter = GoodsOfCategoryFilter(category_);
    if (!reload(GoodsSql(filter.where), filter.params))
        return false;
    sql_ = GoodsSql(filter.where);
    params_ = filter.params;
    Edit2->setText(QString::number(recordSet()->rowCount()));
    return true;
}

void TFormSP::TV_LBChange()
{
    const QString previous = category_;
    const QString chosen = TV_LB->currentItem() ? CategoryCodeOf(TV_LB->currentItem()) : CategoryRootCode();
    category_ = chosen;
    try {
        // The category's points rule is read here, before the list, so a later insert under this
        // category can copy it into JFGZ.
        pointsRule_ = CategoryPointsRule(db(), category_);
        if (loadCategory())
            return;
    } catch (const DbError& e) {
        dialogs().message(this, HintColon, e.message(), MsgIcon::Warning);
    }
    // The row in edit was refused (or the list could not be read): stay where we were.
    category_ = previous;
    // Blocking the tree's signals keeps the reselection from calling TV_LBChange again. Example:
    // choosing B while a row of A cannot be stored puts category_ back to A and reselects A
    // without a reload.
    const QSignalBlocker quiet(TV_LB);
    TV_LB->setCurrentItem(FindCategoryNode(TV_LB, previous));
}

bool TFormSP::beforeInsert()
{
    RecordSet* rs = recordSet();
    // The list is ordered by BM, so the last row holds the highest code; ProposeGoodsCode gets it
    // together with whether there was any row at all.
    listHadRows_ = rs->rowCount() > 0;
    lastCode_ = listHadRows_ ? rs->value(rs->rowCount() - 1, QStringLiteral("BM")).toString() : QString();
    // At the root the insert still goes ahead after the hint, and afterInsert then leaves the row
    // empty.
    if (IsCategoryRoot(category_))
        dialogs().message(this, Hint, QStringLiteral("请选择类别！"));
    return true;
}

void TFormSP::afterInsert(int row)
{
    // At the root the new row stays empty and untouched: leaving it stores nothing.
    if (IsCategoryRoot(category_))
        return;
    // Set by hand because dirtyOn leaves insertion out.
    setDirty(true);
    RecordSet* rs = recordSet();
    rs->setValue(row, QStringLiteral("LB"), category_);
    // Numbered from the state beforeInsert saved, because by now the new row is already part of
    // the record set.
    rs->setValue(row, QStringLiteral("BM"), ProposeGoodsCode(category_, listHadRows_, lastCode_));
    // New goods are ticked for discount and points; JFGZ takes the rule that TV_LBChange read.
    rs->setValue(row, QStringLiteral("TDZ"), 1);
    rs->setValue(row, QStringLiteral("TJF"), 1);
    rs->setValue(row, QStringLiteral("JFGZ"), pointsRule_);
}

bool TFormSP::beforeDelete(int row)
{
    const QString code = recordSet()->value(row, QStringLiteral("BM")).toString();
    try {
        // GoodsInUseBy gives an empty text for goods nothing refers to. Any other text names the
        // user and refuses the delete, and so does a database error.
        const QString usedBy = GoodsInUseBy(db(), code);
        if (usedBy.isEmpty())
            return true;
        dialogs().message(this, HintColon, GoodsInUseMessage(usedBy), MsgIcon::Warning);
    } catch (const DbError& e) {
        dialogs().message(this, HintColon, e.message(), MsgIcon::Warning);
    }
    return false;
}

void TFormSP::SpeedButton2Click()
{
    RecordSet* rs = recordSet();
    // An empty list does nothing and does not even ask.
    if (rs->rowCount() == 0)
        return;
    if (dialogs().ask(this, Hint, QStringLiteral("您确定要重新生成简拼吗？"), Buttons::YesNoDefaultNo) == Answer::No)
        return;
    // The row in edit is stored first, as leaving it would.
    if (!rs->post())
        return;
    // Held by QPointer because the dialog deletes itself on close, which ProgressSetPosition does
    // at the maximum. The callback and the error path therefore check it first.
    QPointer<Tformspzx> progress = new Tformspzx(this);
    progress->ProgressSetMin(1);
    // The range runs from 1 to the row count; a report equal to the row count closes the dialog.
    progress->ProgressSetMax(rs->rowCount());
    progress->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        RegenerateGoodsPinyin(db(), *rs, [&progress](int n) {
            if (progress)
                progress->ProgressSetPosition(n);
        });
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        if (progress)
            progress->close();
        dialogs().message(this, HintColon, QStringLiteral("简拼生成失败！") + e.message(), MsgIcon::Warning);
        return;
    }
    // The row in edit was stored above and the run stored every other row itself:
    // nothing is left for the close question.
    setDirty(false);
    rs->first();
    QApplication::restoreOverrideCursor();
}

void TFormSP::SpeedButton3Click()
{
    PrintDataSetAsTable(windowTitle(), QString(), QString(), *report::ViewDataSet(*grid()->view()), 9, false, 0, 0,
                        this);
}

void TFormSP::CheckBox3Click()
{
    const bool on = CheckBox3->isChecked();
    Image1->setVisible(on);
    // Stored as T or F, the form that SettingIsT reads when the window next opens.
    WriteSetting(settings::xsd_YLTP, on ? QStringLiteral("T") : QStringLiteral("F"));
}

void TFormSP::DBGridEh1CellClick(int row)
{
    // Cleared first, so an out-of-range row, a goods without a picture or a read error leaves the
    // panel empty.
    Image1->clearPicture();
    if (row < 0 || row >= recordSet()->rowCount())
        return;
    try {
        const GoodsPicture picture = ReadGoodsPicture(db(), recordSet()->value(row, QStringLiteral("BM")).toString());
        if (picture.found)
            Image1->showFile(picture.path);
    } catch (const DbError&) {
        // No picture to show; the list itself is unaffected.
    }
}

void TFormSP::N1Click()
{
    const QString code = currentCode();
    if (!code.isEmpty())
        OpenPictureWindow(code, QStringLiteral("SP"), [self = QPointer<TFormSP>(this)] {
            if (self)
                self->ReloadAtSameRow();
        });
}

void TFormSP::ReloadAtSameRow()
{
    const int row = recordSet()->currentRow();
    if (!reload(sql_, params_))
        return;
    // Clamped to the new end: if a list shrinks from 10 rows to 5 while row 7 is current, it lands
    // on row 4.
    if (row >= 0 && recordSet()->rowCount() > 0)
        recordSet()->setCurrentRow(std::min(row, recordSet()->rowCount() - 1));
}

void TFormSP::ZHFZClick()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // Only the code is kept. The paste reads the row from the database at that moment, so unsaved
    // edits of the source are not carried over, and a source deleted since then is reported.
    copiedCode_ = code;
    ZHZT->setEnabled(true);
}

void TFormSP::ZHZTClick()
{
    // Pastes into the current row; PasteGoodsRow decides which fields are taken.
    const int row = recordSet()->currentRow();
    if (row < 0)
        return;
    try {
        const std::optional<QVariantMap> source = ReadGoodsRow(db(), copiedCode_);
        if (!source) {
            dialogs().message(this, Hint, QStringLiteral("复制的商品已不存在！"), MsgIcon::Warning);
            return;
        }
        PasteGoodsRow(*recordSet(), row, *source);
    } catch (const DbError& e) {
        dialogs().message(this, HintColon, e.message(), MsgIcon::Warning);
    }
}

void TFormSP::Button1Click()
{
    // Clearing the catalogue needs the right checked here before the question is asked; the
    // opening-stock reset below checks no right.
    if (!CurrentOperatorMay(this, QStringLiteral("13"), HintColon, QStringLiteral("您没有权操作，请联系管理员！")))
        return;
    changeEveryGoods(
        QStringLiteral("您确定要清空全部商品资料吗？"),
        [this] {
            // The row in edit goes with the rest instead of being stored after the clearing.
            recordSet()->cancelRow();
            return true;
        },
        ClearGoodsCatalogue, QStringLiteral("清空成功！"), QStringLiteral("清空失败！"));
}

void TFormSP::Button2Click()
{
    // If the row in edit cannot be stored, prepare returns false and no stock is reset.
    changeEveryGoods(
        QStringLiteral("您确定要把全部商品的期初库存归零吗？"),
        // The row in edit is stored first so that the reset is the last word on every row.
        [this] { return recordSet()->post(); }, ResetOpeningStock, QStringLiteral("归零成功！"),
        QStringLiteral("归零失败！"));
}

void TFormSP::changeEveryGoods(const QString& question, const std::function<bool()>& prepare,
                               const std::function<void(Database&)>& change, const QString& done,
                               const QString& failed)
{
    // Both wipe something of every goods in one click: a Yes is needed first.
    if (dialogs().ask(this, HintColon, question, Buttons::YesNoDefaultNo) != Answer::Yes || !prepare())
        return;
    // A failure shows the failed text followed by the database message and does not read the list
    // again.
    try {
        change(db());
    } catch (const DbError& e) {
        dialogs().message(this, HintColon, failed + e.message(), MsgIcon::Warning);
        return;
    }
    dialogs().message(this, Hint, done);
    // The current category's list is read again, which also refreshes the count.
    loadCategory();
}

}  // namespace zq
