/*
 * Writes an ExportTable as a CSV file or an Excel workbook. Both writers fetch cells one row at a
 * time through table.cell, passing a scratch string that the returned cell's text may point into.
 * Every 4096 rows they call progress and stop when it returns false. Output goes to a file beside
 * the target, which takes the target's place only when writing has succeeded. The CSV writer emits
 * UTF-8 with a byte order mark, CRLF line ends, quoting, a leading apostrophe against formulas,
 * and amounts with two decimals. The xlsx writer calls the runtime-loaded xlsxwriter functions in
 * constant-memory mode and writes typed cells by column kind, falling back to strings, then reads
 * the workbook back before renaming it.
 */
#include "records/tableexport.h"

#include "amounts/money.h"
#include "records/workbookcheck.h"
#include "records/xlsxlibrary.h"
#include "store/storedvalues.h"
#include "widgets/wholefile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <optional>

namespace records {

namespace {

// Progress is reported after rows 4096, 8192 and so on.
constexpr qint64 progressEvery = 4096;

// Used only by the xlsx writer once the workbook is closed; it deletes the partial file.
QString stopped(const QString& path) {
    QFile::remove(path);
    return QStringLiteral("导出已取消");
}

bool needsQuotes(std::string_view text) {
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

// A text a spreadsheet would take for a formula (=, +, -, @) or that it would trim (a tab or
// a carriage return first).
bool readsAsFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Quotes are doubled inside a quoted field, and the apostrophe goes inside the quotes. For example
// a"b becomes "a""b", and =1,2 becomes "'=1,2".
void appendCsvField(QByteArray& out, std::string_view text) {
    // A leading apostrophe has a spreadsheet show such a text as it stands.
    const bool formula = readsAsFormula(text);
    if (!needsQuotes(text)) {
        if (formula)
            out += '\'';
        out.append(text.data(), qsizetype(text.size()));
        return;
    }
    out += '"';
    if (formula)
        out += '\'';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// An amount with two decimals: a text of that form as it stands, any other read exactly.
void appendAmount(QByteArray& out, std::string_view text) {
    // Two decimals means only digits and a point, with the first point three places from the end:
    // "12.50" is written as it stands, "12.5" is parsed and reformatted, and text that does not
    // parse goes out as an ordinary quoted field.
    const std::size_t point = text.find('.');
    const bool twoDecimals = point != std::string_view::npos && point + 3 == text.size() &&
                             text.find_first_not_of("0123456789.") == std::string_view::npos;
    if (twoDecimals || text.empty()) {
        out.append(text.data(), qsizetype(text.size()));
        return;
    }
    if (const std::optional<amounts::Money> amount = amounts::TryParseAmount(text))
        out += amounts::FormatAmount(*amount);
    else
        appendCsvField(out, text);
}

// A numeric cell is rounded to cents, e.g. 3.14159 → 314.159 → 314 → 3.14. A text cell is parsed
// as Money and divided by unitsPerYuan.
std::optional<double> amountNumber(const ExportCell& cell) {
    if (cell.number) // two decimals, as it prints
        return std::round(*cell.number * 100) / 100;
    if (const std::optional<amounts::Money> amount = amounts::TryParseAmount(cell.text))
        return double(*amount) / amounts::unitsPerYuan;
    return std::nullopt;
}

std::optional<lxw_datetime> dateOf(std::string_view text) {
    // Only a 10-character text with dashes at positions 4 and 7 is tried against the stored date
    // pattern. Years before 1900 are refused because Excel date serials start in 1900, and such
    // cells fall back to text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const QDate day =
        QDate::fromString(QString::fromLatin1(text.data(), 10), store::storedDatePattern);
    if (!day.isValid() || day.year() < 1900)
        return std::nullopt;
    return lxw_datetime{day.year(), day.month(), day.day(), 0, 0, 0};
}

std::optional<double> wholeNumber(std::string_view text) {
    // At most 15 digits, which a double holds exactly. Leading zeros are lost, so "007" is written
    // as 7.
    if (text.empty() || text.size() > 15 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    double value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

// The returned cell points into scratch, so it stays valid only until scratch is next assigned.
ExportCell textCell(const QString& text, std::string& scratch) {
    scratch = text.toStdString();
    return {scratch, std::nullopt};
}

QString csvField(const QString& text) {
    QByteArray out;
    appendCsvField(out, text.toStdString());
    return QString::fromUtf8(out);
}

QString writeCsv(const ExportTable& table, const QString& path, const ExportProgress& progress) {
    widgets::WholeFile file(path);
    if (!file.open())
        return file.error();
    // The byte order mark lets spreadsheet programs read the file as UTF-8.
    QByteArray chunk("\xEF\xBB\xBF");
    std::string scratch;
    for (int c = 0; c < table.columns.size(); ++c) {
        if (c > 0)
            chunk += ',';
        appendCsvField(chunk, table.columns[c].title.toStdString());
    }
    chunk += "\r\n";
    for (qint64 row = 0; row < table.rows; ++row) {
        for (int c = 0; c < table.columns.size(); ++c) {
            if (c > 0)
                chunk += ',';
            const ExportCell cell = table.cell(row, c, scratch);
            if (table.columns[c].kind == ExportColumn::Amount)
                appendAmount(chunk, cell.text);
            else
                appendCsvField(chunk, cell.text);
        }
        chunk += "\r\n";
        // The buffer goes to the file each time it passes 1 MiB.
        if (chunk.size() > (1 << 20)) {
            if (!file.write(chunk))
                break; // named below; the file it would replace stays as it was
            chunk.clear();
        }
        if ((row + 1) % progressEvery == 0 && progress && !progress(row + 1)) {
            // The partial output is discarded and the existing target stays untouched.
            file.cancel();
            return QStringLiteral("导出已取消");
        }
    }
    file.write(chunk);
    // Renamed over the target only when every byte is on the disk.
    return file.commit();
}

QString writeXlsx(const ExportTable& table, const QString& path, const ExportProgress& progress) {
    // Checked before anything is created, with a message that points to CSV.
    if (table.rows > maximumXlsxRows)
        return QStringLiteral("结果有 %1 行，超过 Excel 工作表的上限 %2 行，请导出为 CSV")
            .arg(table.rows)
            .arg(maximumXlsxRows);
    // Written beside the target and renamed when complete, so no half workbook is left.
    const QString partial = path + QStringLiteral(".part");
    // Holds the library's temporary files. When it cannot be created, tmpdir stays null and the
    // library uses its own default.
    QTemporaryDir scratchDir;
    // Kept alive for the whole write, because options.tmpdir points into this buffer.
    QByteArray scratchPath = QFile::encodeName(scratchDir.path());
    QString loadError;
    const xlsx::Functions* x = xlsx::functions(&loadError);
    if (!x)
        return loadError;
    lxw_workbook_options options{};
    // Constant-memory mode flushes each row as it goes, so cells must be written row by row in
    // ascending order, as the loops below do.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratchDir.isValid() ? scratchPath.data() : nullptr;
    const QByteArray target = QFile::encodeName(partial);
    lxw_workbook* workbook = x->workbookNew(target.constData(), &options);
    if (!workbook)
        return QStringLiteral("%1 无法写入").arg(QDir::toNativeSeparators(path));
    lxw_worksheet* sheet = x->addWorksheet(workbook, nullptr);
    lxw_format* bold = x->addFormat(workbook);
    x->setBold(bold);
    lxw_format* money = x->addFormat(workbook);
    x->setNumberFormat(money, "0.00");
    lxw_format* date = x->addFormat(workbook);
    x->setNumberFormat(date, "yyyy-mm-dd");

    for (int c = 0; c < table.columns.size(); ++c) {
        const ExportColumn& column = table.columns[c];
        x->setColumn(sheet, lxw_col_t(c), lxw_col_t(c), column.width, nullptr);
        x->writeString(sheet, 0, lxw_col_t(c), column.title.toUtf8().constData(), bold);
    }
    // The header row stays in view while scrolling.
    x->freezePanes(sheet, 1, 0);
    std::string scratch;
    std::string text;
    for (qint64 row = 0; row < table.rows; ++row) {
        const lxw_row_t at = lxw_row_t(row + 1);
        for (int c = 0; c < table.columns.size(); ++c) {
            const ExportCell cell = table.cell(row, c, scratch);
            // A cell with neither text nor a number is left unwritten, not written as an empty
            // string.
            if (cell.text.empty() && !cell.number)
                continue;
            const lxw_col_t col = lxw_col_t(c);
            // A typed write moves on to the next cell; a value the column's kind cannot take
            // breaks out of the switch and is written as text.
            switch (table.columns[c].kind) {
            case ExportColumn::Amount:
                if (const std::optional<double> amount = amountNumber(cell)) {
                    x->writeNumber(sheet, at, col, *amount, money);
                    continue;
                }
                break;
            case ExportColumn::Date:
                if (std::optional<lxw_datetime> day = dateOf(cell.text)) {
                    x->writeDatetime(sheet, at, col, &*day, date);
                    continue;
                }
                break;
            case ExportColumn::Number:
                if (const std::optional<double> number = wholeNumber(cell.text)) {
                    x->writeNumber(sheet, at, col, *number, nullptr);
                    continue;
                }
                break;
            case ExportColumn::Text:
                break;
            }
            // Copied into a std::string to obtain the NUL-terminated text that writeString needs.
            text.assign(cell.text);
            x->writeString(sheet, at, col, text.c_str(), nullptr);
        }
        if ((row + 1) % progressEvery == 0 && progress && !progress(row + 1)) {
            // The workbook is closed so the library releases the partial file before it is
            // removed.
            x->close(workbook);
            return stopped(partial);
        }
    }
    const lxw_error closed = x->close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        return QStringLiteral("%1 无法写入：%2")
            .arg(QDir::toNativeSeparators(path), QString::fromUtf8(x->errorText(closed)));
    }
    // The writer does not notice a disk that filled under its parts: the workbook is read back.
    if (const QString problem = workbookProblem(partial, table.rows + 1); !problem.isEmpty()) {
        QFile::remove(partial);
        return QStringLiteral("%1 无法写入：%2").arg(QDir::toNativeSeparators(path), problem);
    }
    // One step over the old file, which stays whole until then.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
        0) {
        QFile::remove(partial);
        return QStringLiteral("%1 无法写入").arg(QDir::toNativeSeparators(path));
    }
    return {};
}

} // namespace records
