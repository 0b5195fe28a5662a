/*
 * Moves sales lines between the line record set and the SalesLine arithmetic, and builds the grid
 * and customer pieces around it. SalesLineOfRow reads a row into a SalesLine, the arithmetic in
 * sales_lines.h changes it, and WriteSalesLineFigures puts its nine figures back, so each path
 * that changes figures goes read, compute, write. The installed checks only try a typed value on a
 * copy of the line and write nothing, while RecomputeSalesRow is the step that writes a changed
 * line back. The store and customer reads give the factors and price column that
 * FillSalesLineFromGoods takes as arguments.
 */
#include "windows/sales_line_grid.h"

#include "company_record.h"
#include "data_module.h"
#include "rights.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "windows/pickers.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>

namespace zq {

namespace {

const QString& Caption = HintCaption;
// The shade of the price columns an operator without right 14 may not change.
const QColor Shaded(0xD8, 0xD8, 0xD8);

// Field names match without regard to case, so "sl" and "SL" take the same branch in the checks
// and in RecomputeSalesRow.
bool is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The nine figures are read as Decimal and the two flags as nonzero-integer tests, so a flag
// stored as 2 reads as true and is written back as 1.
SalesLine SalesLineOfRow(const RecordSet& mx, int row)
{
    const auto d = [&](const char* f) { return Decimal::fromVariant(mx.value(row, QString::fromLatin1(f))); };
    SalesLine l;
    l.ZQDJ = d("ZQDJ");
    l.SL = d("SL");
    l.ZK = d("ZK");
    l.DJ = d("DJ");
    l.JE = d("JE");
    l.JJ = d("JJ");
    l.ML = d("ML");
    l.TJFJE = d("TJFJE");
    l.MXJF = d("MXJF");
    l.TDZ = mx.value(row, QStringLiteral("TDZ")).toInt() != 0;
    l.TJF = mx.value(row, QStringLiteral("TJF")).toInt() != 0;
    l.JFGZ = mx.value(row, QStringLiteral("JFGZ")).toString();
    return l;
}

void FillSalesLineFromGoods(RecordSet& mx, int row, const QString& number, const QVariantMap& goods,
                            const QString& priceField, const Decimal& unitCost, const Decimal& discountFactor,
                            const Decimal& amountPerPoint, const QVariant& expiry)
{
    // The throw comes before any setValue, so a line without a goods row is left exactly as it
    // was.
    if (goods.isEmpty())
        throw SalesLineIncomplete();
    const auto g = [&](const char* f) { return goods.value(QString::fromLatin1(f)); };
    // Starting from the row's current figures keeps the quantity already on the row as the base
    // for pricing; the flags and points rule are replaced from the goods before
    // FillSalesLinePrices runs, so it sees the goods' own ones.
    SalesLine l = SalesLineOfRow(mx, row);
    l.TDZ = g("TDZ").toInt() != 0;
    l.TJF = g("TJF").toInt() != 0;
    l.JFGZ = g("JFGZ").toString();
    // An empty priceField gives a default-constructed Decimal as list price instead of reading a
    // field with an empty name.
    const Decimal listPrice = priceField.isEmpty() ? Decimal() : Decimal::fromVariant(goods.value(priceField));
    FillSalesLinePrices(l, listPrice, unitCost, discountFactor, amountPerPoint);
    mx.setValue(row, QStringLiteral("ID"), number);
    mx.setValue(row, QStringLiteral("SPMC"), g("MC"));
    // These five texts have the same names in the goods row and the line, unlike the goods' MC,
    // which goes to the line's SPMC.
    for (const char* f : {"TXM", "XH", "DW", "JX", "SCCJ"})
        mx.setValue(row, QString::fromLatin1(f), g(f));
    mx.setValue(row, QStringLiteral("YXQZ"), expiry);
    mx.setValue(row, QStringLiteral("TDZ"), l.TDZ ? 1 : 0);
    mx.setValue(row, QStringLiteral("TJF"), l.TJF ? 1 : 0);
    mx.setValue(row, QStringLiteral("JFGZ"), l.JFGZ);
    WriteSalesLineFigures(mx, row, l);
    mx.setValue(row, QStringLiteral("SCPH"), QStringLiteral("通用"));
    mx.setValue(row, QStringLiteral("SCPH1"), QStringLiteral("均码"));
}

void WriteSalesLineFigures(RecordSet& mx, int row, const SalesLine& l)
{
    const auto set = [&](const char* f, const Decimal& v) { mx.setValue(row, QString::fromLatin1(f), v.toDouble()); };
    set("ZQDJ", l.ZQDJ);
    set("SL", l.SL);
    set("ZK", l.ZK);
    set("DJ", l.DJ);
    set("JE", l.JE);
    set("JJ", l.JJ);
    set("ML", l.ML);
    set("TJFJE", l.TJFJE);
    set("MXJF", l.MXJF);
}

void SetSalesLineColumns(DataGrid& grid, const char* marginTitle)
{
    // The order of this list is the grid's column order; only ML takes its title from the caller.
    const QList<std::pair<const char*, const char*>> columns = {
        {"ID", "单号"},       {"SPBM", "商品编码"}, {"SPMC", "商品名称"}, {"TXM", "条形码"},
        {"XH", "型号"},       {"DW", "单位"},       {"SCCJ", "其他属性"}, {"ZQDJ", "原价"},
        {"SCPH", "颜色"},     {"SCPH1", "尺码"},    {"SL", "数量"},       {"ZK", "折扣率（%）"},
        {"DJ", "单价"},       {"JE", "金额"},       {"JJ", "进价"},       {"ML", marginTitle},
        {"BZ", "备注"},       {"TJFJE", "积分金额"}, {"MXJF", "单品积分"},
    };
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << QString::fromLatin1(field);
        grid.setColumnTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    }
    // Titles are set field by field first, then setColumns applies the whole list at once.
    grid.setColumns(fields);
    grid.setColumnHidden(QStringLiteral("ID"));
    grid.setColumnHidden(QStringLiteral("TJFJE"));
    for (const char* f : {"ZQDJ", "SL", "ZK", "DJ", "JE", "JJ", "ML", "TJFJE", "MXJF"})
        grid.setNumberFormat(QString::fromLatin1(f), MoneyNumberFormat);
    grid.setEditButton(QStringLiteral("SPBM"));
    grid.setFooterVisible(true);
    grid.setFooterText(QStringLiteral("SPBM"), QStringLiteral("合 计："));
    // ZQDJ, ZK and DJ get no footer sum.
    for (const char* f : {"SL", "JE", "JJ", "ML", "TJFJE", "MXJF"})
        grid.setFooterSum(QString::fromLatin1(f));
}

void ApplySalesPriceRights(DataGrid& grid, bool tell)
{
    // Right 10 is asked on every call whatever `tell` says; only the rights text used for right 14
    // depends on it.
    const bool costs = SqlQxHasRight(QStringLiteral("10"));
    QString rights;
    if (tell) {
        rights = CurrentOperatorRightsOrTell(&grid);
    } else {
        // With `tell` false a failed read leaves rights empty, so right 14 counts as absent and
        // the four price columns become read-only and shaded.
        try {
            rights = OperatorRightsText(db(), dm().login.CurrentUserCode);
        } catch (const std::exception&) {
            // Not granted; the caller reads them again where it tells a failure.
        }
    }
    const bool prices = RightInText(rights, QStringLiteral("14"));
    grid.setColumnHidden(QStringLiteral("JJ"), !costs);
    grid.setColumnHidden(QStringLiteral("ML"), !costs);
    // With right 14 the columns get a default QColor instead of the shade.
    for (const char* f : {"ZQDJ", "ZK", "DJ", "JE"}) {
        grid.setColumnReadOnly(QString::fromLatin1(f), !prices);
        grid.setColumnBackground(QString::fromLatin1(f), prices ? QColor() : Shaded);
    }
}

Decimal ReadStoreSalesFactors(Decimal& amountPerPoint, QWidget* parent, bool tell)
{
    // On failure 1 is returned and amountPerPoint keeps whatever the caller had in it; a null XJF
    // sets it to a default Decimal.
    try {
        const CompanyInfo info = ReadCompanyInfo(db());
        amountPerPoint = info.XJF.isNull() ? Decimal() : Decimal::fromVariant(info.XJF);
        return CustomerDiscountFactor(info.TZK, {});
    } catch (const std::exception& e) {
        if (tell)
            TellReadFailure(parent, QStringLiteral("本店折扣"), e);
        return 1;
    }
}

std::optional<CustomerPricing> ReadCustomerPricing(const QString& code, const Decimal& storeFactor, QWidget* parent,
                                                   const QString& what)
{
    // The defaults: price column "0", the store's factor, default balance and arrears; a code with
    // no customer returns them unchanged.
    CustomerPricing pricing{QStringLiteral("0"), storeFactor, {}, {}};
    try {
        // Only the first row of the exact look-up is used.
        const QList<QVariantMap> rows = FindCustomers(db(), code, true);
        if (!rows.isEmpty()) {
            const QVariantMap& customer = rows.first();
            // A level that maps to no price column keeps "0".
            pricing.column = PriceColumnOfLevel(customer.value(QStringLiteral("JG")).toString()).value_or(pricing.column);
            pricing.factor = CustomerDiscountFactor(storeFactor.toDouble(), customer.value(QStringLiteral("ZK")));
            pricing.balance = Decimal::fromVariant(customer.value(QStringLiteral("ZHYE")));
            pricing.arrears = Decimal::fromVariant(customer.value(QStringLiteral("ZHQK")));
        }
    } catch (const std::exception& e) {
        TellReadFailure(parent, what, e);
        // Nothing here, unlike the defaults above, tells the caller the read failed rather than
        // found no customer.
        return std::nullopt;
    }
    return pricing;
}

std::optional<QString> LookupSalesCustomer(const SalesCustomerBoxes& boxes, bool exact)
{
    QLineEdit* code = boxes.code;
    QLineEdit* name = boxes.name;
    // Surrounding spaces are ignored; an empty code returns nothing with no read and no message.
    const QString typed = code->text().trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    QList<QVariantMap> rows;
    try {
        rows = FindCustomers(db(), typed, exact);
    } catch (const std::exception& e) {
        TellReadFailure(boxes.owner, QStringLiteral("客户资料"), e);
        if (boxes.shownCode) {
            code->setText(*boxes.shownCode);
            code->setModified(false);
        }
        return std::nullopt;
    }
    if (rows.isEmpty()) {
        dialogs().message(boxes.owner, Caption, QStringLiteral("您所输入的编码不存在！"), MsgIcon::Information);
        // An unknown code empties both boxes and returns focus to the code box.
        code->clear();
        name->clear();
        code->setFocus();
        return std::nullopt;
    }
    QVariantMap customer = rows.first();
    // The code box is cleared before the picker and read back after it, so a cancelled picker or
    // one that leaves the box empty gives nothing; the chosen code is then read again exactly, and
    // a failure there returns nothing silently.
    if (rows.size() > 1) {
        code->clear();
        const std::optional<QVariantMap> chosen = ShowCustomerPicker(boxes.pickerTag, typed);
        const QString chosenCode = code->text();
        if (!chosen || chosenCode.isEmpty())
            return std::nullopt;
        try {
            const QList<QVariantMap> again = FindCustomers(db(), chosenCode, true);
            if (again.isEmpty())
                return std::nullopt;
            customer = again.first();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // The stored code replaces what was typed, so a part of a code, card or telephone becomes the
    // customer's full code.
    const QString bm = customer.value(QStringLiteral("BM")).toString();
    code->setText(bm);
    code->setModified(false);
    name->setText(customer.value(QStringLiteral("MC")).toString());
    // Without a price column for the level the combo keeps its current text.
    if (const auto column = PriceColumnOfLevel(customer.value(QStringLiteral("JG")).toString()))
        boxes.priceColumn->setCurrentText(*column);
    // The walk-in customer forces price column "0" over the level's and gets a typable, yellow,
    // focused name box; any other customer's name box is read-only and disabled.
    if (bm == WalkInCustomerCode) {
        boxes.priceColumn->setCurrentText(QStringLiteral("0"));
        name->setEnabled(true);
        name->setReadOnly(false);
        name->setStyleSheet(QStringLiteral("background-color: #FFFFC0;"));
        name->setFocus();
    } else {
        name->setReadOnly(true);
        name->setStyleSheet(QString());
        name->setEnabled(false);
    }
    return bm;
}

QString StoredMoneyText(const QVariant& value)
{
    try {
        // Any exception from reading or formatting shows "0.00".
        return FormatMoney(Decimal::fromVariant(value));
    } catch (const std::exception&) {
        return QStringLiteral("0.00");
    }
}

QString StoredPlainText(const QVariant& value)
{
    try {
        // Any exception shows "0".
        return Decimal::fromVariant(value).toPlainString();
    } catch (const std::exception&) {
        return QStringLiteral("0");
    }
}

void InstallSalesLineChecks(DocumentForm* owner, RecordSet& mx, const Decimal* amountPerPoint)
{
    // A typed figure: a number, not empty, in range, and one whose line still computes;
    // else the old value stays and the totals are untouched.
    struct Check {
        const char* field;
        const char* label;
    };
    // Each of the six fields gets its own lambda holding field and label by value and the record
    // set by reference, so mx must outlive the checks; amountPerPoint is dereferenced only when a
    // check runs, so later changes to the window's figure are seen.
    for (const Check c : {Check{"SL", "数量"}, Check{"ZK", "折扣率"}, Check{"DJ", "单价"}, Check{"JE", "金额"},
                          Check{"ZQDJ", "原价"}, Check{"JJ", "进价"}}) {
        const QString field = QString::fromLatin1(c.field);
        const QString label = QString::fromUtf8(c.label);
        mx.setTextCheck(field, [owner, &mx, field, label, amountPerPoint](int row, const QString& typed) {
            // A text typedLineFigure turns into nothing is refused at once, before any line
            // arithmetic.
            const std::optional<Decimal> typedValue = owner->typedLineFigure(label, typed);
            if (!typedValue)
                return false;
            const Decimal v = *typedValue;
            try {
                // The change is tried on a copy of the row's line; nothing is written back, so a
                // passed check only lets the typed text stand.
                SalesLine l = SalesLineOfRow(mx, row);
                SalesLineChange change = SalesLineChange::ListPrice;
                if (is(field, "SL")) {
                    l.SL = v;
                    change = SalesLineChange::QuantityOrPrice;
                } else if (is(field, "DJ")) {
                    l.DJ = v;
                    change = SalesLineChange::QuantityOrPrice;
                } else if (is(field, "ZK")) {
                    l.ZK = v;
                    change = SalesLineChange::Discount;
                } else if (is(field, "JE")) {
                    l.JE = v;
                    change = SalesLineChange::Amount;
                } else if (is(field, "JJ")) {
                    l.JJ = v;
                    change = SalesLineChange::Cost;
                } else {
                    // ZQDJ, the only field left, counts as a list-price change.
                    l.ZQDJ = v;
                }
                // Only SalesLineIncomplete is caught here; any other exception from the arithmetic
                // reaches the outer catch.
                try {
                    RecomputeSalesLine(l, change, *amountPerPoint);
                } catch (const SalesLineIncomplete&) {
                    // The points divisor is the goods' matter; the figure itself is fine.
                }
                // The sums the totals will make must stay in range too.
                Decimal sum = l.JE;
                for (int r = 0; r < mx.rowCount(); ++r) {
                    if (r != row)
                        sum += Decimal::fromVariant(mx.value(r, QStringLiteral("JE")));
                }
            } catch (const std::exception&) {
                // Any exception from reading the line, recomputing or summing refuses the text
                // with "“<typed>”超出范围！".
                dialogs().message(owner, Caption, QStringLiteral("“%1”超出范围！").arg(typed), MsgIcon::Warning);
                return false;
            }
            return true;
        });
    }
}

void RecomputeSalesRow(QWidget* owner, RecordSet& mx, int row, const QString& field, const Decimal& amountPerPoint)
{
    SalesLine l = SalesLineOfRow(mx, row);
    // Here any field but ZK, JE or JJ counts as QuantityOrPrice, ZQDJ included, unlike the checks,
    // where ZQDJ is a list-price change.
    SalesLineChange change = SalesLineChange::QuantityOrPrice;
    if (is(field, "ZK"))
        change = SalesLineChange::Discount;
    else if (is(field, "JE"))
        change = SalesLineChange::Amount;
    else if (is(field, "JJ"))
        change = SalesLineChange::Cost;
    try {
        RecomputeSalesLine(l, change, amountPerPoint);
    } catch (const SalesLineIncomplete& e) {
        // The missing-goods case is told, yet the line is still written with the figures as the
        // recompute left them.
        dialogs().message(owner, Caption, QString::fromUtf8(e.what()), MsgIcon::Information);
    }
    WriteSalesLineFigures(mx, row, l);
}

SalesTotals SalesTotalsOfRows(const RecordSet& mx, const QString& customerCode, const Decimal& paid)
{
    QList<SalesLine> all;
    // Every row, in record order, goes into the totals; customerCode and paid pass straight to
    // ComputeSalesTotals.
    for (int r = 0; r < mx.rowCount(); ++r)
        all << SalesLineOfRow(mx, r);
    return ComputeSalesTotals(all, customerCode, paid);
}

}  // namespace zq
