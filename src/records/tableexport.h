#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace records {

// A table to export: its columns and its rows, read one cell at a time in row order.
struct ExportColumn {
    enum Kind {
        Text,   // written as text
        Amount, // a money amount: a number with two decimals
        Date,   // "yyyy-MM-dd": a date
        Number, // a whole number
    };
    QString title;
    Kind kind = Text;
    int width = 12; // in characters
};

// One cell: its text in UTF-8 as the store holds it (an amount in any of its number forms),
// and for a value the store keeps as a binary number, that number.
struct ExportCell {
    std::string_view text;
    std::optional<double> number;
};

struct ExportTable {
    QList<ExportColumn> columns;
    qint64 rows = 0;
    // A cell, read in row order; its text may be written into `scratch`.
    std::function<ExportCell(qint64 row, int column, std::string& scratch)> cell;
    // Whether `cell` may be read on a thread of its own (it touches nothing of the window's);
    // `done` is then called on that thread when the last cell was read (it lets go of what
    // the reading opened there).
    bool anyThread = false;
    std::function<void()> done;
    // Why a cell could not be read (the store went away part way), once one could not: the
    // export then stops and its file is not kept. Empty while every cell was read.
    std::function<QString()> readError;
};

// A cell of a text the caller has: kept in `scratch`.
ExportCell textCell(const QString& text, std::string& scratch);

// Told every few thousand rows how many are written; returns false to stop.
using ExportProgress = std::function<bool(qint64 written)>;

// The most rows an .xlsx sheet holds below its title row.
inline constexpr qint64 maximumXlsxRows = 1048575;

// Writes the table as CSV: UTF-8 with a byte-order mark, so that spreadsheet programs read
// the Chinese; fields quoted as RFC 4180 asks (commas, quotes, line breaks), lines ended with
// CRLF; amounts with two decimals; a text a spreadsheet would take for a formula (first
// character =, +, -, @, a tab or a carriage return) with a leading apostrophe. The file is
// written beside the target and renamed over it only when complete. Returns the reason in
// Chinese, naming the file, when it cannot be written (a file it would replace is then kept
// as it was); the empty text when it is; a stopped export leaves no file.
QString writeCsv(const ExportTable& table, const QString& path, const ExportProgress& progress);

// Writes the table as an .xlsx workbook of one sheet: the titles bold, amounts as numbers
// shown with two decimals, dates as dates, columns sized, every other cell a text (never a
// formula). Same results as writeCsv.
QString writeXlsx(const ExportTable& table, const QString& path, const ExportProgress& progress);

// A CSV field as writeCsv writes a text.
QString csvField(const QString& text);

} // namespace records
