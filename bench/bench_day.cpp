// Measures the cashier's day on a store of a million receipts of each kind: the day report
// over one day and over every day, and the export of a search's whole result (every row,
// fetched as the grid fetches it) to .xlsx and to CSV; beside them SQLite stepping the same
// statements to their end (the floor).
//
//   build/bench/bench_day [receipts-of-each-kind]
#include "bulkfill.h"
#include "receipts/dayreport.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "records/resultmodel.h"
#include "records/searchpage.h"
#include "records/searchstatement.h"
#include "records/tableexport.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Fills both receipt tables with `receipts` rows each through recursive counting statements, then
// voids every inpatient receipt whose id is a multiple of 1000. Days cycle over 3650 days from
// 2016-01-01: i=3651 gives 3651%3650=1, so 2016-01-02. Outpatient hj is the sum of its fee
// columns: (i%500)+0.25+12.5+0+3+4+5+6 = (i%500)+30.75.
void fill(store::ReceiptConnection& connection, int receipts) {
    bulkFill(
        connection.database(), store::Dialect::Sqlite,
        {QStringLiteral(
             "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
             "insert into tmz(num,name,operdate,zyf,xyf,tszxf,hyzjf,czzsf,ssf,qtf,hj) "
             "select printf('%010d',i),'姓名'||(i%997),date('2016-01-01',(i%3650)||' days'),"
             "(i%500)+0.25,12.5,0,3,4,5,6,(i%500)+30.75 from n")
             .arg(receipts),
         QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                        "insert into tzy(num,zyh,name,dw,zyrq,cyrq,zyts,cwf,xyf,zcy,zcaoy,jcf,zlf,"
                        "fsf,ssf,hyf,sxf,syf,zhenlf,hlf,qtzl,hj,ysk,yjk,ytk,zffs,jsrq,jsy) select "
                        "printf('%010d',i),'Z'||i,'姓名'||(i%997),'第'||(i%50)||'机械厂',"
                        "'2016-07-01','2016-07-06',5,i%500,12.5,0,0,3,4,5,6,7,8,9,10.25,11,12,"
                        "(i%500)+103.75,5000,(i%500)+103.75,4896.25-(i%500),"
                        "case i%3 when 0 then '现金' when 1 then '医保' else '银行卡' end,"
                        "date('2016-01-01',(i%3650)||' days'),'王五' from n")
             .arg(receipts),
         QStringLiteral("insert into tvoid(itype,receipt,num,reason,voided) select 1,id,num,"
                        "'bench','2016-01-01 00:00:00' from tzy where id%1000=0")});
}

// The floor for a statement: a forward-only query stepped to its end without reading any value.
// The time includes preparing and running the statement, not just the stepping.
double stepMs(store::ReceiptConnection& connection, const QString& statement) {
    QElapsedTimer clock;
    clock.start();
    QSqlQuery raw(connection.database());
    raw.setForwardOnly(true);
    raw.exec(statement);
    while (raw.next()) {
    }
    return clock.nsecsElapsed() / 1e6;
}

// Times the whole export path the program takes: opening the unfiltered search, wrapping it in the
// grid's model, and writing every row. A failed write is printed, but its time is still returned.
double exportMs(store::ReceiptConnection& connection, const receipts::ReceiptKind& kind,
                const QString& path, bool xlsx) {
    store::StoreQuery results("results", &connection);
    QElapsedTimer clock;
    clock.start();
    store::runSql(results, connection,
                  records::setUpSearch(results, kind, QString(), connection.dialect()), false);
    // The row count below is read only after this wait, so the export sees the search's whole
    // result.
    results.waitOpened();
    records::ResultModel model(&results, records::gridColumns(kind));
    records::ExportTable table;
    // Amount takes precedence over number when a column is both, and each column gets width 12.
    for (const records::GridColumn& column : model.columns())
        table.columns.append({column.title,
                              column.amount   ? records::ExportColumn::Amount
                              : column.number ? records::ExportColumn::Number
                                              : records::ExportColumn::Text,
                              12});
    table.rows = results.rowCount();
    // One scratch string is reused across every cell, so the model can hand back text without
    // building a new string per cell.
    table.cell = [&model](qint64 row, int column, std::string& scratch) {
        const auto [text, number] = model.storedValue(row, column, scratch);
        return records::ExportCell{text, number};
    };
    const QString error =
        xlsx ? records::writeXlsx(table, path, {}) : records::writeCsv(table, path, {});
    if (!error.isEmpty())
        std::printf("  export failed: %s\n", qPrintable(error));
    return clock.nsecsElapsed() / 1e6;
}

// libxlsxwriter alone writing as many cells of the same sorts (a number, a date or a string
// per column as the kind's columns hold), the floor of an .xlsx export.
double libraryOnlyMs(const receipts::ReceiptKind& kind, qint64 rows, const QString& path) {
    QElapsedTimer clock;
    clock.start();
    lxw_workbook_options options{};
    // Constant-memory mode makes libxlsxwriter write rows as they come instead of holding the
    // sheet, as a streamed export would.
    options.constant_memory = LXW_TRUE;
    const QByteArray target = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(target.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, "0.00");
    const QList<records::GridColumn> columns = records::gridColumns(kind);
    // Rows start at 1, leaving row 0 empty where an export puts its titles. Number columns get
    // 12.5+c in the "0.00" format; every other column gets the same string.
    for (qint64 row = 1; row <= rows; ++row)
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].number)
                worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(c), 12.5 + c, money);
            else
                worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(c), "姓名123", nullptr);
        }
    workbook_close(workbook);
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int receipts = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    store::ReceiptConnection connection(
        store::StoreLocation::sqliteFile(dir.filePath("receipts.db")));
    connection.open();
    fill(connection, receipts);
    std::printf("store of %d outpatient and %d inpatient receipts\n", receipts, receipts);

    // The fill's dates run from 2016-01-01 up to 3649 days later, in late 2025, so first..last
    // holds every receipt, while `day` holds about one 3650th of them.
    const QDate first(2016, 1, 1), day(2016, 6, 1), last(2026, 12, 31);
    for (const auto& [name, from, to] : {std::tuple{"day report, one day", day, day},
                                         std::tuple{"day report, every day", first, last}}) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        const receipts::DayReport report = receipts::computeDayReport(connection, from, to, &error);
        const double ms = clock.nsecsElapsed() / 1e6;
        // The floor reads each kind's rows in the range joined to their void marks. The dates
        // compare as text, which works because yyyy-MM-dd sorts in date order: '2016-06-01'
        // between '2016-06-01' and '2016-06-01' matches that one day.
        const QString floor = QStringLiteral(
            "select t.*, v.receipt from %1 t left join tvoid v on v.itype=%2 and v.receipt=t.id "
            "where t.%3 between '%4' and '%5'");
        double floorMs = 0;
        // The floor adds one full step per kind, summed so it stands beside a report that covers
        // every kind.
        for (const receipts::ReceiptKind* kind : receipts::receiptKinds())
            floorMs += stepMs(connection,
                              floor.arg(QLatin1String(kind->table))
                                  .arg(kind->itype)
                                  .arg(QLatin1String(kind->dayColumn), from.toString("yyyy-MM-dd"),
                                       to.toString("yyyy-MM-dd")));
        // Column 0 is the outpatient count and column 1 the inpatient count, in the order
        // receiptKinds() lists them.
        std::printf("%-36s %9.1f ms  (SQLite stepping its rows %8.1f ms, ratio %.2f)  %lld + %lld "
                    "receipts %s\n",
                    name, ms, floorMs, ms / floorMs,
                    report.kinds.empty() ? 0 : report.kinds[0].receipts,
                    report.kinds.empty() ? 0 : report.kinds[1].receipts, qPrintable(error));
    }
    for (const receipts::ReceiptKind* kind : receipts::receiptKinds()) {
        // An empty filter, so the floor steps the same unfiltered result the export writes.
        const QString statement =
            records::buildSearchStatement(receipts::searchStatementBase(*kind), {});
        const double floorMs = stepMs(connection, statement);
        // The cell count is rows × grid columns, widened to 64 bits: 1,000,000 × 20 columns would
        // be 20,000,000 cells.
        std::printf("libxlsxwriter alone, %s's %lld cells     %9.1f ms\n", kind->name,
                    qlonglong(receipts) * qlonglong(records::gridColumns(*kind).size()),
                    libraryOnlyMs(*kind, receipts, dir.filePath("alone.xlsx")));
        for (bool xlsx : {true, false}) {
            // Each kind writes to its own file, export-<itype>.xlsx or export-<itype>.csv, so its
            // size can be read after the write.
            const QString path = dir.filePath(
                QStringLiteral("export-%1.%2").arg(kind->itype).arg(xlsx ? "xlsx" : "csv"));
            const double ms = exportMs(connection, *kind, path, xlsx);
            std::printf("export %s, every row, %-5s %9.1f ms  (SQLite stepping %8.1f ms, ratio "
                        "%.2f)  %.1f MB\n",
                        kind->name, xlsx ? "xlsx" : "csv", ms, floorMs, ms / floorMs,
                        QFileInfo(path).size() / 1048576.0);
        }
    }
    return 0;
}
