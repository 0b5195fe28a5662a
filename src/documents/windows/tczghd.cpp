#include "ui/window_habits.h"
#include "windows/tczghd.h"

#include "add_member.h"
#include "db/search_text.h"
#include "reservation_check.h"
#include "cash_drawer.h"
#include "customer_account.h"
#include "data_module.h"
#include "document_numbering.h"
#include "picker_tags.h"
#include "print_templates.h"
#include "report/report_dataset.h"
#include "rental_customer.h"
#include "rental_document.h"
#include "rights.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "shell/program_dir.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "windows/pickers.h"
#include "windows/tbm_tp.h"
#include "windows/tformczdtx.h"
#include "windows/ttjkh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

namespace zq {

namespace {

const QString Caption = QStringLiteral("提示");
const QString LineTag = QStringLiteral("tczghd");
const QString CustomerTag = QStringLiteral("TCZGHD");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString Cash = QStringLiteral("现金");
const QString StoredValue = QStringLiteral("充值金额");
// The columns only right 14 may type in, shaded as 3-D light for the others.
const char* const PriceColumns[] = {"LSJ", "CBJJ", "YJ", "TS"};
const QColor Shaded(0xE3, 0xE3, 0xE3);

bool is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QDateEdit* makeDateBox(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(DateFormat);
    d->setCalendarPopup(true);
    d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("2026-01-15")) + 48);
    return d;
}

QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

Decimal money(const QVariant& v)
{
    try {
        return Decimal::fromVariant(v);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

DocumentKind RentalKind()
{
    DocumentKind k;
    k.windowClass = QStringLiteral("Tczghd");
    k.caption = QStringLiteral("出租、归还单");
    k.menuItem = QStringLiteral("YW_CZGHD");
    k.tables = {RentalHeaderTable, RentalLineTable, DocumentType::Rental};
    k.templateCode = QStringLiteral("czghd");
    k.partner = PartnerKind::Customer;
    k.newSkipsUsedNumbers = true;
    k.cancelNeedsRight12 = false;
    k.lostLinesCheck = true;
    k.printNeedsApproval = true;
    k.colourSizePickLists = false;
    k.scanQuantityRule = false;
    k.scanClearsWhenNotFound = true;
    k.deleteRefusal = QStringLiteral("当前单据已“收款确认”不能删除！");
    k.pickerTags = {LineTag, CustomerTag};
    return k;
}

Tczghd::Tczghd(QWidget* parent) : DocumentForm(RentalKind(), parent)
{
    buildRentalControls();
    finishSetup();
    AddMemberSinks::instance().add(CustomerTag, {this, [this](const QString& code) {
                                                     partnerCodeBox()->setText(code);
                                                     // The new member's own code: found exactly.
                                                     picked_ = true;
                                                     LookupCustomer();
                                                 }});
}

Tczghd::~Tczghd()
{
    AddMemberSinks::instance().remove(CustomerTag, this);
}

void Tczghd::buildRentalControls()
{
    // Tool bar: the customer's account.
    E_zhye = HeaderBox(this, "E_zhye", true);
    E_zhqk = HeaderBox(this, "E_zhqk", true);
    toolBar()->addWidget(HeaderCaption(this, QStringLiteral("账户余额：")));
    toolBar()->addWidget(E_zhye);
    toolBar()->addWidget(HeaderCaption(this, QStringLiteral("账户欠款：")));
    toolBar()->addWidget(E_zhqk);

    // The customer group and the charging boxes.
    QGridLayout* g = headerGrid();
    auto* group = new QGroupBox(QStringLiteral("客户资料"), this);
    auto* cg = new QGridLayout(group);
    KHBZR = HeaderBox(group, "KHBZR", false);
    KHQT = makeDateBox(group, "KHQT");
    HYLX = HeaderBox(group, "HYLX", true);
    HYLX->setEnabled(false);
    T_YXQZ = HeaderBox(group, "T_YXQZ", true);
    T_YXQZ->setEnabled(false);
    TTJKH = new QToolButton(group);
    TTJKH->setObjectName(QStringLiteral("TTJKH"));
    TTJKH->setText(QStringLiteral("添加新客户"));
    ZJRQ = makeDateBox(group, "DBDateTimeEditEh3");
    GHRQ = makeDateBox(group, "DBDateTimeEditEh1");
    ComboBox1 = comboBox(group, "ComboBox1", DiscountEntries());
    ComboBox1->setEditable(true);  // the walk-in rule shows "0"
    ComboBox1->lineEdit()->setReadOnly(true);
    SFFS = comboBox(group, "SFFS", {RentalTimedMode, RentalPerRentalMode});
    ComboBox2 = comboBox(group, "ComboBox2", WriteOffEntries());
    QStringList hours;
    for (int h = 0; h < 24; ++h)
        hours << QString::number(h);
    ComboBox3 = comboBox(group, "ComboBox3", hours);
    Edit2 = HeaderBox(group, "Edit2", true);
    Button2 = MakeToolButton(group, QStringLiteral("Button2"), QStringLiteral("自动计时"));
    cg->addWidget(HeaderCaption(group, QStringLiteral("电话：")), 0, 0);
    cg->addWidget(KHBZR, 0, 1);
    cg->addWidget(HeaderCaption(group, QStringLiteral("婚期：")), 0, 2);
    cg->addWidget(KHQT, 0, 3);
    cg->addWidget(HeaderCaption(group, QStringLiteral("会员类型：")), 0, 4);
    cg->addWidget(HYLX, 0, 5);
    cg->addWidget(HeaderCaption(group, QStringLiteral("有效期至：")), 0, 6);
    cg->addWidget(T_YXQZ, 0, 7);
    cg->addWidget(TTJKH, 0, 8);
    cg->addWidget(HeaderCaption(group, QStringLiteral("租借日期：")), 1, 0);
    cg->addWidget(ZJRQ, 1, 1);
    cg->addWidget(HeaderCaption(group, QStringLiteral("归还日期：")), 1, 2);
    cg->addWidget(GHRQ, 1, 3);
    cg->addWidget(HeaderCaption(group, QStringLiteral("选择折扣：")), 1, 4);
    cg->addWidget(ComboBox1, 1, 5);
    cg->addWidget(HeaderCaption(group, QStringLiteral("收费方式：")), 1, 6);
    cg->addWidget(SFFS, 1, 7);
    cg->addWidget(HeaderCaption(group, QStringLiteral("抹零至：")), 2, 0);
    cg->addWidget(ComboBox2, 2, 1);
    cg->addWidget(HeaderCaption(group, QStringLiteral("超过几点增加一天：")), 2, 2);
    cg->addWidget(ComboBox3, 2, 3);
    cg->addWidget(HeaderCaption(group, QStringLiteral("当前时间：")), 2, 4);
    cg->addWidget(Edit2, 2, 5);
    cg->addWidget(Button2, 2, 6);
    g->addWidget(group, 2, 0, 1, 8);
    auto* hints = new QLabel(QStringLiteral("选择客户：F2    出租(归还)审核：/或F5    新  增：F1    快捷选择：F3或Home    "
                                            "收款：F12    修改租金：F11    修改押金：F10    删除行：Delete"),
                             this);
    hints->setWordWrap(true);
    g->addWidget(hints, 3, 0, 1, 8);

    bindText(KHBZR, QStringLiteral("KHBZR"));
    bindDate(KHQT, QStringLiteral("KHQT"));
    bindText(HYLX, QStringLiteral("HYLX"));
    bindText(T_YXQZ, QStringLiteral("YXQZ"));
    bindDate(ZJRQ, QStringLiteral("ZJRQ"));
    bindDate(GHRQ, QStringLiteral("GHRQ"));
    bindCombo(SFFS, QStringLiteral("SFFS"));

    // The scan box's hint and the unapproved list.
    if (scanBox()) {
        scanBox()->setPlaceholderText(QStringLiteral("可直接输入编码、条码、简拼进行方便选择！"));
        scanBox()->setToolTip(scanBox()->placeholderText());
    }
    BitBtn2 = MakeToolButton(this, QStringLiteral("BitBtn2"), QStringLiteral("未审核单据列表(F6)"));
    g->addWidget(BitBtn2, 3, 8);

    // Money area: display-only boxes, the amount box, the method and the six stages.
    auto* moneyGrid = new QGridLayout;
    const auto addMoney = [&](const char* label, const char* name, const char* field, int row, int col) {
        QLineEdit* e = HeaderBox(this, name, true);
        moneyGrid->addWidget(HeaderCaption(this, QString::fromUtf8(label)), row, col);
        moneyGrid->addWidget(e, row, col + 1);
        bindMoney(e, QString::fromLatin1(field));
        return e;
    };
    addMoney("预约收款：", "YYSK", "YYSK", 0, 0);
    addMoney("出租收款：", "SS", "SS", 0, 2);
    addMoney("归还结款：", "QXSK", "QXSK", 0, 4);
    addMoney("应收合计：", "YS", "YS", 1, 0);
    addMoney("其中包括：押金", "YSYJ", "YSYJ", 1, 2);
    addMoney("元、租金", "YSZJ", "YSZJ", 1, 4);
    moneyGrid->addWidget(new QLabel(QStringLiteral("元"), this), 1, 6);
    addMoney("已收：", "DB_SSJE", "SSJE", 2, 0);
    addMoney("未付：", "DB_WFJE", "QK", 2, 2);
    QLineEdit* qkyy = HeaderBox(this, "DB_QKYY", true);
    QLineEdit* qkxs = HeaderBox(this, "DB_QKXS", true);
    qkyy->hide();
    qkxs->hide();
    bindText(qkyy, QStringLiteral("QK_YY"));
    bindText(qkxs, QStringLiteral("QK_XS"));
    Edit1 = HeaderBox(this, "Edit1", false);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), Edit1));
    MakeMoneyBox(Edit1);
    TSKFS = comboBox(this, "TSKFS", {Cash, StoredValue});
    moneyGrid->addWidget(HeaderCaption(this, QStringLiteral("收  款：")), 3, 0);
    moneyGrid->addWidget(Edit1, 3, 1);
    moneyGrid->addWidget(HeaderCaption(this, QStringLiteral("收款方式：")), 3, 2);
    moneyGrid->addWidget(TSKFS, 3, 3);
    moneyGrid->addWidget(HeaderCaption(this, QStringLiteral("本单应收押金为：")), 3, 4);
    Label11 = new QLabel(this);
    Label11->setObjectName(QStringLiteral("Label11"));
    moneyGrid->addWidget(Label11, 3, 5);
    moneyGrid->addWidget(new QLabel(QStringLiteral("注：退还押金时请在 [收款] 内填写负数！"), this), 4, 0, 1, 6);

    // The six stage buttons; the shape's approve and cancel buttons are "出租审核"/"取消出租".
    QHBoxLayout* bar = approvalBar();
    bar->removeWidget(approveButton());
    bar->removeWidget(cancelButton());
    BitBtn_YY = MakeToolButton(this, QStringLiteral("BitBtn_YY"), QStringLiteral("预约审核"), bar);
    BitBtn_FYY = MakeToolButton(this, QStringLiteral("BitBtn_FYY"), QStringLiteral("取消预约"), bar);
    approveButton()->setText(QStringLiteral("出租审核"));
    cancelButton()->setText(QStringLiteral("取消出租"));
    // The shape's single approval is not this document's: each button runs its stage.
    disconnect(approveButton(), nullptr, this, nullptr);
    disconnect(cancelButton(), nullptr, this, nullptr);
    bar->addWidget(approveButton());
    bar->addWidget(cancelButton());
    BitBtn_qx = MakeToolButton(this, QStringLiteral("BitBtn_qx"), QStringLiteral("归还审核"), bar);
    BitBtn_fqx = MakeToolButton(this, QStringLiteral("BitBtn_fqx"), QStringLiteral("取消归还"), bar);
    CheckBox3 = new QCheckBox(QStringLiteral("显示预览图"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    bar->addWidget(CheckBox3);
    Panel5 = new QLabel(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedSize(160, 160);
    Panel5->setAlignment(Qt::AlignCenter);
    Panel5->setFrameShape(QFrame::StyledPanel);
    auto* moneyRow = new QHBoxLayout;
    moneyRow->addLayout(moneyGrid, 1);
    moneyRow->addWidget(Panel5);
    if (auto* outer = qobject_cast<QBoxLayout*>(layout()))
        outer->insertLayout(outer->indexOf(bar), moneyRow);

    // Settings of the window: write-off, hour, picture.
    {
        const QSignalBlocker b2(ComboBox2), b3(ComboBox3), b4(CheckBox3);
        ComboBox2->setCurrentText(ReadSetting(settings::xsd_ML));
        ComboBox3->setCurrentText(ReadSetting(settings::xsd_TSJ));
        CheckBox3->setChecked(SettingIsT(settings::xsd_YLTP));
    }
    Panel5->setVisible(CheckBox3->isChecked());

    // Events.
    QLineEdit* code = partnerCodeBox();
    connect(code, &QLineEdit::textChanged, this, [this](const QString&) {
        lookedUp_ = false;
        const bool locked = rentedFlag_;
        partnerCodeBox()->setReadOnly(false);
        if (auto* picker = findChild<QToolButton*>(QStringLiteral("khxz")))
            picker->setEnabled(!locked && header().isOpen());
    });
    connect(code, &QLineEdit::editingFinished, this, [this] {
        if (partnerCodeBox()->text().isEmpty() || lookedUp_)
            return;
        picked_ = false;
        LookupCustomer();
    });
    connect(partnerNameBox(), &QLineEdit::textChanged, this, [this] { ShowCustomerAccount(); });
    connect(TTJKH, &QToolButton::clicked, this, [this] {
        if (header().isOpen())
            ShowAddMember(this, CustomerTag);
    });
    connect(ZJRQ, &QDateEdit::editingFinished, this, [this] { datesLeft(ZJRQ); });
    connect(GHRQ, &QDateEdit::editingFinished, this, [this] { datesLeft(GHRQ); });
    connect(SFFS, &QComboBox::currentTextChanged, this, [this](const QString& mode) {
        if (!header().isOpen())
            return;
        WriteSetting(settings::CZGHD_SFFS, mode);
        applyModeToLines();
    });
    connect(ComboBox1, &QComboBox::textActivated, this, [this](const QString& entry) { applyDiscount(entry); });
    connect(ComboBox2, &QComboBox::textActivated, this,
            [](const QString& entry) { WriteSetting(settings::xsd_ML, entry); });
    connect(ComboBox3, &QComboBox::textActivated, this,
            [](const QString& entry) { WriteSetting(settings::xsd_TSJ, entry); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        WriteSetting(settings::xsd_YLTP, on ? QStringLiteral("T") : QStringLiteral("F"));
        Panel5->setVisible(on);
    });
    connect(Button2, &QToolButton::clicked, this, &Tczghd::Button2Click);
    connect(BitBtn2, &QToolButton::clicked, this, [] {
        if (DocumentHooks::instance().showUnapprovedList)
            DocumentHooks::instance().showUnapprovedList(QStringLiteral("BB_CZGHDCX"));
    });
    BitBtn2->setEnabled(bool(DocumentHooks::instance().showUnapprovedList));
    const std::pair<QToolButton*, RentalStage> stages[] = {
        {BitBtn_YY, RentalStage::Reserve},       {BitBtn_FYY, RentalStage::CancelReserve},
        {approveButton(), RentalStage::Rent},    {cancelButton(), RentalStage::CancelRent},
        {BitBtn_qx, RentalStage::Return},        {BitBtn_fqx, RentalStage::CancelReturn},
    };
    for (const auto& [button, stage] : stages) {
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, [this, stage = stage] { runStage(stage); });
    }
    TTJKH->setEnabled(false);
}

// ---- rights --------------------------------------------------------------------------

void Tczghd::showEvent(QShowEvent* event)
{
    DocumentForm::showEvent(event);
    applyRights();
}

void Tczghd::applyRights()
{
    bool right14 = false;
    try {
        right14 = CurrentOperatorHasRight(QStringLiteral("14"));
    } catch (const std::exception&) {
        right14 = false;
    }
    if (grid()) {
        for (const char* f : PriceColumns) {
            const QString field = QString::fromLatin1(f);
            grid()->setColumnReadOnly(field, !right14 || is(field, "CBJJ"));
            grid()->setColumnBackground(field, right14 ? grid()->view()->palette().color(QPalette::Base) : Shaded);
        }
    }
    ComboBox1->setEnabled(right14);
    QStringList methods{Cash};
    if (right14) {
        try {
            Statement s = db().prepare(QStringLiteral("SELECT MC FROM bm_skfs ORDER BY rowid"));
            while (s.step())
                methods << s.value(0).toString();
        } catch (const std::exception&) {
            // Without the table the cash entry stays.
        }
    } else {
        methods << StoredValue;
    }
    const QString current = TSKFS->currentText();
    TSKFS->clear();
    TSKFS->addItems(methods);
    TSKFS->setCurrentText(methods.contains(current) ? current : Cash);
}

// ---- grid ---------------------------------------------------------------------------

void Tczghd::configureLineGrid(DataGrid& grid)
{
    const QList<std::pair<const char*, const char*>> columns = {
        {"SPBM", "商品编码"}, {"SPMC", "商品名称"}, {"TXM", "条形码"},     {"DW", "单位"},
        {"SCPH", "颜色"},     {"SCPH1", "尺码"},    {"LSJ", "零售价"},     {"CBJJ", "物品价格"},
        {"YJ", "押金"},       {"ZJ", "租金"},       {"KCSL", "库存数量"},  {"SL", "租赁数量"},
        {"TS", "时间（天）"}, {"ZZJ", "租金合计"},  {"BZ", "备注"},
    };
    setLineColumns(grid, columns);
    grid.setColumnHidden(QStringLiteral("TXM"));
    grid.setColumnHidden(QStringLiteral("CBJJ"));
    for (const char* f : {"SPMC", "DW", "CBJJ", "KCSL"})
        grid.setColumnReadOnly(QString::fromLatin1(f));
    for (const char* f : {"CBJJ", "LSJ", "YJ", "ZJ", "ZZJ"})
        grid.setNumberFormat(QString::fromLatin1(f), QStringLiteral("#0.00"));
    grid.setEditButton(QStringLiteral("SPBM"));
    connect(&grid, &DataGrid::editButtonClicked, this, [this](int, int) { chooseStockForLine(); });
    grid.setFooterVisible(true);
    grid.setFooterText(QStringLiteral("SPBM"), QStringLiteral("合 计："));
    grid.setFooterSum(QStringLiteral("YJ"));
    grid.setFooterSum(QStringLiteral("ZZJ"));
    connect(grid.view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < lines().rowCount())
            showPicture(lines().value(index.row(), QStringLiteral("SPBM")).toString());
    });
    connect(grid.view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < lines().rowCount())
            OpenPictureWindow(lines().value(index.row(), QStringLiteral("SPBM")).toString(), QStringLiteral("CZGHD"));
    });
}

void Tczghd::installLineChecks()
{
    // Quantity above 0, days not below 0, numbers only: else the cell keeps its value.
    struct Check {
        const char* field;
        bool zeroAllowed;
    };
    for (const Check c : {Check{"SL", false}, Check{"TS", true}}) {
        const bool zeroAllowed = c.zeroAllowed;
        lines().setTextCheck(QString::fromLatin1(c.field), [this, zeroAllowed](int, const QString& typed) {
            const std::optional<Decimal> v = Decimal::parse(typed.trimmed());
            if (!v || (zeroAllowed ? v->isNegative() : *v <= 0)) {
                dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的数值！").arg(typed), MsgIcon::Warning);
                return false;
            }
            return true;
        });
    }
}

// ---- loading and new documents -----------------------------------------------------

void Tczghd::afterLoad()
{
    installLineChecks();
    const QDate today = Clock::instance().today();
    if (state().newDocument && header().isOpen()) {
        setHeaderValue(QStringLiteral("ZJRQ"), today.toString(DateFormat));
        setHeaderValue(QStringLiteral("GHRQ"), today.addDays(1).toString(DateFormat));
        setHeaderValue(QStringLiteral("SFFS"), ReadSetting(settings::CZGHD_SFFS));
        // A fresh header holds no card of an earlier customer.
        Label11->clear();
    }
    setLabel11();
    lastZJRQ_ = ZJRQ->date();
    lastGHRQ_ = GHRQ->date();
    if (header().isOpen() && rentedFlag_ && !quietLoad_ && GHRQ->date() != today && SFFS->currentText() == RentalTimedMode &&
        dialogs().ask(this, Caption, QStringLiteral("归还日期不是今天日期 是否自动修改？"), Buttons::YesNo,
                      MsgIcon::Question) == Answer::Yes)
        Button2Click();
    Edit2->setText(QString::number(Clock::instance().now().time().hour()));
    TSKFS->setCurrentText(Cash);
    if (header().isOpen() && !rentedFlag_)
        partnerNameBox()->setEnabled(true);
    ShowCustomerAccount();
}

void Tczghd::setLabel11()
{
    if (!rentedFlag_) {
        Label11->clear();
        return;
    }
    const Decimal rest = money(headerValue(QStringLiteral("YSZJ"))) - money(headerValue(QStringLiteral("YYSK"))) -
                         money(headerValue(QStringLiteral("SS")));
    Label11->setText(FormatMoney(rest));
}

void Tczghd::newDocumentDefaults()
{
    partnerNameBox()->setEnabled(true);
    if (SettingIsT(settings::xsd_KH_SK))
        partnerCodeBox()->setFocus();
    else if (scanBox())
        scanBox()->setFocus();
    walkInRule();
    ShowCustomerAccount();
}

void Tczghd::walkInRule()
{
    QLineEdit* name = partnerNameBox();
    if (partnerCodeBox()->text() == WalkInCustomerCode && !rentedFlag_) {
        name->setReadOnly(false);
        name->setEnabled(true);
        name->setFocus();
        ComboBox1->setCurrentText(QStringLiteral("0"));
    } else {
        name->setReadOnly(true);
        name->setEnabled(false);
    }
}

// ---- customer ---------------------------------------------------------------------

void Tczghd::choosePartner()
{
    if (!header().isOpen())
        return;
    CustomerPickerTag = CustomerTag;
    ShowCustomerPicker(CustomerTag);
    picked_ = true;
    LookupCustomer();
}

void Tczghd::LookupCustomer()
{
    if (!header().isOpen())
        return;
    QLineEdit* code = partnerCodeBox();
    const QString text = code->text().trimmed();
    lookedUp_ = true;
    QList<QVariantMap> rows;
    try {
        rows = FindRentalCustomers(db(), text, text == WalkInCustomerCode || picked_);
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    picked_ = false;
    if (rows.isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("您所输入的编码不存在！"), MsgIcon::Warning);
        code->setText(QString());
        partnerNameBox()->setText(QString());
        code->setFocus();
        walkInRule();
        return;
    }
    if (rows.size() > 1) {
        code->setText(QString());
        lookedUp_ = true;
        CustomerPickerTag = CustomerTag;
        ShowCustomerPicker(CustomerTag, text);
        lookedUp_ = true;
        walkInRule();
        ShowCustomerAccount();
        return;
    }
    const RentalCustomerFields f = RentalCustomerFieldsOf(rows.first());
    code->setText(f.KHBM);
    lookedUp_ = true;
    partnerNameBox()->setText(f.KHMC);
    if (f.KHBZR)
        KHBZR->setText(*f.KHBZR);
    HYLX->setText(f.HYLX);
    T_YXQZ->setText(f.YXQZ);
    if (TimeCardRunOut(f, Clock::instance().today())) {
        dialogs().message(this, Caption, QStringLiteral("当前会员为限时会员并且到期！"), MsgIcon::Warning);
        if (f.KHBM != WalkInCustomerCode) {
            code->setText(WalkInCustomerCode);
            LookupCustomer();
            return;
        }
        // The walk-in itself carries a run-out card: it stays the walk-in, without the
        // card (looking it up again would never end).
        HYLX->clear();
        T_YXQZ->clear();
    }
    if (f.KHQT) {
        const QDate date = QDate::fromString(*f.KHQT, DateFormat);
        if (date.isValid())
            KHQT->setDate(date);
        else
            setHeaderValue(QStringLiteral("KHQT"), *f.KHQT);
    }
    walkInRule();
    ShowCustomerAccount();
}

void Tczghd::ShowCustomerAccount()
{
    CustomerAccountTexts t;
    try {
        t = CustomerAccountOf(db(), partnerCodeBox()->text());
    } catch (const std::exception&) {
        // No account to show: "0".
    }
    E_zhye->setText(t.ZHYE);
    E_zhqk->setText(t.ZHQK);
}

// ---- stage buttons ---------------------------------------------------------------

void Tczghd::refreshExtraControls(bool approved)
{
    Q_UNUSED(approved);
    RentalFlags flags;
    const bool open = header().isOpen() && !number().isEmpty();
    if (open) {
        try {
            flags = ReadRentalFlags(db(), number());
        } catch (const std::exception&) {
            flags = {};
        }
    }
    rentedFlag_ = flags.rented;
    const RentalButtons b = RentalButtonsFor(flags);
    BitBtn_YY->setEnabled(open && b.reserve);
    BitBtn_FYY->setEnabled(open && b.cancelReserve);
    approveButton()->setEnabled(open && b.rent);
    cancelButton()->setEnabled(open && b.cancelRent);
    BitBtn_qx->setEnabled(open && b.giveBack);
    BitBtn_fqx->setEnabled(open && b.cancelGiveBack);
    TTJKH->setEnabled(open && !b.entryLocked);
    if (b.entryLocked)
        partnerNameBox()->setEnabled(false);
    else
        walkInRule();
    ShowCustomerAccount();
}

QString Tczghd::deleteRefusalText()
{
    return RentalDeleteRefusal(db(), number());
}

// ---- lines -----------------------------------------------------------------------

void Tczghd::lineDefaults(int row)
{
    // A line takes its colour and size from the chosen stock row.
    Q_UNUSED(row);
}

RentalLineRules Tczghd::rules() const
{
    RentalTerms t;
    t.timed = SFFS->currentText() == RentalTimedMode;
    t.timeCard = HYLX->text() == RentalTimeCard;
    t.writeOff = ComboBox2->currentText();
    t.goodsDeposit = [](const QString& spbm) { return money(RentalGoodsRow(db(), spbm).value(QStringLiteral("YJ"))); };
    return RentalLineRules(t);
}

RentalLine Tczghd::lineAt(int row) const
{
    const RecordSet& mx = const_cast<Tczghd*>(this)->lines();
    RentalLine l;
    l.SPBM = mx.value(row, QStringLiteral("SPBM")).toString();
    l.SL = money(mx.value(row, QStringLiteral("SL")));
    l.TS = money(mx.value(row, QStringLiteral("TS")));
    l.YJ = money(mx.value(row, QStringLiteral("YJ")));
    l.ZJ = money(mx.value(row, QStringLiteral("ZJ")));
    l.ZZJ = money(mx.value(row, QStringLiteral("ZZJ")));
    return l;
}

void Tczghd::writeLine(int row, const RentalLine& l)
{
    RecordSet& mx = lines();
    mx.setValue(row, QStringLiteral("SL"), l.SL.toDouble());
    mx.setValue(row, QStringLiteral("TS"), l.TS.toDouble());
    mx.setValue(row, QStringLiteral("YJ"), l.YJ.toDouble());
    mx.setValue(row, QStringLiteral("ZJ"), l.ZJ.toDouble());
    mx.setValue(row, QStringLiteral("ZZJ"), l.ZZJ.toDouble());
}

void Tczghd::lineFieldSet(int row, const QString& field)
{
    if (is(field, "SPBM")) {
        fillLine(row);
        return;
    }
    if (!is(field, "SL") && !is(field, "TS") && !is(field, "ZJ"))
        return;
    const RentalLineRules r = rules();
    RentalLine l = lineAt(row);
    if (is(field, "SL"))
        r.setSL(l, l.SL);
    else if (is(field, "TS"))
        r.setTS(l, l.TS);
    else
        r.setZJ(l, l.ZJ);
    writeLine(row, l);
}

void Tczghd::removeLine(int row)
{
    if (lines().deleteRow(row))
        updateTotals();
}

void Tczghd::fillLine(int row)
{
    RecordSet& mx = lines();
    const QString code = mx.value(row, QStringLiteral("SPBM")).toString();
    if (code.isEmpty())
        return;
    try {
        const int days = RentalDays(ZJRQ->date(), GHRQ->date());
        const auto stock = RentalStockRow(db(), code, mx.value(row, QStringLiteral("SCPH")).toString(),
                                          mx.value(row, QStringLiteral("SCPH1")).toString());
        if (!stock) {
            dialogs().message(this, Caption, QStringLiteral("您输入的编码不存在！"), MsgIcon::Warning);
            removeLine(row);
            return;
        }
        const QVariantMap goods = RentalGoodsRow(db(), code);
        mx.setValue(row, QStringLiteral("ID"), number());
        mx.setValue(row, QStringLiteral("SPMC"), goods.value(QStringLiteral("MC")));
        mx.setValue(row, QStringLiteral("DW"), goods.value(QStringLiteral("DW")));
        mx.setValue(row, QStringLiteral("CBJJ"), stock->value(QStringLiteral("CBJJ")));
        mx.setValue(row, QStringLiteral("LSJ"), goods.value(QStringLiteral("LSJ")));
        mx.setValue(row, QStringLiteral("KCSL"), stock->value(QStringLiteral("KCSL")));
        RentalLine l = lineAt(row);
        rules().fill(l, {money(goods.value(QStringLiteral("YJ"))), money(goods.value(QStringLiteral("ZJ")))}, days);
        writeLine(row, l);
        // Reservations not yet rented against the stock: a warning and the bookings.
        const std::optional<QString> warning = ReservationWarning(
            db(), code, mx.value(row, QStringLiteral("SCPH")).toString(), mx.value(row, QStringLiteral("SCPH1")).toString());
        if (warning) {
            dialogs().message(this, Caption, *warning, MsgIcon::Warning);
            ShowClashList(code, ZJRQ->date(), GHRQ->date());
        }
        showPicture(code);
    } catch (const std::exception&) {
        dialogs().message(this, Caption, QStringLiteral("您输入的编码不存在！"), MsgIcon::Warning);
        removeLine(row);
    }
}

void Tczghd::updateTotals()
{
    if (!lines().isOpen() || !header().isOpen() || header().rowCount() != 1)
        return;
    QList<RentalLine> all;
    Decimal pieces;
    for (int row = 0; row < lines().rowCount(); ++row) {
        all << lineAt(row);
        pieces += all.last().SL;
    }
    const RentalTotals t = SumRentalLines(all);
    setHeaderValue(QStringLiteral("YSYJ"), t.YSYJ.toDouble());
    setHeaderValue(QStringLiteral("YSZJ"), t.YSZJ.toDouble());
    setHeaderValue(QStringLiteral("YS"), t.YS.toDouble());
    // Until the document is reserved or rented nothing is owed yet.
    if (!(BitBtn_YY->isEnabled() && approveButton()->isEnabled())) {
        const Decimal qk = t.YS - money(headerValue(QStringLiteral("YYSK"))) - money(headerValue(QStringLiteral("SS"))) -
                           money(headerValue(QStringLiteral("QXSK")));
        setHeaderValue(QStringLiteral("QK"), qk.toDouble());
    }
    if (grid()) {
        grid()->setFooterText(QStringLiteral("KCSL"), pieces.toPlainString());
        grid()->refreshFooter();
    }
}

void Tczghd::applyModeToLines()
{
    if (!lines().isOpen())
        return;
    const RentalLineRules r = rules();
    for (int row = 0; row < lines().rowCount(); ++row) {
        RentalLine l = lineAt(row);
        r.applyMode(l);
        writeLine(row, l);
    }
    updateTotals();
}

void Tczghd::applyDiscount(const QString& entry)
{
    const std::optional<Decimal> factor = DiscountFactor(entry);
    if (!factor || !lines().isOpen() || state().approved)
        return;
    const RentalLineRules r = rules();
    for (int row = 0; row < lines().rowCount(); ++row) {
        RentalLine l = lineAt(row);
        r.applyDiscount(l, *factor);
        writeLine(row, l);
    }
    postLine();
}

void Tczghd::datesLeft(QDateEdit* box)
{
    if (!header().isOpen())
        return;
    if (GHRQ->date() < ZJRQ->date()) {
        dialogs().message(this, Caption, QStringLiteral("归还日期不能早于租借日期！"), MsgIcon::Warning);
        box->setDate(box == ZJRQ ? lastZJRQ_ : lastGHRQ_);
        return;
    }
    lastZJRQ_ = ZJRQ->date();
    lastGHRQ_ = GHRQ->date();
    if (rentedFlag_ || !lines().isOpen())
        return;
    const RentalLineRules r = rules();
    const int days = RentalDays(ZJRQ->date(), GHRQ->date());
    for (int row = 0; row < lines().rowCount(); ++row) {
        RentalLine l = lineAt(row);
        r.setTS(l, days);
        writeLine(row, l);
    }
    updateTotals();
}

void Tczghd::Button2Click()
{
    if (!header().isOpen())
        return;
    const QDate today = Clock::instance().today();
    GHRQ->setDate(today);
    lastGHRQ_ = today;
    if (!saveChecks() || !saveBeforeStep())
        return;
    const int hour = Clock::instance().now().time().hour();
    Edit2->setText(QString::number(hour));
    const int after = ComboBox3->currentText().toInt();
    const int days = AutomaticRentalDays(ZJRQ->date(), today, hour, after);
    const RentalLineRules r = rules();
    for (int row = 0; row < lines().rowCount(); ++row) {
        RentalLine l = lineAt(row);
        r.applyAutomaticDays(l, days);
        writeLine(row, l);
    }
    updateTotals();
    setHeaderValue(QStringLiteral("QK"),
                   (money(headerValue(QStringLiteral("YS"))) - money(headerValue(QStringLiteral("SSJE")))).toDouble());
    setLabel11();
    markDirty();
    dialogs().message(this, Caption, QStringLiteral("本单据已按当前日期自动核算归还日期，请注意租金变化"),
                      MsgIcon::Information);
}

// ---- stages -----------------------------------------------------------------------

bool Tczghd::TKCSL()
{
    ClashCount = 0;
    bool free = true;
    for (int row = 0; row < lines().rowCount(); ++row) {
        const QString code = lines().value(row, QStringLiteral("SPBM")).toString();
        if (code.isEmpty())
            continue;
        const Decimal quantity = money(lines().value(row, QStringLiteral("SL")));
        // Against the line's own quantity: the message names it in place of the reserved sum.
        const ReservationFigures figures{quantity, ReservationFiguresOf(db(), code,
                                                                        lines().value(row, QStringLiteral("SCPH")).toString(),
                                                                        lines().value(row, QStringLiteral("SCPH1")).toString())
                                                       .inStock};
        const std::optional<QString> warning = ReservationWarning(figures);
        if (!warning)
            continue;
        dialogs().message(this, Caption, *warning, MsgIcon::Warning);
        if (ShowClashList(code, ZJRQ->date(), GHRQ->date()) >= 1) {
            dialogs().message(this, Caption, QStringLiteral("本行商品已在当前选持日期段预约过，请更改出租日期后重试！"),
                              MsgIcon::Warning);
            free = false;
        }
    }
    return free;
}

void Tczghd::reloadQuietly()
{
    quietLoad_ = true;
    openNumber(number());
    quietLoad_ = false;
}

void Tczghd::runStage(RentalStage stage)
{
    if (!header().isOpen())
        return;
    const bool approval = stage == RentalStage::Reserve || stage == RentalStage::Rent || stage == RentalStage::Return;
    const QString typed = Edit1->text();
    Decimal amount;
    if (approval) {
        const std::optional<Decimal> parsed = ParseRentalAmount(typed);
        if (!parsed) {
            dialogs().message(this, Caption, QStringLiteral("请输入正确的金额！"), MsgIcon::Warning);
            return;
        }
        amount = *parsed;
    }
    const QDate today = Clock::instance().today();
    if (stage == RentalStage::Return && GHRQ->date() != today && SFFS->currentText() == RentalTimedMode &&
        dialogs().ask(this, Caption, QStringLiteral("归还日期不是今天日期 是否自动修改？"), Buttons::YesNo,
                      MsgIcon::Question) == Answer::Yes)
        Button2Click();
    // The plain save first: a refusal below keeps it, as the stage never started.
    if (!saveChecks() || !saveBeforeStep())
        return;
    if (stage == RentalStage::Reserve) {
        bool free = false;
        try {
            free = TKCSL();
        } catch (const std::exception& e) {
            dialogs().message(this, Caption, QStringLiteral("预约失败！\n") + QString::fromUtf8(e.what()), MsgIcon::Warning);
            return;
        }
        if (!free)
            return;
    }
    if (stage == RentalStage::Return &&
        !ReturnSettles(money(headerValue(QStringLiteral("YYSK"))), money(headerValue(QStringLiteral("SS"))), amount,
                       money(headerValue(QStringLiteral("YSZJ"))))) {
        dialogs().message(this, Caption, QStringLiteral("审核后存在欠款，欠款单据不允许审核！"), MsgIcon::Warning);
        return;
    }

    QString success, failure, caption = QStringLiteral("提示：");
    switch (stage) {
    case RentalStage::Reserve:
        success = QStringLiteral("预约成功！");
        failure = QStringLiteral("预约失败！");
        caption = Caption;
        break;
    case RentalStage::CancelReserve:
        success = QStringLiteral("取消成功！");
        failure = QStringLiteral("取消失败！");
        caption = Caption;
        break;
    case RentalStage::Rent:
    case RentalStage::Return:
        success = QStringLiteral("审核通过成功！");
        failure = QStringLiteral("审核通过失败！");
        break;
    case RentalStage::CancelRent:
    case RentalStage::CancelReturn:
        success = QStringLiteral("取消审核成功！");
        failure = QStringLiteral("取消审核失败！");
        break;
    }
    const RentalStageInput input{number(), amount, TSKFS->currentText(), today,
                                 ReadSetting(settings::xsd_CZQX) != QLatin1String("F")};
    RentalStageResult result;
    try {
        Transaction tx(db());
        result = RunRentalStage(db(), stage, input);
        tx.commit();
    } catch (const std::exception& e) {
        // Nothing of the stage stays: the window shows the stored document again.
        reloadQuietly();
        Edit1->setText(typed);
        // A balance too small for the stored value paid is said as it is.
        const bool own = dynamic_cast<const AccountShort*>(&e) != nullptr;
        const QString reason = QString::fromUtf8(e.what());
        dialogs().message(this, caption, own ? reason : failure + QLatin1Char('\n') + reason, MsgIcon::Warning);
        return;
    }
    reloadQuietly();
    Edit1->setText(result.amountText);
    dialogs().message(this, caption, success, MsgIcon::None);
    if (filledLineCount() == 0) {
        dialogs().message(this, Caption, QStringLiteral("当前单据存在丢失明细风险！"), MsgIcon::Warning);
        SaveDocument();
    }
    if (stage == RentalStage::Rent || stage == RentalStage::CancelRent)
        afterRentalStep();
}

void Tczghd::afterRentalStep()
{
    if (SettingIsT(settings::xsd_skdy)) {
        if (auto* printButton = findChild<QToolButton*>(QStringLiteral("SpeedButton6")))
            printButton->click();
    }
    if (SettingIsT(settings::xsd_tcqx)) {
        try {
            OpenCashDrawerFromSettings();
        } catch (const std::exception& e) {
            // The step is committed; only the drawer stayed shut.
            dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        }
    }
    if (SettingIsT(settings::xsd_zdkd))
        startNewDocument();
}

// ---- line entry -------------------------------------------------------------------

QList<QVariantMap> Tczghd::scanLookup(const QString& text)
{
    return FindRentalStock(db(), text, SettingIsT(settings::xsd_NOFKC));
}

void Tczghd::fillLineFromScan(int row, const QVariantMap& goods)
{
    setLineField(row, QStringLiteral("SCPH"), goods.value(QStringLiteral("SCPH")));
    setLineField(row, QStringLiteral("SCPH1"), goods.value(QStringLiteral("SCPH1")));
    setLineField(row, QStringLiteral("SPBM"), goods.value(QStringLiteral("SPBM")));
}

void Tczghd::showScanMatches(const QString& text)
{
    ShowStockMatchList(LineTag,
                       RentalStockSelect(SettingIsT(settings::xsd_NOFKC)) + RentalStockNarrowing() +
                           QStringLiteral(" ORDER BY k.SPBM, k.rowid"),
                       {LikeContainsPattern(text)});
}

void Tczghd::emptyScan()
{
    if (!lines().isOpen() || state().approved)
        return;
    const int current = lines().currentRow();
    if (current < 0 || !lines().value(current, QStringLiteral("SPBM")).toString().isEmpty())
        appendLine();
    ShowStockPicker(LineTag);
}

void Tczghd::chooseStockForLine()
{
    if (!lines().isOpen() || state().approved)
        return;
    const int row = grid()->currentRow();
    if (row >= 0 && row < lines().rowCount())
        lines().setCurrentRow(row);
    ShowStockPicker(LineTag);
}

void Tczghd::showPicture(const QString& code)
{
    if (!Panel5->isVisible() && !CheckBox3->isChecked())
        return;
    QString path;
    try {
        path = RentalGoodsRow(db(), code).value(QStringLiteral("TP")).toString();
    } catch (const std::exception&) {
        path.clear();
    }
    const QString file = path.isEmpty() ? QString() : ResolvePath(path);
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        const QPixmap picture(file);
        Panel5->setPixmap(picture.scaled(Panel5->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        Panel5->clear();
    }
}

// ---- save, print ------------------------------------------------------------------

bool Tczghd::saveChecks()
{
    if (partnerNameBox()->text().isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("请输入客户编码和姓名!"), MsgIcon::Information);
        return false;
    }
    if (filledLineCount() == 0) {
        dialogs().message(this, Caption, kind().noLinesMessage, MsgIcon::Information);
        return false;
    }
    if (SettingIsT(settings::xsd_NOFKC)) {
        for (int row = 0; row < lines().rowCount(); ++row) {
            if (money(lines().value(row, QStringLiteral("SL"))) > money(lines().value(row, QStringLiteral("KCSL")))) {
                dialogs().message(this, Caption, QStringLiteral("当前行库存数量低于出租数量！"), MsgIcon::Warning);
                return false;
            }
        }
    }
    return true;
}

void Tczghd::print()
{
    const QString doc = number();
    if (SettingIsT(settings::xsd_gdxp)) {
        RentalTicket ticket;
        try {
            ticket = RentalTicketValues(db(), doc, dm().login.CurrentUserCode, Clock::instance().now());
        } catch (const std::exception& e) {
            dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
            return;
        }
        const auto& hook = DocumentHooks::instance().printTextTicket;
        if (!hook) {
            dialogs().message(this, Caption, QStringLiteral("小票打印未安装，不能打印小票！"), MsgIcon::Warning);
            return;
        }
        if (!hook(this, ticket.header, ticket.lines))
            return;
    } else {
        TemplatePrint job;
        job.code = kind().templateCode;
        job.kind = PrintWindowKind::Document;
        job.caption = kind().caption;
        job.parent = this;
        job.directPrintSetting = true;
        job.successMessage = false;
        try {
            const auto zb = report::QueryDataSet(db(), QStringLiteral("SELECT * FROM czghd_zb WHERE ID=?"), {doc});
            job.master = report::QueryDataSet(db(), QStringLiteral("SELECT * FROM czghd_mx WHERE ID=? ORDER BY rowid"), {doc});
            job.masterName = QStringLiteral("MX");
            job.dataSets.append({QStringLiteral("ZB"), zb});
        } catch (const std::exception& e) {
            dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
            return;
        }
        PrintOutcome outcome = PrintWithTemplate(job);
        if (outcome == PrintOutcome::Failed)
            return;
        bool wentOut = outcome == PrintOutcome::Printed;
        // The extra templates of the shop, each after the one before was shown.
        const std::pair<const SettingKey*, const SettingKey*> extras[] = {
            {&settings::xsd_dyld1, &settings::xsd_dyld1_DZ}, {&settings::xsd_dyld2, &settings::xsd_dyld2_DZ}};
        for (const auto& [on, file] : extras) {
            if (!SettingIsT(*on))
                continue;
            outcome = PrintWithTemplateFile(ReadSetting(*file), job);
            if (outcome == PrintOutcome::Failed)
                return;
            wentOut = wentOut || outcome == PrintOutcome::Printed;
        }
        if (!wentOut)
            return;
    }
    dialogs().message(this, Caption, QStringLiteral("打印成功"), MsgIcon::Information);
}

// ---- keys -------------------------------------------------------------------------

bool Tczghd::handleKey(QKeyEvent* key)
{
    const auto clickIfEnabled = [](QToolButton* b) {
        if (b && b->isEnabled())
            b->click();
    };
    // The rental's approval, or else the return's.
    const auto approveRentalOrReturn = [&] {
        if (approveButton()->isEnabled())
            approveButton()->click();
        else
            clickIfEnabled(BitBtn_qx);
    };
    if (key->text() == QLatin1String("/") && !(key->modifiers() & Qt::ShiftModifier)) {
        approveRentalOrReturn();  // "/" is swallowed everywhere
        return true;
    }
    if (key->text() == QLatin1String("/"))
        return true;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_F1:
        clickIfEnabled(findChild<QToolButton*>(QStringLiteral("SpeedButton2")));
        return true;
    case Qt::Key_F2:
        clickIfEnabled(findChild<QToolButton*>(QStringLiteral("khxz")));
        return true;
    case Qt::Key_F3:
    case Qt::Key_Home:
        if (scanBox() && scanBox()->isEnabled())
            scanBox()->setFocus();
        return true;
    case Qt::Key_F5:
        approveRentalOrReturn();
        return true;
    case Qt::Key_F6:
        clickIfEnabled(BitBtn2);
        return true;
    case Qt::Key_F10:
        focusLineGrid(QStringLiteral("YJ"));
        return true;
    case Qt::Key_F11:
        focusLineGrid(QStringLiteral("ZJ"));
        return true;
    case Qt::Key_F12:
        Edit1->setFocus();
        return true;
    case Qt::Key_End:
        focusLineGrid();
        return true;
    default:
        return false;
    }
}

bool Tczghd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return DocumentForm::eventFilter(watched, event);
}

}  // namespace zq
