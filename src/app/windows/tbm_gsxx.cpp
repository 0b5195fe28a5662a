/*
 * Edits the one company record in a work-area window. loadRecord fills the boxes from
 * ReadCompanyInfo when the window is built. BitBtn1Click checks the two numbers and passes the
 * boxes to WriteCompanyInfo. Closing the window reads the record back and hands its picture and
 * name to the main window through ShellHooks. Partner codes are typed and looked up when the box
 * loses the focus, or chosen through CompanyPartnerPickers. An event filter on the focusable
 * controls runs those checks and catches Ctrl+F12, and inExit_ keeps a check's own focus changes
 * from being checked again.
 */
#include "windows/tbm_gsxx.h"

#include "data_module.h"
#include "shell/program_dir.h"
#include "shell_hooks.h"
#include "startup.h"
#include "windows/host_window.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"
#include "window_registry.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString& kCaption = HintCaption;
const QString kNoSuchCode = QStringLiteral("您所输入的编码不存在！");
const QString kXJFMessage = QStringLiteral("“消费多少元积一分”请输入1至10000之间的整数！");
const QString kTZKMessage = QStringLiteral("“全场打折”请输入0.01至1之间的折扣率（如0.9为九折）！");

QLineEdit* makeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// A number of the record as the window shows it: whole numbers without places.
QString plainNumber(const QVariant& v)
{
    // Decimal::fromVariant reads the stored value; a value it cannot read is shown as the
    // variant's own text, so the load does not fail.
    try {
        return Decimal::fromVariant(v).toPlainString();
    } catch (const std::exception&) {
        return v.toString();
    }
}

}  // namespace

// One pair of pickers for the run. Both functions stay empty until the master-data layer assigns
// them, and buildUi disables the matching "..." button when one is empty.
CompanyPartnerPickers& CompanyPartnerPickers::instance()
{
    static CompanyPartnerPickers pickers;
    return pickers;
}

// buildUi must run before loadRecord, which writes into the boxes that buildUi creates. The fixed
// size matters because the window is registered with Placement::TopLeft, which keeps the size a
// window gives itself.
TBM_GSXX::TBM_GSXX(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BM_GSXX"));
    setWindowTitle(QStringLiteral("公司信息"));
    buildUi();
    loadRecord();
    setFixedSize(540, 345);
}

void TBM_GSXX::buildUi()
{
    auto* root = new QVBoxLayout(this);

    auto* own = new QGroupBox(QStringLiteral("本单位"), this);
    auto* ownGrid = new QGridLayout(own);
    GSMC = makeEdit(own, "GSMC");
    DH = makeEdit(own, "DH");
    DZ = makeEdit(own, "DZ");
    ownGrid->addWidget(new QLabel(QStringLiteral("公司名称："), own), 0, 0);
    ownGrid->addWidget(GSMC, 0, 1);
    ownGrid->addWidget(new QLabel(QStringLiteral("电话："), own), 0, 2);
    ownGrid->addWidget(DH, 0, 3);
    ownGrid->addWidget(new QLabel(QStringLiteral("公司地址："), own), 1, 0);
    ownGrid->addWidget(DZ, 1, 1, 1, 3);
    root->addWidget(own);

    auto* defaults = new QGroupBox(QStringLiteral("默认值"), this);
    auto* grid = new QGridLayout(defaults);
    grid->setVerticalSpacing(4);
    int r = 0;

    // Fills grid row r, which is captured by reference so each call takes the next row. The row
    // holds a typed code box, a read-only name box that never takes the focus, and a "..." button;
    // the name is filled only by the lookup or by the picker.
    auto partnerRow = [&](const QString& label, QLineEdit*& code, const char* codeName, QLineEdit*& name,
                          const char* nameName, QPushButton*& pick, const char* pickName) {
        code = makeEdit(defaults, codeName);
        code->setMaximumWidth(90);
        name = makeEdit(defaults, nameName);
        name->setReadOnly(true);
        name->setFocusPolicy(Qt::NoFocus);
        pick = MakeButton(defaults, pickName, QStringLiteral("..."));
        pick->setFixedWidth(28);
        grid->addWidget(new QLabel(label, defaults), r, 0);
        auto* row = new QHBoxLayout;
        row->addWidget(code);
        row->addWidget(name, 1);
        row->addWidget(pick);
        grid->addLayout(row, r, 1, 1, 3);
        ++r;
    };
    partnerRow(QStringLiteral("默认供货商："), MR_GHS, "MR_GHS", GHSMC, "GHSMC", BitBtn3, "BitBtn3");
    partnerRow(QStringLiteral("默认客户："), MR_KH, "MR_KH", KHMC, "KHMC", BitBtn4, "BitBtn4");

    // Builds a path row of an edit and an icon button that opens a chooser. The button takes no
    // focus, so Tab skips it, and the hint label is added only when one is given.
    auto pickerRow = [&](const QString& label, QLineEdit*& edit, const char* editName, QToolButton*& image,
                         const char* imageName, QStyle::StandardPixmap icon, const QString& hint) {
        edit = makeEdit(defaults, editName);
        image = new QToolButton(defaults);
        image->setObjectName(QString::fromLatin1(imageName));
        image->setIcon(style()->standardIcon(icon));
        image->setAutoRaise(true);
        image->setFocusPolicy(Qt::NoFocus);
        image->setCursor(Qt::PointingHandCursor);
        grid->addWidget(new QLabel(label, defaults), r, 0);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(image);
        if (!hint.isEmpty())
            row->addWidget(new QLabel(hint, defaults));
        grid->addLayout(row, r, 1, 1, 3);
        ++r;
    };
    pickerRow(QStringLiteral("背景图文件："), Edit1, "Edit1", Image1, "Image1", QStyle::SP_FileDialogContentsView, {});
    pickerRow(QStringLiteral("备份位置："), Edit2, "Edit2", Image2, "Image2", QStyle::SP_DirOpenIcon,
              QStringLiteral("（请从软件安装目录内选择！）"));
    // Without the master-data layer there is no picker to show; the code can still be typed.
    BitBtn3->setEnabled(bool(CompanyPartnerPickers::instance().chooseSupplier));
    BitBtn4->setEnabled(bool(CompanyPartnerPickers::instance().chooseCustomer));
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(Image1, &QToolButton::clicked, this, [this] { Image1Click(); });
    connect(Image2, &QToolButton::clicked, this, [this] { Image2Click(); });

    XJF = makeEdit(defaults, "XJF");
    XJF->setMaximumWidth(70);
    TZK = makeEdit(defaults, "TZK");
    for (QLineEdit* e : {XJF, TZK})
        SelectFilledTextOnEntry(e);
    TZK->setMaximumWidth(70);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(new QLabel(QStringLiteral("消费"), defaults));
    numbers->addWidget(XJF);
    numbers->addWidget(new QLabel(QStringLiteral("元，积一分"), defaults));
    numbers->addSpacing(20);
    numbers->addWidget(new QLabel(QStringLiteral("全场打折："), defaults));
    numbers->addWidget(TZK);
    numbers->addWidget(new QLabel(QStringLiteral("折扣率（%）"), defaults));
    numbers->addStretch();
    grid->addLayout(numbers, r, 0, 1, 4);
    root->addWidget(defaults);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = MakeButton(this, "BitBtn1", QStringLiteral(" 保 存"));
    BitBtn2 = MakeButton(this, "BitBtn2", QStringLiteral(" 退 出"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    root->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { closeWindow(); });

    // Watches every control that can take the focus at this point, buttons included, so this must
    // follow the creation of all controls. The name boxes and icon buttons were set to Qt::NoFocus
    // above and are left out.
    for (QWidget* control : findChildren<QWidget*>())
        if (control->focusPolicy() != Qt::NoFocus)
            control->installEventFilter(this);
    InstallEnterMovesFocus(this);
}

void TBM_GSXX::loadRecord()
{
    CompanyInfo info;
    try {
        // A failed read is reported and leaves the default CompanyInfo, so the boxes come up empty
        // and the factor box shows 1.00.
        info = ReadCompanyInfo(dm().db());
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, e.message(), MsgIcon::Warning);
    }
    GSMC->setText(info.GSMC);
    DH->setText(info.DH);
    DZ->setText(info.DZ);
    Edit1->setText(info.LOG);
    Edit2->setText(info.BF);
    MR_GHS->setText(info.MR_GHS);
    GHSMC->setText(info.MR_GHSMC);
    MR_KH->setText(info.MR_KH);
    KHMC->setText(info.MR_KHMC);
    // A null XJF leaves the box empty; leaving the box then fails XJFExit, which puts 1 back.
    XJF->setText(info.XJF.isNull() ? QString() : plainNumber(info.XJF));
    // An empty factor counts as 1 (no discount).
    QString factor = QStringLiteral("1.00");
    if (!info.TZK.isNull()) {
        try {
            // Shown with two places, e.g. a stored 0.9 appears as 0.90.
            factor = Decimal::fromVariant(info.TZK).toString(2);
        } catch (const std::exception&) {
            factor = info.TZK.toString();  // shown as it is, so the operator can correct it
        }
    }
    TZK->setText(factor);
}

bool TBM_GSXX::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting the ShortcutOverride makes Qt deliver Ctrl+F12 to the focused control as a key
    // press instead of firing a shortcut elsewhere; that key press is caught just below.
    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl+F12 belongs to this window while it has the focus, not to the main window.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F12 && (key->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F12 && (key->modifiers() & Qt::ControlModifier)) {
            openSqlConsole();
            return true;
        }
    }
    // Focus lost by a hidden window is not checked. While inExit_ is set, the focus changes caused
    // by a check's own message box and by its setFocus back to the box are skipped, so they do not
    // raise a second message.
    if (event->type() == QEvent::FocusOut && isVisible() && !inExit_) {
        // Switching to another window or opening a menu is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == MR_GHS)
                MR_GHSExit();
            else if (watched == MR_KH)
                MR_KHExit();
            else if (watched == XJF)
                XJFExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Catches Ctrl+F12 when the key reaches the window itself rather than a watched control.
void TBM_GSXX::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12 && (event->modifiers() & Qt::ControlModifier)) {
        openSqlConsole();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TBM_GSXX::openSqlConsole()
{
    // The console lives for the whole run once created (at start, or on its first
    // use here); it is shown, never waited for.
    const QString console = QStringLiteral("TSQL_YJ");
    WindowRegistry& registry = WindowRegistry::instance();
    // Looks in order for the startup copy, then a live window in the registry, then a new one from
    // the registry's factory. A new one is recorded as live so the next Ctrl+F12 reuses it; if no
    // console is registered, nothing opens.
    QWidget* window = StartupDialog(console);
    if (!window)
        window = registry.live(console);
    if (!window && registry.has(console)) {
        window = registry.factory(console)();
        if (window)
            registry.setLive(console, window);
    }
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void TBM_GSXX::Image1Click()
{
    const QString chosen = dialogs().openFile(this, QStringLiteral("背景图文件"), ProgramDir(),
                                              QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif);;所有文件 (*)"));
    if (chosen.isEmpty())
        return;
    // Backslashes become slashes before the file name is taken, e.g. D:\pics\shop.jpg gives
    // shop.jpg; the box gets that bare name whether or not a copy was made.
    const QString name = QFileInfo(QString(chosen).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // The record names the picture relative to the program folder: a picture chosen
    // elsewhere is copied there, unless the folder already holds one of that name.
    const QString target = QDir(ProgramDir()).filePath(name);
    if (QFileInfo::exists(chosen) && !QFileInfo::exists(ResolvePath(name)))
        QFile::copy(chosen, target);
    Edit1->setText(name);
}

void TBM_GSXX::Image2Click()
{
    QString folder = dialogs().chooseFolder(this, QStringLiteral("请指定存放位置"), ProgramDir());
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += folder.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    Edit2->setText(folder);
}

// An empty code means no default and passes. A found code fills the name box. A database error is
// reported and fails without touching the boxes. An unknown code is reported, both boxes are
// cleared and the focus goes back to the code box.
bool TBM_GSXX::lookUpPartner(Partner partner, QLineEdit* code, QLineEdit* name)
{
    const QString text = code->text();
    if (text.isEmpty())
        return true;
    std::optional<QString> found;
    try {
        found = PartnerName(dm().db(), partner, text);
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, e.message(), MsgIcon::Warning);
        return false;
    }
    if (found) {
        name->setText(*found);
        return true;
    }
    inExit_ = true;
    dialogs().message(this, kCaption, kNoSuchCode, MsgIcon::Information);
    code->clear();
    name->clear();
    code->setFocus(Qt::OtherFocusReason);
    inExit_ = false;
    return false;
}

void TBM_GSXX::pickPartner(const CompanyPartnerPickers::Picker& picker, QLineEdit* code, QLineEdit* name)
{
    if (!picker)
        return;
    // The pickers receive "TGSXX" as the caller tag. A picker closed without a choice leaves both
    // boxes as they were, and a choice fills both without a further lookup.
    const std::optional<PartnerChoice> chosen = picker(this, QStringLiteral("TGSXX"));
    if (!chosen)
        return;
    code->setText(chosen->code);
    name->setText(chosen->name);
}

void TBM_GSXX::BitBtn3Click()
{
    pickPartner(CompanyPartnerPickers::instance().chooseSupplier, MR_GHS, GHSMC);
}

void TBM_GSXX::BitBtn4Click()
{
    pickPartner(CompanyPartnerPickers::instance().chooseCustomer, MR_KH, KHMC);
}

bool TBM_GSXX::MR_GHSExit()
{
    return lookUpPartner(Partner::Supplier, MR_GHS, GHSMC);
}

bool TBM_GSXX::MR_KHExit()
{
    return lookUpPartner(Partner::Customer, MR_KH, KHMC);
}

bool TBM_GSXX::XJFExit()
{
    // Any text that is not a whole number from 1 to 10000 fails, e.g. 0, 1.5 or an empty box; the
    // box is then reset to 1 and gets the focus back.
    if (ParsePointsAmount(XJF->text()))
        return true;
    inExit_ = true;
    dialogs().message(this, kCaption, kXJFMessage, MsgIcon::Information);
    XJF->setText(QStringLiteral("1"));
    XJF->setFocus(Qt::OtherFocusReason);
    inExit_ = false;
    return false;
}

bool TBM_GSXX::BitBtn1Click()
{
    // Numbers first: a box that holds no valid number stores nothing at all.
    const std::optional<int> xjf = ParsePointsAmount(XJF->text());
    if (!xjf) {
        inExit_ = true;
        dialogs().message(this, kCaption, kXJFMessage, MsgIcon::Warning);
        XJF->setFocus(Qt::OtherFocusReason);
        inExit_ = false;
        return false;
    }
    const std::optional<Decimal> tzk = ParseDiscountFactor(TZK->text());
    if (!tzk) {
        inExit_ = true;
        dialogs().message(this, kCaption, kTZKMessage, MsgIcon::Warning);
        TZK->setFocus(Qt::OtherFocusReason);
        inExit_ = false;
        return false;
    }
    // Only the two numbers are checked here; partner codes and names are stored as the boxes show
    // them, and they are checked only when a code box loses the focus.
    CompanyInfo info;
    info.GSMC = GSMC->text();
    info.DZ = DZ->text();
    info.DH = DH->text();
    info.MR_GHS = MR_GHS->text();
    info.MR_GHSMC = GHSMC->text();
    info.MR_KH = MR_KH->text();
    info.MR_KHMC = KHMC->text();
    info.LOG = Edit1->text();
    info.BF = Edit2->text();
    try {
        // The checked numbers go as arguments, so info.XJF and info.TZK stay null here.
        WriteCompanyInfo(dm().db(), info, *xjf, *tzk);
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, e.message(), MsgIcon::Error);
        return false;
    }
    dialogs().message(this, kCaption, QStringLiteral("保存成功！    "), MsgIcon::Information);
    return true;
}

// Reads the record from the database, not from the boxes, so typing that was never saved does not
// reach the main window.
void TBM_GSXX::ApplyCompanyLook()
{
    CompanyInfo info;
    try {
        info = ReadCompanyInfo(dm().db());
    } catch (const DbError&) {
        // No record: an empty picture name, which the main window answers with its fallback.
    }
    // The main window loads the picture, or falls back to "image.jpg" and says
    // "背景图片路径不正确" when it cannot; the heading follows a picture that loaded.
    if (ShellHooks::instance().applyCompanyLook)
        ShellHooks::instance().applyCompanyLook(CompanyPicturePath(info), info.GSMC);
}

void TBM_GSXX::closeEvent(QCloseEvent* event)
{
    // The program's close only asks; the look is applied when the window itself closes.
    if (!IsCloseQuery(event))
        ApplyCompanyLook();
    // The close is always accepted; typing that was not saved is dropped without a question.
    event->accept();
}

// Closes the work-area frame when there is one, so the frame goes with the window, as
// CloseHostWindow does.
void TBM_GSXX::closeWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

}  // namespace zq
