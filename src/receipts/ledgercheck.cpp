#include "receipts/ledgercheck.h"

#include "receipts/desk.h"
#include "store/boundstatement.h"
#include "store/deskkey.h"
#include "store/receiptconnection.h"
#include "store/storeerror.h"
#include "store/verification.h"

#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <algorithm>

namespace receipts {

namespace {

// The settings group of one store: the hash of where it is, so that two stores of one desk
// keep their own marks.
QString groupOf(const store::StoreLocation& location) {
    const QString where = location.kind == store::StoreLocation::Kind::SqliteFile
                              ? QFileInfo(location.target).absoluteFilePath()
                              : location.target;
    return QStringLiteral("ledgercheck-") +
           QString::fromLatin1(store::sha256((QString::number(int(location.kind)) + where).toUtf8())
                                   .toHex()
                                   .left(16));
}

// How many of a chain's last entries a desk checks the first time it meets the chain.
constexpr qint64 firstCheck = 1000;

} // namespace

QStringList checkNewLedgerEntries(Desk& desk) {
    store::ReceiptConnection& connection = desk.connection();
    if (!connection.open())
        return {connection.lastError()};
    QSettings settings;
    settings.beginGroup(groupOf(connection.location()));
    QHash<QString, qint64> since;
    for (const QString& chain : settings.childKeys())
        since.insert(chain, settings.value(chain).toLongLong());
    try {
        // A chain this desk has not checked before is checked from its last entries on, so
        // that a desk joining a store of years starts at once (--verify checks it whole).
        QSqlQuery lengths = store::runBound(
            connection, QStringLiteral("select desk,max(seq) from tledger group by desk"), {});
        while (lengths.next())
            if (!since.contains(lengths.value(0).toString()))
                since.insert(lengths.value(0).toString(),
                             std::max<qint64>(0, lengths.value(1).toLongLong() - firstCheck));
        lengths.finish();
        QHash<QString, qint64> heads;
        store::Verification found = store::verifyStore(connection, since, &heads, false);
        // A chain shorter than its mark was rewound (a restore names it, or someone deleted
        // its end): the next start checks it whole.
        for (auto it = since.begin(); it != since.end(); ++it)
            if (!heads.contains(it.key()) || heads.value(it.key()) < it.value())
                settings.remove(it.key());
        if (!found.clean())
            return found.faults;
        for (auto it = heads.begin(); it != heads.end(); ++it)
            settings.setValue(it.key(), it.value());
        return {};
    } catch (const store::StoreError& failure) {
        return {QString::fromUtf8(failure.what())};
    }
}

} // namespace receipts
