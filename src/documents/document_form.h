#pragma once
// DocumentForm: the one window shape of every business document (purchase
// receipt and return, rental, sale, sales return, stocktaking, receipt,
// payment, vouchers, recharge, points redemption and adjustment).
//
// A document window is a DocumentForm configured by a DocumentKind plus its own
// rules in the virtual hooks below; it never copies the shape.
//
// 1. Configuring a kind. Fill a DocumentKind and pass it to the constructor:
//
//      DocumentKind k;
//      k.windowClass = "Trkd";  k.caption = "采购入库单";  k.menuItem = "YW_RKD";
//      k.tables = {"rkd_zb", "rkd_mx", DocumentType::PurchaseReceipt};
//      k.templateCode = "rkd";  k.partner = PartnerKind::Supplier;  k.f12Approves = true;
//      k.approvalRule = ApprovePurchaseReceipt;   // a plain function, see 4.
//
//    The variants (browsing keys, scan box shown/hidden/absent, "新增" skipping
//    used numbers, cancel with or without right 12, the delete-refusal text, the
//    new-number test, the single-record voucher and the stay-on-top window) are
//    fields of the kind. The constructor builds the controls of a line document
//    with the objectNames tests and pickers use (SpeedButton1..6, Edit_id,
//    DBDateTimeEditEh2, JBR, zdr, DBMemo1, KHBM/KHMC/khxz, TXMXZ/BitBtn1,
//    DBNavigator1, DBGridEh1, BitBtn_sh, BitBtn_fsh). A derived window adds its
//    own header boxes into headerGrid() / toolBar() and binds them to header
//    columns with bindText/bindNumber/bindDate/bindCombo (they load with the
//    document and write into Query_ZB as the operator types). Call finishSetup()
//    at the end of the derived constructor: it lays out the grid (configureLineGrid)
//    and registers the picker sinks.
//
// 2. Hooks (all optional; the defaults are the common behaviour):
//      configureLineGrid(grid)      columns, titles, formats, sums of the line grid
//      isNewDocument()              the new-number test when kind.newNumberTest is Custom
//      resetEntryState()            start of "新增" (e.g. a paid-amount flag)
//      newDocumentDefaults()        after the partner and handler defaults of "新增"
//      afterLoad()                  after a number was loaded (new or stored)
//      saveChecks()                 the "保存" checks (default: partner, lines)
//      approvalChecks(approve)      the checks before an approval (default: saveChecks)
//      lineDefaults(row)            a new line (default colour "通用", size "均码")
//      lineFieldSet(row, field)     the line rule of a field, typed or set by a
//                                   picker; values it sets do not re-enter it
//      updateTotals()               after a line changed or went (default ZJE, ZSL)
//      storedApproved()             what counts as approved (default: SH not "F")
//      refreshExtraControls(ok)     own controls enabled only while not approved
//      approvalRule(context)        default: kind.approvalRule
//      afterApproval(approve)       after the success message (drawer, print, new)
//      afterSave()                  after every successful SaveDocument
//      choosePartner()              the partner's "..." button: show the picker
//      scanLookup(text)             the goods matching a scanned text
//      fillLineFromScan(row, goods) fills a line from one match
//      showScanMatches(text)        several matches: the document's match list
//      printChecks()                the checks of "打印" (default: saveChecks)
//      emptyScan()                  Enter on an empty scan box
//      deleteRefusalText()          why "删除" is refused (default: SH "T")
//      print()                      "打印" after the checks and the save
//      quickEntry()                 the scan box's Enter and "选择商品" done by the
//                                   window itself (true: handled; the sales window)
//      hasUnsavedChanges()          whether closing asks first
//
// 3. Picker sinks. For each caller tag of the window (exact case) call
//    registerPickerSink(tag) (finishSetup does it for kind.pickerTags). The sink
//    writes named controls by setControlText (their change rule runs), lines
//    through insertLine/setLineField/postLine (lineFieldSet runs once per field,
//    totals follow), and reaches the scan box TXMXZ. The pickers look tags up in
//    PickerSinks (basedata/picker_sinks.h).
//
// 4. Approval rules. kind.approvalRule (or an override of approvalRule) is one
//    plain function per document type (document_store.h): inside the approval's
//    one transaction it reads the stored header and lines by number, posts stock
//    (StockPosting) and accounts, writes SH (WriteApprovalFlag) and collects
//    warnings. The window runs: checks; SaveDocument (its own transaction; a
//    failure stops); ONE transaction with the rule and the second save; after the
//    commit the warnings, RefreshAuditState, "审核通过成功！"/"取消审核成功！"
//    (caption "提示："), the lost-lines check and afterApproval. On any failure
//    everything is rolled back, the document is shown as stored, and
//    "审核通过失败！"/"取消审核失败！" with the reason is shown. A window with
//    other stages (flags, texts, rules) runs each as an ApprovalStep through
//    runApprovalStep, and overrides storedApproved() for what locks its entry.
//
// 5. Lines. Query_MX is a RecordSet (WHERE ID=? ORDER BY rowid) shown by the grid
//    DBGridEh1; its row events carry the shape's line rules: a new line (navigator,
//    Insert key, scan box, picker) always goes at the end and gets the number and
//    lineDefaults; while approved no line can be added or removed; editing a stored
//    line raises DirtyFlag; a posted line updates the totals; typed numbers the money
//    type cannot hold are refused with a message. The save commits the open cell
//    editor first.
//
// 6. Registering. windows/document_windows.h: AddDocumentWindow(kind, factory) in
//    RegisterDocumentWindows() places the window by its shape and enables its menu item.
//
// Saving, deleting and approving are each one transaction; no error of theirs
// ever leaves the window or ends the program.
#include "db/recordset.h"
#include "document_store.h"
#include "money/decimal.h"
#include "ui/dialogs.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace zq {

class DataGrid;

// No count, price or amount a shop types into a line comes near this; from here up a
// typed figure is a slip.
inline const Decimal LineEntryLimit(100000000000LL);

// A caption right-aligned before its box in a document window.
QLabel* HeaderCaption(QWidget* parent, const QString& text);
// A box of a document window, named for tests, read-only when `readOnly`.
QLineEdit* HeaderBox(QWidget* parent, const char* name, bool readOnly);

enum class PartnerKind { None, Customer, Supplier };
enum class ScanBoxMode { Shown, Hidden, Absent };
enum class DocumentShape {
    Lines,      // header + line grid, fills the work area
    Voucher,    // single record, top left, 550 x 325; its own names: SpeedButton1 "新增",
                // 2 "保存", 6 "删除", 4 "设计", 5 "打印", 3 "退出", date RQ, approval
                // BitBtn1/BitBtn2; "打印" saves as "保存" does and prints whatever came of it
    StayOnTop,  // single record in a window that stays on top
};
enum class NewNumberTest {
    FirstLineHasNoGoods,  // goods documents: the first line has no goods code (or there is none)
    NoLines,              // receipts and payments: no line at all
    Custom,               // the window's isNewDocument()
};

struct DocumentKind {
    QString windowClass;  // objectName of the window: "Trkd"
    QString caption;
    QString menuItem;  // "YW_RKD"; empty when no menu item opens it
    DocumentTables tables;
    QString templateCode;  // gg_dj.DM; empty: no template
    PartnerKind partner = PartnerKind::None;
    DocumentShape shape = DocumentShape::Lines;
    QString numberBoxName = QStringLiteral("Edit_id");
    bool browsingKeys = true;  // Ctrl+Up / Ctrl+Down
    ScanBoxMode scanBox = ScanBoxMode::Shown;
    bool newSkipsUsedNumbers = false;  // "新增" moves past numbers that have lines
    bool hasApproval = true;
    bool cancelNeedsRight12 = true;
    bool f12Approves = false;
    bool postLineOnColumnExit = true;   // leaving a grid column posts the line (not in Trkd)
    bool lostLinesCheck = false;        // after an approval: "当前单据存在丢失明细风险！"
    bool printNeedsApproval = false;    // "本单据未审核，不能打印！" when [xsd] dyqx is "T"
    bool printChecks = true;            // "打印" runs the "保存" checks first
    bool colourSizePickLists = true;    // SCPH / SCPH1 pick lists
    bool removeEmptyLines = true;       // lines without a goods code go at the save
    bool emptyScanSearches = false;     // an empty scan box is looked up too (Trkd: every goods)
    bool scanQuantityRule = true;       // a small number in the scan box sets the quantity (not in Tczghd)
    bool scanClearsWhenNotFound = false;  // a scanned text that finds nothing is emptied (Tczghd)
    QString deleteRefusal = QStringLiteral("当前单据已“审核”不能删除！");
    bool deleteWhenApproved = false;    // "删除" in every state (the recharge)
    bool saveShowsSuccess = true;       // "保存" reports "保存成功！"
    QString approveSuccessText;         // empty: "审核通过成功！"
    QString approveFailureText;         // empty: "审核通过失败！"
    QString noLinesMessage = QStringLiteral("请先选择商品！");
    NewNumberTest newNumberTest = NewNumberTest::FirstLineHasNoGoods;
    QString lineCodeField = QStringLiteral("SPBM");  // the goods (or document) column of a line
    QStringList centLineFields;  // line amounts typed to the cent only ("请输入正确的金额！" beyond)
    QStringList pickerTags;  // caller tags whose choices this window receives
    QString partnerLabel;    // label of the partner boxes; empty: "客户：" / "供货商："
    QString partnerNameColumn;  // header column of the partner's name; empty: KHMC / GHSMC
    QString approvalMessageCaption = HintColonCaption;  // caption of the approval's success message
    QString approvalFailureCaption = HintCaption;    // caption of its failure message
    MsgIcon approvalFailureIcon = MsgIcon::Warning;              // and its icon
    MsgIcon closeQuestionIcon = MsgIcon::Information;  // of "当前还没有保存，是否关闭当前窗口？"
    QString rightRefusalCaption = HintCaption;  // of "您没有权限取消审核…"; empty: a plain box
    QString printSuccessCaption = HintCaption;  // of "打印成功" after a template print; empty: a plain box
    ApprovalRule approvalRule;  // or the window overrides approvalRule()

    // Header columns of the partner.
    QString partnerCodeField() const;
    QString partnerNameField() const;
};

// A money box that is no header field of its own (a customer's balance): whatever
// writes into it, the picker included, shows two places.
void ShowTwoPlacesOnWrite(QLineEdit* box);

// One approval step of a window: the standard "审核通过"/"取消审核" are two of them; a
// window with several stages (the rental's reservation, rental and return) runs its
// own through the same plumbing.
struct ApprovalStep {
    bool approve = true;                       // false: a cancel
    QString flagField = QStringLiteral("SH");  // the header column the step sets (empty: none)
    QString flagValue;                         // empty: "T" approving, "F" cancelling
    bool needsRight12 = false;
    ApprovalRule rule;                         // empty: the window's approvalRule()
    QString successText;                       // empty: "审核通过成功！" / "取消审核成功！"
    QString failureText;                       // empty: "审核通过失败！" / "取消审核失败！"
};

// The window's state, for tests and hooks.
struct DocumentState {
    bool newDocument = false;  // NewDocumentFlag
    bool dirty = false;        // DirtyFlag
    bool approved = false;
};

class DocumentForm : public QWidget {
    Q_OBJECT

public:
    explicit DocumentForm(const DocumentKind& kind, QWidget* parent = nullptr);
    ~DocumentForm() override;

    const DocumentKind& kind() const { return kind_; }
    DocumentState state() const { return {newDocument_, dirty_, approved_}; }
    QString number() const;
    // Writes the number box, which loads the number (as the lists do to open a document).
    void openNumber(const QString& number);

    // The operations of every document window.
    void startNewDocument();  // "新增"
    // Shared by "保存", "打印" and the approval; reports success. A failure is told as
    // `failureText` (empty: "保存失败！") with the reason: the action the operator chose.
    bool SaveDocument(const QString& failureText = QString());
    // SaveDocument for an action that goes on after the save (checkout, approval, a
    // rental stage): false as well when the document was stored under another number
    // than the one shown, so the action stops and the cashier sees the new number first.
    // A failed save is told as the failure of the action (`failureText`).
    bool saveBeforeStep(const QString& failureText = QString());
    void RefreshAuditState();
    void runApproval(bool approve);  // "审核通过" (true) / "取消审核" (false), then afterApproval
    // Checks, SaveDocument, one transaction with the rule and the second save, then the
    // warnings, RefreshAuditState, the success message and the lost-lines check.
    // True when the step was committed.
    bool runApprovalStep(const ApprovalStep& step);

    RecordSet& header() { return header_; }  // Query_ZB
    const RecordSet& header() const { return header_; }
    RecordSet& lines() { return lines_; }    // Query_MX
    DataGrid* grid() const { return grid_; }
    QLineEdit* scanBox() const { return scanBox_; }

    // Line entry shared by the navigator, the scan box and the pickers.
    int appendLine();
    void setLineField(int row, const QString& field, const QVariant& value);
    void postLine();

    void registerPickerSink(const QString& tag);

    // A figure typed into a line cell where an empty cell is refused too (the sales and
    // count windows): its value, or nullopt after the word to the operator ("“label”不能为空，
    // 请输入数值！", "“typed”不是有效的数值！", or "“typed”超出范围！" from LineEntryLimit up).
    std::optional<Decimal> typedLineFigure(const QString& label, const QString& typed);

signals:
    void documentLoaded(const QString& number);

protected:
    // Puts the focus into the line grid, on `field` of the current line (the first
    // when none is current) when a field is given: the windows' function keys.
    void focusLineGrid(const QString& field = {});
    // The box the operator fills first in a new document, where "新增" puts the focus
    // (never the number): the scan box when shown, else the partner's code, else the
    // line grid. A window whose first box is another one names it.
    virtual QWidget* firstEntryBox() const;
    // After the picker of `box` closed: an empty box keeps the focus, so the operator
    // can type instead; a filled one sends it on to where the operator types next, the
    // first entry box, or the box after it when `box` is that box itself.
    void focusAfterPicker(QLineEdit* box);
    // ---- hooks ----
    virtual void configureLineGrid(DataGrid& grid);
    virtual bool isNewDocument() { return false; }
    virtual void resetEntryState() {}
    virtual void newDocumentDefaults() {}
    virtual void afterLoad() {}
    virtual bool saveChecks();
    virtual bool approvalChecks(bool approve);
    virtual bool printChecks() { return saveChecks(); }
    virtual void lineDefaults(int row);
    virtual void lineFieldSet(int row, const QString& field);
    virtual void updateTotals();
    virtual void refreshExtraControls(bool approved) { Q_UNUSED(approved); }
    // Whether the stored document counts as approved (default: its SH is not "F").
    virtual bool storedApproved();
    virtual void approvalRule(ApprovalContext& context);
    virtual void afterApproval(bool approve) { Q_UNUSED(approve); }
    // After every successful SaveDocument (the flags are cleared by then).
    virtual void afterSave() {}
    virtual QList<QVariantMap> scanLookup(const QString& text);
    virtual void fillLineFromScan(int row, const QVariantMap& goods);
    virtual void showScanMatches(const QString& text) { Q_UNUSED(text); }
    virtual QString scanNotFoundMessage() const { return QStringLiteral("商品不存在！"); }
    // Enter (or the scan button) on an empty scan box: the rental shows its stock picker.
    virtual void emptyScan() {}
    // Why the stored document may not be deleted (empty: it may); default: SH "T"
    // gives kind.deleteRefusal. Throws DbError when the header cannot be read.
    virtual QString deleteRefusalText();
    // The scan box's Enter and "选择商品" (even with an empty box): true when the window
    // did the whole entry itself, false for the framework's scan.
    virtual bool quickEntry() { return false; }
    // The partner's "..." button (khxz): the document shows its picker with its tag.
    virtual void choosePartner() {}
    // A picker's choice raised a flag of this window (picker_tags.h, Flag steps).
    virtual void pickerFlagSet(const QString& name, const QString& value) { Q_UNUSED(name); Q_UNUSED(value); }
    virtual void print();
    // Whether closing asks "当前还没有保存，是否关闭当前窗口？" (default: DirtyFlag, or a
    // new document holding lines); the sales and recharge windows ask by their own rule.
    virtual bool hasUnsavedChanges() const;

    // ---- for derived windows ----
    void finishSetup();
    QLineEdit* numberBox() const { return numberBox_; }
    QDateEdit* dateBox() const { return dateBox_; }
    QComboBox* handlerBox() const { return handlerBox_; }
    QPlainTextEdit* memoBox() const { return memoBox_; }
    QLineEdit* partnerCodeBox() const { return partnerCode_; }
    QLineEdit* partnerNameBox() const { return partnerName_; }
    QToolButton* approveButton() const { return approveButton_; }
    QToolButton* cancelButton() const { return cancelButton_; }
    QGridLayout* headerGrid() const { return headerGrid_; }
    QHBoxLayout* toolBar() const { return toolBar_; }
    QHBoxLayout* approvalBar() const { return approvalBar_; }
    // Binds a header box to a header column: loaded with the document, written on change.
    void bindText(QLineEdit* box, const QString& field);
    // The same for a money column shown by a display-only box: two decimals ("800.00").
    void bindMoney(QLineEdit* box, const QString& field);
    void bindDate(QDateEdit* box, const QString& field);
    void bindCombo(QComboBox* box, const QString& field);
    void bindMemo(QPlainTextEdit* box, const QString& field);
    // Sets a header column and shows it in its bound box.
    void setHeaderValue(const QString& field, const QVariant& value);
    QVariant headerValue(const QString& field) const;
    // The lines that have a goods (document) code.
    int filledLineCount() const;
    // Before a line picker ("..." of the code cell) writes into the current line: false
    // while approved or without lines; the cell's editor goes (what was typed in it has
    // counted already), so that it cannot write its old text over the chosen code, and
    // the grid's row becomes the set's current line.
    bool prepareLinePicker();
    // The line grid's columns in order with their titles (field, title in UTF-8).
    static void setLineColumns(DataGrid& grid, const QList<std::pair<const char*, const char*>>& columns);
    // The partner check of "保存": "请输入客户编码和姓名!" when the code or name is empty.
    bool checkPartner();
    void markDirty() { dirty_ = true; }
    // Removes a line from inside its own rule (a fill that failed). The writes a picker
    // or the scan box still make for that line in the same round are dropped instead
    // of landing on the neighbouring line that became current.
    void removeLineByRule(int row);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QWidget* box;
        QString field;
    };
    void buildControls();
    void loadNumber(const QString& number);
    void showHeader();
    void headerBoxChanged(const QString& field, const QVariant& value);
    void setNumberSilently(const QString& number);
    // Typing in a voucher's number box while the voucher holds unsaved typing asks the
    // close question first; No puts the loaded number back and keeps the voucher.
    bool numberChangeAllowed(const QString& typed);
    // "当前还没有保存，是否关闭当前窗口？": true for Yes.
    bool confirmClose();
    void fillHandlers();
    void applyPartnerDefaults();
    void onLineValueChanged(int row, int field);
    void installNumberChecks();
    void onScan();
    void browse(int step);
    void saveClicked();
    void deleteClicked();
    void designClicked();
    void printClicked();
    void approveClicked(bool approve);
    void navigatorInsert();
    void navigatorDelete();
    void refreshPickLists();
    // The code, barcode and document-number columns of the line grid open wide enough
    // for their whole text.
    void openCodeColumns();
    // Stores header and lines; `unapprovedOnly` for a save of a document the window shows
    // as not approved (the store refuses it once another till approved it). True when
    // it was stored under another number (the message said which).
    bool storeNow(bool unapprovedOnly);
    bool lastSaveRenumbered_ = false;

    DocumentKind kind_;
    RecordSet header_;
    RecordSet lines_;
    QList<Binding> bindings_;
    bool newDocument_ = false;
    bool dirty_ = false;
    bool approved_ = false;
    bool loading_ = false;
    bool openingNumber_ = false;  // the program writes the number box (openNumber)
    int ruleDepth_ = 0;
    bool lineDropped_ = false;  // removeLineByRule in this round: line writes are dropped

    QHBoxLayout* toolBar_ = nullptr;
    QGridLayout* headerGrid_ = nullptr;
    QHBoxLayout* approvalBar_ = nullptr;
    QLineEdit* numberBox_ = nullptr;
    QDateEdit* dateBox_ = nullptr;
    QComboBox* handlerBox_ = nullptr;
    QLineEdit* makerBox_ = nullptr;
    QPlainTextEdit* memoBox_ = nullptr;
    QLineEdit* partnerCode_ = nullptr;
    QLineEdit* partnerName_ = nullptr;
    QToolButton* partnerPicker_ = nullptr;
    QLineEdit* scanBox_ = nullptr;
    QToolButton* scanButton_ = nullptr;
    QWidget* navigator_ = nullptr;
    QToolButton* navInsert_ = nullptr;
    QToolButton* navDelete_ = nullptr;
    DataGrid* grid_ = nullptr;
    QToolButton* approveButton_ = nullptr;
    QToolButton* cancelButton_ = nullptr;
};

// Hooks into higher layers that document windows call (an empty hook disables the
// button that would call it).
struct DocumentHooks {
    // The list of unapproved documents of a list menu item (the rental window's F6).
    std::function<void(const QString& listMenuItem)> showUnapprovedList;
    // The grouped stock totals window.
    std::function<void(QWidget* owner)> openGroupedStockTotals;
    // The stock view (Ctrl+Numpad0 in the single-record vouchers).
    std::function<void(QWidget* owner)> openStockView;
    // The text ticket of a document on the ticket printer ([xsd] gdxp "T"): the header's
    // and every line's placeholder values by name. True when it was printed; false when
    // it failed (the hook has said why) or no ticket printing is installed.
    std::function<bool(QWidget* owner, const QVariantMap& header, const QList<QVariantMap>& lines)> printTextTicket;

    static DocumentHooks& instance();
};

// The quantity rule of the scan box: a number text (IsNumericText) below 101
// typed while the current line's quantity is exactly 1 becomes that quantity.
std::optional<Decimal> ScanBoxQuantityRule(const QString& text, const Decimal& currentQuantity);

}  // namespace zq
