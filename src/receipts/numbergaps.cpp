/*
 * Finds which receipt numbers in a range are missing from a kind's runs of held numbers, and
 * collects lowest and highest numbers as receipts are met. The range's gaps are computed from the
 * stored runs; gapsText then turns the list into the report's line.
 */
#include "receipts/numbergaps.h"

#include "store/boundstatement.h"
#include "store/daysummary.h"
#include "store/numbering.h"

#include <QSqlQuery>
#include <algorithm>

namespace receipts {

NumberGaps numberGaps(store::ReceiptConnection& connection, const ReceiptKind& kind, qint64 lowest,
                      qint64 highest) {
    NumberGaps gaps;
    if (highest < lowest)
        return gaps;
    // The runs of held numbers that reach into the range; what lies between them is missing.
    QSqlQuery runs = store::runBound(
        connection,
        QStringLiteral("select low,high from %1 where itype=? and high>=? and low<=? order by low")
            .arg(store::numberSpanTable),
        {kind.itype, lowest, highest});
    // Walks the runs in order of their low ends, counting as missing everything below each run
    // that lies at or above next. For the range 1..10 with runs (2,4), (3,6) and (9,12): 1 is
    // missing, next becomes 5 and then 7 (the overlap is absorbed by max), 7 and 8 are missing,
    // and next becomes 13. Three gaps result.
    qint64 next = lowest; // the first number not yet known to be held
    const auto missing = [&gaps](qint64 first, qint64 last) {
        for (qint64 n = first; n <= last && gaps.listed.size() < listedGaps; ++n)
            gaps.listed << store::padReceiptNumber(QString::number(n));
        gaps.more += last - first + 1;
    };
    while (runs.next() && next <= highest) {
        const qint64 low = runs.value(0).toLongLong(), high = runs.value(1).toLongLong();
        if (low > next)
            missing(next, std::min(low - 1, highest));
        next = std::max(next, high + 1);
    }
    if (next <= highest)
        missing(next, highest);
    gaps.more -= gaps.listed.size();
    return gaps;
}

void NumberRange::take(const QString& number) {
    bool ok = false;
    // Only the comparison trims the text. The stored text keeps the receipt's own form. A value
    // equal to the current extreme keeps the text that was met first.
    const qint64 value = number.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    if (!m_lowest || value < *m_lowest) {
        m_lowest = value;
        m_lowestText = number;
    }
    if (!m_highest || value > *m_highest) {
        m_highest = value;
        m_highestText = number;
    }
}

NumberGaps NumberRange::gaps(store::ReceiptConnection& connection, const ReceiptKind& kind) const {
    if (!m_lowest || !m_highest)
        return {};
    return numberGaps(connection, kind, *m_lowest, *m_highest);
}

QString gapsText(const QStringList& listed, qint64 more) {
    QString text = listed.join(QStringLiteral("、"));
    if (more > 0)
        text += QStringLiteral(" 等，另有 %1 个").arg(more);
    return text;
}

} // namespace receipts
