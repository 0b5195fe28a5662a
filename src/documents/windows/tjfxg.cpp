/*
 * Lets an operator overwrite one member's total, redeemed and remaining points by hand and store
 * them as a numbered points adjustment. Showing the window starts a one-shot timer that clicks the
 * hidden SpeedButton1, which draws the next adjustment number into Edit_ID. That text change loads
 * the member named by memberCode_ into the before and after boxes. Leaving an after box runs its
 * rule (leaveBox), which recomputes one of the other two figures. 确定 checks the three figures,
 * stores them and closes, and closing commits the drawn number whether or not anything was stored.
 */
#include "windows/tjfxg.h"

#include "db/value_kinds.h"
#include "data_module.h"
#include "document_form.h"
#include "document_numbering.h"
#include "points_adjustment.h"
#include "shell/clock.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"
#include "windows/tbm_kh.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString& Caption = HintCaption;

}  // namespace

TJFXG::TJFXG(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TJFXG"));
    setWindowTitle(QStringLiteral("积分修改"));
    // The window is kept above others so it is not lost behind the member list that opened it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(515, 250);

    // Every text box is made through this lambda, so its object name matches the field it shows
    // and only the after boxes are left editable.
    auto box = [this](const char* name, bool enabled) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEnabled(enabled);
        return e;
    };
    auto* grid = new QGridLayout;
    RQ = new QDateEdit(this);
    RQ->setObjectName(QStringLiteral("RQ"));
    RQ->setDisplayFormat(ShownDateFormat);
    RQ->setCalendarPopup(true);
    RQ->setDate(Clock::instance().today());
    MakeDateBox(RQ);  // a year outside 1900-2099 is refused
    Label_ID = new QLabel(QStringLiteral("单号："), this);
    // The number is kept in Edit_ID for the store and for commit on close, but it is never shown
    // to the operator.
    Label_ID->hide();
    Edit_ID = box("Edit_ID", true);
    Edit_ID->hide();
    grid->addWidget(HeaderCaption(this, QStringLiteral("日期：")), 0, 0);
    grid->addWidget(RQ, 0, 1);
    grid->addWidget(Label_ID, 0, 2);
    grid->addWidget(Edit_ID, 0, 3);

    // The member code and name come only from the loaded points, and the stored adjustment takes
    // its member from KHBM.
    KHBM = box("KHBM", false);
    KHMC = box("KHMC", false);
    grid->addWidget(HeaderCaption(this, QStringLiteral("客户：")), 1, 0);
    grid->addWidget(KHBM, 1, 1);
    grid->addWidget(KHMC, 1, 2, 1, 2);

    // The before boxes (ZJF, DXJF, SYJF) only show what was loaded; only the X_ boxes are edited
    // and saved.
    ZJF = box("ZJF", false);
    DXJF = box("DXJF", false);
    SYJF = box("SYJF", false);
    X_ZJF = box("X_ZJF", true);
    X_DXJF = box("X_DXJF", true);
    X_SYJF = box("X_SYJF", true);
    for (QLineEdit* e : {X_ZJF, X_DXJF, X_SYJF})
        SelectFilledTextOnEntry(e);
    grid->addWidget(HeaderCaption(this, QStringLiteral("修改为：")), 2, 3);
    const QList<std::tuple<const char*, QLineEdit*, QLineEdit*>> rows = {
        {"总积分：", ZJF, X_ZJF}, {"兑现积分：", DXJF, X_DXJF}, {"剩余积分：", SYJF, X_SYJF}};
    int row = 3;
    for (const auto& [caption, before, after] : rows) {
        grid->addWidget(HeaderCaption(this, QString::fromUtf8(caption)), row, 0);
        grid->addWidget(before, row, 1);
        grid->addWidget(HeaderCaption(this, QString::fromUtf8(caption)), row, 2);
        grid->addWidget(after, row, 3);
        after->installEventFilter(this);
        ++row;
    }

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("新增[&A]"));
    SpeedButton1->hide();
    BitBtn1 = new QPushButton(QStringLiteral("清空积分"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("确 定"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("退 出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    // The buttons take the focus, so leaving a figure box runs its rule before the click.
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoDefault(false);
    }

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addStretch();
    outer->addLayout(buttons);

    // Single-shot, 1 ms: the number is drawn on a later turn of the event loop, once the show has
    // finished, through the same click path as the hidden button.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        SpeedButton1->click();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &TJFXG::SpeedButton1Click);
    connect(Edit_ID, &QLineEdit::textChanged, this, &TJFXG::Edit_IDChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TJFXG::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TJFXG::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    // Enter moves between the boxes, so each Enter in an after box also passes through the
    // FocusOut rule.
    InstallEnterMovesFocus(this);
    // Ctrl+Numpad0 reaches the window from whichever box has the focus, before the box
    // takes it as a typed "0".
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TJFXG::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once per window: the number is drawn when it is first shown.
    if (!started_) {
        started_ = true;
        Timer1->start();
    }
}

// A number is marked as drawn (newDocument_) only when it was read without error, so a failed draw
// is never committed on close.
void TJFXG::SpeedButton1Click()
{
    try {
        Edit_ID->setText(NextDocumentNumber(db(), DocumentType::PointsAdjustment));
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    newDocument_ = true;
}

void TJFXG::Edit_IDChange()
{
    // This reads by memberCode_, not by the number just set, so the member stays whatever
    // setMemberCode gave at opening.
    std::optional<MemberPoints> m;
    try {
        m = ReadMemberPoints(db(), memberCode_);
    } catch (const std::exception& e) {
        // Points that could not be read are no figures: the boxes stay empty and say why.
        m.reset();
        TellReadFailure(this, QStringLiteral("会员积分"), e);
    }
    // The date returns to today on every load, dropping any date picked before.
    RQ->setDate(Clock::instance().today());
    if (!m) {
        // Failed reads and unknown members both leave all eight boxes empty, and 确定 then refuses
        // because KHBM is empty.
        for (QLineEdit* e : {KHBM, KHMC, ZJF, DXJF, SYJF, X_ZJF, X_DXJF, X_SYJF})
            e->clear();
        return;
    }
    KHBM->setText(m->BM);
    KHMC->setText(m->MC);
    // The after boxes start equal to the before boxes, so saving unchanged stores the member's
    // current figures.
    const QList<std::pair<QLineEdit*, Decimal>> figures = {
        {ZJF, m->ZJF}, {DXJF, m->DXJF}, {SYJF, m->SYJF}, {X_ZJF, m->ZJF}, {X_DXJF, m->DXJF}, {X_SYJF, m->SYJF}};
    for (const auto& [e, value] : figures)
        setFigure(e, value);
    X_ZJF->setFocus();
}

// A text that does not parse as a points figure gives a warning and puts focus back in that box,
// so the operator fixes that box first.
std::optional<Decimal> TJFXG::figure(QLineEdit* box)
{
    if (const auto value = PointsFigureValue(box->text()))
        return value;
    dialogs().message(this, Caption, QStringLiteral("请输入数字！"), MsgIcon::Warning);
    box->setFocus();
    return std::nullopt;
}

void TJFXG::setFigure(QLineEdit* box, const Decimal& value)
{
    box->setText(PointsFigureText(value));
}

bool TJFXG::X_ZJFExit()
{
    // Total and redeemed are both read before remaining is written; either failure leaves X_SYJF
    // as it was.
    const auto total = figure(X_ZJF);
    if (!total)
        return false;
    const auto redeemed = figure(X_DXJF);
    if (!redeemed)
        return false;
    setFigure(X_SYJF, RemainingFromTotal(*total, *redeemed));
    return true;
}

bool TJFXG::X_DXJFExit()
{
    // An emptied redeemed box goes back to the loaded figure: if DXJF shows "30" and X_DXJF is
    // cleared, leaving it puts "30" back before remaining is recomputed.
    if (X_DXJF->text().trimmed().isEmpty())
        X_DXJF->setText(DXJF->text());
    return X_ZJFExit();
}

bool TJFXG::X_SYJFExit()
{
    // An emptied remaining box is recomputed from total and redeemed instead of being read.
    if (X_SYJF->text().trimmed().isEmpty())
        return X_ZJFExit();
    const auto total = figure(X_ZJF);
    if (!total)
        return false;
    const auto remaining = figure(X_SYJF);
    if (!remaining)
        return false;
    // Here remaining is the figure kept, and redeemed is the one derived from it.
    setFigure(X_DXJF, RedeemedFromRemaining(*total, *remaining));
    return true;
}

bool TJFXG::leaveBox(QLineEdit* box)
{
    // A message shown by a rule takes the focus away from the box once more.
    if (inRule_)
        return true;
    // The flag is cleared after the rule whatever it returns, so the next real departure runs
    // again.
    inRule_ = true;
    bool ok = true;
    if (box == X_ZJF)
        ok = X_ZJFExit();
    else if (box == X_DXJF)
        ok = X_DXJFExit();
    else if (box == X_SYJF)
        ok = X_SYJFExit();
    inRule_ = false;
    return ok;
}

namespace {

bool isStockViewKey(const QKeyEvent* key)
{
    return (key->modifiers() & Qt::ControlModifier) && (key->modifiers() & Qt::KeypadModifier) &&
           key->key() == Qt::Key_0;
}

}  // namespace

bool TJFXG::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on every child, so the key is taken here and returns true, and the box never
    // types a "0".
    if (event->type() == QEvent::KeyPress && isStockViewKey(static_cast<QKeyEvent*>(event))) {
        if (DocumentHooks::instance().openStockView)
            DocumentHooks::instance().openStockView(this);
        return true;
    }
    // Only the three after boxes have a rule, and only when LeavesForAnotherControl judges the
    // focus to move to another control; leaveBox's result is not used to stop the focus here.
    if (event->type() == QEvent::FocusOut && (watched == X_ZJF || watched == X_DXJF || watched == X_SYJF) &&
        LeavesForAnotherControl(static_cast<QFocusEvent*>(event)))
        leaveBox(static_cast<QLineEdit*>(watched));
    return QWidget::eventFilter(watched, event);
}

void TJFXG::BitBtn1Click()
{
    // Zeros in all three boxes already satisfy the consistency rule, so 确定 can store a cleared
    // member without further edits.
    for (QLineEdit* e : {X_ZJF, X_DXJF, X_SYJF})
        e->setText(QStringLiteral("0"));
}

void TJFXG::BitBtn2Click()
{
    // The box the operator is leaving for the button runs its rule first.
    if (auto* box = qobject_cast<QLineEdit*>(focusWidget())) {
        // A refused figure stops the save; the rule's message has already told why.
        if (!leaveBox(box))
            return;
    }
    PointsAdjustment a;
    const auto total = figure(X_ZJF);
    if (!total)
        return;
    const auto redeemed = figure(X_DXJF);
    if (!redeemed)
        return;
    const auto remaining = figure(X_SYJF);
    if (!remaining)
        return;
    a.after = {*total, *redeemed, *remaining};
    // Figures that each parse can still disagree with one another, for example when the operator
    // typed all three without leaving a box.
    if (!PointsFiguresConsistent(a.after)) {
        dialogs().message(this, Caption, QStringLiteral("总积分减去兑现积分应该等于剩余积分！"), MsgIcon::Warning);
        return;
    }
    a.number = Edit_ID->text();
    a.date = RQ->date();
    a.memberCode = KHBM->text();
    a.memberName = KHMC->text();
    try {
        // A missing number or member goes through the same catch as a failed store, so the
        // operator sees "修改失败！" followed by this reason.
        if (a.number.isEmpty() || a.memberCode.isEmpty())
            throw DbError(QStringLiteral("没有要修改的客户。"));
        StorePointsAdjustment(db(), a);
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        dialogs().message(this, Caption,
                          reason.isEmpty() ? QStringLiteral("修改失败！") : QStringLiteral("修改失败！\n") + reason,
                          MsgIcon::Warning);
        return;
    }
    // The caller's action runs before the success message, so the member list reloads while the
    // message is still up.
    if (afterAdjustment_)
        afterAdjustment_();
    dialogs().message(this, Caption, QStringLiteral("修改成功！"), MsgIcon::Information);
    close();
}

void TJFXG::closeEvent(QCloseEvent* event)
{
    // Every opening uses its number up, whether or not an adjustment was stored.
    if (newDocument_) {
        // The flag is cleared first so the number is committed at most once per window.
        newDocument_ = false;
        try {
            CommitDocumentNumber(db(), DocumentType::PointsAdjustment, Edit_ID->text());
        } catch (const std::exception&) {
            // The next opening proposes the same number again; nothing is lost.
        }
    }
    event->accept();
}

void TJFXG::keyPressEvent(QKeyEvent* event)
{
    // This catches the key when the window itself has focus, where no child filter sees it.
    if (isStockViewKey(event)) {
        if (DocumentHooks::instance().openStockView)
            DocumentHooks::instance().openStockView(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void OpenPointsAdjustment(QWidget* from, const QString& memberCode)
{
    // With WA_DeleteOnClose the QPointer becomes null after a close, so the next call builds a
    // fresh window for the new member; while one is open, the code passed in is ignored.
    static QPointer<TJFXG> live;
    if (!live) {
        QWidget* owner = from ? from->window() : nullptr;
        live = new TJFXG(owner);
        live->setMemberCode(memberCode);
        // The flags are changed after construction, so the show below is still needed to make the
        // window appear.
        live->setWindowFlags(live->windowFlags() | Qt::Window | Qt::WindowStaysOnTopHint);
        live->setAttribute(Qt::WA_DeleteOnClose);
        // The pointer is null when `from` is not a member list, and then nothing is reloaded; it
        // also becomes null if the list closes first.
        QPointer<TBM_KH> list = qobject_cast<TBM_KH*>(from);
        live->setAfterAdjustment([list] {
            // The list's own unsaved edits are never dropped for it.
            if (list && !list->dirty())
                list->reload();
        });
        // The window is centred on the owner's screen; without an owner it keeps its default
        // position.
        if (QScreen* screen = owner ? owner->screen() : nullptr)
            live->move(screen->availableGeometry().center() - live->rect().center());
    }
    live->show();
    live->raise();
    live->activateWindow();
}

}  // namespace zq
