#pragma once
// What the single-record money windows (TSRD, TZCD, TCZD) share beyond the
// DocumentForm shape: their kind's common settings, their labels and when a box
// counts as left.
#include "document_form.h"

class QEvent;
class QLabel;

namespace zq {

// A voucher kind: the single-record shape with its number box Edit_ID, no lines,
// no scan box, no browsing keys, new while the window's own test says so.
DocumentKind VoucherShapeKind();

// A caption right-aligned before its box.
QLabel* VoucherLabel(QWidget* parent, const QString& text);

// A focus-out that leaves the box for another control of the window (switching to
// another window or opening a menu is not leaving it).
bool LeavesBox(const QEvent* event);

}  // namespace zq
