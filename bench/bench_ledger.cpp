// Measures the signed ledger's cost.
//
// 1. A save with its ledger entry beside the same save without one: a desk stores S outpatient
//    receipts on an SQLite store with its key and S on another without (the same desk code
//    otherwise); the difference per save is what the entry adds (the budget is 1 ms). Floor:
//    libsodium alone hashing and signing such an entry's text.
// 2. --verify of N signed receipts (a store laid out with N receipts and their entries, as a
//    desk writes them) beside the floor: libsodium alone checking the N signatures, in memory.
//    Memory: peak resident size after each part.
//
//   build/bench/bench_ledger [receipts-to-verify] [saves]
#include "idlereport.h"
#include "receipts/desk.h"
#include "receipts/receiptrecord.h"
#include "store/boundstatement.h"
#include "store/clock.h"
#include "store/deskkey.h"
#include "store/ledger.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/transaction.h"
#include "store/verification.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sodium.h>

namespace {

const receipts::ReceiptKind& outpatients = receipts::outpatientKind();

receipts::ReceiptValues values(int i) {
    receipts::ReceiptValues v;
    for (const receipts::ReceiptField& field : outpatients.fields) {
        switch (field.role) {
        case receipts::FieldRole::Number:
            v << "0000000000";
            break;
        case receipts::FieldRole::Text:
            v << (QLatin1String(field.control) == QLatin1String("edtname") ? "张三" : "现金");
            break;
        case receipts::FieldRole::Date:
            v << "2026-12-13";
            break;
        case receipts::FieldRole::Fee:
        case receipts::FieldRole::Total:
            v << QString::number((i % 997) + 1) + ".50";
            break;
        default:
            v << "";
        }
    }
    return v;
}

// Milliseconds per save of `saves` receipts at a desk, with or without its key.
double perSave(int saves, bool signing) {
    QTemporaryDir dir;
    store::Clock clock;
    receipts::Desk desk(store::StoreLocation::sqliteFile(dir.filePath("receipts.db")), clock);
    if (signing && !desk.prepareLedger(dir.filePath("desk.key")).isEmpty())
        std::exit(1);
    desk.nextNumber(0); // the store laid out before the clock starts
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < saves; ++i) {
        const QString number = desk.nextNumber(0);
        if (desk.storeReceipt(receipts::receiptRow(outpatients, values(i)),
                              store::parseReceiptNumber(number), number, true)
                .result != store::SaveOutcome::Stored)
            std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e6 / saves;
}

// Microseconds for libsodium to hash and sign one receipt entry's text.
double signFloor(const store::DeskKey& key, int rounds) {
    store::LedgerEntry entry = receipts::receiptEntry(receipts::receiptRow(outpatients, values(1)),
                                                      1, "2026-12-13 08:00:00");
    entry.desk = key.id();
    entry.sequence = 1;
    const QByteArray text = store::canonicalText(entry);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        store::sign(key, store::sha256(text));
    return double(timer.nsecsElapsed()) / 1e3 / rounds;
}

// Lays out `count` receipts and their signed entries in one transaction, as a desk writes them.
void fill(store::ReceiptConnection& connection, const store::DeskKey& key, int count) {
    store::Transaction transaction(connection);
    transaction.begin();
    store::registerDesk(connection, key, "bench@host", "2026-12-13 07:00:00");
    for (int i = 1; i <= count; ++i) {
        store::ReceiptRow row = receipts::receiptRow(outpatients, values(i));
        row.values[row.numberColumn] = store::padReceiptNumber(QString::number(i));
        const QString printed = QStringLiteral("2026-12-13 %1:%2:%3")
                                    .arg(8 + i / 3600000, 2, 10, QLatin1Char('0'))
                                    .arg(i / 60000 % 60, 2, 10, QLatin1Char('0'))
                                    .arg(i / 1000 % 60, 2, 10, QLatin1Char('0'));
        QVariantList bound = row.values;
        bound << printed;
        store::runBound(connection,
                        QStringLiteral("insert into tmz(%1,prtime) values(%2?)")
                            .arg(row.columns.join(QLatin1Char(',')),
                                 QStringLiteral("?,").repeated(row.columns.size())),
                        bound);
        store::appendEntry(connection, key, receipts::receiptEntry(row, i, printed),
                           receipts::receiptTotal(row));
    }
    store::runBound(connection, QStringLiteral("update tnum set num=? where itype=0"), {count});
    transaction.commit();
}

// Seconds for libsodium alone to check `count` signatures of 32-byte hashes held in memory.
double verifyFloor(const store::DeskKey& key, int count) {
    std::vector<QByteArray> hashes, signatures;
    hashes.reserve(std::size_t(count));
    signatures.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        hashes.push_back(store::sha256(QByteArray::number(i)));
        signatures.push_back(store::sign(key, hashes.back()));
    }
    QElapsedTimer timer;
    timer.start();
    int good = 0;
    for (int i = 0; i < count; ++i)
        good += store::signatureValid(key.publicKey, hashes[std::size_t(i)],
                                      signatures[std::size_t(i)]);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (good != count)
        std::exit(1);
    return seconds;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int receipts = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int saves = argc > 2 ? std::atoi(argv[2]) : 2000;
    QTemporaryDir dir;
    QString error;
    const std::optional<store::DeskKey> key =
        store::loadOrMakeDeskKey(dir.filePath("desk.key"), &error);
    if (!key)
        return 1;

    const double plain = perSave(saves, false);
    const double signedSave = perSave(saves, true);
    const double floor = signFloor(*key, 20000);
    std::printf("save, %d receipts each: without ledger %.3f ms, with ledger %.3f ms, added "
                "%.3f ms per save (budget 1 ms); libsodium alone hashing and signing an "
                "entry %.1f us\n",
                saves, plain, signedSave, signedSave - plain, floor);
    std::printf("peak memory after the saves: %.1f MB\n", peakRssMb());

    store::ReceiptConnection connection(store::StoreLocation::sqliteFile(dir.filePath("big.db")));
    if (!connection.open())
        return 1;
    QElapsedTimer timer;
    timer.start();
    fill(connection, *key, receipts);
    std::printf("laid out %d signed receipts in %.1f s\n", receipts, timer.elapsed() / 1e3);
    timer.restart();
    const store::Verification found = store::verifyStore(connection);
    const double verify = timer.elapsed() / 1e3;
    if (!found.clean() || found.receiptsChecked != receipts) {
        std::fprintf(stderr, "verification not clean: %s\n",
                     qPrintable(found.faults.mid(0, 5).join(" | ")));
        return 1;
    }
    const double verifiedPeak = peakRssMb();
    const double sodium = verifyFloor(*key, receipts);
    std::printf("--verify of %d receipts: %.1f s; libsodium alone checking %d signatures: %.1f "
                "s; ratio %.2f (budget 3)\n",
                receipts, verify, receipts, sodium, verify / sodium);
    std::printf("peak memory: %.1f MB after the verification, %.1f MB after the floor (which "
                "holds every hash and signature)\n",
                verifiedPeak, peakRssMb());
    return 0;
}
