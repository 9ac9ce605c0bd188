// Measures the receipt searches on stores of 10,000, 100,000 and 1,000,000 receipts of each
// kind: time to the first rows with the exact count, time to the full result, and memory, for
// the empty filter and for a name filter; beside them the floors: the time SQLite itself (its
// C interface, no Qt) needs to step the same statement to its end and to count its rows
// without the final ORDER BY, and the size of the values it hands out. Prints a table with
// each figure's ratio to its floor.
//
//   build/bench/bench_search [largest-size]
#include "memory.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "records/resultmodel.h"
#include "records/searchpage.h"
#include "records/searchstatement.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

QString randomName(QRandomGenerator& rng) {
    static const QStringList surnames =
        QStringLiteral("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 "
                       "许 韩 冯 邓 曹")
            .split(' ');
    static const QStringList given =
        QStringLiteral(
            "伟 芳 娜 秀英 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀兰 霞 平 刚 桂英 建华 国强")
            .split(' ');
    QString name =
        surnames[int(rng.bounded(surnames.size()))] + given[int(rng.bounded(given.size()))];
    if (rng.bounded(3) == 0)
        name += given[int(rng.bounded(given.size()))];
    return name;
}

QString randomAmount(QRandomGenerator& rng, int maxYuan) {
    if (rng.bounded(3) == 0)
        return QStringLiteral("0.00");
    return QStringLiteral("%1.%2")
        .arg(rng.bounded(maxYuan))
        .arg(rng.bounded(100), 2, 10, QLatin1Char('0'));
}

QString randomDate(QRandomGenerator& rng) {
    return QDate(2016, 1, 1).addDays(rng.bounded(3650)).toString("yyyy-MM-dd");
}

void fillStore(const QString& path, int outpatients, int inpatients) {
    {
        store::ReceiptConnection con(store::StoreLocation::sqliteFile(path));
        con.open();
        QSqlDatabase db = con.database();
        QRandomGenerator rng(42);
        db.transaction();
        QSqlQuery mz(db);
        mz.prepare("insert into tmz(num,name,operdate,zyf,xyf,tszxf,hyzjf,czzsf,ssf,qtf,hj) "
                   "values(?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 1; i <= outpatients; ++i) {
            mz.addBindValue(QString::number(i).rightJustified(10, '0'));
            mz.addBindValue(randomName(rng));
            mz.addBindValue(randomDate(rng));
            double total = 0;
            for (int f = 0; f < 7; ++f) {
                const QString amount = randomAmount(rng, 500);
                total += amount.toDouble();
                mz.addBindValue(amount.toDouble());
            }
            mz.addBindValue(QString::number(total, 'f', 2).toDouble());
            mz.exec();
        }
        QSqlQuery zy(db);
        zy.prepare("insert into tzy(num,zyh,name,dw,zyrq,cyrq,zyts,cwf,xyf,zcy,zcaoy,jcf,zlf,fsf,"
                   "ssf,hyf,sxf,syf,zhenlf,hlf,qtzl,hj,ysk,yjk,ytk,zffs,jsrq,jsy) values(" +
                   QString("?,").repeated(27) + "?)");
        for (int i = 1; i <= inpatients; ++i) {
            zy.addBindValue(QString::number(i).rightJustified(10, '0'));
            zy.addBindValue(QStringLiteral("Z%1").arg(100000 + i));
            zy.addBindValue(randomName(rng));
            zy.addBindValue(QStringLiteral("第%1机械厂").arg(rng.bounded(50)));
            const QString in = randomDate(rng);
            zy.addBindValue(in);
            zy.addBindValue(QDate::fromString(in, "yyyy-MM-dd")
                                .addDays(rng.bounded(30))
                                .toString("yyyy-MM-dd"));
            zy.addBindValue(int(rng.bounded(30)));
            double total = 0;
            for (int f = 0; f < 14; ++f) {
                const QString amount = randomAmount(rng, 2000);
                total += amount.toDouble();
                zy.addBindValue(amount.toDouble());
            }
            zy.addBindValue(QString::number(total, 'f', 2).toDouble());
            zy.addBindValue(5000.0);
            zy.addBindValue(QString::number(total, 'f', 2).toDouble());
            zy.addBindValue(5000.0 > total ? 5000.0 - total : 0.0);
            zy.addBindValue(QStringLiteral("现金"));
            zy.addBindValue(randomDate(rng));
            zy.addBindValue(randomName(rng));
            zy.exec();
        }
        db.commit();
    }
}

struct Figures {
    double firstMs, fullMs, stepMs, countMs, rowStoreMb, nativeMb, rssMb;
    qint64 rows;
};

// The statement without its final ORDER BY: what the count of the first screen runs.
QString withoutFinalOrder(QString statement) {
    static const QRegularExpression finalOrder(QStringLiteral(R"(\s+order\s+by\s+[^()]*$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    return statement.remove(finalOrder);
}

// SQLite alone, through its own interface (no Qt): the time to step the statement to its
// end reading no value, the size of its values as SQLite hands them out (a text or an integer
// as its text's bytes, a real as its eight bytes), and the time to count its rows.
void sqliteFloor(const QString& path, const QString& statement, Figures& figures) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto prepare = [&](const QString& text) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &s, nullptr);
        return s;
    };
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* step = prepare(statement);
    while (sqlite3_step(step) == SQLITE_ROW) {
    }
    sqlite3_finalize(step);
    figures.stepMs = clock.nsecsElapsed() / 1e6;

    sqlite3_stmt* values = prepare(statement);
    double bytes = 0;
    const int columns = sqlite3_column_count(values);
    while (sqlite3_step(values) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            const int type = sqlite3_column_type(values, c);
            bytes += type == SQLITE_FLOAT  ? 8
                     : type == SQLITE_NULL ? 0
                                           : sqlite3_column_bytes(values, c);
        }
    sqlite3_finalize(values);
    figures.nativeMb = bytes / (1024.0 * 1024.0);

    clock.restart();
    sqlite3_stmt* count = prepare("select count(*) from (" + withoutFinalOrder(statement) + ")");
    sqlite3_step(count);
    sqlite3_finalize(count);
    figures.countMs = clock.nsecsElapsed() / 1e6;
    sqlite3_close(db);
}

Figures measure(const QString& path, store::ReceiptConnection& con,
                const receipts::ReceiptKind& kind, const QString& filter) {
    Figures figures{};
    const double rssBefore = memoryMb("VmRSS:");
    // As the search page runs it: windowed, the count from the totals.
    store::StoreQuery query("adomz", &con);
    const QString statement = records::setUpSearch(query, kind, filter, con.dialect());
    sqliteFloor(path, statement, figures);
    records::ResultModel model(&query, records::gridColumns(kind));
    QElapsedTimer clock;
    clock.start();
    store::runSql(query, con, statement, false);
    query.waitOpened();
    figures.rows = query.rowCount();
    // The first screen of the grid: 20 rows of every column.
    for (int r = 0; r < std::min(20, model.rowCount()); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            model.index(r, c).data();
    figures.firstMs = clock.nsecsElapsed() / 1e6;
    query.finishFetch();
    figures.fullMs = clock.nsecsElapsed() / 1e6;
    figures.rowStoreMb = query.bytesUsed() / (1024.0 * 1024.0);
    figures.rssMb = memoryMb("VmRSS:") - rssBefore;
    return figures;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int largest = argc > 1 ? QString(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;

    std::printf("%-9s %-10s %-6s %9s %9s %9s %6s %9s %9s %6s %8s %9s %6s %7s\n", "receipts", "kind",
                "filter", "rows", "first ms", "count ms", "ratio", "full ms", "step ms", "ratio",
                "rows MB", "native MB", "ratio", "RSS MB");
    for (int size : {10000, 100000, 1000000}) {
        if (size > largest)
            break;
        const QString path = dir.filePath(QStringLiteral("store-%1.db").arg(size));
        QElapsedTimer build;
        build.start();
        fillStore(path, size, size);
        std::fprintf(stderr, "built %d + %d receipts in %.1f s\n", size, size,
                     build.elapsed() / 1000.0);
        store::ReceiptConnection con(store::StoreLocation::sqliteFile(path));
        con.open();
        const QString name = records::filterClause(" and name like ", QStringLiteral("张"));
        struct Case {
            const char* kind;
            const char* filter;
            const receipts::ReceiptKind& receiptKind;
            QString filterPart;
        } cases[] = {
            {"outpatient", "none", receipts::outpatientKind(), QString()},
            {"outpatient", "name", receipts::outpatientKind(), name},
            {"inpatient", "none", receipts::inpatientKind(), QString()},
            {"inpatient", "name", receipts::inpatientKind(), name},
        };
        for (const Case& c : cases) {
            const Figures f = measure(path, con, c.receiptKind, c.filterPart);
            std::printf("%-9d %-10s %-6s %9lld %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %8.1f %9.1f "
                        "%6.2f %7.1f\n",
                        size, c.kind, c.filter, f.rows, f.firstMs, f.countMs, f.firstMs / f.countMs,
                        f.fullMs, f.stepMs, f.fullMs / f.stepMs, f.rowStoreMb, f.nativeMb,
                        f.rowStoreMb / f.nativeMb, f.rssMb);
            std::fflush(stdout);
        }
    }
    std::printf("peak RSS of the run: %.1f MB\n", memoryMb("VmHWM:"));
    return 0;
}
