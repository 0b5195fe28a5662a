// The rental window's print chain: the text ticket, or the template print followed by the shop's extra templates.
#include "windows/tczghd.h"
#include "windows/tczghd_parts.h"

#include "data_module.h"
#include "print_templates.h"
#include "rental_document.h"
#include "report/report_dataset.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "ui/dialogs.h"



namespace zq {

using namespace rental_window;

// Setting xsd_gdxp chooses the route: a text ticket through the installed hook, or the document
// template followed by the shop's extra templates; "打印成功" appears only when something was printed.
void Tczghd::print()
{
    const QString doc = number();
    if (SettingIsT(settings::xsd_gdxp)) {
        RentalTicket ticket;
        try {
            // The ticket values are read for the current number, the logged-in user and the
            // current time; when the read fails, the reason is shown and nothing prints.
            ticket = RentalTicketValues(db(), doc, dm().login.CurrentUserCode, Clock::instance().now());
        } catch (const std::exception& e) {
            dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
            return;
        }
        const auto& hook = DocumentHooks::instance().printTextTicket;
        if (!hook) {
            dialogs().message(this, Caption, QStringLiteral("小票打印未安装，不能打印小票！"), MsgIcon::Warning);
            return;
        }
        // A false result from the hook ends the print without the success message.
        if (!hook(this, ticket.header, ticket.lines))
            return;
    } else {
        TemplatePrint job;
        job.code = kind().templateCode;
        job.kind = PrintWindowKind::Document;
        job.caption = kind().caption;
        job.parent = this;
        job.directPrintSetting = true;
        job.successMessage = false;
        try {
            // The header row becomes data set ZB, and the lines, in rowid order, become the master
            // set MX.
            const auto zb = report::QueryDataSet(db(), QStringLiteral("SELECT * FROM czghd_zb WHERE ID=?"), {doc});
            job.master = report::QueryDataSet(db(), QStringLiteral("SELECT * FROM czghd_mx WHERE ID=? ORDER BY rowid"), {doc});
            job.masterName = QStringLiteral("MX");
            job.dataSets.append({QStringLiteral("ZB"), zb});
        } catch (const std::exception& e) {
            dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
            return;
        }
        PrintOutcome outcome = PrintWithTemplate(job);
        if (outcome == PrintOutcome::Failed)
            return;
        // wentOut counts only the Printed outcome; any other outcome except Failed lets the chain
        // continue without counting as printed.
        bool wentOut = outcome == PrintOutcome::Printed;
        // The extra templates of the shop, each after the one before was shown.
        const std::pair<const SettingKey*, const SettingKey*> extras[] = {
            {&settings::xsd_dyld1, &settings::xsd_dyld1_DZ}, {&settings::xsd_dyld2, &settings::xsd_dyld2_DZ}};
        for (const auto& [on, file] : extras) {
            if (!SettingIsT(*on))
                continue;
            // A Failed extra template stops the chain, so the templates after it are not tried.
            outcome = PrintWithTemplateFile(ReadSetting(*file), job);
            if (outcome == PrintOutcome::Failed)
                return;
            wentOut = wentOut || outcome == PrintOutcome::Printed;
        }
        if (!wentOut)
            return;
    }
    dialogs().message(this, Caption, QStringLiteral("打印成功"), MsgIcon::Information);
}

}  // namespace zq
