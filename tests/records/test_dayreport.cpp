/*
 * Checks the day report and the table exports against a SQLite store filled through raw SQL.
 * computeDayReport's figures are compared with sums the store works out itself. The report page is
 * driven through ReceiptFixture by widget object names, and its print preview and file dialog
 * answers are read back. The CSV and XLSX writers are checked for quoting, formula escaping,
 * keeping the old file when the disk fills, and exporting a large search on a thread of its own.
 * Each test builds its data in a QTemporaryDir or a fresh ReceiptFixture.
 */
#include "filesizelimit.h"
#include "rawstore.h"
#include "receiptfixture.h"
#include "receipts/dayreport.h"
#include "receipts/desk.h"
#include "receipts/receiptkinds.h"
#include "records/dayreportpage.h"
#include "records/tableexport.h"
#include "store/receiptconnection.h"
#include "store/storequery.h"

#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

using namespace receipts;

namespace {

// A store of three days of receipts of both kinds with amounts of two decimals, a few void.
void seed(const QString& path) {
    // The fixed seed makes every run produce the same amounts, so a failing figure can be
    // reproduced.
    QRandomGenerator rng(7);
    // Yields text such as "123.05": a whole part of 0 to 899 and a fraction padded to two digits.
    // Every seeded value therefore has exactly two decimals, and sums in fen compare exactly.
    auto amount = [&rng] {
        return QStringLiteral("%1.%2")
            .arg(rng.bounded(900))
            .arg(rng.bounded(100), 2, 10, QLatin1Char('0'));
    };
    // The number runs across all three days, and both kinds share it. Each day holds numbers
    // 40·(day−1)+1 to 40·day, so the second day holds 41 to 80. The void rows below name receipt
    // ids 41, 42 and 50, which fall on that day only if ids follow insertion order.
    int number = 0;
    for (int day = 1; day <= 3; ++day) {
        // Dates are stored as yyyy-MM-dd text, so the report's and storeFen's text "between"
        // comparisons follow calendar order.
        const QString date = QDate(2026, 12, day).toString("yyyy-MM-dd");
        for (int i = 0; i < 40; ++i) {
            ++number;
            QStringList fees;
            // Seven fees for the seven fee columns of tmz. hj is written as their SQL sum, so the
            // total always equals its parts.
            for (int f = 0; f < 7; ++f)
                fees << amount();
            // The first arg fills %1 to %3 (the number padded to ten digits, the date and the
            // comma-joined fees). The second arg fills %4 to %10 with the same fees for the hj
            // expression.
            rawExec(path,
                    QStringLiteral("insert into tmz(num,name,operdate,zyf,xyf,tszxf,hyzjf,"
                                   "czzsf,ssf,qtf,hj) values('%1','p','%2',%3,"
                                   "%4+%5+%6+%7+%8+%9+%10)")
                        .arg(QString::number(number).rightJustified(10, '0'), date, fees.join(','))
                        .arg(fees[0], fees[1], fees[2], fees[3], fees[4], fees[5], fees[6]));
            // Fourteen amounts for the fee columns cwf to qtzl. hj is their sum rounded to two
            // places, and %5 to %7 give ysk, yjk and ytk amounts of their own.
            QStringList zy;
            for (int f = 0; f < 14; ++f)
                zy << amount();
            // The payment text cycles with i % 3 through two names and an empty one, so the
            // payment groups include an empty key.
            const QString payment = i % 3 == 0 ? "现金" : i % 3 == 1 ? "医保" : "";
            rawExec(path, QStringLiteral("insert into tzy(num,name,jsrq,cwf,xyf,zcy,zcaoy,jcf,zlf,"
                                         "fsf,ssf,hyf,sxf,syf,zhenlf,hlf,qtzl,hj,ysk,yjk,ytk,zffs,"
                                         "jsy) values('%1','q','%2',%3,round(%4,2),%5,%6,%7,"
                                         "'%8','%9')")
                              .arg(QString::number(number).rightJustified(10, '0'), date,
                                   zy.join(','), zy.join('+'), amount(), amount(), amount(),
                                   payment, i % 2 ? "王五" : "李四"));
        }
    }
    // Void receipts on the second day, of both kinds.
    for (int id : {41, 42, 50})
        for (int kind : {0, 1})
            rawExec(path, QStringLiteral("insert into tvoid(itype,receipt,num,reason,voided) "
                                         "values(%1,%2,'x','test','2026-12-02 10:00:00')")
                              .arg(kind)
                              .arg(id));
}

// The store's own sum of a column over the receipts of the range that are not void, in fen.
qint64 storeFen(const QString& path, const ReceiptKind& kind, const QString& column,
                const QString& from, const QString& to, bool voided = false) {
    // coalesce gives 0 for a range with no receipts, and round(sum*100) turns yuan into fen; for
    // example, 12.34 + 0.66 gives 1300. The itype filter keeps a void of the other kind with the
    // same id from counting. voided switches "not in" to "in".
    return rawScalar(path, QStringLiteral("select coalesce(round(sum(%1)*100),0) from %2 where %3 "
                                          "between '%4' and '%5' and id %6 in (select receipt "
                                          "from tvoid where itype=%7)")
                               .arg(column, QLatin1String(kind.table),
                                    QLatin1String(kind.dayColumn), from, to, voided ? "" : "not")
                               .arg(kind.itype))
        .toLongLong();
}

// A CSV file's text; it must begin with UTF-8's byte-order mark.
QString readCsv(const QString& path) {
    // A file that fails to open reads as empty and so fails the mark check below.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // A missing mark returns readable text instead of content, so the caller's comparisons fail
    // and show why.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("no byte-order mark");
    // The three mark bytes are dropped before decoding, so the first title starts the text.
    return QString::fromUtf8(bytes.mid(3));
}

} // namespace

// Each private slot is a QTest case. A slot ending in _data supplies rows that its namesake reads
// with QFETCH.
class TestDayReport : public QObject {
    Q_OBJECT
private slots:
    void figuresAgreeWithTheStore_data();
    void figuresAgreeWithTheStore();
    void moneyCountsOnTheDayItMoved();
    void aDayReadsOnlyItsOwnReceipts();
    void pageShowsAndPrints();
    void pageShowsOnlyTheFiguresOfItsDates();
    void exportProposesTheUsersFolder();
    void csvField_data();
    void csvField();
    void exportOntoAFullDiskKeepsTheOldFile_data();
    void exportOntoAFullDiskKeepsTheOldFile();
    void searchExportsBothFormats();
    void largeSearchExportsOnAThreadOfItsOwn();
};

// Expected receipts and voids per kind for each range. The empty day checks zero counts and zero
// sums, with no error.
void TestDayReport::figuresAgreeWithTheStore_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("receipts"); // of each kind
    QTest::addColumn<int>("voided");
    QTest::newRow("one day") << "2026-12-01"
                             << "2026-12-01" << 40 << 0;
    QTest::newRow("the day with void receipts") << "2026-12-02"
                                                << "2026-12-02" << 40 << 3;
    QTest::newRow("all three days") << "2026-12-01"
                                    << "2026-12-03" << 120 << 3;
    QTest::newRow("an empty day") << "2026-12-09"
                                  << "2026-12-09" << 0 << 0;
}

// Compares every kind's count, voids, field sums, total, lowest number and moved money with raw
// SQL over the same range. Money here is 100 units per fen, which is why each figure is divided by
// 100: 12.34 yuan is 1234 fen, or 123400.
void TestDayReport::figuresAgreeWithTheStore() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, receipts);
    QFETCH(int, voided);
    QTemporaryDir dir;
    const QString path = dir.filePath("r.db");
    // The store is opened before seeding; seed then writes to the same file through rawExec.
    store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
    QVERIFY(connection.open());
    seed(path);
    QString error;
    const DayReport report = computeDayReport(connection, QDate::fromString(from, "yyyy-MM-dd"),
                                              QDate::fromString(to, "yyyy-MM-dd"), &error);
    QCOMPARE(error, QString());
    // The seed fills both kinds, tmz and tzy, and the report must return one KindDay for each.
    QCOMPARE(report.kinds.size(), std::size_t(2));
    amounts::Money grand = 0;
    for (const KindDay& day : report.kinds) {
        QCOMPARE(day.receipts, qint64(receipts));
        QCOMPARE(day.voided, qint64(voided));
        // voidTotal must equal the hj sum of only the voided receipts of the range.
        QCOMPARE(day.voidTotal / 100, storeFen(path, *day.kind, "hj", from, to, true));
        for (const auto& [field, sum] : day.sums)
            QVERIFY2(sum / 100 == storeFen(path, *day.kind, field->column, from, to),
                     field->column);
        QCOMPARE(day.total / 100, storeFen(path, *day.kind, "hj", from, to));
        // The lowest number is compared only when receipts exist. num is zero-padded text, so both
        // sides are compared as integers.
        if (receipts > 0) {
            QCOMPARE(
                day.lowest.toLongLong(),
                rawScalar(
                    path,
                    QStringLiteral(
                        "select min(cast(num as integer)) from %1 where %2 between '%3' and '%4'")
                        .arg(QLatin1String(day.kind->table), QLatin1String(day.kind->dayColumn),
                             from, to))
                    .toLongLong());
        }
        // The money moved: an inpatient's balance against the deposit; every group adds up
        // to it.
        const QString moved =
            day.kind->depositColumn
                ? QStringLiteral("%1-%2").arg(QLatin1String(day.kind->paidColumn),
                                              QLatin1String(day.kind->depositColumn))
                : QString::fromLatin1(day.kind->paidColumn);
        // For a kind with a deposit column, the moved money is the paid column minus the deposit;
        // otherwise it is the paid column alone.
        QCOMPARE(day.moved / 100, storeFen(path, *day.kind, moved, from, to));
        // Each grouping splits the moved money among its keys, the empty payment key included, so
        // every group's sums must add up to moved exactly.
        for (const auto& [field, totals] : day.groups) {
            amounts::Money grouped = 0;
            for (const auto& [key, sum] : totals)
                grouped += sum;
            QCOMPARE(grouped, day.moved);
        }
        grand += day.total;
    }
    // The grand total must be the plain sum of the kinds' totals.
    QCOMPARE(report.grandTotal, grand);
    // Every amount line of the report is an exact two-decimal figure.
    for (const ReportLine& line : reportLines(report))
        if (line.amount)
            QVERIFY2(line.value.contains('.') && line.value.section('.', 1).size() == 2,
                     qPrintable(line.value));
}

// A receipt counts on the day it was printed, a void on the day it was made, a refund on its
// own day: a day's report reads the same after later voids and refunds. Missing numbers are
// listed.
void TestDayReport::moneyCountsOnTheDayItMoved() {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.db");
    store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
    QVERIFY(connection.open());
    // Receipts numbered 1, 2 and 4, so number 3 is missing.
    for (const char* statement : {
             "insert into tmz(num,name,operdate,zyf,hj,zffs,prtime) values('0000000001','甲',"
             "'2026-12-01',10,10,'现金','2026-12-01 09:00:00')",
             // Typed as of the 1st, printed on the 3rd.
             "insert into tmz(num,name,operdate,zyf,hj,zffs,prtime) values('0000000002','乙',"
             "'2026-12-01',20,20,'微信','2026-12-03 09:00:00')",
             // An older store's receipt: no print time, its typed day.
             "insert into tmz(num,name,operdate,zyf,hj) values('0000000004','丙','2026-12-01',"
             "4,4)",
         })
        QVERIFY2(rawExec(path, statement), statement);
    // Renders one day's report as caption=value strings so that single lines can be looked for.
    // The error text is discarded.
    const auto linesOf = [&connection](const char* day) {
        QString error;
        const QDate date = QDate::fromString(day, "yyyy-MM-dd");
        const DayReport report = computeDayReport(connection, date, date, &error);
        QStringList lines;
        for (const ReportLine& line : reportLines(report))
            lines << line.caption + "=" + line.value;
        return lines;
    };
    // On the first day, receipts 1 and 4 count (receipt 2 was printed on the third day): two
    // receipts, 10 + 4 = 14.00, and 0000000003 listed as missing.
    const QStringList first = linesOf("2026-12-01");
    QVERIFY2(first.contains("收据张数=2") && first.contains("合计=14.00") &&
                 first.contains("支付方式：现金=10.00") && first.contains("跳号=0000000003"),
             qPrintable(first.join('|')));
    // Receipt 2 counts on its print day with 20.00.
    QVERIFY(linesOf("2026-12-03").contains("合计=20.00"));

    // On the 3rd the first receipt is voided and the second refunded in part.
    QVERIFY(rawExec(path, "insert into tvoid(itype,receipt,num,reason,voided) values(0,1,"
                          "'0000000001','开错','2026-12-03 10:00:00')"));
    // A refund receipt of −5 with yid naming id 2, dated and printed on the third day.
    QVERIFY(rawExec(path, "insert into tmz(num,name,operdate,zyf,hj,zffs,prtime,yid) values("
                          "'0000000005','乙','2026-12-03',-5,-5,'微信','2026-12-03 11:00:00',2)"));
    // The later void and refund must leave the first day's lines unchanged.
    QCOMPARE(linesOf("2026-12-01"), first);
    const QStringList third = linesOf("2026-12-03");
    // The third day nets 20 (receipt 2), −5 (the refund) and −10 (the void of receipt 1) to 5.00.
    // The cash group is −10 from the void, and the other payment group is 20 − 5 = 15.
    QVERIFY2(third.contains("作废张数=1") && third.contains("作废金额=10.00") &&
                 third.contains("退费张数=1") && third.contains("退费金额=-5.00") &&
                 third.contains("合计=5.00") && third.contains("支付方式：现金=-10.00") &&
                 third.contains("支付方式：微信=15.00"),
             qPrintable(third.join('|')));
    // Over both days: what stands in the store now.
    QString error;
    // Over all three days the total is what stands unvoided: 20 + 4 − 5 = 19, since receipt 1 is
    // void.
    const DayReport both =
        computeDayReport(connection, QDate(2026, 12, 1), QDate(2026, 12, 3), &error);
    QCOMPARE(both.kinds[0].total,
             amounts::ParseAmount(rawScalar(path, "select sum(hj) from tmz where id not in "
                                                  "(select receipt from tvoid)")
                                      .toString()
                                      .toStdString()));
}

// The day a receipt counts on is indexed as the report writes it: a day's report reads that
// day's receipts through the index instead of every receipt of the store.
void TestDayReport::aDayReadsOnlyItsOwnReceipts() {
    // SQLite's EXPLAIN QUERY PLAN puts each step's detail text in column 3. Every kind's
    // counted-day filter must search the index named after its table plus "_counted".
    ReceiptFixture f;
    for (const receipts::ReceiptKind* kind : receipts::receiptKinds()) {
        QSqlQuery plan(f.window->desk().connection().database());
        QVERIFY(plan.exec(QStringLiteral("explain query plan select t.num from %1 t where %2 "
                                         "between '2026-12-01' and '2026-12-01'")
                              .arg(QLatin1String(kind->table), kind->countedDay("t."))));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        QVERIFY2(steps.join(' ').contains(
                     QStringLiteral("USING INDEX %1_counted").arg(QLatin1String(kind->table))),
                 qPrintable(steps.join(" | ")));
    }
}

// The query runs on page 5 for the second day. Row 0 shows the range in column 1, and the last row
// shows the grand total formatted by FormatAmount.
void TestDayReport::pageShowsAndPrints() {
    ReceiptFixture f;
    seed(f.storePath());
    f.choosePage(5);
    f.window->findChild<QDateEdit*>("dtprjfrom")->setDate(QDate(2026, 12, 2));
    f.window->findChild<QDateEdit*>("dtprjto")->setDate(QDate(2026, 12, 2));
    f.click("btnrjquery");
    auto* table = f.window->findChild<QTableWidget*>("tblrj");
    QVERIFY(table->rowCount() > 40);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("2026-12-02 至 2026-12-02"));
    auto* page = f.window->findChild<records::DayReportPage*>("ts6");
    const QString grand = QString::fromStdString(amounts::FormatAmount(page->report().grandTotal));
    QCOMPARE(table->item(table->rowCount() - 1, 1)->text(), grand);

    // Printing goes to a preview captured by the answerer. The captions and values must have equal
    // line counts so that each caption stays beside its value.
    f.click("btnrjprint");
    QCOMPARE(f.answerer->previews().size(), 1);
    QCOMPARE(f.answerer->previewText("edtrjrange"), QStringLiteral("2026-12-02 至 2026-12-02"));
    QVERIFY(f.answerer->previewText("edtrjvalues").endsWith(grand));
    QVERIFY(f.answerer->previewText("edtrjcaptions").contains("作废张数"));
    QCOMPARE(f.answerer->previewText("edtrjcaptions").count('\n'),
             f.answerer->previewText("edtrjvalues").count('\n'));

    // Exported as a table of three columns, amounts apart.
    const QString csv = f.path("day.csv");
    // A preset file choice answers the save dialog, and the export message counts the rows of the
    // table.
    f.answerer->chooseFile(csv);
    f.click("btnrjexport");
    QCOMPARE(f.answerer->texts().last(),
             QStringLiteral("已导出 %1 行到 %2").arg(table->rowCount()).arg(csv));
    // Lines end in CRLF, so the text after the last one is empty and the total row is second from
    // the end. Its middle column is empty, with the amount alone in the third.
    const QStringList lines = readCsv(csv).split("\r\n");
    QCOMPARE(lines.first(), QStringLiteral("项目,数值,金额"));
    QCOMPARE(lines[lines.size() - 2], QStringLiteral("总计,,") + grand);
}

// The figures shown are those of the dates above them: another date takes them away until
// "统计"; a range that ends before it starts is told. The table takes the window's room.
void TestDayReport::pageShowsOnlyTheFiguresOfItsDates() {
    ReceiptFixture f;
    seed(f.storePath());
    f.choosePage(5);
    auto* from = f.window->findChild<QDateEdit*>("dtprjfrom");
    auto* to = f.window->findChild<QDateEdit*>("dtprjto");
    auto* table = f.window->findChild<QTableWidget*>("tblrj");
    auto* shown = f.window->findChild<QLabel*>("lblrjrange");
    // The table stays empty until the first query.
    QCOMPARE(table->rowCount(), 0);
    from->setDate(QDate(2026, 12, 2));
    to->setDate(QDate(2026, 12, 2));
    f.click("btnrjquery");
    QVERIFY(table->rowCount() > 40);
    QVERIFY(shown->text().startsWith(QStringLiteral("2026年12月02日的统计")));

    // Changing either date clears the table and asks for a new query.
    to->setDate(QDate(2026, 12, 3));
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(shown->text(), QStringLiteral("日期已改变，请点击“统计”"));
    f.click("btnrjquery");
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("2026-12-02 至 2026-12-03"));
    QVERIFY(shown->text().startsWith(QStringLiteral("2026年12月02日至2026年12月03日的统计")));

    // A start after the end gives one message, and the table stays empty.
    from->setDate(QDate(2026, 12, 4));
    f.click("btnrjquery");
    QCOMPARE(f.answerer->texts(),
             QStringList{"开始日期 2026年12月04日 晚于结束日期 2026年12月03日，请改正日期范围"});
    QCOMPARE(table->rowCount(), 0);

    // processEvents lets the layout apply the resize. The table must grow by exactly the window's
    // added 300 × 200.
    const QSize before = table->size();
    f.window->resize(f.window->width() + 300, f.window->height() + 200);
    QCoreApplication::processEvents();
    QCOMPARE(table->width(), before.width() + 300);
    QCOMPARE(table->height(), before.height() + 200);
}

// An export proposes the user's documents folder (the home folder without one), never the
// program's working folder, then the folder the last export went to while it exists.
void TestDayReport::exportProposesTheUsersFolder() {
    // Removing the stored export group makes the first proposal the default folder.
    QSettings().remove(QStringLiteral("export"));
    ReceiptFixture f;
    seed(f.storePath());
    f.choosePage(5);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = QDir(documents).exists() ? documents : QDir::homePath();
    // The second '|'-separated field of the last recorded file dialog is the proposed file; its
    // folder is compared.
    const auto proposedFolder = [&f] {
        return QFileInfo(f.answerer->fileDialogs().last().section('|', 1)).absolutePath();
    };
    // An empty choice answers the dialog without naming a file.
    f.answerer->chooseFile(QString());
    f.click("btnrjexport");
    QCOMPARE(proposedFolder(), first);
    QVERIFY(proposedFolder() != QDir::currentPath());

    // One export into a chosen folder makes the next dialog propose it. Once that folder is
    // removed, the proposal falls back to the first default.
    QTemporaryDir chosen;
    f.answerer->chooseFile(QDir(chosen.path()).filePath("day.csv"));
    f.click("btnrjexport");
    f.answerer->chooseFile(QString());
    f.click("btnrjexport");
    QCOMPARE(proposedFolder(), chosen.path());
    QVERIFY(chosen.remove());
    f.answerer->chooseFile(QString());
    f.click("btnrjexport");
    QCOMPARE(proposedFolder(), first);
}

// Fields holding a comma, quote, line break or carriage return are quoted with quotes doubled. A
// leading =, +, −, @, tab or carriage return gets an apostrophe first. When both apply, the
// apostrophe goes inside the quotes, as the hyperlink and carriage-return rows show.
void TestDayReport::csvField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "张三"
                           << "张三";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("quote doubled") << "say \"hi\""
                                   << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << "a\nb"
                                << "\"a\nb\"";
    QTest::newRow("empty") << ""
                           << "";
    // What a spreadsheet would take for a formula stays a text.
    QTest::newRow("formula") << "=1+2"
                             << "'=1+2";
    QTest::newRow("hyperlink") << "=HYPERLINK(\"http://x\",\"点此\")"
                               << "\"'=HYPERLINK(\"\"http://x\"\",\"\"点此\"\")\"";
    QTest::newRow("plus") << "+86 123"
                          << "'+86 123";
    QTest::newRow("minus") << "-张三"
                           << "'-张三";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("tab") << "\tx"
                         << "'\tx";
    QTest::newRow("carriage return") << "\rx"
                                     << "\"'\rx\"";
    // An equals sign after the first character leaves the field unchanged.
    QTest::newRow("equals later") << "a=b"
                                  << "a=b";
}

void TestDayReport::csvField() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(records::csvField(text), field);
}

// A disk that fills while an export is written (here: a limit on the size of the files this
// process writes): the file is named, the file it would have replaced stays whole, and nothing
// half-written is left beside it.
void TestDayReport::exportOntoAFullDiskKeepsTheOldFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << "out.csv";
    QTest::newRow("xlsx") << "out.xlsx";
}

// Writes an old file first, then exports 200000 rows under a 64 KiB write limit. The error must
// name the native path, the old bytes must survive and the folder must hold only that one file.
void TestDayReport::exportOntoAFullDiskKeepsTheOldFile() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the export of yesterday");
    old.close();
    records::ExportTable table;
    table.columns = {{"姓名", records::ExportColumn::Text, 12}};
    table.rows = 200000;
    // The callback fills the caller's scratch string with the row's text and hands it back in the
    // cell, with the second member left empty.
    table.cell = [](qint64 row, int, std::string& scratch) {
        scratch = "病人 " + std::to_string(row);
        return records::ExportCell{scratch, std::nullopt};
    };
    QString error;
    {
        // The limit lasts only for this block, so the checks after it read and list files without
        // it.
        const FileSizeLimit full(64 * 1024);
        error = name.endsWith(".csv") ? records::writeCsv(table, path, {})
                                      : records::writeXlsx(table, path, {});
    }
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(path) + " 无法写入"), qPrintable(error));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the export of yesterday"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
}

// A search of 5,000 receipts is written on a thread of its own (the window live, a progress
// dialog shown): every row in the grid's order with its values and its status, a receipt the
// grid shows as void marked so; a receipt printed meanwhile is not among them.
void TestDayReport::largeSearchExportsOnAThreadOfItsOwn() {
    // A recursive query adds 5000 receipts whose amounts step by quarters ((i%100)/4.0), and
    // receipt 0000002500 is voided. A receipt added after the query opens must not be exported.
    ReceiptFixture f;
    rawBulkExec(f.storePath(),
                "with recursive n(i) as (select 1 union all select i+1 from n where "
                "i<5000) insert into tmz(num,name,operdate,zyf,hj) select printf('%010d',i),"
                "'N'||i,'2016-07-06',(i%100)/4.0,(i%100)/4.0 from n");
    rawExec(f.storePath(), "insert into tvoid(itype,receipt,num,reason,voided) select 0,id,num,"
                           "'x','2016-07-06 10:00:00' from tmz where num='0000002500'");
    f.choosePage(2);
    f.click("btnmzquery");
    auto* query = f.window->findChild<store::StoreQuery*>("adomz");
    // Polls while processing events until the search has opened.
    QTRY_VERIFY(query->isOpen());
    rawExec(f.storePath(), "insert into tmz(num,name,operdate,hj) values('0000005001','新',"
                           "'2016-07-06',1)");

    const QString csv = f.path("all.csv");
    f.answerer->chooseFile(csv);
    f.click("btnmzexport");
    QCOMPARE(f.answerer->texts().last(), QStringLiteral("已导出 5000 行到 %1").arg(csv));
    const QStringList lines = readCsv(csv).split("\r\n");
    // 5002 lines: the titles, 5000 rows and the empty text after the last CRLF.
    QCOMPARE(lines.size(), 5002);
    for (int row = 0; row < 5000; ++row) {
        // The grid lists numbers descending, so row 0 is receipt 5000. For i = 4999, 99·25/100.0
        // gives "24.75".
        const int i = 5000 - row;
        const QString start = QStringLiteral("%1,N%2,2016-07-06,%3,")
                                  .arg(i, 10, 10, QLatin1Char('0'))
                                  .arg(i)
                                  .arg(QString::number((i % 100) * 25 / 100.0, 'f', 2));
        QVERIFY2(lines[row + 1].startsWith(start), qPrintable(lines[row + 1] + " / " + start));
        // Only receipt 2500 carries the void status at the end of its line.
        QCOMPARE(lines[row + 1].endsWith(QStringLiteral(",作废")), i == 2500);
    }
}

void TestDayReport::searchExportsBothFormats() {
    ReceiptFixture f;
    // The name with a comma and quotes tests CSV quoting. Receipt 2 of kind 1 is voided below.
    rawExec(f.storePath(), "insert into tzy(num,zyh,name,zyrq,cyrq,zyts,cwf,hj,zffs,jsrq) values"
                           "('0000000001','Z1','张, \"三\"','2016-07-01','2016-07-06',5,12.5,12.5,"
                           "'现金','2016-07-06'),('0000000002','Z2','李四','2016-07-02',"
                           "'2016-07-06',4,3,3,'医保','2016-07-06')");
    rawExec(f.storePath(), "insert into tvoid(itype,receipt,num,reason,voided) "
                           "values(1,2,'0000000002','x','2016-07-06 10:00:00')");
    f.choosePage(3);
    f.click("btnzyquery");

    const QString csv = f.path("out.csv");
    f.answerer->chooseFile(csv);
    f.click("btnzyexport");
    QCOMPARE(f.answerer->texts().last(), QStringLiteral("已导出 2 行到 %1").arg(csv));
    const QStringList lines = readCsv(csv).split("\r\n");
    QVERIFY(lines.first().startsWith(QStringLiteral("NO,住院号,姓名,单位,住院日期")));
    QVERIFY(lines.first().endsWith(QStringLiteral(",结算员,收款员,打印时间,状态")));
    // Receipt 2 comes first in descending order; its unit is empty and its amount of 3 is written
    // as 3.00.
    QVERIFY2(lines[1].startsWith(QStringLiteral("0000000002,Z2,李四,,2016-07-02,2016-07-06,4,"
                                                "3.00,")),
             qPrintable(lines[1]));
    QVERIFY(lines[1].endsWith(QStringLiteral(",作废")));
    // The name is quoted with its inner quotes doubled.
    QVERIFY2(lines[2].startsWith(QStringLiteral("0000000001,Z1,\"张, \"\"三\"\"\",,")),
             qPrintable(lines[2]));
    QCOMPARE(lines.size(), 4); // the titles, two rows and the empty text after the last CRLF

    const QString xlsx = f.path("out.xlsx");
    f.answerer->chooseFile(xlsx);
    f.click("btnzyexport");
    QCOMPARE(f.answerer->texts().last(), QStringLiteral("已导出 2 行到 %1").arg(xlsx));
    // unzip must be on the PATH. It prints the first sheet's XML from the workbook archive.
    QProcess unzip;
    unzip.start("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    QVERIFY2(unzip.waitForFinished(), "unzip is needed to read the workbook back");
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    QVERIFY(sheet.contains(QStringLiteral("<t>住院号</t>")));
    // Either form of the text element is accepted; both keep the name's comma and quotes.
    QVERIFY(sheet.contains(QStringLiteral("<t xml:space=\"preserve\">张, &quot;三&quot;</t>")) ||
            sheet.contains(QStringLiteral("<t>张, \"三\"</t>")));
    // The amount 12.5 as a number, the admission date 2016-07-01 as Excel's day 42552.
    QVERIFY2(sheet.contains(QStringLiteral("<v>12.5</v>")), qPrintable(sheet.left(2000)));
    QVERIFY(sheet.contains(QStringLiteral("<v>42552</v>")));
    unzip.start("unzip", {"-p", xlsx, "xl/styles.xml"});
    QVERIFY(unzip.waitForFinished());
    const QString styles = QString::fromUtf8(unzip.readAllStandardOutput());
    // The styles must hold a bold font and a two-decimal number format.
    QVERIFY(styles.contains(QStringLiteral("<b/>")));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"0.00\"")));
}

// QTEST_MAIN provides main(). Including the moc output is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestDayReport)
#include "test_dayreport.moc"
