/*
 * Wires the document windows into the main window. Each kind's factory is registered under its
 * menu item, with a placement taken from the kind's shape. Windows that are not registered by kind
 * go straight to WindowRegistry, or are registered as startup dialogs. It also fills hooks called
 * from elsewhere later: opening the stock view from the vouchers, opening the points adjustment
 * from the member list, and printing the rental ticket on the receipt printer.
 */
#include "windows/document_windows.h"

#include "receipt_text.h"
#include "shell_hooks.h"
#include "startup.h"
#include "ui/dialogs.h"
#include "window_registry.h"
#include "windows/tbm_kh.h"
#include "windows/tczd.h"
#include "windows/tbbczqx.h"
#include "windows/tczghd.h"
#include "windows/tdxjfd.h"
#include "windows/tjfxg.h"
#include "windows/tkc_kcdtb.h"
#include "windows/tpdd.h"
#include "windows/trkd.h"
#include "windows/tskd.h"
#include "windows/tsrd.h"
#include "windows/tthd.h"
#include "windows/txsdcm.h"
#include "windows/txsd.h"
#include "windows/txsdjz.h"
#include "windows/txtd.h"

namespace zq {

namespace {

// Prints a named ticket (the rental's) on the receipt printer; a failure is shown to
// `owner` and gives false.
bool PrintNamedTicket(QWidget* owner, const QVariantMap& header, const QList<QVariantMap>& lines)
{
    // A failure while building or sending the receipt is caught as std::exception, and its text is
    // read as UTF-8 for the warning.
    try {
        SendTextReceipt(BuildTextReceipt(ReceiptTemplatePath(), NamedTicketFields(header), lines, 0));
    } catch (const std::exception& e) {
        dialogs().message(owner, HintCaption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return false;
    }
    return true;
}

}  // namespace

void AddDocumentWindow(const DocumentKind& kind, std::function<DocumentForm*()> factory)
{
    // Fill is also the starting value, so a shape the switch does not list still fills the work
    // area.
    Placement placement = Placement::Fill;
    switch (kind.shape) {
    case DocumentShape::Lines:
        placement = Placement::Fill;
        break;
    case DocumentShape::Voucher:
        placement = Placement::TopLeft;
        break;
    case DocumentShape::StayOnTop:
        placement = Placement::Screen;
        break;
    }
    // The lambda owns the moved factory and turns its DocumentForm* into the QWidget* that the
    // registry takes.
    WindowRegistry::instance().add(kind.menuItem, [factory = std::move(factory)]() -> QWidget* { return factory(); },
                                   placement);
}

void RegisterDocumentWindows()
{
    AddDocumentWindow(StocktakingKind(), [] { return new Tpdd; });
    AddDocumentWindow(Trkd::Kind(), [] { return new Trkd; });
    AddDocumentWindow(Tthd::Kind(), [] { return new Tthd; });
    RegisterStartupDialog(QStringLiteral("TXSDCM"), [](QWidget* main) { return new TXSDCM(main); });
    // One SettlementWindow class serves two kinds: true for receipts, false for payments.
    AddDocumentWindow(ReceiptKind(), [] { return new SettlementWindow(true); });
    AddDocumentWindow(PaymentKind(), [] { return new SettlementWindow(false); });
    AddDocumentWindow(RentalKind(), [] { return new Tczghd; });
    AddDocumentWindow(SalesKind(), [] { return new Txsd; });
    AddDocumentWindow(SalesReturnKind(), [] { return new Txtd; });
    // This window and the stock view below are not registered by kind, so their placement is given
    // here directly.
    WindowRegistry::instance().add(QStringLiteral("N3"), [] { return new Tbbczqx; }, Placement::Fill);
    RegisterStartupDialog(QStringLiteral("TXSDJZ"), [](QWidget* main) { return new TXSDJZ(main); });

    WindowRegistry::instance().add(QStringLiteral("BB_KCMX"), [] { return new TKC_KCDTB; }, Placement::Fill);
    // Ctrl+Numpad0 of the vouchers clicks the stock view's menu item, so its right gates it.
    DocumentHooks::instance().openStockView = [](QWidget*) {
        // Until the shell has set openMenuItem, the shortcut does nothing.
        if (ShellHooks::instance().openMenuItem)
            ShellHooks::instance().openMenuItem(QStringLiteral("BB_KCMX"));
    };
    AddDocumentWindow(TSRD::Kind(VoucherSide::Income), [] { return new TSRD(VoucherSide::Income); });
    // The expense kind comes from TSRD, but its window is a TZCD.
    AddDocumentWindow(TSRD::Kind(VoucherSide::Expense), [] { return new TZCD; });
    AddDocumentWindow(TCZD::Kind(), [] { return new TCZD; });
    AddDocumentWindow(TDXJFD::Kind(), [] { return new TDXJFD; });
    // The member list's "积分修改" opens the points adjustment.
    SetPointsAdjustmentOpener(OpenPointsAdjustment);
    // The rental's ticket goes to the same receipt printer as the sales receipt.
    DocumentHooks::instance().printTextTicket = PrintNamedTicket;
}

}  // namespace zq
