// A desk that only saves: saves COUNT outpatient receipts into the store at PATH (an SQLite
// file, an ODBC connection string or a PostgreSQL server's URL) one after the other, each
// under the number the counter proposes, as the receipt page does. Prints a line to standard
// error for every save that fails. Used by the two-desk and the crash tests.
//
// With --through-failover it goes on as a cashier would while the server fails over: a save
// that fails is made again (after a moment), and one whose commit answer was lost is first
// looked up by its token until the server answers (stored: done; not stored: made again), so
// no receipt is stored twice. Every receipt stored is printed to standard output as
// "stored <number> <token> <milliseconds since the epoch>" ("settled …" when the lookup
// found it); it gives up (exit 1) when the server does not answer for two minutes.
#include "store/committoken.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/receiptsave.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

using namespace store;

namespace {

constexpr qint64 patienceMs = 120000;

void report(const char* what, const QString& number, const QString& token) {
    std::printf("%s %s %s %lld\n", what, qPrintable(number), qPrintable(token),
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
}

ReceiptRow receiptOf(int i) {
    ReceiptRow row;
    row.kind = outpatientKind().itype;
    row.table = "tmz";
    row.columns = QStringList{"num", "name", "hj"};
    row.values = QVariantList{QString(), QStringLiteral("desk %1").arg(i), "1.00"};
    return row;
}

// One receipt through whatever happens to the server; false when it stays away too long.
bool saveThroughFailover(ReceiptConnection& connection, StoreQuery& scratch, int i) {
    QElapsedTimer away;
    away.start();
    while (away.elapsed() < patienceMs) {
        if (runSql(scratch, connection, nextNumberStatement(outpatientKind().itype), false) < 0) {
            QThread::msleep(50);
            continue;
        }
        const QString number = padReceiptNumber(scratch.fieldText("num"));
        const SaveOutcome outcome =
            saveReceipt(connection, receiptOf(i), parseReceiptNumber(number), number, true);
        if (outcome.result == SaveOutcome::Stored) {
            report("stored", outcome.numberText, outcome.token);
            return true;
        }
        if (!outcome.unknown) {
            QThread::msleep(50);
            continue;
        }
        std::optional<QString> stored;
        while (!(stored = numberOfToken(connection, outcome.table, outcome.token)) &&
               away.elapsed() < patienceMs)
            QThread::msleep(50);
        if (stored && !stored->isEmpty()) {
            report("settled", *stored, outcome.token);
            return true;
        }
    }
    std::fprintf(stderr, "receipt %d: the server did not answer for %lld s: %s\n", i,
                 patienceMs / 1000, qPrintable(connection.lastError()));
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const bool throughFailover = argc == 4 && qstrcmp(argv[3], "--through-failover") == 0;
    if (argc != 3 && !throughFailover) {
        std::fprintf(stderr, "usage: receipt_saver PATH COUNT [--through-failover]\n");
        return 2;
    }
    const QString where = QString::fromLocal8Bit(argv[1]);
    ReceiptConnection connection(
        where.startsWith(QLatin1String("postgres"))  ? StoreLocation::postgresServer(where)
        : where.startsWith(QLatin1String("DRIVER=")) ? StoreLocation::odbcDataSource(where)
                                                     : StoreLocation::sqliteFile(where));
    StoreQuery scratch("qry_Tmp", &connection);
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        if (throughFailover) {
            if (!saveThroughFailover(connection, scratch, i))
                return 1;
            continue;
        }
        if (runSql(scratch, connection, nextNumberStatement(outpatientKind().itype), false) < 0) {
            std::fprintf(stderr, "numbering failed: %s\n", qPrintable(connection.lastError()));
            continue;
        }
        const QString number = padReceiptNumber(scratch.fieldText("num"));
        const SaveOutcome outcome =
            saveReceipt(connection, receiptOf(i), parseReceiptNumber(number), number, true);
        if (outcome.result != SaveOutcome::Stored)
            std::fprintf(stderr, "save failed: %s\n", qPrintable(outcome.error));
    }
    return 0;
}
