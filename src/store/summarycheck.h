#pragma once

namespace store {

class ReceiptConnection;
struct Verification;

// Checks each kind's day summary and runs of receipt numbers against the receipts and voids
// themselves: every day's row recounted from the rows it sums, every run from the numbers held.
// A summary edited by hand, or left behind by a change that went around the triggers, is a
// fault naming the kind, the day, the rest of the key and the figure ("门诊日汇总
// 2026-12-13（001，现金）的合计与收据不符：记为 12.50，收据算得 10.00"). Throws StoreError when the
// store fails.
void checkDaySummaries(ReceiptConnection& connection, Verification& out);

} // namespace store
