#include "rawstore.h"
#include "receiptfixture.h"
#include "receipts/desk.h"
#include "store/backup.h"
#include "store/compressedfile.h"
#include "store/dailybackup.h"
#include "store/receiptconnection.h"
#include "store/schema.h"

#include <QDirIterator>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

void addReceipts(const QString& path) {
    rawExec(path, "insert into tmz(num,name,hj) values('0000000007','A',8.5)");
    rawExec(path, "insert into tzy(num,name,hj) values('0000000003','B',10)");
    rawExec(path, "update tnum set num=7");
}

// The store with its receipts backed up by "备份数据" into saved.db of the workplace; its path.
QString backUp(ReceiptFixture& f) {
    addReceipts(f.storePath());
    f.choosePage(4);
    const QString saved = f.path("saved.db");
    f.answerer->chooseFile(saved);
    f.click("btnbackup");
    f.answerer->clear();
    return saved;
}

int count(const QString& path, const char* table) {
    return rawScalar(path, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

QStringList backupsIn(const ReceiptFixture& f, const QString& pattern = "receipts-*.db") {
    return QDir(f.path("backups")).entryList({pattern}, QDir::Files, QDir::Name);
}

// Keeps the store's write lock, as another program busy writing would.
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "locker");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec("begin immediate");
    }
    ~LockHolder() {
        {
            QSqlDatabase db = QSqlDatabase::database("locker");
            QSqlQuery(db).exec("rollback");
            db.close();
        }
        QSqlDatabase::removeDatabase("locker");
    }
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void clinicNameIsSharedAndPrinted();
    void clearBacksUpThenClearsAll();
    void clearAnsweredNo();
    void clearUnderALockIsAllOrNothing();
    void clearWithoutABackupClearsNothing();
    void backupToAChosenFile();
    void restoreAGoodBackup();
    void restoreAnUnversionedBackup();
    void restoreCopiesRowsNeverTheFile();
    void restoreNeverTakesNumbersBack();
    void saveDuringARestoreIsTold();
    void restoreRefusesWhatIsNoSoundBackup_data();
    void restoreRefusesWhatIsNoSoundBackup();
    void dailyBackupIsCompressedAndRestorable();
    void dailyBackupBesideAWritingDesk();
    void dailyBackupsKept_data();
    void dailyBackupsKept();
    void restoreDefaultTemplate();
    void buttonsShowTheirWholeCaptions();
};

// "医院名称" is kept in the store: another desk of it prints the same name in the heading of
// its day report; a receipt template without the object prints as before; a name too long or
// with characters the store cannot keep is refused and the kept one stays; a restore keeps it.
void TestSettings::clinicNameIsSharedAndPrinted() {
    ReceiptFixture f;
    f.choosePage(4);
    QCOMPARE(f.text("edtyymc"), QString());
    f.edit("edtyymc")->setText(QStringLiteral("  青山县人民医院 "));
    f.click("btnyymcsave");
    QCOMPARE(f.answerer->texts(), QStringList{"医院名称已保存"});
    QCOMPARE(f.text("edtyymc"), QStringLiteral("青山县人民医院"));
    f.answerer->answer(QMessageBox::Yes);
    f.choosePage(0);
    f.click("btnPrint");
    QVERIFY(f.answerer->previewText("edtyymc").isNull());
    QCOMPARE(f.answerer->previews().size(), 1);
    const QString saved = f.path("saved.db");
    f.choosePage(4);
    f.answerer->chooseFile(saved);
    f.click("btnbackup");

    // The field takes no more than the longest name; a character no store keeps is refused.
    f.edit("edtyymc")->setText(QString(41, QChar(0x9662)));
    QCOMPARE(f.text("edtyymc").size(), 40);
    f.answerer->clear();
    f.edit("edtyymc")->setText(QStringLiteral("卫生院") + QChar(0xD800));
    f.click("btnyymcsave");
    QCOMPARE(f.answerer->texts(), QStringList{"医院名称含有无法保存的字符"});
    f.edit("edtyymc")->setText(QStringLiteral("绿水镇卫生院"));
    f.click("btnyymcsave");
    f.answerer->clear();
    f.answerer->chooseFile(saved);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnrestore");
    QVERIFY(f.answerer->texts().last().startsWith(QStringLiteral("数据已恢复")));

    // Another desk on the same store prints the name kept after the backup: the restore took
    // the backup's receipts, not its name.
    f.answerer->clear();
    app::TfrmMain other(store::StoreLocation::sqliteFile(f.storePath()));
    other.show();
    other.findChild<QTabWidget*>("pgc1")->setCurrentIndex(5);
    QCoreApplication::processEvents();
    QTest::mouseClick(other.findChild<QPushButton*>("btnrjprint"), Qt::LeftButton);
    QCOMPARE(f.answerer->previews().size(), 1);
    QCOMPARE(f.answerer->previewText("edtyymc"), QStringLiteral("绿水镇卫生院"));
}

void TestSettings::clearBacksUpThenClearsAll() {
    ReceiptFixture f;
    addReceipts(f.storePath());
    f.choosePage(4);
    for (int round = 0; round < 2; ++round) { // the second on an empty store
        f.answerer->clear();
        f.answerer->answer(QMessageBox::Yes);
        f.click("btndel");
        QCOMPARE(f.answerer->texts().first(),
                 QStringLiteral("数据清空后将无法找回,确定要清空所有数据吗?"));
        QCOMPARE(f.answerer->seen().first().defaultButton, QMessageBox::Yes);
        QCOMPARE(count(f.storePath(), "tmz"), 0);
        QCOMPARE(count(f.storePath(), "tzy"), 0);
        QCOMPARE(rawScalar(f.storePath(), "select sum(num) from tnum").toInt(), 2);
        const QStringList backups = backupsIn(f);
        QCOMPARE(backups.size(), round + 1);
        const QString said = f.answerer->texts().last();
        const QString prefix = QStringLiteral("数据已清空。清空前的数据已备份到 ");
        QVERIFY2(said.startsWith(prefix), qPrintable(said));
        QVERIFY(QFile::exists(said.mid(prefix.size())));
        QVERIFY(said.contains(QDir::toNativeSeparators(f.path("backups/receipts-"))));
    }
    // The backup of the first clear holds what it removed.
    QStringList both = backupsIn(f);
    std::sort(both.begin(), both.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    const QString first = f.path("backups/" + both.first());
    QCOMPARE(count(first, "tmz"), 1);
    QCOMPARE(count(first, "tzy"), 1);
    QCOMPARE(rawScalar(first, "select num from tnum where itype=0").toInt(), 7);
    f.choosePage(0);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000002"));
}

void TestSettings::clearAnsweredNo() {
    ReceiptFixture f;
    addReceipts(f.storePath());
    f.choosePage(4);
    f.answerer->answer(QMessageBox::No);
    f.click("btndel");
    QCOMPARE(count(f.storePath(), "tmz"), 1);
    QCOMPARE(rawScalar(f.storePath(), "select sum(num) from tnum").toInt(), 14);
    QVERIFY(backupsIn(f).isEmpty());
}

// Another program holds the store's write lock the whole time: the backup is written, the
// clear waits its five seconds and then changes nothing at all.
void TestSettings::clearUnderALockIsAllOrNothing() {
    ReceiptFixture f;
    addReceipts(f.storePath());
    f.choosePage(4);
    {
        LockHolder lock(f.storePath());
        f.answerer->answer(QMessageBox::Yes);
        f.click("btndel");
    }
    QVERIFY2(f.answerer->texts().last().startsWith("清空数据失败，数据没有改动："),
             qPrintable(f.answerer->texts().last()));
    QCOMPARE(count(f.storePath(), "tmz"), 1);
    QCOMPARE(count(f.storePath(), "tzy"), 1);
    QCOMPARE(rawScalar(f.storePath(), "select sum(num) from tnum").toInt(), 14);

    // The statements go together: a store where one fails keeps everything.
    rawExec(f.storePath(), "drop table tzy");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btndel");
    QVERIFY(f.answerer->texts().last().startsWith("清空数据失败，数据没有改动："));
    QCOMPARE(count(f.storePath(), "tmz"), 1);
    QCOMPARE(rawScalar(f.storePath(), "select sum(num) from tnum").toInt(), 14);
}

void TestSettings::clearWithoutABackupClearsNothing() {
    ReceiptFixture f;
    addReceipts(f.storePath());
    f.choosePage(4);
    // A file where the backup folder should be.
    QDir(f.path("backups")).removeRecursively();
    QFile blocker(f.path("backups"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.answerer->answer(QMessageBox::Yes);
    f.click("btndel");
    QVERIFY2(f.answerer->texts().last().startsWith("数据没有清空：清空前的备份无法写入。"),
             qPrintable(f.answerer->texts().last()));
    QCOMPARE(count(f.storePath(), "tmz"), 1);
    QCOMPARE(rawScalar(f.storePath(), "select sum(num) from tnum").toInt(), 14);
}

void TestSettings::backupToAChosenFile() {
    ReceiptFixture f;
    addReceipts(f.storePath());
    f.choosePage(4);
    const QString chosen = f.path("kept");
    f.answerer->chooseFile(chosen);
    f.click("btnbackup");
    QCOMPARE(f.answerer->fileDialogs().size(), 1);
    // A dated name in backups/ is proposed.
    QVERIFY2(f.answerer->fileDialogs().first().contains("/backups/receipts-"),
             qPrintable(f.answerer->fileDialogs().first()));
    QCOMPARE(f.answerer->texts(),
             QStringList{"数据已备份到 " + QDir::toNativeSeparators(chosen + ".db")});
    QCOMPARE(count(chosen + ".db", "tmz"), 1);
    QCOMPARE(rawScalar(chosen + ".db", "pragma integrity_check").toString(), QStringLiteral("ok"));

    // A file that exists is replaced once the cashier confirms it.
    rawExec(f.storePath(), "delete from tmz");
    f.answerer->clear();
    f.answerer->chooseFile(chosen + ".db");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnbackup");
    QCOMPARE(f.answerer->texts().size(), 2);
    QVERIFY(f.answerer->texts().first().contains("kept.db"));
    QCOMPARE(f.answerer->texts().last(),
             "数据已备份到 " + QDir::toNativeSeparators(chosen + ".db"));
    QCOMPARE(count(chosen + ".db", "tmz"), 0);
}

void TestSettings::restoreAGoodBackup() {
    ReceiptFixture f;
    addReceipts(f.storePath());
    f.choosePage(4);
    const QString saved = f.path("saved.db");
    f.answerer->chooseFile(saved);
    f.click("btnbackup");
    rawExec(f.storePath(), "delete from tmz");
    rawExec(f.storePath(), "insert into tzy(num,name) values('0000000004','after')");
    f.answerer->clear();

    f.answerer->chooseFile(saved);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnrestore");
    const QString question = f.answerer->texts().first();
    QVERIFY2(question.contains("门诊收据 1 张，住院收据 1 张"), qPrintable(question));
    QVERIFY(question.contains(QFileInfo(saved).lastModified().toString("yyyy-MM-dd HH:mm:ss")));
    QCOMPARE(f.answerer->seen().first().defaultButton, QMessageBox::No);
    QVERIFY2(f.answerer->texts().last().startsWith("数据已恢复。恢复前的数据已备份到 "),
             qPrintable(f.answerer->texts().last()));
    QCOMPARE(count(f.storePath(), "tmz"), 1);
    QCOMPARE(rawScalar(f.storePath(), "select name from tzy").toString(), QStringLiteral("B"));
    QCOMPARE(rawScalar(f.storePath(), "pragma journal_mode").toString(), QStringLiteral("wal"));
    // The store as it was before is in backups/.
    const QString before = f.path("backups/" + backupsIn(f).last());
    QCOMPARE(rawScalar(before, "select count(*) from tzy").toInt(), 2);
    // The pages propose the restored counters.
    f.choosePage(0);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000008"));
}

// A backup from before stores carried a version is restored and brought to the latest layout.
void TestSettings::restoreAnUnversionedBackup() {
    ReceiptFixture f;
    f.choosePage(4);
    const QString old = f.path("old.db");
    for (const char* statement :
         {"create table tmz(id integer primary key autoincrement,num text, name text, operdate "
          "text,zyf numeric, xyf numeric, tszxf numeric, hyzjf numeric, czzsf numeric,ssf numeric,"
          " qtf numeric, hj numeric)",
          "create table tzy(id integer primary key autoincrement,num text, zyh text, name text, "
          "dw text, zyrq text, cyrq text, zyts integer,cwf numeric, xyf numeric, zcy numeric, "
          "zcaoy numeric, jcf numeric, zlf numeric,fsf numeric, ssf numeric, hyf numeric, sxf "
          "numeric, syf numeric, zhenlf numeric,hlf numeric, qtzl numeric, hj numeric, ysk "
          "numeric, yjk numeric, ytk numeric,zffs text, jsrq text, jsy text)",
          "create table tnum(itype integer primary key, num integer)",
          "insert into tnum values(0,5)", "insert into tnum values(1,0)",
          "insert into tmz(num,name,hj) values('0000000005','旧',12.5)"})
        QVERIFY(rawExec(old, statement));
    f.answerer->chooseFile(old);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnrestore");
    QVERIFY2(f.answerer->texts().last().startsWith("数据已恢复"),
             qPrintable(f.answerer->texts().join('\n')));
    QCOMPARE(rawScalar(f.storePath(), "pragma user_version").toInt(), store::latestSchemaVersion());
    QCOMPARE(rawScalar(f.storePath(), "select count(*) from tvoid").toInt(), 0);
    QCOMPARE(rawScalar(f.storePath(), "select sum(hj) from tmz").toString(),
             QStringLiteral("12.5"));
    f.choosePage(0);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000006"));
}

// A sound backup that also holds a trigger (zeroing every new total and deleting the older
// receipts), a view, an index, another table and a column of its own: only the receipts come
// back, the confirmation names what is left out, and the next print is stored as printed.
void TestSettings::restoreCopiesRowsNeverTheFile() {
    ReceiptFixture f;
    const QString saved = backUp(f);
    for (const char* statement :
         {"create trigger zero_totals after insert on tmz begin update tmz set hj=0 where "
          "id=new.id; delete from tmz where id<new.id; end",
          "create view everything as select * from tmz", "create table notes(x)",
          "insert into notes values('kept in the file')", "create index by_name on tmz(name)",
          "alter table tmz add column memo text", "update tmz set memo='hidden'"})
        QVERIFY2(rawExec(saved, statement), statement);
    f.answerer->chooseFile(saved);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnrestore");
    const QString question = f.answerer->texts().first();
    QVERIFY2(question.endsWith("备份中的以下内容不会恢复：索引 by_name、表 notes、触发器 "
                               "zero_totals、视图 everything、表 tmz 的列 memo"),
             qPrintable(question));
    QVERIFY2(f.answerer->texts().last().startsWith("数据已恢复"),
             qPrintable(f.answerer->texts().last()));
    QCOMPARE(rawScalar(f.storePath(), "select count(*) from sqlite_master where name in "
                                      "('zero_totals','everything','notes','by_name')")
                 .toInt(),
             0);
    QCOMPARE(rawScalar(f.storePath(), "select count(*) from pragma_table_info('tmz') where "
                                      "name='memo'")
                 .toInt(),
             0);
    QCOMPARE(rawScalar(f.storePath(), "select name from tmz").toString(), QStringLiteral("A"));
    f.choosePage(0);
    f.answerer->clear();
    f.type("edtname", "C");
    f.type("edtzyf", "3.5");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(count(f.storePath(), "tmz"), 2);
    QCOMPARE(rawScalar(f.storePath(), "select hj from tmz where name='C'").toDouble(), 3.5);
}

// A number printed since the backup is never handed out again; a backup's counter that is
// missing or holds no number is repaired from the numbers stored, and the cashier is told.
void TestSettings::restoreNeverTakesNumbersBack() {
    ReceiptFixture f;
    const QString saved = backUp(f);
    QVERIFY(rawExec(saved, "delete from tnum where itype=1"));
    QVERIFY(rawExec(saved, "update tnum set num='七' where itype=0"));
    QVERIFY(rawExec(f.storePath(), "update tnum set num=12 where itype=0"));
    f.answerer->chooseFile(saved);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnrestore");
    QVERIFY2(f.answerer->texts().last().endsWith(
                 "备份中门诊、住院收据的票号计数缺失或无效，已按已有的票号修复"),
             qPrintable(f.answerer->texts().last()));
    // Outpatients: the counter before the restore; inpatients: the largest number stored.
    QCOMPARE(rawScalar(f.storePath(), "select num from tnum where itype=0").toInt(), 12);
    QCOMPARE(rawScalar(f.storePath(), "select num from tnum where itype=1").toInt(), 7);
    f.choosePage(0);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000013"));
}

// While another desk restores the store (its mark beside the store, its write lock held), a
// print stores nothing and says why.
void TestSettings::saveDuringARestoreIsTold() {
    ReceiptFixture f;
    QFile mark(f.storePath() + ".restoring");
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.close();
    {
        LockHolder restoring(f.storePath());
        f.type("edtname", "D");
        f.answerer->answer(QMessageBox::Yes);
        f.click("btnPrint");
    }
    QCOMPARE(f.answerer->texts().last(),
             QStringLiteral("另一台收费台正在恢复数据，收据没有保存，请稍后再打印"));
    QCOMPARE(count(f.storePath(), "tmz"), 0);
    QCOMPARE(f.text("edtname"), QStringLiteral("D"));
}

void TestSettings::restoreRefusesWhatIsNoSoundBackup_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // %1: the file.
    QTest::newRow("random bytes") << QByteArray(8192, 'x')
                                  << "%1 不是收据数据库：文件不是 SQLite 数据库";
    QTest::newRow("another program's database")
        << QByteArray("other") << "%1 不是收据数据库：缺少表 tmz";
    QTest::newRow("damaged pages") << QByteArray("damaged") << "%1 已损坏：完整性检查没有通过";
    QTest::newRow("empty file") << QByteArray() << "%1 是空文件，不是收据数据库";
    QTest::newRow("a compressed backup cut short")
        << QByteArray("cut") << "%1 不是完整的压缩备份：文件不完整";
    QTest::newRow("a compressed backup with more after it")
        << QByteArray("trailing") << "%1 不是完整的压缩备份：压缩数据之后还有其他内容";
    QTest::newRow("a newer program's store")
        << QByteArray("newer")
        << "收据数据库 %1 由更新版本的程序创建（版本 99），请升级本程序后再使用";
}

void TestSettings::restoreRefusesWhatIsNoSoundBackup() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    ReceiptFixture f;
    addReceipts(f.storePath());
    f.choosePage(4);
    QString file = f.path("candidate.db");
    if (content == "cut" || content == "trailing") {
        f.answerer->chooseFile(file);
        f.click("btnbackup");
        QCOMPARE(store::compressFile(file, file + ".zst"), QString());
        file += ".zst";
        QFile compressed(file);
        QVERIFY(compressed.open(QIODevice::ReadWrite));
        if (content == "cut")
            QVERIFY(compressed.resize(compressed.size() / 2));
        else
            compressed.seek(compressed.size()), compressed.write("xx");
    } else if (content == "other") {
        rawExec(file, "create table notes(x)");
    } else if (content == "newer") {
        f.answerer->chooseFile(file);
        f.click("btnbackup");
        rawExec(file, "pragma user_version=99");
    } else if (content == "damaged") {
        // A sound backup with many rows, then bytes of a table page overwritten.
        f.answerer->chooseFile(file);
        rawBulkExec(f.storePath(),
                    "with recursive n(i) as (select 1 union all select i+1 from n "
                    "where i<3000) insert into tmz(num,name) select i,'row '||i from n");
        f.click("btnbackup");
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        damaged.seek(damaged.size() / 2);
        damaged.write(QByteArray(4096, '\x7f'));
        damaged.close();
        rawExec(f.storePath(), "delete from tmz where id>1");
    } else {
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write(content);
    }
    f.answerer->clear();
    f.answerer->chooseFile(file);
    f.click("btnrestore");
    QCOMPARE(f.answerer->texts(),
             QStringList{"不能恢复：" + reason.arg(QDir::toNativeSeparators(file))});
    QCOMPARE(count(f.storePath(), "tmz"), 1);
}

// The first start of a day writes the day's backup after the window is shown, compressed;
// a second start that day writes nothing; the restore takes it back.
void TestSettings::dailyBackupIsCompressedAndRestorable() {
    ReceiptFixture f; // waits for the day's backup
    const QString today = store::dailyBackupName(QDate::currentDate());
    QCOMPARE(backupsIn(f, "auto-*"), QStringList{today});
    const QString daily = f.path("backups/" + today);
    QVERIFY(store::isCompressedFile(daily));
    QCOMPARE(
        store::writeDailyBackup(f.window->desk().connection().location(), QDate::currentDate()),
        QString());
    QCOMPARE(backupsIn(f, "auto-*"), QStringList{today});

    addReceipts(f.storePath());
    f.choosePage(4);
    f.answerer->chooseFile(daily);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnrestore");
    QVERIFY2(f.answerer->texts().first().contains("门诊收据 0 张，住院收据 0 张"),
             qPrintable(f.answerer->texts().first()));
    QVERIFY2(f.answerer->texts().last().startsWith("数据已恢复。"),
             qPrintable(f.answerer->texts().last()));
    QCOMPARE(count(f.storePath(), "tmz"), 0);
    QVERIFY(QFile::exists(daily));
    // Nothing of the decompression is left beside it.
    QCOMPARE(QDir(f.path("backups")).entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

// Another desk busy writing neither stops the day's backup nor is stopped by it.
void TestSettings::dailyBackupBesideAWritingDesk() {
    ReceiptFixture f;
    addReceipts(f.storePath());
    const QDate tomorrow = QDate::currentDate().addDays(1);
    {
        LockHolder writing(f.storePath());
        QCOMPARE(store::writeDailyBackup(f.window->desk().connection().location(), tomorrow),
                 QString());
    }
    const store::ReadableBackup copy(f.path("backups/" + store::dailyBackupName(tomorrow)));
    QCOMPARE(copy.error(), QString());
    QCOMPARE(count(copy.path(), "tmz"), 1);
}

void TestSettings::dailyBackupsKept_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("dropped");
    QStringList week;
    for (int d = 7; d <= 13; ++d)
        week << QStringLiteral("auto-202612%1.db.zst").arg(d, 2, 10, QLatin1Char('0'));
    QTest::newRow("a week") << week << QStringList();
    // Forty days to Sunday 2026-12-13: the last seven, the newest of the three weeks before
    // (12-06, 11-29, 11-22) and of November (11-30).
    QStringList forty;
    QStringList fortyDropped;
    const QStringList kept{"20261213", "20261212", "20261211", "20261210", "20261209", "20261208",
                           "20261207", "20261206", "20261130", "20261129", "20261122"};
    for (QDate day(2026, 11, 4); day <= QDate(2026, 12, 13); day = day.addDays(1)) {
        const QString name = "auto-" + day.toString("yyyyMMdd") + ".db.zst";
        forty << name;
        if (!kept.contains(day.toString("yyyyMMdd")))
            fortyDropped << name;
    }
    QTest::newRow("forty days") << forty << fortyDropped;
    // One a month for fifteen months, an older program's uncompressed ones among them: the
    // newest twelve months stay; other files are never touched.
    QStringList months{"receipts-20250101-100000.db", "notes.txt"};
    QStringList monthsDropped;
    for (int m = 0; m < 15; ++m) {
        const QDate day = QDate(2025, 10, 1).addMonths(m);
        const QString name = "auto-" + day.toString("yyyyMMdd") + (m < 5 ? ".db" : ".db.zst");
        months << name;
        if (m < 3)
            monthsDropped << name;
    }
    QTest::newRow("fifteen months") << months << monthsDropped;
}

void TestSettings::dailyBackupsKept() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, dropped);
    QCOMPARE(store::backupsToDrop(names), dropped);
}

// "报表设计（门诊）" lost its first character in a button too narrow for it.
// "恢复默认模板" beside each designer: asked first (No by default), then the shipped template
// replaces a broken one, which is kept beside, and the next print works again.
void TestSettings::restoreDefaultTemplate() {
    ReceiptFixture f;
    QFile broken(f.path("mz.fr3"));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<cashier-report version=\"1\"><page");
    broken.close();
    f.choosePage(4);
    f.click("btnDefault"); // answered by its default, No
    QCOMPARE(f.answerer->seen().first().defaultButton, QMessageBox::No);
    QCOMPARE(f.answerer->texts().first(),
             QStringLiteral("用程序自带的模板替换 mz.fr3 吗?\n现有的模板会保存为 mz.fr3.bak。"));
    QVERIFY(!QFile::exists(f.path("mz.fr3.bak")));
    f.answerer->clear();
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnDefault");
    QCOMPARE(f.answerer->texts().last(),
             QStringLiteral("已恢复默认模板 mz.fr3，原来的模板保存为 mz.fr3.bak"));
    QVERIFY(QFile::exists(f.path("mz.fr3.bak")));
    f.choosePage(0);
    f.answerer->clear();
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.answerer->previews().size(), 1);
}

void TestSettings::buttonsShowTheirWholeCaptions() {
    ReceiptFixture f;
    f.choosePage(4);
    for (const char* name : {"btndel", "btnReport", "btnReportZY", "btnReportRJ", "btnDefault",
                             "btnDefaultZY", "btnDefaultRJ", "btnbackup", "btnrestore"}) {
        auto* button = f.window->findChild<QPushButton*>(name);
        QVERIFY2(button->sizeHint().width() <= button->width(), name);
    }
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
