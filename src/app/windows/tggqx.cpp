/*
 * Edits the menu rights and the other rights of one employee at a time. The constructor builds one
 * check list per menu group and a box per other right. FormCreate then fills the employee list and
 * subscribes to notices that the employees changed. The first showing loads the current operator,
 * and choosing a name loads that employee's code. Saving reads the ticks back into rights texts,
 * writes them, and reloads from the database. loadedCode_ remembers whose rights are on screen,
 * and closing asks the main menu to reload rights.
 */
#include "windows/tggqx.h"

#include "windows/employee_list_notice.h"

#include "data_module.h"
#include "rights.h"
#include "shell_hooks.h"
#include "windows/host_window.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zq {

namespace {
const QString& Caption = HintCaption;
}

TGGQX::TGGQX(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GGQX"));
    setWindowTitle(QStringLiteral("权限设置"));
    resize(761, 379);

    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QHBoxLayout;
    SpeedButton2 = new QPushButton(QStringLiteral("保存[&S]"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(QStringLiteral("退出[&E]"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    for (QPushButton* b : {SpeedButton2, SpeedButton3}) {
        b->setAutoDefault(false);
        b->setFlat(true);
        toolbar->addWidget(b);
    }
    toolbar->addSpacing(30);
    toolbar->addWidget(new QLabel(QStringLiteral("员工："), this));
    YG_1 = new QComboBox(this);
    YG_1->setObjectName(QStringLiteral("YG_1"));
    YG_1->setPlaceholderText(QStringLiteral("请选择员工"));
    YG_1->setMinimumWidth(160);
    toolbar->addWidget(YG_1);
    toolbar->addStretch(1);
    layout->addLayout(toolbar);

    auto* lists = new QGridLayout;
    const auto& groups = MenuGroups();
    // Exactly four groups are read from MenuGroups, matching the four lists; the loop relies on
    // MenuGroups having at least four.
    for (int g = 0; g < 4; ++g) {
        auto* title = new QLabel(QString::fromUtf8(groups[g].caption), this);
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("CheckListBox%1").arg(g + 1));
        CheckListBox[g] = list;
        lists->addWidget(title, 0, g);
        lists->addWidget(list, 1, g);
    }
    GroupBox5 = new QGroupBox(QStringLiteral("其他权限"), this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    auto* others = new QVBoxLayout(GroupBox5);
    // Object names count from 1, so C5[0] is named C5_1.
    for (int i = 0; i < OtherRightCount; ++i) {
        C5[i] = new QCheckBox(QString::fromUtf8(OtherRightCaptions()[i]), GroupBox5);
        C5[i]->setObjectName(QStringLiteral("C5_%1").arg(i + 1));
        others->addWidget(C5[i]);
    }
    others->addStretch(1);
    lists->addWidget(GroupBox5, 0, 4, 2, 1);
    layout->addLayout(lists, 1);

    connect(SpeedButton2, &QPushButton::clicked, this, &TGGQX::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TGGQX::SpeedButton3Click);
    // activated fires only when a person picks an entry, not on setCurrentIndex. This is why
    // FormShow and selectEmployee load the employee themselves.
    connect(YG_1, &QComboBox::activated, this, &TGGQX::YG_1Select);

    FormCreate();
}

TGGQX::~TGGQX() = default;

bool TGGQX::fillEmployees()
{
    bool anyName = false;
    try {
        for (const EmployeeName& employee : EmployeeNames(db())) {
            // Employees with an empty name are still added. Only the result says whether at least
            // one name is present.
            anyName = anyName || !employee.MC.isEmpty();
            YG_1->addItem(employee.MC, employee.BM);
        }
    } catch (const DbError& e) {
        // A list that cannot be read is told as that, not as a shop without employees.
        TellReadFailure(this, QStringLiteral("员工资料"), e);
        // Returning true keeps FormCreate from adding the "enter an employee" message on top of
        // the read-failure message.
        return true;
    }
    return anyName;
}

void TGGQX::employeesChanged()
{
    // The chosen employee is kept by code, not by index, because the refilled list may be in a
    // different order.
    const QString chosen = YG_1->currentData().toString();
    {
        // With signals blocked, clearing and refilling the list cannot reach YG_1Select and reload
        // the boxes mid-refill.
        const QSignalBlocker quiet(YG_1);
        YG_1->clear();
        fillEmployees();
        // If the chosen employee is gone, findData gives -1 and the box is left with no selection,
        // showing its placeholder.
        YG_1->setCurrentIndex(YG_1->findData(chosen));
    }
    // The employee being edited was deleted: nothing of it stays on screen to save.
    if (!loadedCode_.isEmpty() && YG_1->findData(loadedCode_) < 0)
        loadEmployee(QString());
}

void TGGQX::FormCreate()
{
    connect(&EmployeeListNotice::instance(), &EmployeeListNotice::changed, this, &TGGQX::employeesChanged);
    const bool anyName = fillEmployees();
    if (!anyName) {
        dialogs().message(this, Caption, QStringLiteral("请在“基础资料-员工资料”中输入至少一个有姓名的员工"));
        return;
    }
    // When the current operator is not in the list, findData gives -1 and nothing is selected.
    YG_1->setCurrentIndex(YG_1->findData(dm().login.CurrentUserCode));
}

void TGGQX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the opening loads the current operator: a window that is shown again
    // after being minimised keeps the employee and the ticks being edited.
    if (!opened_) {
        opened_ = true;
        FormShow();
    }
}

void TGGQX::FormShow()
{
    const int index = YG_1->findData(dm().login.CurrentUserCode);
    if (index >= 0)
        YG_1->setCurrentIndex(index);
    // Loads by the operator's code even when no list entry matches it.
    loadEmployee(dm().login.CurrentUserCode);
}

bool TGGQX::selectEmployee(const QString& code)
{
    const int index = YG_1->findData(code);
    if (index < 0)
        return false;
    YG_1->setCurrentIndex(index);
    YG_1Select(index);
    return true;
}

void TGGQX::YG_1Select(int index)
{
    loadEmployee(YG_1->itemData(index).toString());
}

void TGGQX::loadEmployee(const QString& code)
{
    // The other-right boxes are cleared before the read, so a read that throws shows none of them
    // ticked.
    for (QCheckBox* box : C5)
        box->setChecked(false);
    OperatorRow row;
    try {
        // If the read throws, the failure is told and row stays default-constructed, so the boxes
        // are filled from that empty row.
        row = ReadOperatorRow(db(), code);
    } catch (const DbError& e) {
        TellReadFailure(this, QStringLiteral("员工权限"), e);
    }
    // A code that was not found leaves loadedCode_ empty, which is what loadedCode() reports.
    loadedCode_ = row.found ? row.BM : QString();
    for (int i = 0; i < OtherRightCount; ++i)
        C5[i]->setChecked(row.found && RightInText(row.QXQT, QString::number(10 + i)));
    const auto& groups = MenuGroups();
    for (int g = 0; g < 4; ++g) {
        QListWidget* list = CheckListBox[g];
        list->clear();
        const QString rights = row.QX[g];
        for (int p = 0; p < int(groups[g].items.size()); ++p) {
            auto* line = new QListWidgetItem(QString::fromUtf8(groups[g].items[p].caption), list);
            line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            // An employee whose stored text for a group is empty gets every item of that group
            // ticked. Otherwise an item is ticked only when its right code followed by a comma
            // appears in the text.
            const bool ticked = row.found
                                && (rights.isEmpty() || rights.contains(MenuRightCode(g + 1, p) + QLatin1Char(',')));
            line->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void TGGQX::SpeedButton2Click()
{
    const QString code = YG_1->currentData().toString();
    // Both checks are needed: no selection gives index -1, and an entry can also carry an empty
    // code.
    if (YG_1->currentIndex() < 0 || code.isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("请先选择员工！"));
        return;
    }
    std::array<QString, 4> menuRights;
    for (int g = 0; g < 4; ++g) {
        std::vector<bool> ticked;
        for (int i = 0; i < CheckListBox[g]->count(); ++i)
            ticked.push_back(CheckListBox[g]->item(i)->checkState() == Qt::Checked);
        // The tick flags are in list order, so flag p belongs to item p of group g + 1, the same
        // order loadEmployee builds the items in.
        menuRights[g] = MenuRightsText(g + 1, ticked);
    }
    std::array<bool, OtherRightCount> granted{};
    for (int i = 0; i < OtherRightCount; ++i)
        granted[i] = C5[i]->isChecked();
    try {
        SaveOperatorRights(db(), code, menuRights, OtherRightsText(granted));
    } catch (const DbError& e) {
        dialogs().message(this, Caption, e.message(), MsgIcon::Error);
        return;
    }
    dialogs().message(this, Caption, QStringLiteral("保存成功！"));
    // Reloading from the database shows what was stored, not just the ticks as they were left.
    loadEmployee(code);
}

void TGGQX::SpeedButton3Click()
{
    CloseHostWindow(this);
}

void TGGQX::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The main menu follows any change to the current operator at once.
    if (ShellHooks::instance().reloadRights)
        ShellHooks::instance().reloadRights();
}

}  // namespace zq
