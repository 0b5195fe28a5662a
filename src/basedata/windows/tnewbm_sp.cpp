/*
 * Runs a modal dialog for quickly adding one goods. Each show the program asks for refills the
 * category list, and picking a category fills in its code, its points rule and a proposed goods
 * code. Adding checks the code and the whole record before AddGoods stores it. OpenQuickAdd
 * fetches the shared dialog through QuickAddWindow, hands it a callback and runs it; after a
 * successful add the dialog resets and calls that callback with the new code.
 */
#include "windows/tnewbm_sp.h"

#include "data_module.h"
#include "goods_rules.h"
#include "windows/shared_dialogs.h"

#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

namespace {
const QString& Caption = HintColonCaption;
}

TNEWBM_SP::TNEWBM_SP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NEWBM_SP"));
    setWindowTitle(QStringLiteral("快速添加新商品窗口"));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(380, 380);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto lineEdit = [this](QLineEdit*& box, const char* name) {
        box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };

    TJ_LB = new QComboBox(this);
    TJ_LB->setObjectName(QStringLiteral("TJ_LB"));
    lineEdit(Edit1, "Edit1");
    // The code comes from the chosen category only.
    Edit1->setReadOnly(true);
    Edit1->setMaximumWidth(90);
    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(TJ_LB, 1);
    categoryRow->addWidget(Edit1);
    form->addRow(QStringLiteral("商品类别："), categoryRow);
    form->addRow(QStringLiteral("商品编码："), lineEdit(TJ_BM, "TJ_BM"));
    form->addRow(QStringLiteral("商品名称："), lineEdit(TJ_MC, "TJ_MC"));
    form->addRow(QStringLiteral("进价："), lineEdit(TJ_JJ, "TJ_JJ"));
    form->addRow(QStringLiteral("零售价："), lineEdit(TJ_LSJ, "TJ_LSJ"));
    form->addRow(QStringLiteral("条形码："), lineEdit(TJ_TXM, "TJ_TXM"));
    form->addRow(QStringLiteral("型号："), lineEdit(TJ_XH, "TJ_XH"));
    form->addRow(QStringLiteral("单位："), lineEdit(TJ_DW, "TJ_DW"));
    TJ_SCCJ = new QComboBox(this);
    TJ_SCCJ->setObjectName(QStringLiteral("TJ_SCCJ"));
    // Editable, so a season outside the list can be typed, and that text is what BitBtn1Click
    // stores.
    TJ_SCCJ->setEditable(true);
    TJ_SCCJ->addItems({QStringLiteral("通用"), QStringLiteral("春款"), QStringLiteral("夏款"), QStringLiteral("秋款"),
                       QStringLiteral("冬款")});
    form->addRow(QStringLiteral("季节："), TJ_SCCJ);
    form->addRow(QStringLiteral("备注："), lineEdit(TJ_BZ, "TJ_BZ"));
    layout->addLayout(form);

    BitBtn1 = MakeButton(this, "BitBtn1", QStringLiteral("添加并退出"));
    BitBtn2 = MakeButton(this, "BitBtn2", QStringLiteral("清空退出"));
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2}));

    connect(TJ_LB, &QComboBox::activated, this, &TNEWBM_SP::TJ_LBSelect);
    connect(BitBtn1, &QPushButton::clicked, this, &TNEWBM_SP::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TNEWBM_SP::BitBtn2Click);

    InstallEnterMovesFocus(this);
    // "+" in any box adds at once, and is not typed.
    for (QWidget* w : findChildren<QWidget*>()) {
        // Installed on every line edit, combo and button that exists at this point, including the
        // line edit inside the editable season combo, so the plus key is caught wherever the focus
        // is.
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w))
            w->installEventFilter(this);
    }
}

void TNEWBM_SP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows from the window system, such as a restore, keep the list; only shows the
    // program asks for read it again.
    if (!event->spontaneous())
        FormShow();
}

bool TNEWBM_SP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && IsPlusKey(static_cast<QKeyEvent*>(event))) {
        BitBtn1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TNEWBM_SP::FormShow()
{
    // Cleared first so that repeated opens do not add the categories twice.
    TJ_LB->clear();
    try {
        for (const CategoryChoice& c : CategoriesInTableOrder(db()))
            TJ_LB->addItem(c.name);
    } catch (const DbError& e) {
        dialogs().message(this, Caption, QStringLiteral("读取商品类别失败！") + e.message(), MsgIcon::Warning);
    }
    // Nothing is chosen until the operator picks a category.
    TJ_LB->setCurrentIndex(-1);
}

void TNEWBM_SP::TJ_LBSelect()
{
    try {
        // Looked up by the displayed name; a name that matches no category leaves everything as it
        // was.
        const std::optional<CategoryChoice> category = CategoryByName(db(), TJ_LB->currentText());
        if (!category)
            return;
        pointsRule_ = category->pointsRule;
        Edit1->setText(category->code);
        // A code already in the box is kept. Picking A proposes a code; switching to B then
        // updates Edit1 and the rule but keeps A's proposal.
        if (TJ_BM->text().isEmpty())
            TJ_BM->setText(ProposeQuickAddCode(db(), category->code));
    } catch (const DbError& e) {
        dialogs().message(this, Caption, QStringLiteral("读取商品类别失败！") + e.message(), MsgIcon::Warning);
    }
}

void TNEWBM_SP::BitBtn1Click()
{
    // An empty Edit1 means no category was picked, since only TJ_LBSelect fills it.
    if (Edit1->text().isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("请选择商品类别！"), MsgIcon::Warning);
        return;
    }
    const QString code = TJ_BM->text();
    if (code.isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("请输入商品编码！"), MsgIcon::Warning);
        TJ_BM->setFocus();
        return;
    }
    try {
        // A used code is cleared and focused for a new one; the record is built only for a free
        // code.
        if (GoodsCodeExists(db(), code)) {
            dialogs().message(this, Caption, QStringLiteral("当行编码已存在，请换用别的编码后继续添加！"), MsgIcon::Warning);
            TJ_BM->clear();
            TJ_BM->setFocus();
            return;
        }
        NewGoods goods;
        goods.BM = code;
        goods.MC = TJ_MC->text();
        goods.JJ = TJ_JJ->text();
        goods.LSJ = TJ_LSJ->text();
        goods.TXM = TJ_TXM->text();
        goods.XH = TJ_XH->text();
        goods.DW = TJ_DW->text();
        goods.SCCJ = TJ_SCCJ->currentText();
        goods.BZ = TJ_BZ->text();
        goods.LB = Edit1->text();
        goods.JFGZ = pointsRule_;
        // NewGoodsProblem gives an empty text when the record can be stored and otherwise the
        // reason to show.
        const QString problem = NewGoodsProblem(db(), goods);
        if (!problem.isEmpty()) {
            dialogs().message(this, Caption, problem, MsgIcon::Warning);
            return;
        }
        AddGoods(db(), goods);
    } catch (const DbError& e) {
        dialogs().message(this, Caption, QStringLiteral("保存失败！") + e.message(), MsgIcon::Warning);
        return;
    }
    // Copied before BitBtn2Click, which clears handBack_ and ends the dialog; the copy is then
    // called with the stored code.
    const auto handBack = handBack_;
    BitBtn2Click();
    if (handBack)
        handBack(code);
}

// Empties the boxes, the category and the rule and drops the callback, so the shared dialog opens
// clean next time. It ends with Accepted, just as adding does.
void TNEWBM_SP::BitBtn2Click()
{
    TJ_LB->setCurrentIndex(-1);
    for (QLineEdit* box : {Edit1, TJ_BM, TJ_MC, TJ_JJ, TJ_LSJ, TJ_TXM, TJ_XH, TJ_DW, TJ_BZ})
        box->clear();
    pointsRule_.clear();
    handBack_ = nullptr;
    done(QDialog::Accepted);
}

TNEWBM_SP* QuickAddWindow()
{
    return SharedGoodsDialog<TNEWBM_SP>(QStringLiteral("TNEWBM_SP"));
}

// Blocks in exec until the dialog ends; handBack runs only after a successful add.
void OpenQuickAdd(std::function<void(const QString& code)> handBack)
{
    TNEWBM_SP* dialog = QuickAddWindow();
    dialog->setHandBack(std::move(handBack));
    CentreOnScreen(dialog);
    dialog->exec();
}

}  // namespace zq
