// The document shape's lines: the line grid and its rules, the scan box and the picker sinks.
#include "document_form.h"
#include "document_form_parts.h"

#include "data_module.h"
#include "db/search_text.h"
#include "picker_sinks.h"
#include "shared_window_routines.h"
#include "ui/column_widths.h"
#include "ui/data_grid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>

namespace zq {

using namespace document_form_parts;

// ---- lines ------------------------------------------------------------------------

void DocumentForm::configureLineGrid(DataGrid& grid)
{
    // Each pair is a line-table field and its column title; the grid shows the columns in this
    // list order, because setLineColumns hands the fields to the grid in the same order.
    const QList<std::pair<const char*, const char*>> columns = {
        {"SPBM", "商品编码"}, {"SPMC", "商品名称"}, {"TXM", "条形码"}, {"XH", "型号"}, {"DW", "单位"},
        {"SCPH", "颜色"},     {"SCPH1", "尺码"},    {"SL", "数量"},     {"DJ", "单价"}, {"JE", "金额"},
        {"BZ", "备注"},
    };
    setLineColumns(grid, columns);
    // Quantity, unit price and amount all use the money format, so a quantity also shows two
    // decimal places.
    grid.setNumberFormat(QStringLiteral("SL"), MoneyNumberFormat);
    grid.setNumberFormat(QStringLiteral("DJ"), MoneyNumberFormat);
    grid.setNumberFormat(QStringLiteral("JE"), MoneyNumberFormat);
    // The footer puts its label under the kind's goods-code column and adds up only SL and JE.
    grid.setFooterVisible(true);
    grid.setFooterText(kind_.lineCodeField, QStringLiteral("合 计："));
    grid.setFooterSum(QStringLiteral("SL"));
    grid.setFooterSum(QStringLiteral("JE"));
}

void DocumentForm::setLineColumns(DataGrid& grid, const QList<std::pair<const char*, const char*>>& columns)
{
    // Each field gets its title first, and then the grid receives the whole field list in one
    // setColumns call.
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << QString::fromLatin1(field);
        grid.setColumnTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    }
    grid.setColumns(fields);
}

void DocumentForm::openCodeColumns()
{
    // A 13-digit barcode is narrower than a document number, so one width shows both whole.
    QStringList fields = {kind_.lineCodeField, QStringLiteral("SPBM"), QStringLiteral("TXM"), QStringLiteral("ID"),
                          QStringLiteral("DJ_ID")};
    // When the kind's goods-code field is itself SPBM, the list holds SPBM twice, so the duplicate
    // is removed before the width is applied.
    fields.removeDuplicates();
    OpenDocumentNumberColumns(*grid_, fields);
}

void DocumentForm::refreshPickLists()
{
    // Nothing happens without a grid, without an open line table, or for a kind that does not use
    // colour and size lists.
    if (!grid_ || !kind_.colourSizePickLists || !lines_.isOpen())
        return;
    // One of the two columns is enough for the lists to be read.
    if (!lines_.hasField(QStringLiteral("SCPH")) && !lines_.hasField(QStringLiteral("SCPH1")))
        return;
    // The lists are read once, and the colours and sizes go to their own columns.
    const ColourSizeLists lists = FillColourSizeLists(this);
    grid_->setPickList(QStringLiteral("SCPH"), lists.colours);
    grid_->setPickList(QStringLiteral("SCPH1"), lists.sizes);
}

void DocumentForm::lineDefaults(int row)
{
    // Each default is written only when the line table has that column, so kinds without colour or
    // size columns get no defaults.
    if (lines_.hasField(QStringLiteral("SCPH")))
        lines_.setValue(row, QStringLiteral("SCPH"), QStringLiteral("通用"));
    if (lines_.hasField(QStringLiteral("SCPH1")))
        lines_.setValue(row, QStringLiteral("SCPH1"), QStringLiteral("均码"));
}

void DocumentForm::lineFieldSet(int row, const QString& field)
{
    Q_UNUSED(row);
    // Only a change to the goods-code column refreshes the pick lists. The comparison ignores
    // case, and the row is not used.
    if (field.compare(kind_.lineCodeField, Qt::CaseInsensitive) == 0)
        refreshPickLists();
}

void DocumentForm::updateTotals()
{
    // Totals go into exactly one header row; when there are no header rows, or more than one, no
    // header total is written.
    if (!lines_.isOpen() || !header_.isOpen() || header_.rowCount() != 1)
        return;
    try {
        // For example, two lines with JE 12.50 and 7.50 set ZJE to 20.00; ZSL is summed from SL
        // the same way.
        if (lines_.hasField(QStringLiteral("JE")) && header_.hasField(QStringLiteral("ZJE")))
            setHeaderValue(QStringLiteral("ZJE"), lines_.sum(QStringLiteral("JE")).toDouble());
        if (lines_.hasField(QStringLiteral("SL")) && header_.hasField(QStringLiteral("ZSL")))
            setHeaderValue(QStringLiteral("ZSL"), lines_.sum(QStringLiteral("SL")).toDouble());
    } catch (const std::exception&) {
        // A total beyond the money range stays as it was; the line itself was refused.
    }
    // The footer is refreshed even when the header totals were skipped or refused.
    if (grid_)
        grid_->refreshFooter();
}

void DocumentForm::installNumberChecks()
{
    // A typed number the money type cannot hold (or no number at all) is refused with
    // a word, instead of silently keeping the old value.
    for (int f = 0; f < lines_.fieldCount(); ++f) {
        // Only numeric fields get a text check.
        if (!lines_.isNumericField(f))
            continue;
        // A field counts as integer when its declared type contains "INT" in any case, so
        // "INTEGER" and "bigint" both match.
        const bool integer = lines_.declaredType(f).contains(QLatin1String("INT"), Qt::CaseInsensitive);
        // The kind lists its cent-limited fields, and the names are matched without regard to
        // case.
        const bool cents = kind_.centLineFields.contains(lines_.fieldName(f), Qt::CaseInsensitive);
        // Each check keeps its own field's integer and cents flags by value.
        lines_.setTextCheck(lines_.fieldName(f), [this, integer, cents](int, const QString& text) {
            // The cents test comes before parsing, so a cents field refuses extra decimal places
            // with the amount message rather than the number message.
            if (cents && HasMoreThanCents(text)) {
                dialogs().message(this, Caption, QStringLiteral("请输入正确的金额！"), MsgIcon::Information);
                return false;
            }
            QVariant value;
            // The trimmed text is parsed, but the refusal message quotes the text exactly as
            // typed.
            if (RecordSet::typedTextValue(text.trimmed(), true, integer, value))
                return true;
            dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的数值！").arg(text), MsgIcon::Warning);
            return false;
        });
    }
}

// Returns the parsed figure, or nullopt after telling the operator why: the text is empty, it is
// not a number, or it is out of range.
std::optional<Decimal> DocumentForm::typedLineFigure(const QString& label, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("“%1”不能为空，请输入数值！").arg(label), MsgIcon::Warning);
        return std::nullopt;
    }
    QVariant value;
    // The third argument is false, so a figure with decimals is accepted here.
    if (!RecordSet::typedTextValue(text, true, false, value)) {
        dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的数值！").arg(typed), MsgIcon::Warning);
        return std::nullopt;
    }
    try {
        // A conversion that throws and a value that is too large both end at the same out-of-range
        // message.
        const Decimal v = Decimal::fromVariant(value);
        // The test is strict: a value whose magnitude equals LineEntryLimit is refused.
        if (v.abs() < LineEntryLimit)
            return v;
    } catch (const std::exception&) {
    }
    dialogs().message(this, Caption, QStringLiteral("“%1”超出范围！").arg(typed), MsgIcon::Warning);
    return std::nullopt;
}

void DocumentForm::onLineValueChanged(int row, int field)
{
    // While a document loads, or while a rule is already running, value changes do not run the
    // rules again; this stops a rule's own writes from re-entering it.
    if (loading_ || ruleDepth_ > 0)
        return;
    // The depth goes up before the rule and back down after the catch, so a rule that throws a
    // std::exception still leaves it balanced.
    ++ruleDepth_;
    try {
        lineFieldSet(row, lines_.fieldName(field));
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, errorText(e), MsgIcon::Warning);
    }
    --ruleDepth_;
}

int DocumentForm::appendLine()
{
    if (!lines_.isOpen())
        return -1;
    // Committing first stores the open editor's value in the current line before the new row is
    // added.
    if (grid_)
        grid_->commitEdit();
    // The flag is cleared so that setLineField can write into the new row, even if a rule dropped
    // a line earlier in the same round.
    lineDropped_ = false;
    const int row = lines_.append();  // the after-insert event gives the defaults
    // The cursor moves to the new row's code column; when the line table is closed, -1 is
    // returned.
    if (row >= 0 && grid_)
        grid_->setCurrentCell(row, kind_.lineCodeField);
    return row;
}

void DocumentForm::setLineField(int row, const QString& field, const QVariant& value)
{
    // Writes are ignored after a rule has dropped a line in this round, and also for rows out of
    // range.
    if (lineDropped_ || !lines_.isOpen() || row < 0 || row >= lines_.rowCount())
        return;
    lines_.setValue(row, field, value);
}

void DocumentForm::removeLineByRule(int row)
{
    if (!lines_.isOpen() || row < 0 || row >= lines_.rowCount())
        return;
    // Pending cell editing is discarded rather than committed, because its row is about to go.
    if (grid_)
        grid_->cancelEdit();
    if (!lines_.deleteRow(row))
        return;
    // The flag is set only when the delete succeeded.
    lineDropped_ = true;
    // The round ends when control is back in the event loop.
    QTimer::singleShot(0, this, [this] { lineDropped_ = false; });
    updateTotals();
}

void DocumentForm::postLine()
{
    // After a dropped line there is nothing to post, so only the totals are brought up to date.
    if (lineDropped_) {
        updateTotals();
        return;
    }
    if (!lines_.isOpen())
        return;
    if (grid_)
        grid_->commitEdit();
    // The totals are updated whether or not the post succeeds.
    lines_.post();
    updateTotals();
}

void DocumentForm::navigatorInsert()
{
    // Focus moves to the grid only when a row was actually added.
    if (appendLine() >= 0 && grid_)
        grid_->view()->setFocus();
}

void DocumentForm::navigatorDelete()
{
    if (!lines_.isOpen() || lines_.currentRow() < 0)
        return;
    if (grid_)
        grid_->cancelEdit();
    // Unlike removeLineByRule, this path leaves lineDropped_ unset.
    if (lines_.deleteRow(lines_.currentRow()))
        updateTotals();
}

bool DocumentForm::prepareLinePicker()
{
    // Pickers are refused on an approved document, so they cannot change its lines.
    if (!lines_.isOpen() || approved_ || !grid_)
        return false;
    grid_->cancelEdit();
    // The grid's row is copied into the record set because the picker sink writes to
    // lines_.currentRow().
    const int row = grid_->currentRow();
    if (row >= 0 && row < lines_.rowCount())
        lines_.setCurrentRow(row);
    return true;
}

void DocumentForm::focusLineGrid(const QString& field)
{
    if (!grid_)
        return;
    // With no current row, row 0 is used if the table has one.
    const int row = std::max(0, lines_.currentRow());
    // An empty field name only gives the grid focus.
    if (!field.isEmpty() && lines_.isOpen() && row < lines_.rowCount())
        grid_->setCurrentCell(row, field);
    grid_->view()->setFocus();
}

// ---- scan box ----------------------------------------------------------------------

std::optional<Decimal> ScanBoxQuantityRule(const QString& text, const Decimal& currentQuantity)
{
    // The rule applies only to numeric text while the current quantity is exactly 1. For example,
    // "12" on a line with SL 1 gives 12, while SL 2 or the text "101" falls through to the goods
    // lookup.
    if (!IsNumericText(text) || currentQuantity != 1)
        return std::nullopt;
    const std::optional<Decimal> value = Decimal::parse(text);
    // Text that fails to parse, or any value of 101 or more, is not a quantity.
    if (!value || *value >= 101)
        return std::nullopt;
    return value;
}

QList<QVariantMap> DocumentForm::scanLookup(const QString& text)
{
    // The text must equal BM or TXM exactly, or be contained in JP. The pattern's escapes match
    // the ESCAPE clause, and the rows come back in code order.
    return RunLookUp([&] {
        return QueryRows(db(), {QStringLiteral("SELECT * FROM bm_sp WHERE BM=? OR TXM=? OR JP LIKE ? ESCAPE '\\' ORDER BY BM"),
                                {text, text, LikeContainsPattern(text)}});
    });
}

void DocumentForm::fillLineFromScan(int row, const QVariantMap& goods)
{
    // Each pair maps a line field to the goods-master field it is filled from.
    const QList<std::pair<const char*, const char*>> fill = {
        {"SPMC", "MC"}, {"TXM", "TXM"}, {"XH", "XH"}, {"DW", "DW"}, {"JX", "JX"}, {"SCCJ", "SCCJ"},
    };
    for (const auto& [line, master] : fill) {
        // Only fields that the line table has are written.
        if (lines_.hasField(QString::fromLatin1(line)))
            setLineField(row, QString::fromLatin1(line), goods.value(QString::fromLatin1(master)));
    }
    // The quantity becomes 1 only when it reads as zero, so a quantity set before the scan stays.
    if (lines_.hasField(QStringLiteral("SL")) && Decimal::fromVariant(lines_.value(row, QStringLiteral("SL"))).isZero())
        setLineField(row, QStringLiteral("SL"), 1);
    // The goods code last: its rule sees the rest of the line filled.
    setLineField(row, kind_.lineCodeField, goods.value(QStringLiteral("BM")));
}

void DocumentForm::onScan()
{
    // No scan is taken without a scan box, without open tables, or on an approved document.
    if (!scanBox_ || !header_.isOpen() || !lines_.isOpen() || approved_)
        return;
    // When quickEntry() returns true, the scan goes no further.
    if (quickEntry())
        return;
    const QString text = scanBox_->text().trimmed();
    // An empty scan goes to emptyScan unless the kind searches on empty text.
    if (text.isEmpty() && !kind_.emptyScanSearches) {
        emptyScan();
        return;
    }
    try {
        const int current = lines_.currentRow();
        // The quantity rule runs before the lookup. For example, scanning "5" while the current SL
        // is 1 sets the quantity to 5 instead of looking up goods code "5".
        if (kind_.scanQuantityRule && current >= 0 && lines_.hasField(QStringLiteral("SL"))) {
            const Decimal quantity = Decimal::fromVariant(lines_.value(current, QStringLiteral("SL")));
            if (const auto q = ScanBoxQuantityRule(text, quantity)) {
                setLineField(current, QStringLiteral("SL"), q->toDouble());
                scanBox_->clear();
                postLine();
                return;
            }
        }
        const QList<QVariantMap> matches = scanLookup(text);
        if (matches.size() == 1) {
            // A current line with no goods code yet, such as a row just added, is filled instead
            // of adding another row.
            const bool reuse = current >= 0 && lines_.value(current, kind_.lineCodeField).toString().isEmpty();
            const int row = reuse ? current : appendLine();
            // appendLine returns -1 when the line table is closed.
            if (row < 0)
                return;
            fillLineFromScan(row, matches.first());
            scanBox_->clear();
            postLine();
            // Focus returns to the scan box, ready for the next scan.
            scanBox_->setFocus();
        } else if (matches.size() > 1) {
            // With several matches, the operator chooses from the list for the same text.
            showScanMatches(text);
        } else {
            dialogs().message(this, Caption, scanNotFoundMessage(), MsgIcon::Warning);
            scanBox_->setFocus();
            if (kind_.scanClearsWhenNotFound)
                scanBox_->clear();
            else
                scanBox_->selectAll();  // the next scan or typing replaces the refused code
        }
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, errorText(e), MsgIcon::Warning);
    }
}

// ---- picker sinks --------------------------------------------------------------------

void DocumentForm::registerPickerSink(const QString& tag)
{
    // Every member of the sink calls back into this form; pickers reach the form only through the
    // tag it is registered under.
    PickerSink sink;
    sink.window = this;
    // Controls are found by object name among the form's children.
    sink.control = [this](const QString& name) { return findChild<QWidget*>(name); };
    sink.setControlText = [this](const QString& name, const QString& text) {
        QWidget* w = findChild<QWidget*>(name);
        // A box marked kShownAsMoney shows a parseable text as money; text that does not parse is
        // written unchanged.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // A money box shows what the picker writes as money: two places.
            const std::optional<Decimal> money =
                e->property(kShownAsMoney).toBool() ? Decimal::parse(text.trimmed()) : std::nullopt;
            e->setText(money ? FormatMoney(*money) : text);
        } else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentText(text);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setPlainText(text);
    };
    // A closed line table is given as nullptr, so the picker can tell that no lines exist.
    sink.lines = [this]() -> RecordSet* { return lines_.isOpen() ? &lines_ : nullptr; };
    sink.insertLine = [this] { appendLine(); };
    sink.setLineField = [this](const QString& field, const QVariant& value) {
        // The write goes to the record set's current row, which prepareLinePicker has lined up
        // with the grid.
        setLineField(lines_.currentRow(), field, value);
    };
    sink.postLine = [this] { postLine(); };
    sink.scanBox = [this] { return scanBox_; };
    sink.setFlag = [this](const QString& name, const QString& value) { pickerFlagSet(name, value); };
    // The sink is moved into the shared registry under the given tag.
    PickerSinks::instance().add(tag, std::move(sink));
}

}  // namespace zq
