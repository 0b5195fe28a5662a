// Documents on the busy shop: opening them in their windows, approving through
// the program's own rules, and the windows that load big tables as they open;
// each against the same statements run directly on the engine.
#include "bench.h"

#include "db/database.h"
#include "db/recordset.h"
#include "document_form.h"
#include "document_store.h"
#include "money/decimal.h"
#include "purchase_rules.h"
#include "sales_approval.h"
#include "rental_approval.h"
#include "rental_customer.h"
#include "rental_document.h"
#include "stock_view.h"
#include "stocktaking_rules.h"
#include "window_registry.h"
#include "windows/trkd.h"

#include <QApplication>
#include <cmath>
#include <memory>

namespace zq::bench {

namespace {

// Opening a document by number: the number box of the document's own window
// (the menu item's window when it exists, else the document window shape
// configured for its tables) is written and the window shows header and lines.
void AddOpenDocument(Bench& b, const QString& name, const QString& menuItem, const DocumentTables& tables,
                     PartnerKind partner, const QString& numbers)
{
    const QStringList ids = b.samples(numbers);
    // A shared_ptr to a unique_ptr, so the copies of the before and program lambdas all see one
    // window, built once and kept across runs.
    auto form = std::make_shared<std::unique_ptr<QWidget>>();
    Entry e;
    e.name = name;
    // The floor runs the two reads the window needs, lines and then header, straight on the engine
    // connection b.raw. Runs cycle through the sampled numbers: with 3 numbers, run 4 opens
    // ids[1].
    e.floor = [&b, tables, ids](int run) {
        const QString id = ids[run % ids.size()];
        b.raw->query(QStringLiteral("SELECT rowid AS __rowid, * FROM \"%1\" WHERE ID=? ORDER BY rowid").arg(tables.lines), {id});
        b.raw->query(QStringLiteral("SELECT rowid AS __rowid, * FROM \"%1\" WHERE ID=?").arg(tables.header), {id});
    };
    e.before = [form, menuItem, tables, partner](int) {
        // The window is built only on the first call; later runs reuse it, so only openNumber and
        // its painting fall in the program's time.
        if (*form)
            return;
        // When the menu item is registered, its factory builds the window; otherwise form stays
        // empty and the branch below builds a generic one.
        if (WindowRegistry::instance().has(menuItem))
            form->reset(WindowRegistry::instance().factory(menuItem)());
        // This guards the static_cast in the program: a registry window that is not a DocumentForm
        // is replaced by one shaped from tables and partner.
        if (!dynamic_cast<DocumentForm*>(form->get())) {
            DocumentKind kind;
            // For the sales tables this gives the class "bench_xsd_zb", with the header table's
            // name as the caption.
            kind.windowClass = QStringLiteral("bench_") + tables.header;
            kind.caption = tables.header;
            kind.tables = tables;
            kind.partner = partner;
            form->reset(new DocumentForm(kind));
        }
        (*form)->resize(1100, 700);
        (*form)->show();
        // Lets the show, layout and first paint finish here, before any timed run.
        QApplication::processEvents();
    };
    e.program = [form, ids](int run) {
        // The cast relies on before having left a DocumentForm in form.
        static_cast<DocumentForm*>(form->get())->openNumber(ids[run % ids.size()]);
        QApplication::processEvents();  // the header and the grid painted
    };
    // As with the look-ups in the shell entries, this allows 1.3 times the floor plus 50 ms for
    // the window's screen work, with 200 as the first bound.
    e.goal = Goal{200, 1.3, 50, {}};
    b.entries.push_back(e);
}

// A saved, unapproved document of 20 lines copied from the shop's own lines, under
// its own number on the shop's last day: the approvals below work on it.
QString MakeBenchDocument(Bench& b, const DocumentTables& tables, const QString& counter, const QString& lineColumns,
                          const QString& lineSource, const QString& headerColumns, const QString& headerValues)
{
    // The number is today's eight digits, then "000", then the counter, so counter 99001 gives a
    // 16-character number of its own.
    const QString number = b.today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000") + counter;
    Transaction tx(*b.db);
    // Both deletes clear the copy left by an earlier bench run, so the same number can be made
    // again on every run of the bench.
    b.db->exec(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(tables.header), {number});
    b.db->exec(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(tables.lines), {number});
    // lineSource follows FROM, so its WHERE and ORDER choose which rows are copied; LIMIT keeps
    // the first 20, each under the new number.
    b.db->exec(QStringLiteral("INSERT INTO %1 (ID, %2) SELECT ?, %2 FROM %1 %3 LIMIT 20")
                   .arg(tables.lines, lineColumns, lineSource),
               {number});
    // The header is one aggregate row over the lines just inserted, so sums such as sum(SL) come
    // from those 20 lines. It must follow the line insert: over no lines the sums would be NULL.
    b.db->exec(QStringLiteral("INSERT INTO %1 (ID, RQ, %2) SELECT ?, ?, %3 FROM %4 WHERE ID=?")
                   .arg(tables.header, headerColumns, headerValues, tables.lines),
               {number, b.today.toString(QStringLiteral("yyyy-MM-dd")), number});
    tx.commit();
    return number;
}

// Opening a window from its menu item, for the windows that load the shop's big
// tables as they open (those whose code exists): built, shown and painted.
void AddWindowEntries(Bench& b)
{
    // Menu item and caption pairs; the caption only goes into the entry's name.
    const struct {
        const char* item;
        const char* caption;
    } windows[] = {{"JC_SP", "商品资料"},  {"JC_KH", "会员资料"},  {"JC_GHS", "供货商"},    {"JC_YG", "员工资料"},
                   {"JC_SPLB", "商品类别"}, {"JC_JFSP", "积分商品"}, {"N3", "待清洗库存"}, {"BB_KCMX", "库存明细"},
                   {"YW_XSD", "销售出库单"}, {"YW_CZGHD", "出租、归还单"}, {"YW_RKD", "采购入库单"}};
    for (const auto& w : windows) {
        const QString item = QLatin1String(w.item);
        // Items not in the registry are skipped, so the number of entries depends on which windows
        // are registered.
        if (!WindowRegistry::instance().has(item))
            continue;
        auto open = std::make_shared<std::unique_ptr<QWidget>>();
        Entry e;
        e.name = QStringLiteral("open the window %1 (%2)").arg(QString::fromUtf8(w.caption), item);
        // Destroys the previous run's window before the program runs, so each run times a fresh
        // build, show and paint.
        e.before = [open](int) { open->reset(); };
        e.program = [open, item](int) {
            open->reset(WindowRegistry::instance().factory(item)());
            (*open)->resize(1100, 700);
            (*open)->show();
            QApplication::processEvents();
        };
        // No floor is set, so only the first bound applies.
        e.goal = Goal{300, 0, 0, {}};
        b.entries.push_back(e);
    }
}

}  // namespace

void AddDocumentEntries(Bench& b)
{
    AddWindowEntries(b);

    // Each triple names the header table, the lines table and a short code.
    const DocumentTables sales{QStringLiteral("xsd_zb"), QStringLiteral("xsd_mx"), QStringLiteral("XSD")};
    const DocumentTables rentals{QStringLiteral("czghd_zb"), QStringLiteral("czghd_mx"), QStringLiteral("CZGHD")};
    const DocumentTables purchases{QStringLiteral("rkd_zb"), QStringLiteral("rkd_mx"), QStringLiteral("RKD")};
    // Only sales with at least 5 items are sampled, most recent first.
    AddOpenDocument(b, QStringLiteral("open a sale (document window)"), QStringLiteral("YW_XSD"), sales,
                    PartnerKind::Customer,
                    QStringLiteral("SELECT ID FROM xsd_zb WHERE ZSL >= 5 ORDER BY rowid DESC"));
    AddOpenDocument(b, QStringLiteral("open a rental (document window)"), QStringLiteral("YW_CZGHD"), rentals,
                    PartnerKind::Customer,
                    QStringLiteral("SELECT ID FROM czghd_zb WHERE ZSL >= 2 ORDER BY rowid DESC"));
    // Only receipts with 50 or more line rows are sampled.
    AddOpenDocument(b, QStringLiteral("open a 50-line purchase receipt (document window)"), QStringLiteral("YW_RKD"),
                    purchases, PartnerKind::Supplier,
                    QStringLiteral("SELECT ID FROM rkd_mx GROUP BY ID HAVING count(*) >= 50 ORDER BY ID"));

    // A 20-line purchase receipt approved and cancelled in turns through the
    // program's own rule (stock rows, supplier account, flag in one transaction).
    {
        // The header is made unapproved ('F') for supplier '002', with nothing paid and the whole
        // rounded total as debt.
        const QString number = MakeBenchDocument(
            b, Trkd::Kind().tables, QStringLiteral("99001"),
            QStringLiteral("SPBM, SPMC, TXM, XH, DW, SCCJ, SCPH, SCPH1, SL, DJ, JE"),
            QStringLiteral("WHERE ID=(SELECT ID FROM rkd_mx GROUP BY ID HAVING count(*) >= 20 ORDER BY ID DESC LIMIT 1) "
                           "ORDER BY rowid"),
            QStringLiteral("GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, SF, QK, HK, SH"),
            QStringLiteral("'002', (SELECT MC FROM bm_ghs WHERE BM='002'), 'sa', 'sa', sum(SL), round(sum(JE), 2), 0, "
                           "round(sum(JE), 2), 0, 'F'"));
        // The floor and the program flip this one flag, so each call does the opposite of the call
        // before it, from either side. Ten runs give an even count of flips.
        auto approve = std::make_shared<bool>(false);
        // The moves are read once here, outside the timed lambdas.
        std::vector<QVariantList> moves;  // the lines in hand (untimed): the floor posts them
        {
            Statement lines = b.db->prepare(
                QStringLiteral("SELECT SPBM, SCPH, SCPH1, SL, JE FROM rkd_mx WHERE ID=? ORDER BY rowid"));
            lines.bindAll({number});
            while (lines.step())
                moves.push_back({lines.value(0), lines.value(1), lines.value(2), lines.value(3), lines.value(4)});
        }
        Entry e;
        e.name = QStringLiteral("approve / cancel a 20-line purchase receipt");
        e.floor = [&b, number, approve, moves](int) {
            *approve = !*approve;
            // On approval stock and amounts go up by each line; on cancel they go down by the same
            // figures.
            const double sign = *approve ? 1 : -1;
            b.raw->exec(QStringLiteral("BEGIN"));
            const QVariantList header = b.raw->row(QStringLiteral("SELECT GHSBM, ZJE, QK FROM rkd_zb WHERE ID=?"), {number});
            b.raw->query(QStringLiteral("SELECT * FROM rkd_mx WHERE ID=? ORDER BY rowid"), {number});
            for (const QVariantList& m : moves) {
                // Takes the first stock row, by rowid, of the goods code and its two batch fields.
                const QVariantList row = b.raw->row(
                    QStringLiteral("SELECT rowid, KCSL, KCJE, CBJJ, JCSL FROM kc_kcdtb WHERE SPBM=? AND SCPH=? "
                                   "AND SCPH1=? ORDER BY rowid LIMIT 1"),
                    {m[0], m[1], m[2]});
                const double kcsl = row.value(1).toDouble() + sign * m[3].toDouble();
                const double kcje = row.value(2).toDouble() + sign * m[4].toDouble();
                // The cost price is the new amount over the new quantity, in cents: 250 over 3
                // gives 83.33. At zero or less, the old CBJJ is kept and no division happens.
                const double cbjj = kcsl > 0 ? std::round(kcje / kcsl * 100) / 100 : row.value(3).toDouble();
                // The same five columns are written on every row: YXQZ as NULL and JCSL as read.
                b.raw->exec(QStringLiteral("UPDATE kc_kcdtb SET YXQZ=?, KCSL=?, KCJE=?, CBJJ=?, JCSL=? WHERE rowid=?"),
                            {QVariant(), kcsl, kcje, cbjj, row.value(4).toDouble(), row.value(0).toLongLong()});
            }
            // The supplier's running total moves by the header's ZJE and its debt by QK, both
            // signed and rounded to cents.
            b.raw->exec(QStringLiteral("UPDATE bm_ghs SET LJJE=round(LJJE+?, 2), ZHQK=round(ZHQK+?, 2) WHERE BM=?"),
                        {sign * header.value(1).toDouble(), sign * header.value(2).toDouble(), header.value(0)});
            b.raw->exec(QStringLiteral("UPDATE rkd_zb SET SH=? WHERE ID=?"),
                        {*approve ? QStringLiteral("T") : QStringLiteral("F"), number});
            // Every floor write sits in one BEGIN/COMMIT, so it pays for one commit, as the rule's
            // single transaction does.
            b.raw->exec(QStringLiteral("COMMIT"));
        };
        e.program = [&b, number, approve](int) {
            *approve = !*approve;
            // The context is built each run with the flag as just flipped.
            ApprovalContext context{*b.db, Trkd::Kind().tables, number, *approve, {}};
            RunApproval(*b.db, ApprovePurchaseReceipt, context, {});
        };
        e.goal = Goal{100, 1.3, 1, {}};
        e.runs = 10;
        b.entries.push_back(e);
    }

    // The rental window's look-ups: a customer by a part of code, card, name,
    // initials or phone, and the rental stock by a part of a goods code.
    {
        // Samples six characters from the fourth character of each phone number, leaving out
        // customer '999'.
        const QStringList phones = b.samples(QStringLiteral("SELECT substr(DH, 4, 6) FROM bm_kh WHERE BM <> '999' ORDER BY rowid DESC"));
        Entry e;
        e.name = QStringLiteral("rental customer look-up, text inside code, card, name, initials or phone");
        e.floor = [&b, phones](int run) {
            // The numbered parameter ?1 binds the one %text% pattern into all five LIKEs.
            b.raw->query(QStringLiteral("SELECT * FROM bm_kh WHERE BM LIKE ?1 ESCAPE '\\' OR KH LIKE ?1 ESCAPE '\\' "
                                        "OR MC LIKE ?1 ESCAPE '\\' OR JP LIKE ?1 ESCAPE '\\' OR DH LIKE ?1 ESCAPE '\\' "
                                        "ORDER BY rowid"),
                         {QLatin1Char('%') + phones[run % phones.size()] + QLatin1Char('%')});
        };
        e.program = [&b, phones](int run) { FindRentalCustomers(*b.db, phones[run % phones.size()], false); };
        e.goal = Goal{300, 1.3, 1, {}};
        b.entries.push_back(e);
    }
    {
        // Samples the first six characters of codes whose category starts with '01'.
        const QStringList codes = b.samples(QStringLiteral("SELECT substr(BM, 1, 6) FROM bm_sp WHERE LB LIKE '01%' ORDER BY rowid DESC"));
        Entry e;
        e.name = QStringLiteral("rental stock look-up by a part of the code (in stock)");
        e.floor = [&b, codes](int run) {
            // The floor uses the same select and narrowing text as the program, with the code
            // bound as %code%.
            b.raw->query(RentalStockSelect(true) + RentalStockNarrowing() + QStringLiteral(" ORDER BY k.SPBM, k.rowid"),
                         {QLatin1Char('%') + codes[run % codes.size()] + QLatin1Char('%')});
        };
        e.program = [&b, codes](int run) { FindRentalStock(*b.db, codes[run % codes.size()], true); };
        e.goal = Goal{300, 1.3, 1, {}};
        b.entries.push_back(e);
    }

    // A 20-line sale approved and cancelled in turns through the sales approval
    // (stock out at the lines' cost, the customer's account, the flag).
    {
        // Counter 99002 copies the 20 newest sale lines for customer '000001'. The points JF are
        // the integer part of the total.
        const QString number = MakeBenchDocument(
            b, {QStringLiteral("xsd_zb"), QStringLiteral("xsd_mx"), QStringLiteral("XSD")}, QStringLiteral("99002"),
            QStringLiteral("SPBM, SPMC, TXM, XH, DW, SCCJ, SCPH, SCPH1, ZQDJ, SL, ZK, DJ, JE, JJ, ML, TDZ, TJF, TJFJE, MXJF"),
            QStringLiteral("ORDER BY rowid DESC"),
            QStringLiteral("SJ, KHBM, KHMC, JBR, ZDR, ZSL, ZJE, SS, ZML, JF, SH"),
            QStringLiteral("'18:00', '000001', (SELECT MC FROM bm_kh WHERE BM='000001'), 'sa', 'sa', sum(SL), "
                           "round(sum(JE), 2), round(sum(JE), 2), round(sum(ML), 2), CAST(sum(JE) AS INTEGER), 'F'"));
        auto approve = std::make_shared<bool>(false);
        Entry e;
        e.name = QStringLiteral("approve / cancel a 20-line sale");
        // There is no floor here; Goal{100, 0, 0} sets the first bound only.
        e.program = [&b, number, approve](int) {
            *approve = !*approve;
            ApprovalContext context{*b.db, {QStringLiteral("xsd_zb"), QStringLiteral("xsd_mx"), QStringLiteral("XSD")},
                                    number, *approve, {}};
            RunApproval(*b.db, ApproveSale, context, {});
        };
        e.goal = Goal{100, 0, 0, {}};
        e.runs = 10;
        b.entries.push_back(e);
    }
    // A rental stage and its cancel in turns: renting out a reserved booking.
    {
        // The newest booking that is reserved (YYSH 'T'), not yet approved and has at least 2
        // items.
        const QString number = b.samples(QStringLiteral("SELECT ID FROM czghd_zb WHERE YYSH='T' AND SH<>'T' AND ZSL >= 2 "
                                                        "ORDER BY rowid DESC")).first();
        auto rent = std::make_shared<bool>(false);
        Entry e;
        e.name = QStringLiteral("rental stage: rent out a reserved booking / cancel");
        // Odd runs rent out and even runs cancel, so ten runs leave the booking as it was found.
        e.program = [&b, number, rent](int) {
            *rent = !*rent;
            RentalStageInput input;
            input.number = number;
            input.amount = Decimal::fromVariant(100);
            input.method = QStringLiteral("现金");
            input.today = b.today;
            // The stage runs inside a transaction committed after it.
            Transaction tx(*b.db);
            RunRentalStage(*b.db, *rent ? RentalStage::Rent : RentalStage::CancelRent, input);
            tx.commit();
        };
        e.goal = Goal{100, 0, 0, {}};
        e.runs = 10;
        b.entries.push_back(e);
    }

    // The stock view on every goods, and the stocktaking's lines from every stock row.
    const StockViewQuery stock = BuildStockViewQuery(DefaultStockViewRange(), QStringLiteral("%"));
    b.addQuery(QStringLiteral("stock view: every goods"), stock.sql, [stock](int) { return stock.params; },
               Goal{300, 1.3, 50, {}});
    {
        Entry e;
        e.name = QStringLiteral("stocktaking: lines from every stock row");
        // The floor reads every stock row in rowid order, the rows the stocktaking starts from.
        e.floor = [&b](int) { b.raw->query(QStringLiteral("SELECT * FROM kc_kcdtb ORDER BY rowid")); };
        e.program = [&b](int) { StockRowsToCount(*b.db, true); };
        e.goal = Goal{300, 1.3, 50, {}};
        b.entries.push_back(e);
    }
}

}  // namespace zq::bench
