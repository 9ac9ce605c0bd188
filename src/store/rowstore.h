#pragma once

#include "amounts/money.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// The rows of a query result kept compactly, close to the size of the values themselves.
//
// Each row is a run of bytes in one of a few large chunks: per value one tag byte and its
// payload. A text of up to 239 bytes is its length as the tag and its UTF-8 bytes; a longer
// one a tag, a four-byte length and its bytes; a null the tag alone; a real either the
// number of cents it holds exactly (a variable-length integer, one to three bytes for the
// amounts of receipts) or its eight bytes. Per row the store keeps a four-byte offset inside
// its chunk. Chunks are never moved once filled, so a growing result costs no copies, and at
// most one partly used chunk is spare.
class RowStore {
public:
    RowStore() = default;
    RowStore(RowStore&&) noexcept = default;
    RowStore& operator=(RowStore&&) noexcept = default;

    // Empties the store for rows of `columns` values and releases its memory.
    void reset(int columns);
    int columnCount() const { return m_columns; }
    qint64 rowCount() const { return qint64(m_rowOffsets.size()); }

    // Room for this many rows in all, when the count is known ahead (no regrowing).
    void reserveRows(qint64 rows);
    // Releases what the rows appended so far do not use; more rows may still follow.
    void finish();

    // Appends one row; `values` holds columnCount() texts, a null value as a null QString.
    void appendRow(const QString* values);

    // Appends one row value by value: beginRow, columnCount() values, then endRow.
    void beginRow() { m_row.clear(); }
    void appendValue(const char* utf8, std::size_t size, bool null);
    // A floating point value; its text is made only when asked for, the way SQLite writes a
    // real ("%!.15g").
    void appendReal(double value);
    void endRow();

    QString text(qint64 row, int column) const;
    // The same as UTF-8 without a copy: a view into the store, or for a real its text written
    // into `scratch`. Empty for a null value.
    std::string_view utf8(qint64 row, int column, std::string& scratch) const;
    // A real kept in binary, or nothing for any other value.
    std::optional<double> real(qint64 row, int column) const;
    // An amount as exact money (ten-thousandths of a yuan): a real the store keeps as whole
    // cents without any text made; any other value as its text reads (amounts::ParseAmount: 0
    // for a null or a text that is no amount).
    amounts::Money money(qint64 row, int column) const;
    bool isNull(qint64 row, int column) const;

    // The memory the store holds for its rows.
    std::size_t bytesUsed() const;

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
        qint64 firstRow = 0;
    };
    struct Value {
        bool null = true;
        bool isReal = false;
        bool inCents = false; // a real kept as its whole cents, `cents`
        std::int64_t cents = 0;
        std::string_view bytes;
        double real = 0;
    };
    Value locate(qint64 row, int column) const;
    const char* rowBytes(qint64 row) const;
    void trimLastChunk();

    int m_columns = 0;
    std::vector<Chunk> m_chunks;
    std::vector<std::uint32_t> m_rowOffsets; // each row's start inside its chunk
    std::string m_row;                       // the row being appended
};

} // namespace store
