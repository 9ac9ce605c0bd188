#include "records/tableexport.h"

#include "amounts/money.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <optional>
#include <xlsxwriter.h>

namespace records {

namespace {

constexpr qint64 progressEvery = 4096;

std::optional<amounts::Money> amountOf(const QString& text) {
    return amounts::TryParseAmount(text.toStdString());
}

QString stopped(const QString& path) {
    QFile::remove(path);
    return QStringLiteral("导出已取消");
}

} // namespace

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString writeCsv(const ExportTable& table, const QString& path, const ExportProgress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1 无法写入：%2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    QByteArray chunk("\xEF\xBB\xBF");
    auto line = [&chunk](const QStringList& fields) {
        chunk += fields.join(QLatin1Char(',')).toUtf8();
        chunk += "\r\n";
    };
    QStringList fields;
    for (const ExportColumn& column : table.columns)
        fields << csvField(column.title);
    line(fields);
    for (qint64 row = 0; row < table.rows; ++row) {
        fields.clear();
        for (int c = 0; c < table.columns.size(); ++c) {
            QString text = table.cell(row, c);
            if (table.columns[c].kind == ExportColumn::Amount)
                if (const std::optional<amounts::Money> amount = amountOf(text))
                    text = QString::fromStdString(amounts::FormatAmount(*amount));
            fields << csvField(text);
        }
        line(fields);
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
        if ((row + 1) % progressEvery == 0 && progress && !progress(row + 1)) {
            file.cancelWriting();
            return QStringLiteral("导出已取消");
        }
    }
    file.write(chunk);
    if (!file.commit())
        return QStringLiteral("%1 无法写入：%2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

QString writeXlsx(const ExportTable& table, const QString& path, const ExportProgress& progress) {
    if (table.rows > maximumXlsxRows)
        return QStringLiteral("结果有 %1 行，超过 Excel 工作表的上限 %2 行，请导出为 CSV")
            .arg(table.rows)
            .arg(maximumXlsxRows);
    // Written beside the target and renamed when complete, so no half workbook is left.
    const QString partial = path + QStringLiteral(".part");
    QTemporaryDir scratch;
    QByteArray scratchPath = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratch.isValid() ? scratchPath.data() : nullptr;
    const QByteArray target = QFile::encodeName(partial);
    lxw_workbook* workbook = workbook_new_opt(target.constData(), &options);
    if (!workbook)
        return QStringLiteral("%1 无法写入").arg(QDir::toNativeSeparators(path));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, "0.00");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");

    for (int c = 0; c < table.columns.size(); ++c) {
        const ExportColumn& column = table.columns[c];
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), column.width, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), column.title.toUtf8().constData(), bold);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    for (qint64 row = 0; row < table.rows; ++row) {
        const lxw_row_t at = lxw_row_t(row + 1);
        for (int c = 0; c < table.columns.size(); ++c) {
            const QString text = table.cell(row, c);
            if (text.isEmpty())
                continue;
            const lxw_col_t col = lxw_col_t(c);
            switch (table.columns[c].kind) {
            case ExportColumn::Amount:
                if (const std::optional<amounts::Money> amount = amountOf(text)) {
                    worksheet_write_number(sheet, at, col, double(*amount) / amounts::unitsPerYuan,
                                           money);
                    continue;
                }
                break;
            case ExportColumn::Date:
                if (const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
                    day.isValid() && day.year() >= 1900) {
                    lxw_datetime when{day.year(), day.month(), day.day(), 0, 0, 0};
                    worksheet_write_datetime(sheet, at, col, &when, date);
                    continue;
                }
                break;
            case ExportColumn::Number: {
                bool ok = false;
                const qint64 number = text.toLongLong(&ok);
                if (ok) {
                    worksheet_write_number(sheet, at, col, double(number), nullptr);
                    continue;
                }
                break;
            }
            case ExportColumn::Text:
                break;
            }
            worksheet_write_string(sheet, at, col, text.toUtf8().constData(), nullptr);
        }
        if ((row + 1) % progressEvery == 0 && progress && !progress(row + 1)) {
            workbook_close(workbook);
            return stopped(partial);
        }
    }
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        return QStringLiteral("%1 无法写入：%2")
            .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(closed)));
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return QStringLiteral("%1 无法写入").arg(QDir::toNativeSeparators(path));
    }
    return {};
}

} // namespace records
