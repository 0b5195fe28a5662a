#pragma once
// The pickers: small windows made once at start and reused, through which a
// window chooses goods, stock rows, customers, suppliers, income and expense
// items and points goods. A picker does not hand its choice back as a return
// value to a document: it writes the chosen row into the window that holds the
// caller tag, as the tag table says (picker_tags.h), then closes.
//
// Using a picker from a document window (documents/ never includes this layer's
// windows through anything but these functions):
//
//   1. Register a sink per tag, exact case (DocumentForm does it for
//      kind.pickerTags): the sink reaches the named controls (KHBM, KHMC, TYE,
//      TSYJF, SRD_XM, ZCD_XM, ...), the line set Query_MX with line insert, field
//      set (the document's rule for the field runs) and post, and the scan box
//      TXMXZ. The points redemption window registers its sink under
//      PointsGoodsSinkTag() ("TXZJFSP"), that picker having no tag.
//
//   2. Show the picker with the tag:
//        ShowProductPicker("trkd");                  // TXZSP, modal
//        ShowStockPicker("txsd");                    // TXZSP_XS, modal
//        ShowCustomerPicker("TXSD", searchedText);   // Txzkh, modal, filter preset
//        ShowSupplierPicker("Tthd");                 // Txzghs, modal
//        ShowItemPicker("zcd", true);                // Txz_xm, modal, expense items
//        ShowPointsGoodsPicker();                    // TXZJFSP, modal
//      The choice is written through the sink before the function returns; each
//      also answers the chosen row (fields in upper case), or nothing when the
//      picker was closed without a choice.
//
//   3. Match lists take the caller's search as a statement with "?" and the
//      values to bind, never the scan text spliced into SQL, and stay on top
//      without waiting:
//        ShowMatchList("trkd", "SELECT * FROM bm_sp WHERE TXM LIKE ? ORDER BY BM",
//                      {"%" + text + "%"});
//        ShowStockMatchList("txsd", StockRowSelect() + " AND (s.JP LIKE ?) ORDER BY k.SPBM",
//                           {"%" + text + "%"});
//      A choice inserts a new line, writes it, posts it, then empties and focuses
//      TXMXZ; the list stays open for the next choice only when nothing was written.
//
//   4. A private modal instance that answers its row (the label window):
//        Txspx list(this);
//        list.setQuery(sql, params);
//        list.chooser()->setTag("tTXM");
//        if (auto row = list.chooser()->runModal()) use(row->value("BM"));
//      ChooseProduct("tTXM") does the same with the product picker.
#include "picker_tags.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class QWidget;

namespace zq {

class TXZSP;
class Txspx;
class TXZSP_XS;
class Txspxxs;
class Txzkh;
class Txzghs;
class Txz_xm;
class TXZJFSP;

// The start-up pickers in their order, and the company window's "..." buttons.
void RegisterPickers();

// The one instance of each (the start-up one, or made on first use when there is none).
TXZSP* ProductPicker();
Txspx* MatchList();
TXZSP_XS* StockPicker();
Txspxxs* StockMatchList();
Txzkh* CustomerPicker();
Txzghs* SupplierPicker();
Txz_xm* ItemPicker();
TXZJFSP* PointsGoodsPicker();

std::optional<QVariantMap> ShowProductPicker(const QString& tag);
// The same, named for the callers that read the row themselves ("tTXM").
std::optional<QVariantMap> ChooseProduct(const QString& tag);
std::optional<QVariantMap> ShowStockPicker(const QString& tag);
std::optional<QVariantMap> ShowCustomerPicker(const QString& tag, const QString& searchText = {});
std::optional<QVariantMap> ShowSupplierPicker(const QString& tag);
// Lists expense items when `expense`, else income items.
std::optional<QVariantMap> ShowItemPicker(const QString& tag, bool expense);
std::optional<QVariantMap> ShowPointsGoodsPicker();
void ShowMatchList(const QString& tag, const QString& sql, const QVariantList& params);
void ShowStockMatchList(const QString& tag, const QString& sql, const QVariantList& params);

}  // namespace zq
