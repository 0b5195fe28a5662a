/*
 * Gives the single-record money windows their shared kind settings, caption labels and the test
 * for a box being left.
 */
#include "windows/voucher_shape.h"

#include <QFocusEvent>
#include <QLabel>

namespace zq {

DocumentKind VoucherShapeKind()
{
    DocumentKind k;
    k.shape = DocumentShape::Voucher;
    k.numberBoxName = QStringLiteral("Edit_ID");
    k.browsingKeys = false;
    k.scanBox = ScanBoxMode::Absent;
    k.colourSizePickLists = false;
    k.removeEmptyLines = false;
    // Whether a record is new is decided by the window's own test, not the shared one.
    k.newNumberTest = NewNumberTest::Custom;
    return k;
}

QLabel* VoucherLabel(QWidget* parent, const QString& text)
{
    return HeaderCaption(parent, text);
}

bool LeavesBox(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // Activating another window or opening a popup does not count as leaving; any other focus-out
    // reason does.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace zq
