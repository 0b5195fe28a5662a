// The document shape's approval flow: the checks, the save, the rule in one transaction and
// the messages, for the approval and its cancel.
#include "document_form.h"
#include "document_form_parts.h"

#include "customer_account.h"
#include "data_module.h"
#include "rights.h"

#include <QToolButton>

namespace zq {

using namespace document_form_parts;

// ---- approval -------------------------------------------------------------------

bool DocumentForm::storedApproved()
{
    return StoredApprovalFlag(db(), kind_.tables.header, number()) != QLatin1String("F");
}

bool DocumentForm::approvalChecks(bool approve)
{
    Q_UNUSED(approve);
    return saveChecks();
}

void DocumentForm::approvalRule(ApprovalContext& context)
{
    if (!kind_.approvalRule)
        throw DbError(QStringLiteral("此单据没有审核规则。"));
    kind_.approvalRule(context);
}

void DocumentForm::approveClicked(bool approve)
{
    runApproval(approve);
}

void DocumentForm::runApproval(bool approve)
{
    ApprovalStep step;
    step.approve = approve;
    step.needsRight12 = !approve && kind_.cancelNeedsRight12;
    if (approve) {
        step.successText = kind_.approveSuccessText;
        step.failureText = kind_.approveFailureText;
    }
    if (runApprovalStep(step))
        afterApproval(approve);
}

bool DocumentForm::runApprovalStep(const ApprovalStep& step)
{
    if (!header_.isOpen())
        return false;
    // Right 12 is read afresh, by the operator's code, at the moment of the cancel.
    if (step.needsRight12 &&
        !CurrentOperatorMay(this, QStringLiteral("12"), kind_.rightRefusalCaption,
                            QStringLiteral("您没有权限取消审核，请联系管理员！"),
                            kind_.rightRefusalCaption.isEmpty() ? MsgIcon::None : MsgIcon::Warning))
        return false;
    if (!approvalChecks(step.approve))
        return false;
    const QString failure = !step.failureText.isEmpty() ? step.failureText
                            : step.approve              ? QStringLiteral("审核通过失败！")
                                                        : QStringLiteral("取消审核失败！");
    // The save is the step's first part: its failure is the step's.
    if (!saveBeforeStep(failure))
        return false;

    const QString doc = number();
    const QString flag = !step.flagValue.isEmpty() ? step.flagValue
                         : step.approve            ? QStringLiteral("T")
                                                   : QStringLiteral("F");
    ApprovalContext context{db(), kind_.tables, doc, step.approve, {}};
    QStringList warnings;
    try {
        const ApprovalRule rule = step.rule ? step.rule : ApprovalRule([this](ApprovalContext& c) { approvalRule(c); });
        warnings = RunApproval(db(), rule, context, [this, &step, &flag] {
            loading_ = true;
            if (!step.flagField.isEmpty() && header_.hasField(step.flagField))
                header_.setValue(0, step.flagField, flag);
            loading_ = false;
            // The rule has just read and written the flag in this transaction.
            storeNow(false);
        });
    } catch (const std::exception& e) {
        loading_ = false;
        // Flag, buttons and lines as they are stored.
        loadNumber(doc);
        // A rule that names its own message (which posting failed) is shown as it is.
        const bool own = dynamic_cast<const ApprovalFailure*>(&e) != nullptr ||
                         dynamic_cast<const AccountShort*>(&e) != nullptr;
        dialogs().message(this, kind_.approvalFailureCaption, own ? errorText(e) : withReason(failure, e),
                          kind_.approvalFailureIcon);
        return false;
    }
    dirty_ = false;
    for (const QString& w : warnings)
        dialogs().message(this, Caption, w, MsgIcon::Warning);
    RefreshAuditState();
    const QString success = !step.successText.isEmpty() ? step.successText
                            : step.approve              ? QStringLiteral("审核通过成功！")
                                                        : QStringLiteral("取消审核成功！");
    dialogs().message(this, kind_.approvalMessageCaption, success, MsgIcon::None);
    if (kind_.lostLinesCheck && !kind_.tables.lines.isEmpty()) {
        bool none = false;
        try {
            none = ReadStoredLines(db(), kind_.tables.lines, doc).isEmpty();
        } catch (const std::exception&) {
            none = false;
        }
        if (none) {
            dialogs().message(this, Caption, QStringLiteral("当前单据存在丢失明细风险！"), MsgIcon::Warning);
            SaveDocument();
        }
    }
    return true;
}

}  // namespace zq
