/*
 * Carries out the three commands that run without a window: checking the ledger of a store or of a
 * journal file, writing a store's journal to a file, and importing into a server store signed with
 * the desk key. Each prints progress and results to out and failures to err, and turns the outcome
 * into an exit status. missingStore gates the commands that need an existing store, and storeName
 * labels it in the output.
 */
#include "app/auditcommands.h"

#include "store/clock.h"
#include "store/deskkey.h"
#include "store/importer.h"
#include "store/journal.h"
#include "store/receiptconnection.h"
#include "store/receiptlog.h"
#include "store/serveraddress.h"
#include "store/storeerror.h"
#include "store/verification.h"

#include <QDir>
#include <QFileInfo>

namespace app {

namespace {

// Each line goes out as UTF-8 followed by a newline.
void print(std::FILE* to, const QString& line) {
    std::fprintf(to, "%s\n", line.toUtf8().constData());
}

// The store the command names; an SQLite file must exist already: a check never makes a store.
QString missingStore(const store::StoreLocation& location) {
    // An empty result means nothing is missing; only the SQLite kind is tested, since the other
    // kinds name no file that could be looked for.
    if (location.kind == store::StoreLocation::Kind::SqliteFile &&
        !QFileInfo(location.target).isFile())
        return QStringLiteral("收据数据库 %1 不存在")
            .arg(QDir::toNativeSeparators(location.target));
    return {};
}

// How the check names the store: the file, the data source, or the server without password.
QString storeName(const store::StoreLocation& location) {
    switch (location.kind) {
    case store::StoreLocation::Kind::SqliteFile:
        return QDir::toNativeSeparators(location.target);
    case store::StoreLocation::Kind::OdbcDataSource:
        return QStringLiteral("数据源 %1").arg(location.target);
    case store::StoreLocation::Kind::PostgresServer:
        return store::serverShown(location.target);
    }
    // Reached only for a kind value outside the three cases; the raw target is shown then.
    return location.target;
}

} // namespace

int verifyCommand(const StartOptions& options, std::FILE* out, std::FILE* err) {
    store::Verification found;
    // A journal file is checked on its own; no store is looked for or opened.
    if (!options.journal.isEmpty()) {
        print(out,
              QStringLiteral("检查收据日志 %1").arg(QDir::toNativeSeparators(options.journal)));
        found = store::verifyJournal(options.journal);
    } else {
        if (const QString missing = missingStore(options.store); !missing.isEmpty()) {
            print(err, missing);
            return 2;
        }
        store::ReceiptConnection connection(options.store);
        if (!connection.open()) {
            print(err, connection.lastError());
            return 2;
        }
        print(out, QStringLiteral("检查收据数据库 %1").arg(storeName(options.store)));
        // A store that cannot be read throws StoreError and gets status 2, like one that cannot be
        // opened, so status 1 always means faults were found.
        try {
            found = store::verifyStore(connection);
        } catch (const store::StoreError& failure) {
            print(err, QStringLiteral("无法检查：%1").arg(QString::fromUtf8(failure.what())));
            return 2;
        }
    }
    for (const QString& line : found.report())
        print(out, line);
    // The report is printed in both cases; only the status tells a clean ledger from a faulty one.
    return found.clean() ? 0 : 1;
}

int exportJournalCommand(const StartOptions& options, std::FILE* out, std::FILE* err) {
    if (const QString missing = missingStore(options.store); !missing.isEmpty()) {
        print(err, missing);
        return 2;
    }
    store::ReceiptConnection connection(options.store);
    store::Clock clock;
    qint64 entries = 0;
    // The moment stored with the export is read from the clock once, before the call; entries
    // receives the count printed below.
    if (const QString error = store::exportJournal(connection, options.exportJournal,
                                                   store::recordedMoment(clock.now()), &entries);
        !error.isEmpty()) {
        print(err, error);
        return 2;
    }
    print(out, QStringLiteral("已写出 %1 条账本记录到 %2")
                   .arg(entries)
                   .arg(QDir::toNativeSeparators(options.exportJournal)));
    return 0;
}

int importCommand(const StartOptions& options, std::FILE* out, std::FILE* err) {
    // The import is an entry of this user's desk chain: it needs the desk's key.
    QString keyError;
    // Without a key no import is started, and the status is 1, where the other commands use 2.
    const std::optional<store::DeskKey> key =
        store::loadOrMakeDeskKey(store::deskKeyPath(), &keyError);
    if (!key) {
        print(err, QStringLiteral("导入需要本机的收费台密钥：%1").arg(keyError));
        return 1;
    }
    store::ReceiptConnection server(options.store);
    store::Clock clock;
    // Each progress line of the import goes to out as it comes; an empty returned text means the
    // import succeeded.
    const QString error = store::importIntoServer(
        options.importFrom, server, [out](const QString& line) { print(out, line); }, &*key,
        clock.now());
    if (!error.isEmpty()) {
        print(err, error);
        return 1;
    }
    print(out, QStringLiteral("导入完成"));
    return 0;
}

} // namespace app
