// A desk that only saves: saves COUNT outpatient receipts into the store at PATH (an SQLite
// file or a PostgreSQL server's URL) one after
// the other, each under the number the counter proposes, as the receipt page does. Prints a
// line to standard error for every save that fails. Used by the two-desk and the crash tests.
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/receiptsave.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QCoreApplication>
#include <cstdio>

using namespace store;

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: receipt_saver PATH COUNT\n");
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
        if (runSql(scratch, connection, nextNumberStatement(outpatientKind().itype), false) < 0) {
            std::fprintf(stderr, "numbering failed: %s\n", qPrintable(connection.lastError()));
            continue;
        }
        const QString number = padReceiptNumber(scratch.fieldText("num"));
        ReceiptRow row;
        row.kind = outpatientKind().itype;
        row.table = "tmz";
        row.columns = QStringList{"num", "name", "hj"};
        row.values = QVariantList{QString(), QStringLiteral("desk %1").arg(i), "1.00"};
        const SaveOutcome outcome =
            saveReceipt(connection, row, parseReceiptNumber(number), number, true);
        if (outcome.result != SaveOutcome::Stored)
            std::fprintf(stderr, "save failed: %s\n", qPrintable(outcome.error));
    }
    return 0;
}
