// Documents, lists, reports and reminders on the busy shop: each entry calls
// the plain C++ rule (or the window shape) that the program runs, against the
// same statements run directly on the engine.
#include "bench.h"

#include "db/database.h"
#include "db/recordset.h"
#include "document_form.h"
#include "document_query_form.h"
#include "query_kinds.h"
#include "reminders.h"
#include "settings_catalog.h"
#include "ui/data_grid.h"
#include "windows/tsrtx.h"
#include "windows/txftx.h"
#include "document_store.h"
#include "money/decimal.h"
#include "stock_posting.h"
#include "window_registry.h"

#include <QApplication>
#include <QDateEdit>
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
    auto form = std::make_shared<std::unique_ptr<QWidget>>();
    Entry e;
    e.name = name;
    e.floor = [&b, tables, ids](int run) {
        const QString id = ids[run % ids.size()];
        b.raw->query(QStringLiteral("SELECT rowid AS __rowid, * FROM \"%1\" WHERE ID=? ORDER BY rowid").arg(tables.lines), {id});
        b.raw->query(QStringLiteral("SELECT rowid AS __rowid, * FROM \"%1\" WHERE ID=?").arg(tables.header), {id});
    };
    e.before = [form, menuItem, tables, partner](int) {
        if (*form)
            return;
        if (WindowRegistry::instance().has(menuItem))
            form->reset(WindowRegistry::instance().factory(menuItem)());
        if (!dynamic_cast<DocumentForm*>(form->get())) {
            DocumentKind kind;
            kind.windowClass = QStringLiteral("bench_") + tables.header;
            kind.caption = tables.header;
            kind.tables = tables;
            kind.partner = partner;
            form->reset(new DocumentForm(kind));
        }
        (*form)->resize(1100, 700);
        (*form)->show();
        QApplication::processEvents();
    };
    e.program = [form, ids](int run) {
        static_cast<DocumentForm*>(form->get())->openNumber(ids[run % ids.size()]);
        QApplication::processEvents();  // the header and the grid painted
    };
    e.goal = Goal{200, 1.3, 50, {}};
    b.entries.push_back(e);
}

// One list window per list kind, shown offscreen, kept for all its entries.
DocumentQueryForm* ListWindow(Bench& b, const QueryKind& kind)
{
    auto& w = b.windows[kind.windowClass];
    if (!w) {
        w = std::make_unique<DocumentQueryForm>(kind);
        w->resize(1100, 700);
        w->show();
        QApplication::processEvents();
    }
    return static_cast<DocumentQueryForm*>(w.get());
}

// Every list for 1 month, 1 year and 5 years up to the shop's last day: the time
// to the first screen of rows (汇总 returned and the window painted) and to the
// last row (the streamed chunks read and the footer summed).
void AddListEntries(Bench& b)
{
    const struct {
        const char* label;
        int months;
    } periods[] = {{"1 month", 1}, {"1 year", 12}, {"5 years", 60}};
    for (const QueryKind& kind : QueryKinds()) {
        for (const auto& period : periods) {
            const QDate to = b.today;
            const QDate from = to.addMonths(-period.months).addDays(1);
            const QueryKind* k = &kind;
            auto setDates = [&b, k, from, to](int) {
                DocumentQueryForm* w = ListWindow(b, *k);
                w->DateTimePicker1->setDate(from);
                w->DateTimePicker2->setDate(to);
            };
            auto statement = [k, from, to]() {
                ListConditions c;
                c.from = from;
                c.to = to;
                if (!k->bases.isEmpty())
                    c.basis = k->bases.first();
                return BuildListStatement(*k, c);
            };
            const bool long5 = period.months == 60;
            {
                Entry e;
                e.name = QStringLiteral("list %1, %2: first screen").arg(kind.caption, QLatin1String(period.label));
                e.before = setDates;
                e.floor = [&b, statement](int) {
                    const ListStatement st = statement();
                    b.raw->query(st.sql, st.params, DocumentQueryForm::FirstRows);
                };
                e.program = [&b, k](int) {
                    DocumentQueryForm* w = ListWindow(b, *k);
                    w->SpeedButton1Click();
                    w->repaint();
                };
                e.goal = Goal{300, 1.3, 50, {}};
                e.runs = long5 ? 2 : 3;
                b.entries.push_back(e);
            }
            {
                Entry e;
                e.name = QStringLiteral("list %1, %2: last row").arg(kind.caption, QLatin1String(period.label));
                e.before = setDates;
                e.floor = [&b, statement](int) {
                    const ListStatement st = statement();
                    b.raw->query(st.sql, st.params);
                };
                e.program = [&b, k](int) {
                    DocumentQueryForm* w = ListWindow(b, *k);
                    w->SpeedButton1Click();
                    while (w->isReading())
                        QApplication::processEvents(QEventLoop::AllEvents, 50);
                    w->repaint();
                };
                e.goal = Goal{0, 1.3, 50, {}};
                e.runs = long5 ? 1 : 3;
                e.warmUp = !long5;
                // The list's last entry closes its window: only one long list is held at a time.
                if (long5)
                    e.after = [&b, k] { b.windows.erase(k->windowClass); };
                b.entries.push_back(e);
            }

        }
    }
}

// The reminders that run when the program starts (birthdays, lost customers) and the
// expiry list, each as its window opens it.
void AddReminderEntries(Bench& b)
{
    DayCountCheck days = CheckDayCount(ReadSetting(settings::xsd_srtxS), 180);
    const int birthdayDays = days.ok ? days.days : 7;
    const BoundQuery birthdays = BirthdayWindowQuery(birthdayDays, b.today, TSRTX::ListColumns());
    b.addQuery(QStringLiteral("birthday reminder at start (%1 days)").arg(birthdayDays), birthdays.sql,
               [birthdays](int) { return birthdays.params; }, Goal{300, 1.3, 50, {}});
    const BoundQuery lost = LostCustomerQuery(365, b.today, TXFTX::ListColumns());
    b.addQuery(QStringLiteral("lost-customer reminder at start (365 days)"), lost.sql,
               [lost](int) { return lost.params; }, Goal{300, 1.3, 50, {}});
    const BoundQuery lostCount = LostCustomerCountQuery(365, b.today);
    b.addQuery(QStringLiteral("lost-customer count at start (365 days)"), lostCount.sql,
               [lostCount](int) { return lostCount.params; }, Goal{300, 1.3, 1, {}});
    {
        // Both lists made at every start, as the program opens them: under 0.3 s together.
        Entry e;
        e.name = QStringLiteral("both reminders at start (birthdays, lost customers + count)");
        e.floor = [&b, birthdays, lost, lostCount](int) {
            b.raw->query(birthdays.sql, birthdays.params);
            b.raw->query(lost.sql, lost.params);
            b.raw->query(lostCount.sql, lostCount.params);
        };
        e.program = [&b, birthdays, lost, lostCount](int) {
            RecordSet birthdayList;
            birthdayList.openQuery(*b.db, birthdays.sql, birthdays.params);
            RecordSet lostList;
            lostList.openQuery(*b.db, lost.sql, lost.params);
            b.db->scalar(lostCount.sql, lostCount.params);
        };
        e.goal = Goal{300, 0, 0, {}};
        b.entries.push_back(e);
    }
    const BoundQuery expiry = ExpiryQuery(ExpiryKind::NotExpired, -1, b.today);
    b.addQuery(QStringLiteral("expiry reminder: every row not yet expired"), expiry.sql,
               [expiry](int) { return expiry.params; }, Goal{300, 1.3, 50, {}});
    const BoundQuery greetings = BirthdayOnDayQuery(b.today);
    b.addQuery(QStringLiteral("birthday greetings check (members of one day)"), greetings.sql,
               [greetings](int) { return greetings.params; }, Goal{300, 1.3, 1, {}});
}

// Opening a window from its menu item, for the windows that load the shop's big
// tables as they open (those whose code exists): built, shown and painted.
void AddWindowEntries(Bench& b)
{
    const struct {
        const char* item;
        const char* caption;
    } windows[] = {{"JC_SP", "商品资料"},  {"JC_KH", "会员资料"},  {"JC_GHS", "供货商"},    {"JC_YG", "员工资料"},
                   {"JC_SPLB", "商品类别"}, {"JC_JFSP", "积分商品"}, {"N3", "待清洗库存"}, {"BB_KCMX", "库存明细"},
                   {"YW_XSD", "销售出库单"}, {"YW_CZGHD", "出租、归还单"}, {"YW_RKD", "采购入库单"}};
    for (const auto& w : windows) {
        const QString item = QLatin1String(w.item);
        if (!WindowRegistry::instance().has(item))
            continue;
        auto open = std::make_shared<std::unique_ptr<QWidget>>();
        Entry e;
        e.name = QStringLiteral("open the window %1 (%2)").arg(QString::fromUtf8(w.caption), item);
        e.before = [open](int) { open->reset(); };
        e.program = [open, item](int) {
            open->reset(WindowRegistry::instance().factory(item)());
            (*open)->resize(1100, 700);
            (*open)->show();
            QApplication::processEvents();
        };
        e.goal = Goal{300, 0, 0, {}};
        b.entries.push_back(e);
    }
}

}  // namespace

void AddBusinessEntries(Bench& b)
{
    AddWindowEntries(b);
    AddReminderEntries(b);
    AddListEntries(b);

    const DocumentTables sales{QStringLiteral("xsd_zb"), QStringLiteral("xsd_mx"), QStringLiteral("XSD")};
    const DocumentTables rentals{QStringLiteral("czghd_zb"), QStringLiteral("czghd_mx"), QStringLiteral("CZGHD")};
    const DocumentTables purchases{QStringLiteral("rkd_zb"), QStringLiteral("rkd_mx"), QStringLiteral("RKD")};
    AddOpenDocument(b, QStringLiteral("open a sale (document window)"), QStringLiteral("YW_XSD"), sales,
                    PartnerKind::Customer,
                    QStringLiteral("SELECT ID FROM xsd_zb WHERE ZSL >= 5 ORDER BY rowid DESC"));
    AddOpenDocument(b, QStringLiteral("open a rental (document window)"), QStringLiteral("YW_CZGHD"), rentals,
                    PartnerKind::Customer,
                    QStringLiteral("SELECT ID FROM czghd_zb WHERE ZSL >= 2 ORDER BY rowid DESC"));
    AddOpenDocument(b, QStringLiteral("open a 50-line purchase receipt (document window)"), QStringLiteral("YW_RKD"),
                    purchases, PartnerKind::Supplier,
                    QStringLiteral("SELECT ID FROM rkd_mx GROUP BY ID HAVING count(*) >= 50 ORDER BY ID"));

    // An approval of 20 goods lines and its cancel, in turns, through the approval
    // plumbing every document uses and the one stock-row rule.
    {
        const QString number =
            b.samples(QStringLiteral("SELECT ID FROM rkd_mx GROUP BY ID HAVING count(*) >= 20 ORDER BY ID DESC")).first();
        auto approve = std::make_shared<bool>(false);
        Entry e;
        e.name = QStringLiteral("approve / cancel 20 stock lines (approval rule + stock posting)");
        // The moves, read once (untimed): the floor reads the lines again but needs
        // them in hand to post them.
        std::vector<QVariantList> moves;
        {
            Statement lines = b.db->prepare(
                QStringLiteral("SELECT SPBM, SCPH, SCPH1, SL, JE FROM rkd_mx WHERE ID=? ORDER BY rowid LIMIT 20"));
            lines.bindAll({number});
            while (lines.step())
                moves.push_back({lines.value(0), lines.value(1), lines.value(2), lines.value(3), lines.value(4)});
        }
        e.floor = [&b, number, approve, moves](int) {
            *approve = !*approve;
            const double sign = *approve ? 1 : -1;
            b.raw->exec(QStringLiteral("BEGIN"));
            b.raw->query(QStringLiteral("SELECT * FROM rkd_zb WHERE ID=?"), {number});
            b.raw->query(QStringLiteral("SELECT * FROM rkd_mx WHERE ID=? ORDER BY rowid"), {number});
            for (const QVariantList& m : moves) {
                const QVariantList row = b.raw->row(
                    QStringLiteral("SELECT rowid, KCSL, KCJE, CBJJ, JCSL FROM kc_kcdtb WHERE SPBM=? AND SCPH=? "
                                   "AND SCPH1=? ORDER BY rowid LIMIT 1"),
                    {m[0], m[1], m[2]});
                const double kcsl = row.value(1).toDouble() + sign * m[3].toDouble();
                const double kcje = row.value(2).toDouble() + sign * m[4].toDouble();
                const double cbjj = kcsl > 0 ? std::round(kcje / kcsl * 100) / 100 : row.value(3).toDouble();
                b.raw->exec(QStringLiteral("UPDATE kc_kcdtb SET KCSL=?, KCJE=?, CBJJ=?, JCSL=? WHERE rowid=?"),
                            {kcsl, kcje, cbjj, row.value(4).toDouble(), row.value(0).toLongLong()});
            }
            b.raw->exec(QStringLiteral("UPDATE rkd_zb SET SH=? WHERE ID=?"),
                        {*approve ? QStringLiteral("T") : QStringLiteral("F"), number});
            b.raw->exec(QStringLiteral("COMMIT"));
        };
        e.program = [&b, number, approve](int) {
            *approve = !*approve;
            ApprovalContext context{*b.db, {QStringLiteral("rkd_zb"), QStringLiteral("rkd_mx"), QStringLiteral("RKD")},
                                    number, *approve, {}};
            RunApproval(
                *b.db,
                [](ApprovalContext& c) {
                    ReadStoredHeader(c.db, c.tables.header, c.number);
                    const QList<QVariantMap> lines = ReadStoredLines(c.db, c.tables.lines, c.number);
                    StockPosting posting(c.db, NegativeStock::WarnPurchase);
                    for (int i = 0; i < std::min<int>(20, int(lines.size())); ++i) {
                        const QVariantMap& l = lines[i];
                        const Decimal q = Decimal::fromVariant(l.value(QStringLiteral("SL")));
                        const Decimal v = Decimal::fromVariant(l.value(QStringLiteral("JE")));
                        posting.post({l.value(QStringLiteral("SPBM")).toString(), l.value(QStringLiteral("SCPH")).toString(),
                                      l.value(QStringLiteral("SCPH1")).toString(), std::nullopt, c.approve ? q : -q,
                                      c.approve ? v : -v, Decimal()});
                    }
                    WriteApprovalFlag(c.db, c.tables.header, c.number, c.approve);
                    c.warnings = posting.warnings();
                },
                context, {});
        };
        e.goal = Goal{100, 1.3, 1, {}};
        e.runs = 10;
        b.entries.push_back(e);
    }
}

}  // namespace zq::bench
