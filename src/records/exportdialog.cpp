/*
 * Writes an export table to an .xlsx or .csv file the user chooses, with progress and cancelling.
 * A table that may be read on another thread is written on a worker thread while the GUI thread
 * runs an event loop and polls its progress with a timer; any other table is written on the GUI
 * thread with the progress callback pumping events. Both paths call the table's done hook after
 * writing and check its readError afterwards, discarding the file when rows could not be read.
 * dayReportTable turns report lines into such a table.
 */
#include "records/exportdialog.h"

#include "receipts/dayreport.h"
#include "widgets/dialogs.h"
#include "widgets/exportfolder.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace records {

namespace {

const QString xlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString csvFilter = QStringLiteral("CSV 文件 (*.csv)");

// Above this many rows an export shows its progress.
constexpr qint64 progressRows = 100000;

} // namespace

void exportTable(QWidget* parent, const ExportTable& table, const QString& name,
                 const QDate& today) {
    const QString proposed =
        QDir(widgets::exportFolder())
            .filePath(
                QStringLiteral("%1-%2.xlsx").arg(name, today.toString(QStringLiteral("yyyyMMdd"))));
    QString chosenFilter = xlsxFilter;
    QString path =
        widgets::chooseFileToSave(parent, QStringLiteral("导出"), proposed,
                                  xlsxFilter + QStringLiteral(";;") + csvFilter, &chosenFilter);
    if (path.isEmpty())
        return;
    // A typed .csv extension wins; with neither extension the chosen filter decides. So "日结" with
    // the CSV filter becomes "日结.csv", while "a.xlsx" stays an xlsx file whatever the filter.
    const bool csv =
        path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ||
        (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) && chosenFilter == csvFilter);
    if (!path.endsWith(csv ? QLatin1String(".csv") : QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");

    std::unique_ptr<QProgressDialog> dialog;
    // A table read on a thread of its own shows the dialog whatever its size: it keeps the
    // window's other controls still while the thread writes.
    if (table.rows > progressRows || table.anyThread) {
        dialog =
            std::make_unique<QProgressDialog>(QStringLiteral("正在导出 %1 行…").arg(table.rows),
                                              QStringLiteral("取消"), 0, 1000, parent);
        dialog->setObjectName(QStringLiteral("exportProgress"));
        dialog->setWindowTitle(QStringLiteral("导出"));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(0);
        dialog->setValue(0);
    }
    QString error;
    if (table.anyThread) {
        // Written on a thread of its own: the window stays live, the dialog shows how far it
        // got and "取消" stops it at the next few thousand rows.
        std::atomic<qint64> written{0};
        std::atomic<bool> stop{false};
        // The lambda captures locals by reference; they stay alive because the event loop runs
        // until the thread finishes and wait() joins it before this block ends.
        QThread* writer = QThread::create([&] {
            const ExportProgress progress = [&](qint64 rows) {
                written = rows;
                // Returning false stops the writer; an error while reading rows stops it as well
                // as "取消" does.
                return !stop.load() && !(table.readError && !table.readError().isEmpty());
            };
            error = csv ? writeCsv(table, path, progress) : writeXlsx(table, path, progress);
            if (table.done)
                table.done();
        });
        QEventLoop waiting;
        QObject::connect(writer, &QThread::finished, &waiting, &QEventLoop::quit);
        QTimer tick;
        tick.setInterval(100);
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            // Progress is scaled to 0–1000: 50,000 of 200,000 rows shows 250; the max with 1
            // avoids dividing by zero for an empty table.
            dialog->setValue(int(written.load() * 1000 / std::max<qint64>(1, table.rows)));
            if (dialog->wasCanceled())
                stop = true;
        });
        QObject::connect(dialog.get(), &QProgressDialog::canceled, &tick, [&] { stop = true; });
        tick.start();
        writer->start();
        waiting.exec();
        writer->wait();
        delete writer;
    } else {
        // Small tables get no dialog and are never stopped; otherwise events are processed here so
        // the dialog repaints and its cancel button can be pressed.
        const ExportProgress progress = [&dialog, &table](qint64 written) {
            if (!dialog)
                return true;
            dialog->setValue(int(written * 1000 / std::max<qint64>(1, table.rows)));
            QApplication::processEvents();
            return !dialog->wasCanceled() && !(table.readError && !table.readError().isEmpty());
        };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        error = csv ? writeCsv(table, path, progress) : writeXlsx(table, path, progress);
        QApplication::restoreOverrideCursor();
        if (table.done)
            table.done();
    }
    dialog.reset();
    if (const QString unread = table.readError ? table.readError() : QString(); !unread.isEmpty()) {
        // Rows that could not be read are no export: nothing of it is kept.
        if (error.isEmpty())
            QFile::remove(path);
        error = QStringLiteral("读取收据失败：%1").arg(unread);
    }
    // The folder is remembered only for a successful export.
    if (error.isEmpty())
        widgets::rememberExportFolder(path);
    widgets::showMessage(error.isEmpty() ? QStringLiteral("已导出 %1 行到 %2")
                                               .arg(table.rows)
                                               .arg(QDir::toNativeSeparators(path))
                                         : QStringLiteral("导出失败：%1").arg(error));
}

// The lines are copied into the cell function, so the table stays usable after the report is gone.
// Headings are bracketed, and each line's value goes into the amount column or the text column
// according to whether it is an amount, leaving the other empty.
ExportTable dayReportTable(const receipts::DayReport& report) {
    const QList<receipts::ReportLine> lines = receipts::reportLines(report);
    ExportTable table;
    table.columns = {{QStringLiteral("项目"), ExportColumn::Text, 22},
                     {QStringLiteral("数值"), ExportColumn::Text, 28},
                     {QStringLiteral("金额"), ExportColumn::Amount, 16}};
    table.rows = lines.size();
    table.cell = [lines](qint64 row, int column, std::string& scratch) {
        const receipts::ReportLine& line = lines[row];
        switch (column) {
        case 0:
            return textCell(
                line.heading ? QStringLiteral("【%1】").arg(line.caption) : line.caption, scratch);
        case 1:
            return textCell(line.amount ? QString() : line.value, scratch);
        default:
            return textCell(line.amount ? line.value : QString(), scratch);
        }
    };
    return table;
}

} // namespace records
