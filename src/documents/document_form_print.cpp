// The document shape's design and print buttons.
#include "document_form.h"
#include "document_form_parts.h"

#include "data_module.h"
#include "print_templates.h"
#include "report/report_dataset.h"
#include "settings_catalog.h"

namespace zq {

using namespace document_form_parts;

// ---- design, print ----------------------------------------------------------------

void DocumentForm::designClicked()
{
    // Opens the template designer for this kind's template code.
    DesignTemplate(kind_.templateCode, this);
}

void DocumentForm::printClicked()
{
    if (!header_.isOpen())
        return;
    // A voucher runs the full save with its own messages, and then prints as long as the header is
    // still open, whether or not the save worked.
    if (kind_.shape == DocumentShape::Voucher) {
        // A voucher is saved as by "保存", with its messages, and printed whatever came of it.
        saveClicked();
        if (header_.isOpen())
            print();
        return;
    }
    // An unapproved document is refused only when the kind requires approval for printing and
    // setting xsd_dyqx is on.
    if (kind_.printNeedsApproval && !approved_ && SettingIsT(settings::xsd_dyqx)) {
        dialogs().message(this, Caption, QStringLiteral("本单据未审核，不能打印！"), MsgIcon::Warning);
        return;
    }
    if (kind_.printChecks && !printChecks())
        return;
    // A failed save shows its own message, so nothing is printed from unsaved data.
    if (!SaveDocument())
        return;
    print();
}

void DocumentForm::print()
{
    TemplatePrint job;
    job.code = kind_.templateCode;
    job.kind = PrintWindowKind::Document;
    job.caption = kind_.caption;
    job.parent = this;
    // The single-record vouchers always show the preview.
    job.directPrintSetting = kind_.shape == DocumentShape::Lines && SettingIsT(settings::xsd_yl);
    job.successCaption = kind_.printSuccessCaption;
    try {
        // The header rows are read by the document number, with the table name quoted as an
        // identifier.
        const auto zb = report::QueryDataSet(
            db(), QStringLiteral("SELECT * FROM %1 WHERE ID=?").arg(Database::quoteIdentifier(kind_.tables.header)),
            {number()});
        // Without a lines table the header is the master data set; otherwise the lines, in rowid
        // order, are the master under the name MX.
        if (kind_.tables.lines.isEmpty()) {
            job.master = zb;
        } else {
            job.master = report::QueryDataSet(
                db(),
                QStringLiteral("SELECT * FROM %1 WHERE ID=? ORDER BY rowid").arg(Database::quoteIdentifier(kind_.tables.lines)),
                {number()});
            job.masterName = QStringLiteral("MX");
        }
        // The header is added as ZB in both cases.
        job.dataSets.append({QStringLiteral("ZB"), zb});
    } catch (const std::exception& e) {
        // A failed query stops the job before any template print starts.
        dialogs().message(this, Caption, withReason(QStringLiteral("打印失败！"), e), MsgIcon::Warning);
        return;
    }
    PrintWithTemplate(job);
}

}  // namespace zq
