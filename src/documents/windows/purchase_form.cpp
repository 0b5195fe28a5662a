/*
 * Adds to DocumentForm the paid, total and owed boxes and the goods-line behaviour of
 * purchase-type documents. The paid box writes its typed amount into the header field named at
 * construction. Once the operator has entered that box, every edit recomputes QK from ZJE and the
 * paid text, and updateTotals refreshes all three boxes from the header. Leaving the supplier code
 * looks up its name in bm_ghs. On a line, setting SPBM fills it from its goods, and setting SL or
 * DJ recomputes JE.
 */
#include "ui/window_habits.h"
#include "windows/purchase_form.h"

#include "data_module.h"
#include "purchase_rules.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace zq {

const QString PurchaseForm::NotFound = QStringLiteral("您输入的编码不存！");

namespace {

const QString& Caption = HintCaption;

QString moneyText(const QVariant& value)
{
    // Null or empty gives an empty box. Anything else is shown with two places, so 12.5 becomes
    // "12.50".
    if (value.isNull() || value.toString().isEmpty())
        return {};
    return Decimal::fromVariant(value).toString(2);
}

std::optional<Decimal> typedAmount(const QString& text)
{
    // A blank box gives nullopt, not 0, so an untyped payment stays distinct from a zero one.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return Decimal::parse(text.trimmed());
}

}  // namespace

PurchaseForm::PurchaseForm(const DocumentKind& kind, const QString& paidField, const QString& totalLabel,
                           const QString& paidLabel, QWidget* parent)
    : DocumentForm(kind, parent), paidField_(paidField)
{
    // Every box is right-aligned. Only editable ones are enabled, so YS and WF are display only.
    auto box = [this](const char* name, bool editable) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        b->setEnabled(editable);
        return b;
    };
    YS = box("YS", false);
    paid = box("", true);
    // The helper takes a Latin-1 literal, so the paid box gets its real name, the header field
    // name, afterwards.
    paid->setObjectName(paidField_);
    // Money only: digits and a point; a third decimal place is refused when the box is left.
    paid->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d*)?")), paid));
    GuardMoneyEntry(paid);
    WF = box("WF", false);
    // The money row goes below the header's existing rows, with labels in columns 0, 2 and 4 and
    // boxes in 1, 3 and 5.
    const int row = headerGrid()->rowCount();
    const QList<std::pair<QString, QLineEdit*>> boxes = {
        {totalLabel, YS}, {paidLabel, paid}, {QStringLiteral("未结："), WF}};
    int column = 0;
    for (const auto& [text, b] : boxes) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        headerGrid()->addWidget(l, row, column++);
        headerGrid()->addWidget(b, row, column++);
    }
    // textChanged also fires on setText, which is why showMoney blocks the box's signals.
    connect(paid, &QLineEdit::textChanged, this, &PurchaseForm::paidEdited);
    partnerCodeBox()->installEventFilter(this);
    paid->installEventFilter(this);
}

bool PurchaseForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the supplier box's FocusOut and the paid box's FocusIn are acted on. Every event still
    // reaches the base filter.
    if (watched == partnerCodeBox() && event->type() == QEvent::FocusOut)
        supplierLeft();
    else if (watched == paid && event->type() == QEvent::FocusIn
             && EntersFromAnotherControl(static_cast<QFocusEvent*>(event), paid))
        paidEntered();  // not again when a refused amount takes the focus back
    return DocumentForm::eventFilter(watched, event);
}

// ---- supplier ---------------------------------------------------------------

void PurchaseForm::supplierLeft()
{
    const QString code = partnerCodeBox()->text();
    // A blank code, no open header or an approved document leaves the name as it is.
    if (code.isEmpty() || !header().isOpen() || state().approved)
        return;
    QVariant name;
    bool found = false;
    try {
        Statement s = db().prepare(QStringLiteral("SELECT MC FROM bm_ghs WHERE BM=?"));
        s.bind(1, code);
        found = s.step();
        if (found)
            name = s.value(0);
    } catch (const std::exception& e) {
        // Not read is not "not there": the code stays for another try.
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    // A code found with a NULL name writes an empty name.
    if (found) {
        setHeaderValue(kind().partnerNameField(), name.toString());
        return;
    }
    // An unknown code clears both code and name, then takes the focus back so a valid code can be
    // typed.
    dialogs().message(this, Caption, QStringLiteral("您所输入的编码不存在！"), MsgIcon::Information);
    partnerCodeBox()->clear();
    setHeaderValue(kind().partnerNameField(), QString());
    partnerCodeBox()->setFocus();
}

// ---- paid amount and totals ---------------------------------------------------

void PurchaseForm::paidEntered()
{
    if (!header().isOpen() || state().approved)
        return;
    // Until this flag is set, paidEdited stores the amount but does not recompute the owed figure.
    paymentEntered_ = true;
    if (!paid->text().isEmpty())
        return;
    // Full payment is the default.
    const QString total = moneyText(headerValue(QStringLiteral("ZJE")));
    // With ZJE empty, the default is a formatted zero instead of an empty box.
    paid->setText(total.isEmpty() ? FormatMoney(Decimal()) : total);
}

void PurchaseForm::paidEdited(const QString& text)
{
    // The header must hold exactly one row, because setHeaderValue and headerValue are used
    // without a row number.
    if (!header().isOpen() || header().rowCount() != 1)
        return;
    // Only a stored row is marked dirty here.
    if (!header().isNewRow(0))
        markDirty();
    const std::optional<Decimal> amount = typedAmount(text);
    // A blank box stores NULL. Any other text is stored as a double.
    setHeaderValue(paidField_, amount ? QVariant(amount->toDouble()) : QVariant());
    if (paymentEntered_)
        recomputeOwed();
}

void PurchaseForm::recomputeOwed()
{
    if (!header().isOpen() || header().rowCount() != 1)
        return;
    const QVariant total = headerValue(QStringLiteral("ZJE"));
    Decimal owed(0);
    // A missing ZJE leaves the owed amount at 0.
    if (!total.isNull() && !total.toString().isEmpty())
        owed = OwedAmount(Decimal::fromVariant(total), typedAmount(paid->text()));
    // QK is stored as a double, and the box shows the same figure to two places.
    setHeaderValue(QStringLiteral("QK"), owed.toDouble());
    WF->setText(owed.toString(2));
}

void PurchaseForm::showMoney()
{
    const bool open = header().isOpen() && header().rowCount() == 1;
    YS->setText(open ? moneyText(headerValue(QStringLiteral("ZJE"))) : QString());
    WF->setText(open ? moneyText(headerValue(QStringLiteral("QK"))) : QString());
    // Without the blocker, this setText would run paidEdited, which would mark the document dirty
    // and rewrite the paid field.
    const QSignalBlocker block(paid);
    paid->setText(open ? moneyText(headerValue(paidField_)) : QString());
}

void PurchaseForm::updateTotals()
{
    DocumentForm::updateTotals();
    // The owed figure is recomputed before showMoney, so WF shows the new QK.
    recomputeOwed();
    showMoney();
}

void PurchaseForm::afterLoad()
{
    showMoney();
    if (!lines().isOpen())
        return;
    // A quantity or price must be a number: nothing is recomputed from an empty or
    // garbled cell, and the old value stays.
    for (const QString& field : {QStringLiteral("SL"), QStringLiteral("DJ")}) {
        // Returning false refuses the text and keeps the cell's old value. The operator is told
        // whether the cell was blank or not a number.
        lines().setTextCheck(field, [this](int, const QString& text) {
            QVariant value;
            if (!text.trimmed().isEmpty() && RecordSet::typedTextValue(text.trimmed(), true, false, value))
                return true;
            dialogs().message(this, Caption,
                              text.trimmed().isEmpty() ? QStringLiteral("数量和单价不能为空！")
                                                       : QStringLiteral("“%1”不是有效的数值！").arg(text),
                              MsgIcon::Warning);
            return false;
        });
    }
}

void PurchaseForm::refreshExtraControls(bool approved)
{
    // The paid box is editable only on an open, unapproved document.
    paid->setEnabled(header().isOpen() && !approved);
    // An approved document shows its money as stored, two decimals beside two decimals.
    if (approved)
        showMoney();
}

// ---- lines ----------------------------------------------------------------------

void PurchaseForm::configureLineGrid(DataGrid& grid)
{
    DocumentForm::configureLineGrid(grid);
    grid.setColumns({QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("TXM"), QStringLiteral("XH"),
                     QStringLiteral("DW"), QStringLiteral("SCCJ"), QStringLiteral("SCPH"), QStringLiteral("SCPH1"),
                     QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("JE"), QStringLiteral("BZ")});
    grid.setColumnTitle(QStringLiteral("SCCJ"), QStringLiteral("其他属性"));
    for (const char* field : {"SPMC", "TXM", "XH", "DW", "SCCJ"})
        grid.setColumnReadOnly(QString::fromLatin1(field));
    grid.setEditButton(QStringLiteral("SPBM"));
    connect(&grid, &DataGrid::editButtonClicked, this, [this, &grid](int, int column) {
        // The field is compared without regard to case. An approved document opens no goods
        // picker.
        if (grid.fieldOf(column).compare(QStringLiteral("SPBM"), Qt::CaseInsensitive) == 0 && !state().approved)
            chooseGoods();
    });
}

void PurchaseForm::lineFieldSet(int row, const QString& field)
{
    DocumentForm::lineFieldSet(row, field);
    // A new goods code refills the line, while a changed quantity or price only recomputes JE.
    if (field.compare(QStringLiteral("SPBM"), Qt::CaseInsensitive) == 0)
        fillLine(row, lines().value(row, QStringLiteral("SPBM")).toString());
    else if (field.compare(QStringLiteral("SL"), Qt::CaseInsensitive) == 0 ||
             field.compare(QStringLiteral("DJ"), Qt::CaseInsensitive) == 0)
        setLineAmount(row);
}

void PurchaseForm::setLineAmount(int row)
{
    // SL and DJ have passed the text check in afterLoad, so both hold numbers when typed through
    // the grid.
    const Decimal amount = PurchaseLineAmount(Decimal::fromVariant(lines().value(row, QStringLiteral("SL"))),
                                              Decimal::fromVariant(lines().value(row, QStringLiteral("DJ"))));
    lines().setValue(row, QStringLiteral("JE"), amount.toDouble());
}

void PurchaseForm::removeLine(int row)
{
    // The message comes first, while the line is still visible behind it.
    dialogs().message(this, Caption, NotFound, MsgIcon::Information);
    // Through the shape's own removal: what a picker or match list still writes for
    // this line (colour, size, cost) is dropped instead of landing on the next line.
    removeLineByRule(row);
    // Totals and the owed figure are refreshed after the line is gone.
    updateTotals();
}

void PurchaseForm::copyGoods(int row, const QVariantMap& goods)
{
    // ID ties the line to this document's number.
    lines().setValue(row, QStringLiteral("ID"), number());
    lines().setValue(row, QStringLiteral("SPMC"), goods.value(QStringLiteral("MC")));
    for (const char* field : {"TXM", "XH", "DW", "SCCJ", "JX"})
        lines().setValue(row, QString::fromLatin1(field), goods.value(QString::fromLatin1(field)));
    // A new line starts at quantity 1, with colour "通用" and size "均码".
    lines().setValue(row, QStringLiteral("SL"), 1.0);
    lines().setValue(row, QStringLiteral("SCPH"), QStringLiteral("通用"));
    lines().setValue(row, QStringLiteral("SCPH1"), QStringLiteral("均码"));
}

}  // namespace zq
