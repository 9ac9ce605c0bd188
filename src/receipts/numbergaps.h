#pragma once

#include "receipts/receiptkinds.h"

#include <QStringList>
#include <optional>

namespace store {
class ReceiptConnection;
}

namespace receipts {

// How many missing numbers a report lists by number.
inline constexpr int listedGaps = 50;

// The receipt numbers from lowest to highest that no receipt of the kind holds (跳号): a
// number another cashier printed in between is no gap. At most listedGaps are listed; the
// rest only counted. Read from the store's runs of held numbers, so a range of years costs
// its gaps, not its receipts. Throws StoreError when the store fails.
struct NumberGaps {
    QStringList listed;
    qint64 more = 0;
};
NumberGaps numberGaps(store::ReceiptConnection& connection, const ReceiptKind& kind, qint64 lowest,
                      qint64 highest);

// The lowest and the highest receipt number met, compared as numbers (a number that is no
// number is passed over), as the texts the receipts hold.
class NumberRange {
public:
    void take(const QString& number);
    const QString& lowest() const { return m_lowestText; }
    const QString& highest() const { return m_highestText; }
    // The gaps within the range; none before a number was met.
    NumberGaps gaps(store::ReceiptConnection& connection, const ReceiptKind& kind) const;

private:
    std::optional<qint64> m_lowest, m_highest;
    QString m_lowestText, m_highestText;
};

// The report line's text: "0000000004、0000000007", with " 等，另有 N 个" beyond the list.
QString gapsText(const QStringList& listed, qint64 more);

} // namespace receipts
