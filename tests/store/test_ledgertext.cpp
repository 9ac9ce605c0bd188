// The ledger's canonical text, its hashes and signatures, the check code, and the desk's key
// file: the fixed format a verifier written elsewhere relies on, as tables of cases.
#include "store/deskkey.h"
#include "store/ledgertext.h"
#include "store/receiptcode.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace store;

namespace {

// A fixed receipt entry shared by these tests. Its fields, name and then hj, appear in the
// canonical text in this order, after the fixed keys.
LedgerEntry receiptEntry() {
    LedgerEntry entry;
    entry.desk = "0123456789abcdef";
    entry.sequence = 1;
    entry.what = "receipt";
    entry.kind = "0";
    entry.recordId = "7";
    entry.number = "0000000007";
    entry.moment = "2026-12-13 08:00:00";
    entry.fields = {{"name", QStringLiteral("张三")}, {"hj", "12.50"}};
    return entry;
}

} // namespace

class TestLedgerText : public QObject {
    Q_OBJECT
private slots:
    void canonicalTexts_data();
    void canonicalTexts();
    void hashIsSha256OfTheText();
    void checkCodes_data();
    void checkCodes();
    void signatures();
    void deskKeyFile();
    void receiptCodes_data();
    void receiptCodes();
};

// An entry without a previous hash writes prev as 64 '0' characters, the width of a 32-byte hash
// in hex.
void TestLedgerText::canonicalTexts_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("text");
    const QByteArray zeros(64, '0');
    QTest::newRow("a first receipt")
        << ""
        << QByteArray("CASHIER-LEDGER 1\ndesk=0123456789abcdef\nseq=1\nwhat=receipt\nkind=0\n"
                      "id=7\nnum=0000000007\nat=2026-12-13 08:00:00\nname=") +
               QStringLiteral("张三").toUtf8() + "\nhj=12.50\nprev=" + zeros + "\n";
    // A backslash becomes \\, a line feed \n and a carriage return \r, so every value stays on its
    // own line.
    QTest::newRow("a value with a backslash, a line feed and a carriage return")
        << "escape"
        << QByteArray("CASHIER-LEDGER 1\ndesk=0123456789abcdef\nseq=1\nwhat=receipt\n"
                      "kind=0\nid=7\nnum=0000000007\nat=2026-12-13 08:00:00\n"
                      "name=a\\\\b\\nc\\rd\nhj=12.50\nprev=") +
               zeros + "\n";
    // Empty kind, id and num are still written as bare "key=" lines. With no fields, prev follows
    // at directly and is the hex of 32 bytes of 0x11.
    QTest::newRow("a later entry, no record")
        << "later"
        << QByteArray("CASHIER-LEDGER 1\ndesk=0123456789abcdef\nseq=2\nwhat=start\n"
                      "kind=\nid=\nnum=\nat=2026-12-13 08:00:00\nprev=") +
               QByteArray(32, '\x11').toHex() + "\n";
}

void TestLedgerText::canonicalTexts() {
    QFETCH(QString, change);
    QFETCH(QByteArray, text);
    LedgerEntry entry = receiptEntry();
    // fields[0] is the name field.
    if (change == "escape")
        entry.fields[0].second = "a\\b\nc\rd";
    if (change == "later") {
        entry.sequence = 2;
        entry.what = "start";
        // The chained assignment empties all three in one statement.
        entry.kind = entry.recordId = entry.number = QString();
        entry.fields.clear();
        entry.previousHash = QByteArray(32, '\x11');
    }
    QCOMPARE(canonicalText(entry), text);
    // Read back, the text gives the same entry; one byte off and it is no entry.
    const std::optional<LedgerEntry> read = parseCanonicalText(text);
    QVERIFY(read);
    QCOMPARE(canonicalText(*read), text);
    QCOMPARE(read->fields, entry.fields);
    QVERIFY(!parseCanonicalText(text.left(text.size() - 1)));
    QVERIFY(!parseCanonicalText(QByteArray(text).replace("seq=", "seq=x")));
}

// The hash is SHA-256 over the text, as any other implementation computes it; a change of any
// field changes it.
void TestLedgerText::hashIsSha256OfTheText() {
    const LedgerEntry entry = receiptEntry();
    // The digest is pinned as a literal, so any change to the text's format fails here even when
    // hash and text still agree.
    QCOMPARE(entryHash(entry).toHex(),
             QByteArray("1a6edb0ceba0d0903d31b914b2be8d97185e4e5783b5026f8eb0908b69a3651b"));
    QCOMPARE(entryHash(entry),
             QCryptographicHash::hash(canonicalText(entry), QCryptographicHash::Sha256));
    LedgerEntry changed = entry;
    // fields[1] is hj; a change of one cent must change the hash.
    changed.fields[1].second = "12.51";
    QVERIFY(entryHash(changed) != entryHash(entry));
}

void TestLedgerText::checkCodes_data() {
    QTest::addColumn<QByteArray>("hash");
    QTest::addColumn<QString>("code");
    // A 32-byte hash gives two groups of four characters; a 3-byte input gives an empty code
    // instead of failing.
    QTest::newRow("zeros") << QByteArray(32, '\0') << "AAAA-AAAA";
    QTest::newRow("ones") << QByteArray(32, '\xff') << "7777-7777";
    // Five set bytes, zero-filled to the 32 bytes a hash has.
    QTest::newRow("mixed") << QByteArray::fromHex("123456789a") + QByteArray(27, '\0')
                           << "CI2F-M6E2";
    QTest::newRow("too short") << QByteArray("abc") << "";
}

void TestLedgerText::checkCodes() {
    QFETCH(QByteArray, hash);
    QFETCH(QString, code);
    QCOMPARE(checkCode(hash), code);
}

void TestLedgerText::signatures() {
    QTemporaryDir dir;
    QString error;
    // Both keys are made on first load in a fresh folder; one error string serves both calls.
    const std::optional<DeskKey> key = loadOrMakeDeskKey(dir.filePath("a.key"), &error);
    const std::optional<DeskKey> other = loadOrMakeDeskKey(dir.filePath("b.key"), &error);
    QVERIFY2(key && other, qPrintable(error));
    const QByteArray hash = entryHash(receiptEntry());
    const QByteArray signature = signEntry(*key, hash);
    // The signature is 64 bytes. It must fail when one bit of the hash flips, when it is checked
    // against the other key, and when it is cut to 63 bytes.
    QCOMPARE(signature.size(), 64);
    QVERIFY(signatureValid(key->publicKey, hash, signature));
    QByteArray tampered = hash;
    tampered[0] = char(tampered[0] ^ 1);
    QVERIFY(!signatureValid(key->publicKey, tampered, signature));
    QVERIFY(!signatureValid(other->publicKey, hash, signature));
    QVERIFY(!signatureValid(key->publicKey, hash, signature.left(63)));
}

// Made once with mode 0600 and read back the same; a damaged file or one others may read is
// refused by name and left as it is.
void TestLedgerText::deskKeyFile() {
    QTemporaryDir dir;
    // The folders along the path do not exist yet; the load must create them together with the
    // key.
    const QString path = dir.filePath("conf/clinic-cashier/desk.key");
    QString error;
    bool made = false;
    const std::optional<DeskKey> first = loadOrMakeDeskKey(path, &error, &made);
    QVERIFY2(first, qPrintable(error));
    QVERIFY(made);
    // ReadUser and WriteUser are masked out because Qt reports them for the current user alongside
    // the owner bits. Only owner read and write may remain.
    QCOMPARE(QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(first->id().size(), 16);
    QCOMPARE(keyFingerprint(first->publicKey).size(), 39);
    // A second load reads the file instead of making a new key, and returns the same secret.
    const std::optional<DeskKey> again = loadOrMakeDeskKey(path, &error, &made);
    QVERIFY(again && !made);
    QCOMPARE(again->secretKey, first->secretKey);

    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup);
    // Group read access alone is enough for the key to be refused.
    QVERIFY(!loadOrMakeDeskKey(path, &error));
    QVERIFY2(error.contains("权限过宽"), qPrintable(error));
    // The mode is restored so that the next refusal can only come from the damaged content.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    const QByteArray damaged = content.replace("secret ", "secret AAAA");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();
    QVERIFY(!loadOrMakeDeskKey(path, &error));
    QVERIFY2(error.contains("已损坏"), qPrintable(error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The refused file is left exactly as it was written.
    QCOMPARE(file.readAll(), damaged);
}

// The QR code's text: sealed, read back whole, its seal checked with the public key alone; a
// text that is not one is refused, a changed field fails the seal.
void TestLedgerText::receiptCodes_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Outcome 3 is handled apart: the text is cut short and then expected to be refused like a 2.
    QTest::addColumn<int>("outcome"); // 0 valid, 1 read but the seal fails, 2 not a code
    QTest::newRow("as sealed") << ""
                               << "" << 0;
    // The delimiters in each replacement tie it to one field; indexOf replaces only the first
    // match.
    QTest::newRow("another total") << "|12.50|"
                                   << "|112.50|" << 1;
    QTest::newRow("another number") << "|0000000007|"
                                    << "|0000000008|" << 1;
    QTest::newRow("another prefix") << "CCR1|"
                                    << "CCR2|" << 2;
    QTest::newRow("a field missing") << "|0|"
                                     << "|" << 2;
    QTest::newRow("no amount") << "|12.50|"
                               << "|12,50|" << 2;
    QTest::newRow("a short seal") << "|"
                                  << "|" << 3; // cut below
    // Month 13 is no date, so the moment field makes the text unreadable.
    QTest::newRow("a moment that is none") << "|20261213080000|"
                                           << "|20261313080000|" << 2;
}

void TestLedgerText::receiptCodes() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, outcome);
    QTemporaryDir dir;
    QString error;
    const std::optional<DeskKey> key = loadOrMakeDeskKey(dir.filePath("k"), &error);
    QVERIFY(key);
    const ReceiptCode code =
        sealReceipt(*key, 0, "0000000007", "2026-12-13 08:00:00", "12.5", QByteArray(32, '\x11'));
    QCOMPARE(code.total, QStringLiteral("12.50"));
    QCOMPARE(code.chain.toHex(), QByteArray("1111111111111111"));
    QString text = code.text();
    QVERIFY(text.startsWith("CCR1|" + key->id() +
                            "|0|0000000007|20261213080000|12.50|"
                            "1111111111111111|"));
    if (outcome == 3) {
        // Four characters come off the end of the seal, the last field.
        text.chop(4);
        outcome = 2;
    } else if (!from.isEmpty()) {
        text.replace(text.indexOf(from), from.size(), to);
    }
    const std::optional<ReceiptCode> read = parseReceiptCode(text);
    // Outcome 2 must not read at all; outcomes 0 and 1 read, and only 0 passes the seal and prints
    // back the same text.
    QCOMPARE(read.has_value(), outcome != 2);
    if (read) {
        QCOMPARE(read->sealValid(key->publicKey), outcome == 0);
        if (outcome == 0)
            QCOMPARE(read->text(), code.text());
    }
}

QTEST_GUILESS_MAIN(TestLedgerText)
#include "test_ledgertext.moc"
