#include "app/options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace app {

bool runsWithoutWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "-?" ||
            argument == "--import" || argument.startsWith("--import=") || argument == "--verify" ||
            argument == "--export-journal" || argument.startsWith("--export-journal="))
            return true;
    }
    return false;
}

std::optional<store::StoreLocation>
configuredStore(const QString& systemFile, const QString& userFile, QString* error, bool* shared) {
    error->clear();
    std::optional<store::StoreLocation> found;
    for (const QString& file : {systemFile, userFile}) {
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        const QSettings settings(file, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError) {
            *error = QStringLiteral("配置文件 %1 无法读取").arg(file);
            return std::nullopt;
        }
        const bool server = settings.contains(QStringLiteral("server"));
        const bool database = settings.contains(QStringLiteral("database"));
        if (server && database) {
            *error =
                QStringLiteral("配置文件 %1 同时写了 server= 和 database=，只能写一个").arg(file);
            return std::nullopt;
        }
        if (!server && !database)
            continue;
        // INI reads a value with commas (several hosts) as a list: joined back as written.
        const QVariant raw =
            settings.value(server ? QStringLiteral("server") : QStringLiteral("database"));
        const QString value =
            (raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(QLatin1Char(','))
                                                    : raw.toString())
                .trimmed();
        if (value.isEmpty()) {
            *error = QStringLiteral("配置文件 %1 的 %2= 没有值")
                         .arg(file, server ? QStringLiteral("server") : QStringLiteral("database"));
            return std::nullopt;
        }
        // A file named relatively lies beside the configuration that names it.
        found = server ? store::StoreLocation::postgresServer(value)
                       : store::StoreLocation::sqliteFile(
                             QFileInfo(value).isRelative()
                                 ? QDir(QFileInfo(file).absolutePath()).filePath(value)
                                 : value);
        if (shared)
            *shared = file == systemFile;
    }
    return found;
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
    options.storeGiven = parser.isSet(database) || parser.isSet(dsn) || parser.isSet(server);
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
