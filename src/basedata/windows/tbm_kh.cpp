/*
 * Builds the member window over bm_kh from the cached code-table configuration, with the
 * all-members query, six filter fields, date, birthday-group and read-only account columns. It
 * adds the pinyin button, the points-adjustment button and a statistics bar to the inherited bars.
 * New rows take the next code after the last row shown: beforeInsert reads that code and
 * afterInsert proposes its successor. Any change of BM resets the price level and the discount
 * factor. afterSave reloads the statistics, and reloading the recent members first asks, through
 * mayReload, before unsaved edits are dropped.
 */
#include "windows/tbm_kh.h"

#include "ui/data_grid.h"
#include "data_module.h"
#include "member_rules.h"
#include "next_sequence_code.h"
#include "rights.h"
#include "shared_window_routines.h"
#include "windows/code_tables.h"
#include "windows/tbm_khjb.h"
#include "windows/tformspzx.h"

#include "shell/clock.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace zq {

namespace {

const QString& Hint = HintCaption;
const QString& HintColon = HintColonCaption;

// A function-local static, so one opener is shared by every member window;
// SetPointsAdjustmentOpener replaces it, and the constructor and BitBtn2Click read it.
PointsAdjustmentOpener& pointsOpener()
{
    static PointsAdjustmentOpener opener;
    return opener;
}

MasterDataConfig memberConfig()
{
    MasterDataConfig c = CodeTableConfig(QStringLiteral("TBM_KH"), QStringLiteral("会员资料"), QStringLiteral("bm_kh"),
                                         MasterWriteMode::Cached, NavigatorButtons::Full);
    // The configured list query replaces the default select of the table, both its SQL and its
    // bound parameters.
    const MemberListQuery all = AllMembersQuery();
    c.sql = all.sql;
    c.params = all.params;
    c.filterFields = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("KH"), QStringLiteral("QTDH"),
                      QStringLiteral("JP"), QStringLiteral("DH")};
    c.exportButton = true;
    auto date = [](const QString& field, const QString& title) {
        MasterColumn col = TitledColumn(field, title);
        col.date = true;
        return col;
    };
    // Both birthday columns share one heading group; the group title tells the operator that only
    // one of the two is to be filled.
    auto birthday = [&date](const QString& field, const QString& title) {
        MasterColumn col = date(field, title);
        col.group = QStringLiteral("生日（只能输入任意一个）");
        return col;
    };
    // The points and account columns are shown but not editable here; the format defaults to
    // empty, so only the money columns pass one.
    auto account = [](const QString& field, const QString& title, const QString& format = {}) {
        MasterColumn col = TitledColumn(field, title, format);
        col.readOnly = true;
        return col;
    };
    const QString& money = MoneyNumberFormat;
    MasterColumn autoUpgrade = TitledColumn(QStringLiteral("TSJ"), QStringLiteral("自动升级"));
    autoUpgrade.checkBox = true;
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("名称")),
                 TitledColumn(QStringLiteral("HYLX"), QStringLiteral("会员类型")),
                 TitledColumn(QStringLiteral("KH"), QStringLiteral("卡号")),
                 TitledColumn(QStringLiteral("LJ"), QStringLiteral("年龄")),
                 TitledColumn(QStringLiteral("XB"), QStringLiteral("性别")),
                 TitledColumn(QStringLiteral("DH"), QStringLiteral("手机")),
                 TitledColumn(QStringLiteral("QTDH"), QStringLiteral("其他电话")),
                 TitledColumn(QStringLiteral("QQ"), QStringLiteral("QQ")),
                 birthday(QStringLiteral("SR"), QStringLiteral("公历生日")),
                 birthday(QStringLiteral("SRBAK"), QStringLiteral("农历生日")),
                 date(QStringLiteral("HQ"), QStringLiteral("结婚日期")),
                 TitledColumn(QStringLiteral("DW"), QStringLiteral("单位")),
                 TitledColumn(QStringLiteral("DZ"), QStringLiteral("地址")),
                 TitledColumn(QStringLiteral("JB"), QStringLiteral("会员级别")),
                 date(QStringLiteral("RQ"), QStringLiteral("办卡日期")),
                 date(QStringLiteral("YXQZ"), QStringLiteral("有效期至")),
                 TitledColumn(QStringLiteral("ZJLX"), QStringLiteral("证件类型")),
                 TitledColumn(QStringLiteral("ZJ"), QStringLiteral("证件号码")),
                 TitledColumn(QStringLiteral("JSR"), QStringLiteral("介绍人")),
                 TitledColumn(QStringLiteral("JP"), QStringLiteral("简拼")),
                 TitledColumn(QStringLiteral("JG"), QStringLiteral("适用价格")),
                 TitledColumn(QStringLiteral("ZK"), QStringLiteral("折扣率（%）")),
                 account(QStringLiteral("ZJF"), QStringLiteral("总积分")),
                 account(QStringLiteral("DXJF"), QStringLiteral("兑现积分")),
                 account(QStringLiteral("SYJF"), QStringLiteral("剩余积分")),
                 TitledColumn(QStringLiteral("JSRJF"), QStringLiteral("介绍客户积分")),
                 account(QStringLiteral("LJXF"), QStringLiteral("累计消费"), money),
                 account(QStringLiteral("ZHYE"), QStringLiteral("账户余额"), money),
                 account(QStringLiteral("ZHQK"), QStringLiteral("账户欠款"), money),
                 TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注")),
                 date(QStringLiteral("ZJRQ"), QStringLiteral("最后消费")),
                 autoUpgrade};
    return c;
}

}  // namespace

void SetPointsAdjustmentOpener(PointsAdjustmentOpener opener)
{
    pointsOpener() = std::move(opener);
}

TBM_KH::TBM_KH(QWidget* parent) : MasterDataForm(memberConfig(), parent)
{
    // Button bar: 保存 简拼 导出 退出 积分修改.
    SpeedButton2 = MakeToolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("简拼[&J]"));
    buttonBar()->insertWidget(1, SpeedButton2);
    BitBtn2 = new QPushButton(QStringLiteral("积分修改"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    // The enabled state is fixed when the window is built: an opener set afterwards does not
    // enable a window that already exists.
    BitBtn2->setEnabled(bool(pointsOpener()));
    // count() - 1 places the button before the last item of the button bar.
    buttonBar()->insertWidget(buttonBar()->count() - 1, BitBtn2);

    // Second bar: after the filter and the navigator, the statistics and the recent members.
    auto* countLabel = new QLabel(QStringLiteral("客户数量："), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // The box is editable only so that setEditText can show the total count in its field; the
    // read-only line edit keeps typing out, while the drop-down lists one entry per level.
    ComboBox1->lineEdit()->setReadOnly(true);
    ComboBox1->setMinimumWidth(120);
    countLabel->setBuddy(ComboBox1);
    Edit2 = new QLineEdit(QStringLiteral("0"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaximumWidth(50);
    BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    const int at = filterBar()->count() - 1;  // before the stretch
    filterBar()->insertWidget(at, countLabel);
    filterBar()->insertWidget(at + 1, ComboBox1);
    filterBar()->insertWidget(at + 2, new QLabel(QStringLiteral("最近"), this));
    filterBar()->insertWidget(at + 3, Edit2);
    filterBar()->insertWidget(at + 4, new QLabel(QStringLiteral("天内办卡会员"), this));
    filterBar()->insertWidget(at + 5, BitBtn1);

    // Pick lists for the card type and the price level; the third argument is false for both.
    grid()->setPickList(QStringLiteral("HYLX"), MemberCardTypes(), false);
    grid()->setPickList(QStringLiteral("JG"), CustomerPriceLevels(), false);
    // A typed code must be new: an empty text changes nothing, a used one is refused.
    addTextCheck(QStringLiteral("BM"), [this](int, const QString& text) {
        if (text.isEmpty())
            return false;
        try {
            // True only for a code not yet in bm_kh. A database error is reported and the code is
            // refused instead of being accepted unchecked.
            return !CodeExists(this, QStringLiteral("bm_kh"), text);
        } catch (const DbError& e) {
            dialogs().message(this, HintColon, e.message(), MsgIcon::Warning);
            return false;
        }
    });
    // Whatever sets a code (typed, proposed) puts the member back on the plain price.
    ResetWhenCodeChanges(recordSet(), this, {{QStringLiteral("JG"), PlainPriceLevel()}, {QStringLiteral("ZK"), 1}});

    connect(SpeedButton2, &QToolButton::clicked, this, &TBM_KH::SpeedButton2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TBM_KH::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TBM_KH::BitBtn2Click);
    // Enter in the day-count box is kept by the box itself instead of going on to the window's
    // default handling.
    KeepOwnEnter(Edit2);
    RefreshStatistics();
}

void TBM_KH::RefreshStatistics()
{
    try {
        // Levels and count come back together; on failure the box keeps its previous contents and
        // only a warning is shown.
        const MemberStatistics stats = ReadMemberStatistics(db());
        ComboBox1->clear();
        ComboBox1->addItems(stats.levels);
        ComboBox1->setEditText(stats.count);
    } catch (const DbError& e) {
        dialogs().message(this, Hint, QStringLiteral("会员统计读取失败！\n") + e.message(), MsgIcon::Warning);
    }
}

bool TBM_KH::beforeInsert()
{
    // The last code as shown: after the filter, or of the recent-members list.
    RecordSet* rs = recordSet();
    // An empty list gives an empty last code, which NextSequenceCode then turns into a first code.
    lastCode_ = rs->rowCount() > 0 ? rs->value(rs->rowCount() - 1, QStringLiteral("BM")).toString() : QString();
    return true;
}

void TBM_KH::afterInsert(int row)
{
    // Setting BM here also fires the code-change reset, so a new member starts on the plain price
    // with a factor of 1.
    recordSet()->setValue(row, QStringLiteral("BM"), NextSequenceCode(lastCode_, QString()));
}

void TBM_KH::afterSave()
{
    RefreshStatistics();
}

void TBM_KH::SpeedButton2Click()
{
    RecordSet* rs = recordSet();
    if (rs->rowCount() == 0)
        return;
    if (dialogs().ask(this, Hint, QStringLiteral("您确定要重新生成简拼吗？"), Buttons::YesNoDefaultNo) == Answer::No)
        return;
    // The progress window deletes itself on close; QPointer turns null when that happens, so the
    // callback stops updating it instead of touching a deleted widget.
    QPointer<Tformspzx> progress = new Tformspzx(this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->ProgressSetMin(1);
    // The range is 1 to the row count, so the callback's n is expected as a 1-based row position;
    // for 250 rows the bar runs from 1 to 250.
    progress->ProgressSetMax(rs->rowCount());
    progress->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The initials are stored by the next Save, like any other edit of this list.
    FillMemberPinyin(db(), *rs, [&progress](int n) {
        if (progress)
            progress->ProgressSetPosition(n);
    });
    // Moves the current row back to the first member once every row has been filled.
    rs->first();
    QApplication::restoreOverrideCursor();
}

void TBM_KH::BitBtn1Click()
{
    // Reading the list again drops what is not saved: ask first, as closing would.
    if (!mayReload())
        return;
    // The day count is trimmed before use and the date comes from the shared clock, so the window
    // follows the program's notion of today.
    const MemberListQuery query = RecentMembersQuery(Edit2->text().trimmed(), Clock::instance().today());
    // The unsaved flag is cleared only when the reload succeeds; a failed reload leaves it as it
    // was.
    if (reload(query.sql, query.params))
        setDirty(false);
}

void TBM_KH::BitBtn2Click()
{
    // Right "15" is checked against the current operator before anything else; without it the
    // method stops after the message.
    if (!CurrentOperatorMay(this, QStringLiteral("15"), HintColon, QStringLiteral("您没有权操作，请联系管理员！")))
        return;
    const int row = recordSet()->currentRow();
    // With no current row the opener still runs, with an empty member code.
    const QString member = row < 0 ? QString() : recordSet()->value(row, QStringLiteral("BM")).toString();
    // The opener is tested again at click time because it can be replaced or emptied after the
    // button was enabled.
    if (pointsOpener())
        pointsOpener()(this, member);
}

}  // namespace zq
