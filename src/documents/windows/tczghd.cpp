/*
 * Runs the rental-and-return window on top of DocumentForm: RentalKind describes the tables and
 * behaviour flags the base form works with, and the methods here fill in customers, lines, totals,
 * dates and keys. A line edit goes from lineFieldSet through RentalLineRules and writeLine, and
 * then updateTotals sums the lines into the header fields YSYJ, YSZJ, YS and, when
 * RentalOpenAmount yields a value, QK. The accepted dates (lastZJRQ_, lastGHRQ_), the shown
 * customer code and the picked_ flag are shared state that the date, look-up and picker paths
 * depend on. Key presses reach handleKey through eventFilter, and operator right 14 is applied
 * again on each show.
 */
#include "ui/window_habits.h"
#include "windows/tczghd.h"
#include "windows/tczghd_parts.h"

#include "add_member.h"
#include "db/search_text.h"
#include "reservation_check.h"
#include "customer_account.h"
#include "data_module.h"
#include "document_numbering.h"
#include "picker_tags.h"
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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

namespace zq {

using namespace rental_window;

// Builds the descriptor handed to the DocumentForm constructor; the base form reads the tables,
// template code, partner kind and flags, and the two picker tags name the channels for line and
// customer picks.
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

// The controls must exist before finishSetup runs. The sink lets a member added elsewhere under
// CustomerTag land in this window's code box; it is keyed by this window and removed again in the
// destructor.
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

// ---- rights --------------------------------------------------------------------------

void Tczghd::showEvent(QShowEvent* event)
{
    // Rights are applied after the base handling, on each show, so the columns and payment methods
    // follow the current operator's rights.
    DocumentForm::showEvent(event);
    applyRights();
}

void Tczghd::applyRights()
{
    // Right 14 governs price editing, ComboBox1 and which payment methods are offered.
    const bool right14 = RightInText(CurrentOperatorRightsOrTell(this), QStringLiteral("14"));
    if (grid()) {
        for (const char* f : PriceColumns) {
            const QString field = QString::fromLatin1(f);
            // Without right 14 every price column is read-only and shaded; with it, CBJJ still
            // stays read-only and the columns get the normal base colour.
            grid()->setColumnReadOnly(field, !right14 || is(field, "CBJJ"));
            grid()->setColumnBackground(field, right14 ? grid()->view()->palette().color(QPalette::Base) : Shaded);
        }
    }
    ComboBox1->setEnabled(right14);
    // Cash is always the first method. With right 14 the names from bm_skfs follow in row order;
    // without it, stored value is the only other choice.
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
    // A previous choice that is still in the new list is kept. For example, an operator without
    // right 14 who had picked a bank method ends up on cash.
    TSKFS->setCurrentText(methods.contains(current) ? current : Cash);
}

// ---- grid ---------------------------------------------------------------------------

void Tczghd::configureLineGrid(DataGrid& grid)
{
    // Each pair is a field and its column caption. TXM and CBJJ are hidden, and the read-only
    // columns are the ones fillLine fills from the goods and stock rows.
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
        grid.setNumberFormat(QString::fromLatin1(f), MoneyNumberFormat);
    grid.setEditButton(QStringLiteral("SPBM"));
    // The edit button in the SPBM cell opens the stock picker for the current line.
    connect(&grid, &DataGrid::editButtonClicked, this, [this](int, int) { chooseStockForLine(); });
    grid.setFooterVisible(true);
    grid.setFooterText(QStringLiteral("SPBM"), QStringLiteral("合 计："));
    // Only deposit and rent total are summed. The KCSL footer is set separately in updateTotals to
    // the total rented quantity, not the stock.
    grid.setFooterSum(QStringLiteral("YJ"));
    grid.setFooterSum(QStringLiteral("ZZJ"));
    // The row is checked against the record set before its SPBM is read.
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
    // zeroAllowed is copied into the lambda because c goes out of scope when the loop ends. For
    // example, SL "0" is refused, TS "0" is accepted, and TS "-1" or "abc" is refused.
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
    // A new document starts renting today with the return due tomorrow, e.g. ZJRQ on the 10th and
    // GHRQ on the 11th, and it takes the charge mode from the CZGHD_SFFS setting.
    if (state().newDocument && header().isOpen()) {
        setHeaderValue(QStringLiteral("ZJRQ"), today.toString(DateFormat));
        setHeaderValue(QStringLiteral("GHRQ"), today.addDays(1).toString(DateFormat));
        setHeaderValue(QStringLiteral("SFFS"), ReadSetting(settings::CZGHD_SFFS));
        // A fresh header holds no card of an earlier customer.
        Label11->clear();
    }
    setLabel11();
    // These are the last accepted dates, which datesLeft restores when a date pair is refused.
    lastZJRQ_ = ZJRQ->date();
    lastGHRQ_ = GHRQ->date();
    // The offer to recount to today comes only for a document already rented, in the timed mode,
    // outside a quiet load, and only when the return date is not today.
    if (header().isOpen() && rentedFlag_ && !quietLoad_ && GHRQ->date() != today && SFFS->currentText() == RentalTimedMode &&
        dialogs().ask(this, Caption, QStringLiteral("归还日期不是今天日期 是否自动修改？"), Buttons::YesNo,
                      MsgIcon::Question) == Answer::Yes)
        Button2Click();
    Edit2->setText(QString::number(Clock::instance().now().time().hour()));
    TSKFS->setCurrentText(Cash);
    // The name box is opened only while the document is not yet rented.
    if (header().isOpen() && !rentedFlag_)
        partnerNameBox()->setEnabled(true);
    ShowCustomerAccount();
}

// Shows the rent still outstanding, YSZJ minus YYSK minus SS. For example, 300 − 100 − 50 shows
// 150.00. It is blank until the document is rented.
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
    // The setting chooses whether entry starts at the customer code or at the scan box.
    if (SettingIsT(settings::xsd_KH_SK))
        partnerCodeBox()->setFocus();
    else if (scanBox())
        scanBox()->setFocus();
    walkInRule();
    ShowCustomerAccount();
}

// Called after each look-up outcome so that the name box follows the code. Only the walk-in code
// on an unrented document lets a name be typed, and ComboBox1 is then set to "0".
void Tczghd::walkInRule()
{
    QLineEdit* name = partnerNameBox();
    if (partnerCodeBox()->text() == WalkInCustomerCode && !rentedFlag_) {
        name->setReadOnly(false);
        name->setEnabled(true);
        name->setFocus();
        name->selectAll();  // the walk-in's own name replaces "普通客户" as it is typed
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
    // The look-up then runs on whatever the picker left in the code box, as an exact match.
    ShowCustomerPicker(CustomerTag);
    picked_ = true;
    LookupCustomer();
}

// Four outcomes: a read failure restores the previously shown code; no match clears both boxes;
// several matches clear the code and open the picker with the typed text; one match fills the
// customer fields.
void Tczghd::LookupCustomer()
{
    if (!header().isOpen())
        return;
    QLineEdit* code = partnerCodeBox();
    const QString text = code->text().trimmed();
    lookedUp_ = true;
    QList<QVariantMap> rows;
    try {
        // The search is exact for the walk-in code or a picked code; typed text is searched more
        // widely.
        rows = FindRentalCustomers(db(), text, text == WalkInCustomerCode || picked_);
    } catch (const std::exception& e) {
        TellReadFailure(this, QStringLiteral("客户资料"), e);
        // The boxes show the customer they showed before, under that customer's code.
        code->setText(shownCustomer_);
        lookedUp_ = true;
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
    // The typed text is passed to the picker so its list starts filtered by what the operator
    // entered.
    if (rows.size() > 1) {
        code->setText(QString());
        lookedUp_ = true;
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
    // KHBZR and KHQT are written only when the customer row carries them.
    if (f.KHBZR)
        KHBZR->setText(*f.KHBZR);
    HYLX->setText(f.HYLX);
    T_YXQZ->setText(f.YXQZ);
    // An expired time card falls back to the walk-in customer, which is then looked up.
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
        // A KHQT that parses with DateFormat goes into the date box; any other text is stored raw
        // in the header field.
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
    // This code is recorded even when the account read below fails, so a later failed look-up
    // restores it.
    shownCustomer_ = partnerCodeBox()->text();
    CustomerAccountTexts t;
    try {
        t = CustomerAccountOf(db(), partnerCodeBox()->text());
    } catch (const std::exception& e) {
        // An account that could not be read shows no figure; the reason is said.
        E_zhye->clear();
        E_zhqk->clear();
        TellReadFailure(this, QStringLiteral("客户账户"), e);
        return;
    }
    // Money as everywhere else: two places ("0.00", "2300.00").
    E_zhye->setText(FormatMoney(Decimal::parse(t.ZHYE).value_or(Decimal())));
    E_zhqk->setText(FormatMoney(Decimal::parse(t.ZHQK).value_or(Decimal())));
}

// ---- lines -----------------------------------------------------------------------

void Tczghd::lineDefaults(int row)
{
    // A line takes its colour and size from the chosen stock row.
    Q_UNUSED(row);
}

// The rules are rebuilt on each call from the current mode, card type and write-off choice. The
// deposit is read from the goods row only when the rules ask for it.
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
    // lines() has no const overload; the record set is only read here.
    const RecordSet& mx = const_cast<Tczghd*>(this)->lines();
    RentalLine l;
    l.SPBM = mx.value(row, QStringLiteral("SPBM")).toString();
    // Quantity and days are read as Decimal through money(), like the amounts.
    l.SL = money(mx.value(row, QStringLiteral("SL")));
    l.TS = money(mx.value(row, QStringLiteral("TS")));
    l.YJ = money(mx.value(row, QStringLiteral("YJ")));
    l.ZJ = money(mx.value(row, QStringLiteral("ZJ")));
    l.ZZJ = money(mx.value(row, QStringLiteral("ZZJ")));
    return l;
}

// Only the five figures the rules change are written back; the code, name and stock columns stay
// as they are.
void Tczghd::writeLine(int row, const RentalLine& l)
{
    RecordSet& mx = lines();
    mx.setValue(row, QStringLiteral("SL"), l.SL.toDouble());
    mx.setValue(row, QStringLiteral("TS"), l.TS.toDouble());
    mx.setValue(row, QStringLiteral("YJ"), l.YJ.toDouble());
    mx.setValue(row, QStringLiteral("ZJ"), l.ZJ.toDouble());
    mx.setValue(row, QStringLiteral("ZZJ"), l.ZZJ.toDouble());
}

// A new code refills the whole line. A typed SL, TS or ZJ is passed to the rules with its own
// value so they can work out the line's other figures. Other fields change nothing here.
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
    // Totals are recounted only when a row was actually deleted.
    if (lines().deleteRow(row))
        updateTotals();
}

// The stock row is matched on code, colour and size. When it is missing, or a read throws, the
// line is removed after the message.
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
        // The line carries the document number in ID.
        mx.setValue(row, QStringLiteral("ID"), number());
        mx.setValue(row, QStringLiteral("SPMC"), goods.value(QStringLiteral("MC")));
        mx.setValue(row, QStringLiteral("DW"), goods.value(QStringLiteral("DW")));
        mx.setValue(row, QStringLiteral("CBJJ"), stock->value(QStringLiteral("CBJJ")));
        mx.setValue(row, QStringLiteral("LSJ"), goods.value(QStringLiteral("LSJ")));
        mx.setValue(row, QStringLiteral("KCSL"), stock->value(QStringLiteral("KCSL")));
        RentalLine l = lineAt(row);
        // The rules fill the line from the goods deposit, the goods rent and the day count between
        // the current dates.
        rules().fill(l, {money(goods.value(QStringLiteral("YJ"))), money(goods.value(QStringLiteral("ZJ")))}, days);
        writeLine(row, l);
        // Reservations not yet rented against the stock: a warning and the bookings.
        const std::optional<QString> warning = ReservationWarning(
            db(), code, mx.value(row, QStringLiteral("SCPH")).toString(), mx.value(row, QStringLiteral("SCPH1")).toString());
        if (warning) {
            dialogs().message(this, Caption, *warning, MsgIcon::Warning);
            // The booking list covers the same goods over this document's rent-to-return dates.
            const BookingQuery query{code, ZJRQ->date(), GHRQ->date(), number()};
            ShowClashList(query, Bookings(db(), query), this);
        }
        showPicture(code);
    } catch (const std::exception& e) {
        // A goods row that could not be read is not "not there": the reason is said.
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        removeLine(row);
    }
}

// The values are listed in the order of RentalMoney's members: YS, YYSK, SS, QXSK.
RentalMoney Tczghd::headerMoney()
{
    return {money(headerValue(QStringLiteral("YS"))), money(headerValue(QStringLiteral("YYSK"))),
            money(headerValue(QStringLiteral("SS"))), money(headerValue(QStringLiteral("QXSK")))};
}

void Tczghd::updateTotals()
{
    // Nothing is summed unless both record sets are open and there is exactly one header row.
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
    RentalMoney m = headerMoney();
    // The fresh total is put in directly rather than being read back from the header.
    m.YS = t.YS;
    if (const std::optional<Decimal> qk = RentalOpenAmount(flags_, stored_, m))
        setHeaderValue(QStringLiteral("QK"), qk->toDouble());
    if (grid()) {
        // The total rented pieces show under the KCSL column, e.g. lines of 2 and 3 show "5".
        grid()->setFooterText(QStringLiteral("KCSL"), pieces.toPlainString());
        grid()->refreshFooter();
    }
}

// A change of charge mode is applied through the rules to every line, and the totals are then
// recounted.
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
    // An entry that gives no factor, closed lines or an approved document leave the lines
    // untouched. After the change the current line is posted rather than the totals recounted.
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
    // On a refused pair, only the box being left returns to its last accepted date; the other box
    // keeps its value.
    if (const std::optional<QString> refusal = RentalDatesRefusal(ZJRQ->date(), GHRQ->date())) {
        dialogs().message(this, Caption, *refusal, MsgIcon::Warning);
        box->setDate(box == ZJRQ ? lastZJRQ_ : lastGHRQ_);
        return;
    }
    lastZJRQ_ = ZJRQ->date();
    lastGHRQ_ = GHRQ->date();
    // Days on the lines are reset to the new span only while the document is not yet rented.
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
    // The return date becomes today before the checks and the save run, so it stays today even
    // when they stop this step.
    GHRQ->setDate(today);
    lastGHRQ_ = today;
    if (!saveChecks() || !saveBeforeStep())
        return;
    const int hour = Clock::instance().now().time().hour();
    Edit2->setText(QString::number(hour));
    // The hour cut-off comes from ComboBox3; text that is not a number counts as 0 under
    // QString::toInt.
    const int after = ComboBox3->currentText().toInt();
    // The day count comes from the rent date, today, the current hour and that cut-off, and it is
    // applied to every line before QK is set to the amount owed.
    const int days = AutomaticRentalDays(ZJRQ->date(), today, hour, after);
    const RentalLineRules r = rules();
    for (int row = 0; row < lines().rowCount(); ++row) {
        RentalLine l = lineAt(row);
        r.applyAutomaticDays(l, days);
        writeLine(row, l);
    }
    updateTotals();
    setHeaderValue(QStringLiteral("QK"), RentalOwed(headerMoney()).toDouble());
    setLabel11();
    markDirty();
    dialogs().message(this, Caption, QStringLiteral("本单据已按当前日期自动核算归还日期，请注意租金变化"),
                      MsgIcon::Information);
}

// ---- line entry -------------------------------------------------------------------

QList<QVariantMap> Tczghd::scanLookup(const QString& text)
{
    // The xsd_NOFKC setting is passed to the search as it stands.
    return FindRentalStock(db(), text, SettingIsT(settings::xsd_NOFKC));
}

// Colour and size go in before the code because fillLine reads them from the row to pick the stock
// row.
void Tczghd::fillLineFromScan(int row, const QVariantMap& goods)
{
    setLineField(row, QStringLiteral("SCPH"), goods.value(QStringLiteral("SCPH")));
    setLineField(row, QStringLiteral("SCPH1"), goods.value(QStringLiteral("SCPH1")));
    setLineField(row, QStringLiteral("SPBM"), goods.value(QStringLiteral("SPBM")));
}

void Tczghd::showScanMatches(const QString& text)
{
    // The typed text becomes a LIKE "contains" pattern, and matches are ordered by code and then
    // row.
    ShowStockMatchList(LineTag,
                       RentalStockSelect(SettingIsT(settings::xsd_NOFKC)) + RentalStockNarrowing() +
                           QStringLiteral(" ORDER BY k.SPBM, k.rowid"),
                       {LikeContainsPattern(text)});
}

// A new line is appended only when there is no current row or the current row already has a code,
// so a blank line is reused for the pick.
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
    // The record set's current row is synced to the grid so that the pick lands on the line the
    // operator is on.
    if (row >= 0 && row < lines().rowCount())
        lines().setCurrentRow(row);
    ShowStockPicker(LineTag);
}

void Tczghd::showPicture(const QString& code)
{
    // The picture is loaded only when the panel is visible or CheckBox3 is ticked. A read failure
    // or a missing file clears the panel.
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
        // The picture is scaled to the panel, keeping its aspect ratio.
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
    // With xsd_NOFKC set, a line renting more than its stock is refused, e.g. SL 3 against KCSL 2.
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

// ---- keys -------------------------------------------------------------------------

bool Tczghd::handleKey(QKeyEvent* key)
{
    // A button that is missing or disabled is skipped, but the key still counts as handled.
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
    // An unshifted "/" approves; a shifted "/" is swallowed without any action.
    if (key->text() == QLatin1String("/") && !(key->modifiers() & Qt::ShiftModifier)) {
        approveRentalOrReturn();  // "/" is swallowed everywhere
        return true;
    }
    if (key->text() == QLatin1String("/"))
        return true;
    // Ctrl and Alt combinations are left to the base form.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_F1:
        // These buttons are found by object name at the time of the key press.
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
    // A key that handleKey consumes stops here; any other event goes on to the base filter.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return DocumentForm::eventFilter(watched, event);
}

}  // namespace zq
