/*
 * Builds the stocktaking document window on DocumentForm: StocktakingKind sets its tables,
 * template, picker tag and approval rule, and Tpdd adds the generate button, the zero-stock
 * checkbox and the line grid. Lines come in three ways: BitBtn2Click appends one line per stock
 * row, the stock picker fills the current line, or a typed goods code reaches fillFromCode through
 * lineFieldSet. Typing a counted quantity or unit cost reruns recount, which works out the
 * quantity and value difference, and updateTotals sums those differences into the header. While
 * generating_ is set, lineFieldSet and updateTotals skip their work so that a generated batch is
 * written field by field without side effects.
 */
#include "windows/tpdd.h"

#include "data_module.h"
#include "document_numbering.h"
#include "stocktaking_rules.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "windows/pickers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QToolButton>

namespace zq {

namespace {

const QString& Caption = HintCaption;
// The same tag is put in the kind's pickerTags and passed to ShowStockPicker, so both use this one
// value.
const QString Tag = QStringLiteral("tpdd");
// The columns to type in.
const QColor EntryGrey(0xD8, 0xD8, 0xD8);

// Field names are compared without regard to case: "xsl" matches "XSL".
bool is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

// No partner and a hidden scan box; saveChecks shows noLinesMessage for a document without filled
// lines.
DocumentKind StocktakingKind()
{
    DocumentKind k;
    k.windowClass = QStringLiteral("Tpdd");
    k.caption = QStringLiteral("盘点单");
    k.menuItem = QStringLiteral("YW_PDD");
    k.tables = {QStringLiteral("pdd_zb"), QStringLiteral("pdd_mx"), DocumentType::Stocktaking};
    k.templateCode = QStringLiteral("pdd");
    k.partner = PartnerKind::None;
    k.browsingKeys = false;
    k.scanBox = ScanBoxMode::Hidden;
    k.printChecks = false;
    k.colourSizePickLists = false;
    k.noLinesMessage = QStringLiteral("请先选择您要盘点的商品！");
    k.pickerTags = {Tag};
    k.approvalRule = ApproveStocktaking;
    k.approvalFailureIcon = MsgIcon::Information;
    return k;
}

// The generate button and the zero-stock checkbox share one row added at row 2 of the header grid,
// spanning 8 columns; finishSetup runs only after they exist.
Tpdd::Tpdd(QWidget* parent) : DocumentForm(StocktakingKind(), parent)
{
    auto* bar = new QHBoxLayout;
    BitBtn2 = MakeToolButton(this, QStringLiteral("BitBtn2"), QStringLiteral("生 成"), bar);
    CheckBox3 = new QCheckBox(QStringLiteral("含库存为零商品"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    bar->addWidget(CheckBox3);
    bar->addStretch();
    headerGrid()->addLayout(bar, 2, 0, 1, 8);
    // Enabled later by refreshExtraControls, once a header is open and not approved.
    BitBtn2->setEnabled(false);
    connect(BitBtn2, &QToolButton::clicked, this, &Tpdd::BitBtn2Click);
    finishSetup();
}

// Goods and stock columns are read-only; the counted quantity, unit cost and difference value stay
// editable and are shaded grey. SCPH is titled as colour and SCPH1 as size. The footer sums only
// the book quantity and stock value.
void Tpdd::configureLineGrid(DataGrid& grid)
{
    const QList<std::pair<const char*, const char*>> columns = {
        {"SPBM", "商品编码"}, {"SPMC", "商品名称"}, {"TXM", "条形码"},   {"XH", "型号"},       {"DW", "单位"},
        {"SCCJ", "生产厂家"}, {"JX", "剂型"},       {"SCPH", "颜色"},    {"SCPH1", "尺码"},    {"SL", "账面数量"},
        {"XSL", "实际数量"},  {"YKSL", "盈亏数量"}, {"XJE", "单价"},     {"YKJE", "盈亏金额"}, {"JE", "库存金额"},
        {"BZ", "备注"},
    };
    setLineColumns(grid, columns);
    grid.setColumnHidden(QStringLiteral("JX"));
    for (const char* f : {"SPMC", "TXM", "XH", "DW", "SCCJ", "JX", "SL", "YKSL", "JE"})
        grid.setColumnReadOnly(QString::fromLatin1(f));
    for (const char* f : {"SL", "XSL", "YKSL", "XJE", "YKJE", "JE"})
        grid.setNumberFormat(QString::fromLatin1(f), MoneyNumberFormat);
    for (const char* f : {"XSL", "XJE", "YKJE"})
        grid.setColumnBackground(QString::fromLatin1(f), EntryGrey);
    grid.setEditButton(QStringLiteral("SPBM"));
    // The row and column of the click are ignored: chooseStockRow works on the current line.
    connect(&grid, &DataGrid::editButtonClicked, this, [this](int, int) { chooseStockRow(); });
    grid.setFooterVisible(true);
    grid.setFooterText(QStringLiteral("SPBM"), QStringLiteral("合 计："));
    grid.setFooterSum(QStringLiteral("SL"));
    grid.setFooterSum(QStringLiteral("JE"));
}

void Tpdd::chooseStockRow()
{
    // When prepareLinePicker refuses, no picker opens.
    if (!prepareLinePicker())
        return;
    // The picker writes colour, size, expiry, quantities and cost, then the code, into
    // the current line through the "tpdd" sink, and posts it.
    ShowStockPicker(Tag);
}

void Tpdd::afterLoad()
{
    installCountChecks();
}

// Each check parses the typed text with typedLineFigure, then works out the difference value as it
// would be with the typed figure in place of the stored one; an exception there shows the
// out-of-range message and refuses the text.
void Tpdd::installCountChecks()
{
    // Counted quantity, unit cost and difference: a number the money type holds, never
    // empty, and one whose difference value stays in range; else the old value stays.
    struct Check {
        const char* field;
        const char* label;
    };
    for (const Check c : {Check{"XSL", "实际数量"}, Check{"XJE", "单价"}, Check{"YKJE", "盈亏金额"}}) {
        const QString field = QString::fromLatin1(c.field);
        const QString label = QString::fromUtf8(c.label);
        // field and label are captured by value because they are loop locals that end before the
        // check runs.
        lines().setTextCheck(field, [this, field, label](int row, const QString& typed) {
            const std::optional<Decimal> typedValue = typedLineFigure(label, typed);
            if (!typedValue)
                return false;
            const Decimal v = *typedValue;
            try {
                const auto at = [this, row](const char* f) {
                    return Decimal::fromVariant(lines().value(row, QString::fromLatin1(f)));
                };
                // For the counted quantity the trial uses the typed value against the book
                // quantity and the current cost; for the cost it uses the current quantity
                // difference. A typed difference value only has to parse.
                if (is(field, "XSL"))
                    CountedDifferenceValue(CountedDifference(v, at("SL")), at("XJE"));
                else if (is(field, "XJE"))
                    CountedDifferenceValue(at("YKSL"), v);
            } catch (const std::exception&) {
                dialogs().message(this, Caption, QStringLiteral("“%1”超出范围！").arg(typed), MsgIcon::Warning);
                return false;
            }
            return true;
        });
    }
}

bool Tpdd::saveChecks()
{
    // A document with no filled line is refused before saving.
    if (filledLineCount() == 0) {
        dialogs().message(this, Caption, kind().noLinesMessage, MsgIcon::None);
        return false;
    }
    return true;
}

bool Tpdd::approvalChecks(bool approve)
{
    // The approval checks no lines: an empty count approves as nothing counted.
    Q_UNUSED(approve);
    // Approval always passes here, so a stocktaking with no lines can still be approved.
    return true;
}

void Tpdd::lineDefaults(int row)
{
    // No colour or size of its own: a line takes them from its goods' stock row.
    Q_UNUSED(row);
}

void Tpdd::lineFieldSet(int row, const QString& field)
{
    // The base handling runs first; during generation nothing more is done, because BitBtn2Click
    // writes every field itself.
    DocumentForm::lineFieldSet(row, field);
    if (generating_)
        return;
    if (is(field, "SPBM"))
        fillFromCode(row);
    else if (is(field, "XSL"))
        recount(row, true);
    else if (is(field, "XJE"))
        recount(row, false);
    else if (is(field, "YKJE"))
        keepToTheCent(row);
}

void Tpdd::keepToTheCent(int row)
{
    // A typed difference value is held to the cent like a worked-out one, so that the
    // header's total is what the approval posts.
    const QVariant typed = lines().value(row, QStringLiteral("YKJE"));
    // An empty value stays empty rather than becoming 0.
    if (typed.isNull())
        return;
    const Decimal cents = RoundHalfUp2(Decimal::fromVariant(typed));
    // The value is written back only when rounding changes it (12.345 becomes 12.35, 12.35 stays),
    // so a second pass through lineFieldSet finds nothing to round and stops.
    if (cents != Decimal::fromVariant(typed))
        lines().setValue(row, QStringLiteral("YKJE"), cents.toDouble());
}

void Tpdd::fillFromCode(int row)
{
    RecordSet& mx = lines();
    const QString code = mx.value(row, QStringLiteral("SPBM")).toString();
    // An empty code leaves the line as it is.
    if (code.isEmpty())
        return;
    const std::optional<StockRow> stock = FirstStockRowOf(db(), code);
    if (!stock) {
        dialogs().message(this, Caption, QStringLiteral("您输入的编码不存！"), MsgIcon::Information);
        // An unknown code removes the line after the message.
        removeLineByRule(row);
        return;
    }
    const QVariantMap goods = GoodsRowOf(db(), code);
    // Each line is tied to the shown document number.
    mx.setValue(row, QStringLiteral("ID"), number());
    for (const LineFromGoods& f : StocktakingGoodsFields())
        mx.setValue(row, QString::fromLatin1(f.lineField), goods.value(QString::fromLatin1(f.goodsField)));
    // A line chosen from the stock picker already has its row's colour, size and figures.
    if (mx.value(row, QStringLiteral("SCPH")).toString().isEmpty()) {
        const auto take = [&](const char* line, const char* source) {
            mx.setValue(row, QString::fromLatin1(line), stock->value(QString::fromLatin1(source)));
        };
        take("SL", "KCSL");
        take("SCPH", "SCPH");
        take("SCPH1", "SCPH1");
        take("YXQZ", "YXQZ");
        take("JE", "KCJE");
        take("XJE", "CBJJ");
    }
    // The count starts equal to the book quantity, so both differences are 0 until the operator
    // types.
    mx.setValue(row, QStringLiteral("XSL"), mx.value(row, QStringLiteral("SL")));
    mx.setValue(row, QStringLiteral("YKSL"), 0.0);
    mx.setValue(row, QStringLiteral("YKJE"), 0.0);
}

void Tpdd::recount(int row, bool quantityChanged)
{
    RecordSet& mx = lines();
    const auto at = [&](const char* f) { return Decimal::fromVariant(mx.value(row, QString::fromLatin1(f))); };
    Decimal difference = at("YKSL");
    if (quantityChanged) {
        // Only a quantity change recomputes and stores the quantity difference; a cost change
        // keeps it and reprices it below.
        difference = CountedDifference(at("XSL"), at("SL"));
        mx.setValue(row, QStringLiteral("YKSL"), difference.toDouble());
    }
    mx.setValue(row, QStringLiteral("YKJE"), CountedDifferenceValue(difference, at("XJE")).toDouble());
}

void Tpdd::updateTotals()
{
    // Nothing is summed without one open header row and open lines, or during generation.
    if (generating_ || !lines().isOpen() || !header().isOpen() || header().rowCount() != 1)
        return;
    try {
        // The header totals are the sums of the differences, not of the book figures.
        setHeaderValue(QStringLiteral("ZSL"), lines().sum(QStringLiteral("YKSL")).toDouble());
        setHeaderValue(QStringLiteral("ZJE"), lines().sum(QStringLiteral("YKJE")).toDouble());
    } catch (const std::exception&) {
        // A sum beyond the money range leaves the totals as they were.
    }
    if (grid())
        grid()->refreshFooter();
}

void Tpdd::refreshExtraControls(bool approved)
{
    BitBtn2->setEnabled(header().isOpen() && !approved);
}

void Tpdd::BitBtn2Click()
{
    // No generation into a closed or approved document.
    if (!header().isOpen() || !lines().isOpen() || state().approved)
        return;
    QList<StockRow> rows;
    try {
        // The checkbox asks for stock rows with zero stock as well; a failed read shows its
        // message and appends nothing.
        rows = StockRowsToCount(db(), CheckBox3->isChecked());
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    // The goods of a code are read once however many colours and sizes it has.
    QHash<QString, QVariantMap> goodsOf;
    // Keeps lineFieldSet from refilling each line by its code, and updateTotals from summing after
    // every field.
    generating_ = true;
    try {
        for (const StockRow& stock : rows) {
            const int row = appendLine();
            // When appendLine refuses, the lines written so far stay and the loop ends.
            if (row < 0)
                break;
            const QString code = stock.value(QStringLiteral("SPBM")).toString();
            // The cache key is upper-cased, so "ab1" and "AB1" share one goods read.
            const QString key = code.toUpper();
            if (!goodsOf.contains(key))
                goodsOf.insert(key, GoodsRowOf(db(), code));
            const QVariantMap& goods = goodsOf[key];
            RecordSet& mx = lines();
            mx.setValue(row, QStringLiteral("SPBM"), code);
            for (const LineFromGoods& f : StocktakingGoodsFields())
                mx.setValue(row, QString::fromLatin1(f.lineField), goods.value(QString::fromLatin1(f.goodsField)));
            for (const char* f : {"SCPH", "SCPH1", "YXQZ"})
                mx.setValue(row, QString::fromLatin1(f), stock.value(QString::fromLatin1(f)));
            mx.setValue(row, QStringLiteral("SL"), stock.value(QStringLiteral("KCSL")));
            // Counted starts at the book quantity, so each generated line has a difference of 0.
            mx.setValue(row, QStringLiteral("XSL"), stock.value(QStringLiteral("KCSL")));
            mx.setValue(row, QStringLiteral("YKSL"), 0.0);
            mx.setValue(row, QStringLiteral("JE"), stock.value(QStringLiteral("KCJE")));
            mx.setValue(row, QStringLiteral("XJE"), stock.value(QStringLiteral("CBJJ")));
            mx.setValue(row, QStringLiteral("YKJE"), 0.0);
        }
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    // Reached after success and after a caught exception alike, so the flag never stays set.
    generating_ = false;
    postLine();
}

}  // namespace zq
