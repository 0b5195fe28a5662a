#pragma once
// The sales approval and its cancel, without widgets: inside the approval's one
// transaction the lines leave stock (or come back) at the cost they were sold at,
// the customer's last purchase date becomes the document's date, and the sale is
// posted to (or taken back from) the customer's account from the header as saved.
#include "document_store.h"

namespace zq {

// The rule of the sales window (approve: out of stock and onto the account; cancel:
// the reverse). Stock going below zero is refused when [xsd] NOFKC is "T". Throws
// to refuse; the caller rolls everything back.
void ApproveSale(ApprovalContext& context);

}  // namespace zq

namespace zq {

// The rule of the sales return: the goods back into stock at the line's cost (a row
// still below zero afterwards is refused when [xsd] NOFKC is "T") and the sale taken
// back from the customer's account (spending, arrears and points; the refund is cash,
// the stored value does not move); the cancel reverses both.
void ApproveSalesReturn(ApprovalContext& context);

}  // namespace zq
