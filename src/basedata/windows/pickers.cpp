/*
 * Sets up the shared picker windows and offers the show functions that documents call.
 * RegisterPickers records a factory per class name with the start-up registry. It also points the
 * company window's supplier and customer callbacks at the modal pickers, which cut the answered
 * row down to a code and a name. Each accessor returns the single shared instance through
 * SharedGoodsDialog. Each Show function sets the caller tag on that instance's chooser before
 * running it, so the tag is in place when a choice writes through the sink. The match lists load
 * their query first and then show without waiting.
 */
#include "windows/pickers.h"

#include "db/search_text.h"
#include "startup.h"
#include "windows/shared_dialogs.h"
#include "windows/tbm_gsxx.h"
#include "windows/txspx.h"
#include "windows/txspxxs.h"
#include "windows/txz_xm.h"
#include "windows/txzghs.h"
#include "windows/txzjfsp.h"
#include "windows/txzkh.h"
#include "windows/txzsp.h"
#include "windows/txzsp_xs.h"


namespace zq {

namespace {

// Cuts a picker's answered row down to the partner's BM code and MC name; a picker closed without
// a choice answers no row, and so gives no partner.
std::optional<PartnerChoice> partnerOf(const std::optional<QVariantMap>& row)
{
    if (!row)
        return std::nullopt;
    return PartnerChoice{row->value(QStringLiteral("BM")).toString(), row->value(QStringLiteral("MC")).toString()};
}

}  // namespace

void RegisterPickers()
{
    RegisterStartupDialog(QStringLiteral("Txzkh"), [](QWidget* main) { return new Txzkh(main); });
    RegisterStartupDialog(QStringLiteral("TXZSP"), [](QWidget* main) { return new TXZSP(main); });
    RegisterStartupDialog(QStringLiteral("Txspxxs"), [](QWidget* main) { return new Txspxxs(main); });
    RegisterStartupDialog(QStringLiteral("TXZSP_XS"), [](QWidget* main) { return new TXZSP_XS(main); });
    RegisterStartupDialog(QStringLiteral("Txspx"), [](QWidget* main) { return new Txspx(main); });
    RegisterStartupDialog(QStringLiteral("Txzghs"), [](QWidget* main) { return new Txzghs(main); });
    RegisterStartupDialog(QStringLiteral("Txz_xm"), [](QWidget* main) { return new Txz_xm(main); });
    RegisterStartupDialog(QStringLiteral("TXZJFSP"), [](QWidget* main) { return new TXZJFSP(main); });

    CompanyPartnerPickers& company = CompanyPartnerPickers::instance();
    // The company window's widget argument goes unused: the shared picker is shown as it is, and
    // only the row it answers matters here.
    company.chooseSupplier = [](QWidget*, const QString& tag) { return partnerOf(ShowSupplierPicker(tag)); };
    company.chooseCustomer = [](QWidget*, const QString& tag) { return partnerOf(ShowCustomerPicker(tag)); };
}

TXZSP* ProductPicker() { return SharedGoodsDialog<TXZSP>(QStringLiteral("TXZSP")); }
Txspx* MatchList() { return SharedGoodsDialog<Txspx>(QStringLiteral("Txspx")); }
TXZSP_XS* StockPicker() { return SharedGoodsDialog<TXZSP_XS>(QStringLiteral("TXZSP_XS")); }
Txspxxs* StockMatchList() { return SharedGoodsDialog<Txspxxs>(QStringLiteral("Txspxxs")); }
Txzkh* CustomerPicker() { return SharedGoodsDialog<Txzkh>(QStringLiteral("Txzkh")); }
Txzghs* SupplierPicker() { return SharedGoodsDialog<Txzghs>(QStringLiteral("Txzghs")); }
Txz_xm* ItemPicker() { return SharedGoodsDialog<Txz_xm>(QStringLiteral("Txz_xm")); }
TXZJFSP* PointsGoodsPicker() { return SharedGoodsDialog<TXZJFSP>(QStringLiteral("TXZJFSP")); }

std::optional<QVariantMap> ShowProductPicker(const QString& tag)
{
    // The tag must be set before the modal run, because the chooser reads it when a choice is made
    // during that run.
    ProductPicker()->chooser()->setTag(tag);
    return ProductPicker()->runModal();
}

std::optional<QVariantMap> ChooseProduct(const QString& tag)
{
    return ShowProductPicker(tag);
}

std::optional<QVariantMap> ShowStockPicker(const QString& tag)
{
    StockPicker()->chooser()->setTag(tag);
    return StockPicker()->runModal();
}

std::optional<QVariantMap> ShowCustomerPicker(const QString& tag, const QString& searchText)
{
    Txzkh* window = CustomerPicker();
    window->chooser()->setTag(tag);
    // The search text is handed over before the modal run starts, so it is already in place when
    // the window shows.
    window->setSearchText(searchText);
    return window->runModal();
}

std::optional<QVariantMap> ShowSupplierPicker(const QString& tag)
{
    SupplierPicker()->chooser()->setTag(tag);
    return SupplierPicker()->runModal();
}

std::optional<QVariantMap> ShowItemPicker(const QString& tag, bool expense)
{
    Txz_xm* window = ItemPicker();
    window->chooser()->setTag(tag);
    // Which kind of item is listed is set before showing: expense items when true, income items
    // when false.
    window->setListsExpenses(expense);
    return window->runModal();
}

std::optional<QVariantMap> ShowPointsGoodsPicker()
{
    // No tag is set because this picker has none; its choice goes to the sink registered under
    // PointsGoodsSinkTag().
    return PointsGoodsPicker()->runModal();
}

void ShowMatchList(const QString& tag, const QString& sql, const QVariantList& params)
{
    Txspx* list = MatchList();
    // The statement with "?" and its bound values are loaded inside RunLookUp before the list is
    // shown, so the list opens already filled.
    RunLookUp([&] { list->setQuery(sql, params); });
    list->chooser()->setTag(tag);
    // Modeless: the call returns at once and the list stays open, on top of the others, for
    // further choices.
    list->chooser()->showModeless();
}

void ShowStockMatchList(const QString& tag, const QString& sql, const QVariantList& params)
{
    Txspxxs* list = StockMatchList();
    RunLookUp([&] { list->setQuery(sql, params); });
    list->chooser()->setTag(tag);
    CentreOnScreen(list);
    list->chooser()->showModeless();
}

}  // namespace zq
