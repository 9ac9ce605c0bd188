// Measures the searches on a PostgreSQL server store as the search pages run them: the first
// rows with the exact count, and the whole result, beside psql fetching the same rows to
// /dev/null (the floor). The store must already hold the receipts.
//
//   build/bench/bench_server URL
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "records/searchstatement.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_server URL\n");
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    store::ReceiptConnection connection(store::StoreLocation::postgresServer(url));
    if (!connection.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(connection.lastError()));
        return 1;
    }
    for (const receipts::ReceiptKind* kind : receipts::receiptKinds()) {
        const QString statement =
            records::buildSearchStatement(receipts::searchStatementBase(*kind), {});
        store::StoreQuery query("search", &connection);
        query.setFetchMode(store::StoreQuery::Fetch::InSteps);
        QElapsedTimer clock;
        clock.start();
        const qint64 rows = store::runSql(query, connection, statement, false);
        const double firstMs = clock.nsecsElapsed() / 1e6;
        query.finishFetch();
        const double fullMs = clock.nsecsElapsed() / 1e6;
        const double mb = query.bytesUsed() / 1048576.0;

        QProcess psql;
        psql.setStandardOutputFile(QProcess::nullDevice());
        clock.restart();
        psql.start("psql", {"-X", "-A", "-t", url, "-c", connection.sql(statement)});
        psql.waitForFinished(-1);
        const double psqlMs = clock.nsecsElapsed() / 1e6;
        std::printf("%s search, %lld rows: first rows and count %.1f ms; whole result %.1f ms "
                    "(psql %.1f ms, ratio %.2f); rows held %.1f MB\n",
                    kind->name, rows, firstMs, fullMs, psqlMs, fullMs / psqlMs, mb);
    }
    return 0;
}
