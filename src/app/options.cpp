#include "app/options.h"

#include <QCommandLineParser>

namespace app {

bool runsWithoutWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "-?" ||
            argument == "--import" || argument.startsWith("--import=") ||
            argument == "--verify" || argument == "--export-journal" ||
            argument.startsWith("--export-journal="))
            return true;
    }
    return false;
}

std::optional<StartOptions> parseStartOptions(const QStringList& arguments, QString* error,
                                              bool* helpRequested, QString* helpText) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Outpatient and inpatient fee receipts. Without options the receipt store "
                       "is receipts.db in the working directory, created when missing."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("Use the SQLite file <file> as the receipt store (created when missing)."),
        QStringLiteral("file"));
    const QCommandLineOption dsn(
        QStringLiteral("dsn"),
        QStringLiteral("Reach the receipt store through the ODBC data source <name>."),
        QStringLiteral("name"));
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("Keep the receipt store on a PostgreSQL server, for several desks: "
                       "<url> as postgresql://user:password@host:port/database (a password may "
                       "also come from ~/.pgpass)."),
        QStringLiteral("url"));
    const QCommandLineOption import(
        QStringLiteral("import"),
        QStringLiteral("With --server: copy the SQLite store <file> into the server's empty "
                       "database, check both sides, print what was copied and exit."),
        QStringLiteral("file"));
    parser.addOption(database);
    parser.addOption(dsn);
    parser.addOption(server);
    parser.addOption(import);
    const QCommandLineOption verify(
        QStringLiteral("verify"),
        QStringLiteral("Check the signed receipt ledger of the store (--database, --dsn or "
                       "--server; receipts.db by default), or of --journal <file>: every chain, "
                       "and every receipt, void, refund and settlement against what was signed. "
                       "Prints what was checked and every fault; exits 0 only when clean."));
    const QCommandLineOption journal(
        QStringLiteral("journal"),
        QStringLiteral("With --verify: check the journal <file> written by --export-journal, "
                       "without any store."),
        QStringLiteral("file"));
    const QCommandLineOption exportJournal(
        QStringLiteral("export-journal"),
        QStringLiteral("Write every chain of the store's ledger with the desks' public keys to "
                       "<file> as JSON lines, for an auditor, and exit."),
        QStringLiteral("file"));
    parser.addOption(verify);
    parser.addOption(journal);
    parser.addOption(exportJournal);
    const QCommandLineOption userData(
        QStringLiteral("user-data"),
        QStringLiteral("Work in the per-user data folder ~/.local/share/clinic-cashier (created "
                       "when missing) instead of the working directory, as the menu entry does."));
    parser.addOption(userData);

    if (helpText)
        *helpText = parser.helpText();
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (helpRequested)
        *helpRequested = parser.isSet(helpOption);
    if (!parser.positionalArguments().isEmpty()) {
        *error =
            QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    if (int(parser.isSet(database)) + int(parser.isSet(dsn)) + int(parser.isSet(server)) > 1) {
        *error = QStringLiteral("--database, --dsn and --server cannot be used together");
        return std::nullopt;
    }

    if (parser.isSet(import) && !parser.isSet(server)) {
        *error = QStringLiteral("--import needs --server: the server store to copy into");
        return std::nullopt;
    }
    if (parser.isSet(journal) && !parser.isSet(verify)) {
        *error = QStringLiteral("--journal needs --verify");
        return std::nullopt;
    }
    if (parser.isSet(journal) &&
        (parser.isSet(database) || parser.isSet(dsn) || parser.isSet(server))) {
        *error = QStringLiteral("--verify --journal checks a journal without any store: no "
                                "--database, --dsn or --server");
        return std::nullopt;
    }
    if (int(parser.isSet(import)) + int(parser.isSet(verify)) + int(parser.isSet(exportJournal)) >
        1) {
        *error = QStringLiteral("--import, --verify and --export-journal cannot be used together");
        return std::nullopt;
    }
    StartOptions options;
    options.importFrom = parser.value(import);
    options.verify = parser.isSet(verify);
    options.journal = parser.value(journal);
    options.exportJournal = parser.value(exportJournal);
    if ((parser.isSet(journal) && options.journal.isEmpty()) ||
        (parser.isSet(exportJournal) && options.exportJournal.isEmpty())) {
        *error = QStringLiteral("--journal and --export-journal need a file name");
        return std::nullopt;
    }
    options.userData = parser.isSet(userData);
    if (parser.isSet(database)) {
        const QString file = parser.value(database);
        if (file.isEmpty()) {
            *error = QStringLiteral("--database needs a file name");
            return std::nullopt;
        }
        options.store = store::StoreLocation::sqliteFile(file);
    } else if (parser.isSet(dsn)) {
        const QString name = parser.value(dsn);
        if (name.isEmpty()) {
            *error = QStringLiteral("--dsn needs a data source name");
            return std::nullopt;
        }
        options.store = store::StoreLocation::odbcDataSource(name);
    } else if (parser.isSet(server)) {
        const QString url = parser.value(server);
        if (url.isEmpty()) {
            *error = QStringLiteral("--server needs a URL");
            return std::nullopt;
        }
        options.store = store::StoreLocation::postgresServer(url);
    }
    return options;
}

} // namespace app
