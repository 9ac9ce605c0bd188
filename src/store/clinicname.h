#pragma once

#include <QString>

namespace store {

class ReceiptConnection;

// The clinic's name, kept in the store (tsetting) so that every desk prints the same one: in
// the heading of the day report and the settlement, and on a receipt whose template has the
// object for it.

// The name kept; the empty text when none is, or it cannot be read (nothing to print).
QString clinicName(ReceiptConnection& connection);

// Keeps `name` (trimmed; empty clears it) for every desk. The empty text when kept, otherwise
// the reason in Chinese, and the name kept before stays.
QString saveClinicName(ReceiptConnection& connection, const QString& name);

// The longest name kept, in characters: one line of a report's heading.
inline constexpr int clinicNameLimit = 40;

} // namespace store
