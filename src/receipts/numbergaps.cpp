#include "receipts/numbergaps.h"

#include "store/boundstatement.h"
#include "store/numbering.h"

#include <QSqlQuery>
#include <set>

namespace receipts {

NumberGaps numberGaps(store::ReceiptConnection& connection, const ReceiptKind& kind, qint64 lowest,
                      qint64 highest) {
    NumberGaps gaps;
    if (highest < lowest)
        return gaps;
    QSqlQuery present = store::runBound(
        connection,
        QStringLiteral("select distinct cast(num as integer) from %1 where cast(num as integer) "
                       "between ? and ?")
            .arg(QLatin1String(kind.table)),
        {lowest, highest});
    std::set<qint64> held;
    while (present.next())
        held.insert(present.value(0).toLongLong());
    const qint64 missing = (highest - lowest + 1) - qint64(held.size());
    for (qint64 n = lowest; n <= highest && gaps.listed.size() < listedGaps; ++n)
        if (!held.count(n))
            gaps.listed << store::padReceiptNumber(QString::number(n));
    gaps.more = missing - gaps.listed.size();
    return gaps;
}

void NumberRange::take(const QString& number) {
    bool ok = false;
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
