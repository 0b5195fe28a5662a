/*
 * Builds and drives the sales-out counter window: a document form on xsd_zb/xsd_mx with a customer
 * account strip, a points box, a checkout button and an optional goods picture. Goods enter
 * through the scan box (as a quantity, a single stock match or a match list), through the stock
 * picker or through the grid. Each code change refills its line from stock and goods data, and
 * each change of quantity, price, discount, amount or cost recomputes the row. updateTotals then
 * writes the header totals and refreshes the money boxes. Checkout saves, opens the checkout
 * dialog, writes the payment split into the header and presses the approve button; afterApproval
 * then applies the drawer, print and new-document settings.
 */
#include "ui/window_habits.h"
#include "windows/txsd.h"

#include "add_member.h"
#include "data_module.h"
#include "document_numbering.h"
#include "cash_drawer.h"
#include "receipt_text.h"
#include "reservation_check.h"
#include "rights.h"
#include "sales_approval.h"
#include "sales_lines.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "shell_hooks.h"
#include "stocktaking_rules.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "windows/picture_label.h"
#include "windows/pickers.h"
#include "windows/tbm_tp.h"
#include "windows/txsdjz.h"
#include "windows/ttjkh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString& Caption = HintCaption;
// SinkTag addresses the stock picker and match lists, and CustomerTag addresses the customer
// picker and the add-member sink; both are in the kind's pickerTags.
const QString SinkTag = QStringLiteral("txsd");
const QString CustomerTag = QStringLiteral("TXSD");

// Field names are compared case-insensitively, so "spbm" matches "SPBM".
bool is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

DocumentKind SalesKind()
{
    DocumentKind k;
    k.windowClass = QStringLiteral("Txsd");
    k.caption = QStringLiteral("销售出库单");
    k.menuItem = QStringLiteral("YW_XSD");
    k.tables = {QStringLiteral("xsd_zb"), QStringLiteral("xsd_mx"), DocumentType::Sale};
    k.templateCode = QStringLiteral("xsd");
    k.partner = PartnerKind::Customer;
    k.newSkipsUsedNumbers = true;
    k.lostLinesCheck = true;
    k.printNeedsApproval = true;
    k.pickerTags = {SinkTag, CustomerTag};
    k.approvalRule = ApproveSale;
    k.approvalFailureCaption = HintColonCaption;
    k.closeQuestionIcon = MsgIcon::Question;
    return k;
}

Txsd::Txsd(QWidget* parent) : DocumentForm(SalesKind(), parent)
{
    buildSalesControls();
    finishSetup();
    // A code handed back by the add-member dialog opened with CustomerTag is put in the code box
    // and looked up exactly.
    AddMemberSinks::instance().add(CustomerTag, {this, [this](const QString& code) {
                                                      partnerCodeBox()->setText(code);
                                                      LookupCustomer(true);
                                                  }});
    // Store factors and rights are read here without telling the operator; showEvent reads them
    // again with tell at its default.
    readStoreFactors(false);
    applyRights(false);
}

Txsd::~Txsd()
{
    // The sink is registered under this window, so it is removed under the same tag and pointer.
    AddMemberSinks::instance().remove(CustomerTag, this);
}

void Txsd::buildSalesControls()
{
    // Tool bar: the customer's balance and arrears.
    E_zhye = HeaderBox(this, "E_zhye", true);
    E_zhqk = HeaderBox(this, "E_zhqk", true);
    // Each insert goes before the tool bar's last item, so captions and boxes keep their order
    // ahead of it.
    toolBar()->insertWidget(toolBar()->count() - 1, HeaderCaption(this, QStringLiteral("账户余额：")));
    toolBar()->insertWidget(toolBar()->count() - 1, E_zhye);
    toolBar()->insertWidget(toolBar()->count() - 1, HeaderCaption(this, QStringLiteral("账户欠款：")));
    toolBar()->insertWidget(toolBar()->count() - 1, E_zhqk);

    // Header: time, price column, add member, unapproved list.
    SJ = HeaderBox(this, "SJ", true);
    bindText(SJ, QStringLiteral("SJ"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The chosen text is the price column; fillLine maps it through PriceColumnField to the goods
    // field that prices a new line.
    ComboBox1->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4"), QStringLiteral("5")});
    TTJKH = MakeToolButton(this, QStringLiteral("TTJKH"), QStringLiteral("添加新客户"), nullptr);
    BitBtn4 = MakeToolButton(this, QStringLiteral("BitBtn4"), QStringLiteral("未审核单据列表"), nullptr);
    auto* extra = new QHBoxLayout;
    extra->addWidget(HeaderCaption(this, QStringLiteral("时间：")));
    extra->addWidget(SJ);
    extra->addWidget(HeaderCaption(this, QStringLiteral("价格：")));
    extra->addWidget(ComboBox1);
    extra->addWidget(TTJKH);
    extra->addWidget(BitBtn4);
    extra->addStretch();
    headerGrid()->addLayout(extra, 2, 0, 1, 8);
    auto* hint = new QLabel(QStringLiteral("选择商品：  可直接输入编码、条码、简拼进行选择！也可直接输入数量！"), this);
    hint->setObjectName(QStringLiteral("Label_hint"));
    headerGrid()->addWidget(hint, 3, 0, 1, 8);

    // Bottom panel.
    YS = HeaderBox(this, "YS", true);
    JF = HeaderBox(this, "JF", false);
    SelectFilledTextOnEntry(JF);
    Button1 = new QPushButton(QStringLiteral("双倍积分"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消双倍"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // The points buttons stay disabled until the JF handler below arms them.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    BitBtn2 = MakeToolButton(this, QStringLiteral("BitBtn2"), QStringLiteral("结　账 (/或F5)"), nullptr);
    BitBtn2->setMinimumSize(150, 48);
    // refreshExtraControls enables checkout only for an open, unapproved document that has filled
    // lines.
    BitBtn2->setEnabled(false);
    BitBtn3 = MakeToolButton(this, QStringLiteral("BitBtn3"), QStringLiteral("打印设置"), nullptr);
    CheckBox3 = new QCheckBox(QStringLiteral("显示预览图"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedSize(160, 160);
    auto* panelLayout = new QVBoxLayout(Panel5);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new PictureLabel(Panel5);
    Image1->setObjectName(QStringLiteral("Image1"));
    panelLayout->addWidget(Image1);

    auto* legend = new QGridLayout;
    const char* const keys[] = {"选择客户：F2", "快捷选择：F3或Home", "弹出钱箱：F6", "结  账：/或F5",
                                "新  增：F1",   "删除行：Delete",     "修改金额：F12", "修改折扣：F11"};
    // i % 4 and i / 4 lay the eight hints out in two columns of four; for example, i = 5 goes to
    // row 1, column 1.
    for (int i = 0; i < 8; ++i)
        legend->addWidget(new QLabel(QString::fromUtf8(keys[i]), this), i % 4, i / 4);

    auto* totals = new QGridLayout;
    totals->addWidget(HeaderCaption(this, QStringLiteral("应收：")), 0, 0);
    totals->addWidget(YS, 0, 1);
    totals->addWidget(HeaderCaption(this, QStringLiteral("本单积分:")), 1, 0);
    totals->addWidget(JF, 1, 1);
    auto* pointsButtons = new QHBoxLayout;
    pointsButtons->addWidget(Button1);
    pointsButtons->addWidget(Button2);
    totals->addLayout(pointsButtons, 2, 0, 1, 2);

    // Present for the checkout, never shown.
    SS = HeaderBox(this, "SS", true);
    SS_CZ = HeaderBox(this, "SS_CZ", true);
    SS_SK = HeaderBox(this, "SS_SK", true);
    SS_DJQ = HeaderBox(this, "SS_DJQ", true);
    ZL = HeaderBox(this, "ZL", true);
    WF = HeaderBox(this, "WF", true);
    ZSL = HeaderBox(this, "ZSL", true);
    ZML = HeaderBox(this, "ZML", true);
    // These boxes are filled by showMoneyBoxes but never shown; takePayment writes the header
    // values directly.
    for (QLineEdit* e : {SS, SS_CZ, SS_SK, SS_DJQ, ZL, WF, ZSL, ZML})
        e->hide();
    // The approve button is kept only so takePayment can click it; approval goes through checkout.
    BitBtn_sh = approveButton();
    BitBtn_sh->hide();

    QHBoxLayout* bar = approvalBar();
    int at = 0;
    bar->insertLayout(at++, totals);
    bar->insertWidget(at++, BitBtn2);
    bar->insertLayout(at++, legend);
    auto* side = new QVBoxLayout;
    side->addWidget(BitBtn3);
    side->addWidget(CheckBox3);
    bar->insertLayout(at++, side);
    bar->insertWidget(at++, Panel5);

    // The preview setting is read once here, and toggling the box writes it back as "T" or "F".
    const bool pictures = SettingIsT(settings::xsd_YLTP);
    CheckBox3->setChecked(pictures);
    Panel5->setVisible(pictures);

    connect(TTJKH, &QToolButton::clicked, this, [this] {
        ShowAddMember(this, CustomerTag);
    });
    // The button is enabled only when the hook is installed, and the click checks the hook again.
    BitBtn4->setEnabled(bool(DocumentHooks::instance().showUnapprovedList));
    connect(BitBtn4, &QToolButton::clicked, this, [] {
        if (DocumentHooks::instance().showUnapprovedList)
            DocumentHooks::instance().showUnapprovedList(QStringLiteral("BB_XSDCX"));
    });
    connect(BitBtn3, &QToolButton::clicked, this, [] {
        if (ShellHooks::instance().openMenuItem)
            ShellHooks::instance().openMenuItem(QStringLiteral("XT_XTSZ"));
    });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        Panel5->setVisible(on);
        WriteSetting(settings::xsd_YLTP, on ? QStringLiteral("T") : QStringLiteral("F"));
    });
    connect(JF, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The double-points buttons come alive with the first points and stay so.
        if (text != QLatin1String("0") && !text.isEmpty() && !pointsButtonsArmed_) {
            pointsButtonsArmed_ = true;
            // Once armed, the buttons follow the approval state through refreshExtraControls.
            refreshExtraControls(state().approved);
        }
    });
    // A points figure typed by hand is checked and stored when editing finishes (pointsEdited).
    connect(JF, &QLineEdit::editingFinished, this, &Txsd::pointsEdited);
    connect(BitBtn2, &QToolButton::clicked, this, &Txsd::BitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, [this] { doublePoints(true); });
    connect(Button2, &QPushButton::clicked, this, [this] { doublePoints(false); });
}

void Txsd::configureLineGrid(DataGrid& grid)
{
    SetSalesLineColumns(grid, "毛利");
    // These columns come from goods and stock data, so only the other columns accept typing.
    for (const char* f : {"SPMC", "TXM", "XH", "DW", "SCCJ", "JJ", "ML"})
        grid.setColumnReadOnly(QString::fromLatin1(f));
    // A cell's edit button opens the stock picker for the current row.
    connect(&grid, &DataGrid::editButtonClicked, this, [this](int, int) { chooseStockRow(); });
    connect(grid.view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The clicked index is checked against the record set's rows before the code is read.
        if (index.row() >= 0 && index.row() < lines().rowCount())
            showPicture(lines().value(index.row(), QStringLiteral("SPBM")).toString());
    });
    connect(grid.view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() < 0 || index.row() >= lines().rowCount())
            return;
        const QString code = lines().value(index.row(), QStringLiteral("SPBM")).toString();
        if (!code.isEmpty())
            OpenPictureWindow(code, QStringLiteral("XSD"));
    });
}

// ---- rights and store factors ---------------------------------------------------------

void Txsd::applyRights(bool tell)
{
    bool print = false, number = false;
    try {
        print = LoginHasRight(QStringLiteral("16"));
        number = LoginHasRight(QStringLiteral("17"));
    } catch (const std::exception&) {
        // Rights that cannot be read are not granted.
    }
    // The price rights are applied to the grid whether or not the two rights could be read.
    ApplySalesPriceRights(*grid(), tell);
    // The print button is found by name; without it, only the number box is affected.
    if (auto* printButton = findChild<QToolButton*>(QStringLiteral("SpeedButton6")))
        printButton->setEnabled(print);
    // Without the second right, the document number cannot be typed.
    numberBox()->setReadOnly(!number);
}

void Txsd::readStoreFactors(bool tell)
{
    storeFactor_ = ReadStoreSalesFactors(amountPerPoint_, this, tell);
    // The discount factor starts at the store factor; showCustomer replaces it with a named
    // customer's factor.
    discountFactor_ = storeFactor_;
}

void Txsd::showEvent(QShowEvent* event)
{
    // Each showing rereads the factors, the rights and the account, so changes made while the
    // window was hidden take effect.
    readStoreFactors();
    applyRights();
    ShowCustomerAccount();
    DocumentForm::showEvent(event);
}

// ---- customer -----------------------------------------------------------------------------

void Txsd::LookupCustomer(bool exact)
{
    // The lookup gets the code and name boxes, the price column and the customer last shown; when
    // it returns false, nothing more runs here.
    if (!LookupSalesCustomer({this, partnerCodeBox(), partnerNameBox(), ComboBox1, CustomerTag, shownCustomer_}, exact))
        return;
    ShowCustomerAccount();
    // The customer takes part in SalesTotalsOfRows, so the totals are rerun, but only when lines
    // are filled.
    if (filledLineCount() > 0)
        updateTotals();
}

void Txsd::ShowCustomerAccount()
{
    showCustomer(false);
}

void Txsd::showCustomer(bool priceColumn)
{
    // The code is recorded before any check, so the next lookup sees it as the customer last
    // shown.
    shownCustomer_ = partnerCodeBox()->text();
    const bool named = !partnerNameBox()->text().isEmpty();
    // With no name and no price column wanted, there is nothing to read or show.
    if (!named && !priceColumn)
        return;
    // The factor is reset first, so a failed read or an unnamed customer leaves the store factor,
    // not the previous customer's.
    discountFactor_ = storeFactor_;
    const auto pricing = ReadCustomerPricing(partnerCodeBox()->text(), storeFactor_, this,
                                             priceColumn ? QStringLiteral("客户适用价格") : QStringLiteral("客户账户"));
    if (!pricing) {
        // An account that could not be read shows no figure (not "nothing owed").
        if (priceColumn)
            ComboBox1->setCurrentText(QStringLiteral("0"));
        if (named) {
            E_zhye->clear();
            E_zhqk->clear();
        }
        return;
    }
    // The price column is taken even for an unnamed customer; the factor and account figures are
    // taken only for a named one.
    if (priceColumn)
        ComboBox1->setCurrentText(pricing->column);
    if (!named)
        return;
    discountFactor_ = pricing->factor;
    E_zhye->setText(FormatMoney(pricing->balance));
    E_zhqk->setText(FormatMoney(pricing->arrears));
}

void Txsd::choosePartner()
{
    if (!header().isOpen())
        return;
    // Whatever code is in the box afterwards is looked up exactly.
    ShowCustomerPicker(CustomerTag, {});
    LookupCustomer(true);
}

// ---- starting, loading, saving -------------------------------------------------------------

void Txsd::newDocumentDefaults()
{
    // Only the walk-in customer's name can be typed; any other code gets its name from the lookup.
    partnerNameBox()->setEnabled(partnerCodeBox()->text() == WalkInCustomerCode);
    partnerNameBox()->setReadOnly(partnerCodeBox()->text() != WalkInCustomerCode);
    // One read of the default customer: its own price column (its JG; "0" when it has
    // none) and its account.
    showCustomer(true);
    // Focus is placed only for a new document, either on the customer code or on the scan box,
    // depending on the setting.
    if (!state().newDocument)
        return;
    if (SettingIsT(settings::xsd_KH_SK))
        partnerCodeBox()->setFocus();
    else if (scanBox())
        scanBox()->setFocus();
}

void Txsd::afterLoad()
{
    // This flag makes hasUnsavedChanges ask on close after any load until afterSave clears it.
    headerEditing_ = true;
    // A new document's time field gets the clock's current hh:mm.
    if (state().newDocument && header().isOpen())
        setHeaderValue(QStringLiteral("SJ"), Clock::instance().now().toString(QStringLiteral("hh:mm")));
    // The line checks get a pointer to amountPerPoint_, so a later readStoreFactors changes what
    // they use.
    installLineChecks();
    showMoneyBoxes();
    ShowCustomerAccount();
}

void Txsd::afterSave()
{
    headerEditing_ = false;
    // The customer as stored now (another counter may have moved the balance).
    ShowCustomerAccount();
}

void Txsd::showMoneyBoxes()
{
    // Each header value is converted to display text through StoredMoneyText.
    const auto money = [this](const char* field) { return StoredMoneyText(headerValue(QString::fromLatin1(field))); };
    YS->setText(money("ZJE"));
    SS->setText(money("SS"));
    SS_CZ->setText(money("SS_CZ"));
    SS_SK->setText(money("SS_SK"));
    SS_DJQ->setText(money("SS_DJQ"));
    ZL->setText(money("ZL"));
    // WF shows QK, which takePayment fills from the split's credit part.
    WF->setText(money("QK"));
    ZSL->setText(money("ZSL"));
    ZML->setText(money("ZML"));
    const QString points = StoredPlainText(headerValue(QStringLiteral("JF")));
    // Going through showPointsBox keeps shownPoints_ equal to the box, so pointsEdited can tell
    // typing from a refill.
    showPointsBox(points);
}

bool Txsd::hasUnsavedChanges() const
{
    // Loading puts the header into edit, so closing after any load asks until a save;
    // after it, a changed header or a line being edited asks again.
    auto* self = const_cast<Txsd*>(this);
    // Only a single open header row can hold unsaved work.
    if (!self->header().isOpen() || self->header().rowCount() != 1)
        return false;
    return headerEditing_ || state().dirty || (self->lines().isOpen() && self->lines().isEditing());
}

void Txsd::refreshExtraControls(bool approved)
{
    const bool open = header().isOpen();
    TTJKH->setEnabled(open && !approved);
    // Checkout needs an open, unapproved document with at least one filled line.
    BitBtn2->setEnabled(open && !approved && filledLineCount() > 0);
    JF->setReadOnly(approved);
    Button1->setEnabled(pointsButtonsArmed_ && !approved);
    Button2->setEnabled(pointsButtonsArmed_ && !approved);
    // The name box is disabled after approval; it is not re-enabled here.
    if (approved && partnerNameBox())
        partnerNameBox()->setEnabled(false);
}

// ---- points box --------------------------------------------------------------------------

void Txsd::showPointsBox(const QString& text)
{
    shownPoints_ = text;
    JF->setText(text);
}

void Txsd::pointsEdited()
{
    // Nothing happens when the box is read-only, the header is closed, or the text is unchanged
    // since it was last shown.
    if (JF->isReadOnly() || !header().isOpen() || JF->text() == shownPoints_)
        return;
    const QString typed = JF->text().trimmed();
    const std::optional<Decimal> v = Decimal::parse(typed);
    // Example: "abc", empty text or any value whose magnitude reaches LineEntryLimit is refused,
    // and the last shown points come back.
    if (typed.isEmpty() || !v || v->abs() >= LineEntryLimit) {
        dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的积分数！").arg(JF->text()), MsgIcon::Warning);
        showPointsBox(shownPoints_);
        return;
    }
    setHeaderValue(QStringLiteral("JF"), v->toDouble());
    // Only typed points mark the document dirty; doublePoints writes JF without this call.
    markDirty();
    // The box shows the parsed number in plain form rather than the raw typed text.
    showPointsBox(v->toPlainString());
}

void Txsd::doublePoints(bool twice)
{
    if (!header().isOpen() || JF->isReadOnly())
        return;
    // Doubling or halving works on the shown text; a text the helper cannot handle yields no
    // value, and the warning is shown.
    const std::optional<QString> text = twice ? DoublePointsText(JF->text()) : HalvePointsText(JF->text());
    const std::optional<Decimal> v = text ? Decimal::parse(*text) : std::nullopt;
    if (!v || v->abs() >= LineEntryLimit) {
        dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的积分数！").arg(JF->text()), MsgIcon::Warning);
        return;
    }
    setHeaderValue(QStringLiteral("JF"), v->toDouble());
    showPointsBox(*text);
}

// ---- lines --------------------------------------------------------------------------------

void Txsd::installLineChecks()
{
    InstallSalesLineChecks(this, lines(), &amountPerPoint_);
}

void Txsd::lineFieldSet(int row, const QString& field)
{
    // The base handling runs first; then a code change refills the line, and a change to quantity,
    // price, discount, amount or cost recomputes the row.
    DocumentForm::lineFieldSet(row, field);
    if (is(field, "SPBM"))
        fillLine(row);
    else if (is(field, "SL") || is(field, "DJ") || is(field, "ZK") || is(field, "JE") || is(field, "JJ"))
        recompute(row, field);
}

void Txsd::fillLine(int row)
{
    RecordSet& mx = lines();
    const QString code = mx.value(row, QStringLiteral("SPBM")).toString();
    if (code.isEmpty())
        return;
    try {
        // Only the code's first stock row supplies the cost, expiry and batch fields used below.
        const std::optional<StockRow> stock = FirstStockRowOf(db(), code);
        if (!stock) {
            dialogs().message(this, Caption, QStringLiteral("您输入的编码不存在！"), MsgIcon::Information);
            removeLineByRule(row);
            return;
        }
        // The price comes from the column chosen in ComboBox1, adjusted by the current discount
        // factor, with the first stock row's cost and expiry.
        FillSalesLineFromGoods(mx, row, number(), GoodsRowOf(db(), code), PriceColumnField(ComboBox1->currentText()),
                               Decimal::fromVariant(stock->value(QStringLiteral("CBJJ"))), discountFactor_,
                               amountPerPoint_, stock->value(QStringLiteral("YXQZ")));
        // A reservation on the batch only produces a warning; the line is kept.
        if (const auto warning = ReservationWarning(db(), code, stock->value(QStringLiteral("SCPH")).toString(),
                                                    stock->value(QStringLiteral("SCPH1")).toString()))
            dialogs().message(this, Caption, *warning, MsgIcon::Warning);
        showPicture(code);
    } catch (const std::exception&) {
        dialogs().message(this, Caption, QStringLiteral("您选择的商品部分资料未输入完整！"), MsgIcon::Information);
        removeLineByRule(row);
    }
}

void Txsd::recompute(int row, const QString& field)
{
    RecomputeSalesRow(this, lines(), row, field, amountPerPoint_);
}

void Txsd::updateTotals()
{
    // Totals need open lines and an open header with exactly one row.
    if (!lines().isOpen() || !header().isOpen() || header().rowCount() != 1)
        return;
    try {
        // The customer code and the amount already received (SS) go in with the lines; ZL and QK
        // come back with the other totals.
        const SalesTotals t = SalesTotalsOfRows(lines(), partnerCodeBox()->text(),
                                                Decimal::fromVariant(headerValue(QStringLiteral("SS"))));
        setHeaderValue(QStringLiteral("ZJE"), t.ZJE.toDouble());
        setHeaderValue(QStringLiteral("ZSL"), t.ZSL.toDouble());
        setHeaderValue(QStringLiteral("ZML"), t.ZML.toDouble());
        // The points come back as text and are converted before storing.
        setHeaderValue(QStringLiteral("JF"), Decimal::fromString(t.JF).toDouble());
        setHeaderValue(QStringLiteral("QK"), t.QK.toDouble());
        setHeaderValue(QStringLiteral("ZL"), t.ZL.toDouble());
    } catch (const std::exception&) {
        // A total beyond the money range stays as it was; the line itself was refused.
    }
    showMoneyBoxes();
    refreshExtraControls(state().approved);
    if (grid())
        grid()->refreshFooter();
}

void Txsd::chooseStockRow()
{
    if (!lines().isOpen() || state().approved)
        return;
    // The grid's current row is copied into the record set before the picker opens.
    const int row = grid()->currentRow();
    if (row >= 0 && row < lines().rowCount())
        lines().setCurrentRow(row);
    ShowStockPicker(SinkTag);
}

bool Txsd::quickEntry()
{
    RecordSet& mx = lines();
    const QString text = scanBox()->text().trimmed();
    if (text.isEmpty()) {
        // With an empty scan box, a line is appended first only when lines already exist; then the
        // stock picker opens.
        if (mx.rowCount() > 0)
            appendLine();
        ShowStockPicker(SinkTag);
        return true;
    }
    try {
        const int current = mx.currentRow();
        if (current >= 0) {
            // If ScanBoxQuantityRule accepts the text against the current line's quantity, the
            // text is that line's new quantity; otherwise it is searched as goods.
            if (const auto q = ScanBoxQuantityRule(text, Decimal::fromVariant(mx.value(current, QStringLiteral("SL"))))) {
                setLineField(current, QStringLiteral("SL"), q->toDouble());
                scanBox()->clear();
                postLine();
                return true;
            }
        }
        const int count = CountSalesStockMatches(db(), text);
        if (count == 1) {
            const std::optional<QVariantMap> match = FirstSalesStockMatch(db(), text);
            // A match counted a moment ago may be gone; that is handled as a failed lookup in the
            // catch below.
            if (!match)
                throw DbError(QStringLiteral("stock row gone"));
            // An empty current line is reused for the match instead of appending a new one.
            const bool reuse = current >= 0 && mx.value(current, QStringLiteral("SPBM")).toString().isEmpty();
            const int row = reuse ? current : appendLine();
            // If appendLine fails (a negative row), nothing is filled and the scan text stays in
            // the box.
            if (row < 0)
                return true;
            const auto m = [&](const char* f) { return match->value(QString::fromLatin1(f)); };
            // The line is tied to this document's number before its fields are set.
            mx.setValue(row, QStringLiteral("ID"), number());
            // The code is set first, and the matched row's batch, expiry and cost follow, so these
            // are the values left on the line.
            setLineField(row, QStringLiteral("SPBM"), m("SPBM"));
            setLineField(row, QStringLiteral("SCPH"), m("SCPH"));
            setLineField(row, QStringLiteral("SCPH1"), m("SCPH1"));
            setLineField(row, QStringLiteral("YXQZ"), m("YXQZ"));
            setLineField(row, QStringLiteral("JJ"), m("CBJJ"));
            // Each single match adds a quantity of 1.
            setLineField(row, QStringLiteral("SL"), 1);
            postLine();
            scanBox()->clear();
            scanBox()->setFocus();
        } else if (count > 1) {
            const BoundStatement q = SalesStockMatchListQuery(text);
            ShowStockMatchList(SinkTag, q.sql, q.params);
        } else {
            dialogs().message(this, Caption, QStringLiteral("您输入的商品不存在！"), MsgIcon::Information);
        }
    } catch (const std::exception&) {
        // Any failure during the search or fill shows a message and deletes the current line.
        dialogs().message(this, Caption, QStringLiteral("您输入的编码不存！"), MsgIcon::Information);
        deleteCurrentLine();
    }
    return true;
}

void Txsd::deleteCurrentLine()
{
    RecordSet& mx = lines();
    if (!mx.isOpen() || mx.currentRow() < 0 || state().approved)
        return;
    // The open cell edit is cancelled before its row is deleted.
    grid()->cancelEdit();
    // Totals are rerun only when the delete succeeded.
    if (mx.deleteRow(mx.currentRow()))
        updateTotals();
}

// ---- printing ----------------------------------------------------------------------------

void Txsd::print()
{
    // After the checks and the save: the text receipt or the template, then the word.
    if (SettingIsT(settings::xsd_gdxp)) {
        // On failure, PrintXP has already shown the error, so no success message appears.
        if (!PrintXP())
            return;
        dialogs().message(this, Caption, QStringLiteral("打印成功"), MsgIcon::Information);
        return;
    }
    DocumentForm::print();  // the template says "打印成功" itself
}

bool Txsd::PrintXP()
{
    try {
        QVariantMap head;
        for (int f = 0; f < header().fieldCount(); ++f)
            head.insert(header().fieldName(f).toUpper(), header().value(0, f));
        QList<QVariantMap> rows;
        for (int r = 0; r < lines().rowCount(); ++r) {
            QVariantMap row;
            for (int f = 0; f < lines().fieldCount(); ++f)
                row.insert(lines().fieldName(f).toUpper(), lines().value(r, f));
            rows << row;
        }
        // All rows go into the receipt along with the index of the current row.
        SendTextReceipt(BuildTextReceipt(ReceiptTemplatePath(), SalesReceiptFields(head), rows, lines().currentRow()));
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return false;
    }
    return true;
}

// ---- checkout ----------------------------------------------------------------------------

void Txsd::BitBtn2Click()
{
    if (!header().isOpen() || state().approved)
        return;
    // Checkout first runs the save checks and saves; a failed save reports "结账失败！".
    if (!saveChecks() || !saveBeforeStep(QStringLiteral("结账失败！")))
        return;
    QString due;
    try {
        due = FormatMoney(Decimal::fromVariant(headerValue(QStringLiteral("ZJE"))));
    } catch (const std::exception&) {
        // An unreadable total is offered as 0.00.
        due = QStringLiteral("0.00");
    }
    // The balance comes from the displayed account box; empty or non-numeric text gives a default
    // Decimal.
    const Decimal balance = Decimal::parse(E_zhye->text()).value_or(Decimal());
    // The callback holds a QPointer, so a window closed while the dialog is open is skipped.
    QPointer<Txsd> self(this);
    CheckoutDialog()->openFor(due, balance, [self](const CheckoutSplit& split, const Decimal& change) {
        if (self)
            self->takePayment(split, change);
    });
}

void Txsd::takePayment(const CheckoutSplit& split, const Decimal& change)
{
    if (!header().isOpen() || state().approved)
        return;
    // A line still in edit is posted first, so no total run overwrites the split below.
    postLine();
    // The split's cash, stored-value, card and voucher parts go into SS, SS_CZ, SS_SK and SS_DJQ;
    // the change goes into ZL and the credit into QK.
    setHeaderValue(QStringLiteral("SS"), split.cash.toDouble());
    setHeaderValue(QStringLiteral("SS_CZ"), split.storedValue.toDouble());
    setHeaderValue(QStringLiteral("SS_SK"), split.card.toDouble());
    setHeaderValue(QStringLiteral("SS_DJQ"), split.voucher.toDouble());
    setHeaderValue(QStringLiteral("ZL"), change.toDouble());
    setHeaderValue(QStringLiteral("QK"), split.credit.toDouble());
    showMoneyBoxes();
    // Clicking the hidden approve button runs the form's own approval path, with ApproveSale from
    // the kind.
    BitBtn_sh->click();
}

// ---- after an approval or a cancel ------------------------------------------------------------

void Txsd::afterApproval(bool approve)
{
    Q_UNUSED(approve);
    // Each reports its own failure; none of them undoes the committed approval.
    if (SettingIsT(settings::xsd_tcqx)) {
        try {
            OpenCashDrawerFromSettings();
        } catch (const std::exception& e) {
            dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        }
    }
    if (SettingIsT(settings::xsd_skdy)) {
        // Right 16 governs reprinting by hand only: the receipt after the sale is printed.
        if (auto* printButton = findChild<QToolButton*>(QStringLiteral("SpeedButton6"))) {
            // The button is enabled just for this click, and its previous state is restored.
            const bool enabled = printButton->isEnabled();
            printButton->setEnabled(true);
            printButton->click();
            printButton->setEnabled(enabled);
        }
    }
    // With the setting on, a fresh document starts right after the approval.
    if (SettingIsT(settings::xsd_zdkd))
        startNewDocument();
}

// ---- pictures ------------------------------------------------------------------------------

void Txsd::showPicture(const QString& goodsCode)
{
    if (goodsCode.isEmpty())
        return;
    QString path;
    try {
        // The picture path is the goods row's TP field; a failed read counts as no path.
        path = GoodsRowOf(db(), goodsCode).value(QStringLiteral("TP")).toString();
    } catch (const std::exception&) {
        path.clear();
    }
    // With no path, the picture shown before stays.
    if (path.isEmpty())
        return;
    // A path that cannot be shown clears the picture.
    if (!Image1->showFile(path))
        Image1->clearPicture();
}

// ---- keys ----------------------------------------------------------------------------------

void Txsd::openCashDrawer()
{
    // Only the administrator code may open the drawer by key.
    if (dm().login.CurrentUserCode != AdministratorCode) {
        dialogs().message(this, Caption, QStringLiteral("本功能仅管理员可用！"), MsgIcon::Information);
        return;
    }
    try {
        OpenCashDrawerFromSettings();
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

bool Txsd::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a customer code the operator typed looks it up by any part.
    if (event->type() == QEvent::FocusOut && watched == partnerCodeBox() && partnerCodeBox()->isModified() &&
        !partnerCodeBox()->text().trimmed().isEmpty()) {
        // isModified is cleared by Qt's setText, so only typed codes get here; it is reset so the
        // next focus-out does not repeat the lookup.
        partnerCodeBox()->setModified(false);
        LookupCustomer(false);
    }
    // The grid's cell editors come and go; "/" must reach the window from them too.
    if (event->type() == QEvent::ChildAdded && grid() && watched == grid()->view()->viewport()) {
        // Each new cell editor gets this filter, so its keys pass through the checks below.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    }
    if (event->type() != QEvent::KeyPress)
        return DocumentForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // "/" without Shift anywhere: the checkout, never the character.
    if (key->key() == Qt::Key_Slash && !(key->modifiers() & Qt::ShiftModifier)) {
        if (BitBtn2->isEnabled())
            BitBtn2->click();
        // The slash is consumed even when checkout is disabled.
        return true;
    }
    // The keypad modifier is ignored, so keypad keys count as plain keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return DocumentForm::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_F1:
        startNewDocument();
        return true;
    case Qt::Key_F2:
        // The customer picker button is found by name and clicked only while it is enabled.
        if (auto* picker = findChild<QToolButton*>(QStringLiteral("khxz")); picker && picker->isEnabled())
            picker->click();
        return true;
    case Qt::Key_F3:
    case Qt::Key_Home:
        if (scanBox() && scanBox()->isEnabled())
            scanBox()->setFocus();
        return true;
    case Qt::Key_F5:
        if (BitBtn2->isEnabled())
            BitBtn2->click();
        return true;
    case Qt::Key_F6:
        openCashDrawer();
        return true;
    case Qt::Key_F11:
        focusLineGrid(QStringLiteral("ZK"));
        return true;
    case Qt::Key_F12:
        focusLineGrid(QStringLiteral("JE"));
        return true;
    case Qt::Key_End:
        // End focuses the grid without choosing a column.
        focusLineGrid({});
        return true;
    case Qt::Key_Delete: {
        // Inside the grid (not in an open cell editor) Delete removes the line, asking nothing.
        auto* w = qobject_cast<QWidget*>(watched);
        if (grid() && w && (w == grid()->view() || w == grid()->view()->viewport()) && !grid()->isEditorOpen()) {
            deleteCurrentLine();
            return true;
        }
        // Delete in an open cell editor or elsewhere goes to the base filter.
        break;
    }
    default:
        break;
    }
    return DocumentForm::eventFilter(watched, event);
}

}  // namespace zq
