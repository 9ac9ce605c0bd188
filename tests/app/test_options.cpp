/*
 * Tests for the cashier's start-up options, its two command-line audit commands and the store
 * named in configuration files. parse and auditOptions feed argument lists to
 * app::parseStartOptions, and auditOptions also checks that app::runsWithoutWindow accepts each
 * valid list. verifyAndJournalCommands runs verifyCommand and exportJournalCommand against a
 * SQLite store in a temporary directory and reads what they print through Captured.
 * configuredStore writes system and user configuration files into a temporary directory and checks
 * which store app::configuredStore picks and whether it came from the system file.
 */
#include "app/auditcommands.h"
#include "app/options.h"
#include "rawstore.h"
#include "receipts/desk.h"
#include "store/clock.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// What a command printed to a stream.
struct Captured {
    // The stream is an anonymous temporary file from std::tmpfile, which the destructor closes and
    // so removes; commands write to it through `file`.
    Captured() : file(std::tmpfile()) {}
    ~Captured() { std::fclose(file); }
    QString text() const {
        // Flushing first makes buffered writes visible to the read below, and rewinding reads from
        // the start, so each call returns everything printed so far, not only what came since the
        // last call.
        std::fflush(file);
        std::rewind(file);
        QByteArray bytes;
        char buffer[4096];
        // Reads in 4096-byte chunks until fread returns 0; the bytes are decoded as UTF-8 only
        // once all are in, so a multi-byte character split across two chunks stays whole.
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
            bytes.append(buffer, qsizetype(n));
        return QString::fromUtf8(bytes);
    }
    std::FILE* file;
};

} // namespace

using store::StoreLocation;

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void auditOptions_data();
    void auditOptions();
    void verifyAndJournalCommands();
    void configuredStore_data();
    void configuredStore();
};

void TestOptions::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");
    // The kind column holds StoreLocation::Kind as an int; rows that must fail put 0 and an empty
    // target there, which parse never reads.
    const int file = int(StoreLocation::Kind::SqliteFile);
    const int dsn = int(StoreLocation::Kind::OdbcDataSource);
    // With no store option the store is the SQLite file receipts.db.
    QTest::newRow("default") << QStringList{"cashier"} << true << file << "receipts.db";
    QTest::newRow("database") << QStringList{"cashier", "--database", "x/y.db"} << true << file
                              << "x/y.db";
    // Both the "--database value" and the "--database=value" spellings are accepted.
    QTest::newRow("database=") << QStringList{"cashier", "--database=z.db"} << true << file
                               << "z.db";
    QTest::newRow("dsn") << QStringList{"cashier", "--dsn", "sqlite3"} << true << dsn << "sqlite3";
    const int server = int(StoreLocation::Kind::PostgresServer);
    QTest::newRow("server") << QStringList{"cashier", "--server", "postgresql://a@db/clinic"}
                            << true << server << "postgresql://a@db/clinic";
    // Naming two stores, whichever two options are used, is rejected rather than letting one win.
    QTest::newRow("server and database")
        << QStringList{"cashier", "--server", "postgresql://db/c", "--database", "b"} << false << 0
        << "";
    QTest::newRow("both") << QStringList{"cashier", "--dsn", "a", "--database", "b"} << false << 0
                          << "";
    // A value missing at the end of the list, or given empty after "=", fails just as an unknown
    // option or a bare positional argument does.
    QTest::newRow("missing value") << QStringList{"cashier", "--database"} << false << 0 << "";
    QTest::newRow("empty value") << QStringList{"cashier", "--dsn="} << false << 0 << "";
    QTest::newRow("unknown option") << QStringList{"cashier", "--store", "a"} << false << 0 << "";
    QTest::newRow("stray argument") << QStringList{"cashier", "a.db"} << false << 0 << "";
}

void TestOptions::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(QString, target);
    QString error;
    const auto options = app::parseStartOptions(arguments, &error);
    // An accepted list must give a value and a rejected one none; a rejected list must also leave
    // an error message, and only accepted rows go on to check kind and target.
    QCOMPARE(options.has_value(), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(int(options->store.kind), kind);
    QCOMPARE(options->store.target, target);
}

void TestOptions::auditOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    // --verify may check the default store, a server or, with --journal, an exported journal file;
    // --journal needs --verify and excludes a store option, --export-journal needs a non-empty
    // file name, and verify and export cannot be combined.
    QTest::newRow("verify the default store") << QStringList{"cashier", "--verify"} << true;
    QTest::newRow("verify a server")
        << QStringList{"cashier", "--verify", "--server", "postgresql://a@db/c"} << true;
    QTest::newRow("verify a journal")
        << QStringList{"cashier", "--verify", "--journal", "j.jsonl"} << true;
    QTest::newRow("a journal without --verify")
        << QStringList{"cashier", "--journal", "j"} << false;
    QTest::newRow("a journal and a store")
        << QStringList{"cashier", "--verify", "--journal", "j", "--database", "r.db"} << false;
    QTest::newRow("export") << QStringList{"cashier", "--export-journal", "j.jsonl"} << true;
    QTest::newRow("export without a file") << QStringList{"cashier", "--export-journal="} << false;
    QTest::newRow("verify and export")
        << QStringList{"cashier", "--verify", "--export-journal", "j"} << false;
}

void TestOptions::auditOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QString error;
    const auto options = app::parseStartOptions(arguments, &error);
    // On a mismatch the parser's error message is printed with the failure, and every rejected
    // list must leave one.
    QVERIFY2(options.has_value() == valid, qPrintable(error));
    QVERIFY(valid || !error.isEmpty());
    // None of them needs a display.
    std::vector<QByteArray> bytes;
    // runsWithoutWindow takes a C-style argc/argv, so each argument is first kept as a UTF-8
    // QByteArray in `bytes`; the char* pointers are taken only once `bytes` is complete, and
    // `bytes` outlives the call.
    std::vector<char*> argv;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toUtf8());
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    if (valid)
        QVERIFY(app::runsWithoutWindow(int(argv.size()), argv.data()));
}

// The exit status says clean (0), faults (1) or not checked (2); what was found is printed.
void TestOptions::verifyAndJournalCommands() {
    QTemporaryDir dir;
    app::StartOptions options;
    options.verify = true;
    // The store is a file in the fresh temporary directory that does not exist yet.
    options.store = store::StoreLocation::sqliteFile(dir.filePath("receipts.db"));
    {
        Captured out, err;
        // Verifying a missing store gives 2 (not checked), reports it on the error stream and must
        // not create the database file as a side effect.
        QCOMPARE(app::verifyCommand(options, out.file, err.file), 2);
        QVERIFY(err.text().contains("不存在"));
        QVERIFY(!QFile::exists(dir.filePath("receipts.db")));
    }
    store::Clock clock;
    receipts::Desk desk(options.store, clock);
    // An empty string back means the ledger was prepared; after it the store exists and the next
    // verify comes out clean.
    QCOMPARE(desk.prepareLedger(dir.filePath("desk.key")), QString());
    {
        Captured out, err;
        QCOMPARE(app::verifyCommand(options, out.file, err.file), 0);
        QVERIFY2(out.text().endsWith("校验通过：没有发现问题\n"), qPrintable(out.text()));
    }
    // Verify is switched off for the export, since parseStartOptions rejects --verify together
    // with --export-journal; the export reports one ledger record written.
    options.verify = false;
    options.exportJournal = dir.filePath("journal.jsonl");
    {
        Captured out, err;
        QCOMPARE(app::exportJournalCommand(options, out.file, err.file), 0);
        QVERIFY(out.text().startsWith("已写出 1 条账本记录"));
    }
    options.verify = true;
    // Verifying the exported journal instead of the store also gives 0.
    options.journal = options.exportJournal;
    {
        Captured out, err;
        QCOMPARE(app::verifyCommand(options, out.file, err.file), 0);
    }
    // Appending "x" to every row's content in tledger breaks what was hashed; with the journal
    // cleared, the store itself is verified, giving 1 and a report that ends by counting two
    // problems.
    QVERIFY(rawExec(dir.filePath("receipts.db"), "update tledger set content=content||'x'"));
    options.journal.clear();
    {
        Captured out, err;
        QCOMPARE(app::verifyCommand(options, out.file, err.file), 1);
        QVERIFY2(out.text().contains("内容与哈希不符"), qPrintable(out.text()));
        QVERIFY(out.text().endsWith("校验失败：发现 2 处问题\n"));
    }
}

// The computer's configuration names the store of every user; the user's own file wins; a file
// that cannot be used is named.
void TestOptions::configuredStore_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("target"); // empty: none; "!…": the error's start
    QTest::addColumn<bool>("shared");
    // Each row writes a system and a user configuration file, or none when its text is empty;
    // shared says whether the store came from the system file.
    QTest::newRow("neither") << ""
                             << ""
                             << "" << false;
    QTest::newRow("the computer's server") << "server=postgresql://db1,db2/clinic\n"
                                           << ""
                                           << "postgresql://db1,db2/clinic" << true;
    // A relative database path in the system file is taken relative to that file's directory,
    // which is why the target is marked "@" and resolved against the temporary directory in
    // configuredStore.
    QTest::newRow("the computer's file, relative to it") << "database=shared/receipts.db\n"
                                                         << ""
                                                         << "@shared/receipts.db" << true;
    // The user file gives its key under a [General] heading while the system file has bare keys;
    // both are read, and the user's value replaces the system's.
    QTest::newRow("the user's own wins") << "database=/srv/a.db\n"
                                         << "[General]\ndatabase=/home/b.db\n"
                                         << "/home/b.db" << false;
    // A file with only unrelated sections names no store and is not an error.
    QTest::newRow("other settings only") << ""
                                         << "[printer]\nname=x\n"
                                         << "" << false;
    // A file naming both server and database, or giving an empty value, is an error whose message
    // must start with the text after "!".
    QTest::newRow("both keys") << "server=postgresql://db/c\ndatabase=/a.db\n"
                               << ""
                               << "!配置文件" << false;
    QTest::newRow("an empty value") << "server=\n"
                                    << ""
                                    << "!配置文件" << false;
}

void TestOptions::configuredStore() {
    QFETCH(QString, system);
    QFETCH(QString, user);
    QFETCH(QString, target);
    QFETCH(bool, shared);
    QTemporaryDir dir;
    // An empty text writes no file and yields an empty path, so configuredStore is handed "" for a
    // configuration that does not exist.
    auto write = [&](const QString& name, const QString& text) {
        if (text.isEmpty())
            return QString();
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return file.fileName();
    };
    QString error;
    bool fromSystem = false;
    const auto found = app::configuredStore(write("system.conf", system), write("user.conf", user),
                                            &error, &fromSystem);
    // Error rows must give no store and a message starting with the text after "!"; every other
    // row must leave the error empty.
    if (target.startsWith('!')) {
        QVERIFY(!found);
        QVERIFY2(error.startsWith(target.mid(1)), qPrintable(error));
        return;
    }
    QCOMPARE(error, QString());
    // Rows with an empty target expect no store, and fromSystem is compared only when a store was
    // found.
    QCOMPARE(found.has_value(), !target.isEmpty());
    if (!found)
        return;
    QCOMPARE(found->target, target.startsWith('@') ? dir.filePath(target.mid(1)) : target);
    QCOMPARE(fromSystem, shared);
}

QTEST_GUILESS_MAIN(TestOptions)
#include "test_options.moc"
