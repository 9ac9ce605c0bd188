#pragma once

#include <QStringList>

namespace receipts {

class Desk;

// The check each start makes of the ledger entries added since this desk's last check of the
// same store (of a chain it meets for the first time, its last thousand entries): each fault as
// the verification names it;
// empty when clean. The chains' checked heads are remembered in the desk's settings only when
// the check is clean, so a fault is told again at every start until it is dealt with. A store
// that cannot be read gives its text as the one fault.
QStringList checkNewLedgerEntries(Desk& desk);

} // namespace receipts
