/*
 * Packs result rows into tagged bytes inside a few large chunks and decodes single values on
 * demand. A row is built value by value in m_row; endRow copies it whole into the last chunk, or
 * into a new one, and records its offset. A read finds the row's chunk by binary search on each
 * chunk's first row, then walks the tags to reach the column. Reals that are exact cents are
 * stored as a zigzag variable-length integer, so money() can use them without making any text.
 * finish() trims the spare room but still allows more rows to be appended.
 */
#include "store/rowstore.h"

#include "store/varint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace store {

namespace {

// Tags below this are the length of a short text.
constexpr unsigned char longText = 240;
// The tags sit just above the short-text lengths of 0 to 239.
constexpr unsigned char nullValue = 241;
constexpr unsigned char rawReal = 242;
constexpr unsigned char centsReal = 243;

// 16 KiB for the first chunk; later chunks double in size up to 1 MiB.
constexpr std::size_t firstChunkBytes = 16 << 10;
constexpr std::size_t largestChunkBytes = 1 << 20;

// The whole number of cents a real holds exactly: dividing it by 100 gives back the very
// same double (so 0.29, which is no exact binary fraction, qualifies as 29 cents).
std::optional<std::int64_t> exactCents(double value) {
    const double scaled = value * 100;
    // The bound keeps the cents below 2^53, where every whole number is exact in a double.
    if (!std::isfinite(scaled) || std::abs(scaled) > 9.0e15)
        return std::nullopt;
    // For example, 0.29 * 100 gives 28.999999999999996, which rounds to 29; 29 / 100 gives back
    // the same double, so the value is kept as 29 cents.
    const auto cents = std::int64_t(std::llround(scaled));
    const double back = double(cents) / 100;
    // The sign check rejects -0.0, which would otherwise come back as +0.0 and be stored as raw
    // bytes.
    if (back != value || std::signbit(back) != std::signbit(value))
        return std::nullopt;
    return cents;
}

// Small magnitudes of either sign become small unsigned numbers: 0 to 0, -1 to 1, 1 to 2, -2 to 3.
// This keeps the varint short for negative amounts.
std::uint64_t zigzag(std::int64_t v) {
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}

std::int64_t unzigzag(std::uint64_t v) {
    return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
}

// Steps over one value.
void skipValue(const char*& p) {
    // A null tag has no payload, so none of the branches moves p for it.
    const auto tag = static_cast<unsigned char>(*p++);
    if (tag < longText) {
        p += tag;
    } else if (tag == longText) {
        std::uint32_t size;
        std::memcpy(&size, p, sizeof size);
        p += sizeof size + size;
    } else if (tag == rawReal) {
        p += sizeof(double);
    } else if (tag == centsReal) {
        getVarint(p);
    }
}

} // namespace

void RowStore::reset(int columns) {
    m_columns = columns;
    // Swapping with empty containers frees their capacity, which clear() would keep.
    std::vector<Chunk>().swap(m_chunks);
    std::vector<std::uint32_t>().swap(m_rowOffsets);
    std::string().swap(m_row);
}

void RowStore::reserveRows(qint64 rows) {
    // The reservation only ever grows.
    if (rows > qint64(m_rowOffsets.capacity()))
        m_rowOffsets.reserve(std::size_t(rows));
}

void RowStore::trimLastChunk() {
    if (m_chunks.empty())
        return;
    Chunk& last = m_chunks.back();
    if (last.capacity == last.size)
        return;
    // The buffer holds at least one byte, so even an empty chunk still owns one.
    const std::size_t size = std::max<std::size_t>(last.size, 1);
    auto exact = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(exact.get(), last.bytes.get(), last.size);
    last.bytes = std::move(exact);
    last.capacity = size;
}

void RowStore::finish() {
    if (m_rowOffsets.capacity() > m_rowOffsets.size())
        m_rowOffsets.shrink_to_fit();
    trimLastChunk();
    // The row buffer is released here; a later append allocates it again.
    std::string().swap(m_row);
}

void RowStore::appendRow(const QString* values) {
    beginRow();
    for (int c = 0; c < m_columns; ++c) {
        // isNull tells a null value apart from an empty text, which is encoded with tag 0.
        const QByteArray utf8 = values[c].toUtf8();
        appendValue(utf8.constData(), std::size_t(utf8.size()), values[c].isNull());
    }
    endRow();
}

void RowStore::appendValue(const char* utf8, std::size_t size, bool null) {
    if (null) {
        m_row.push_back(char(nullValue));
    } else if (size < longText) {
        m_row.push_back(char(size));
        m_row.append(utf8, size);
    } else {
        m_row.push_back(char(longText));
        const auto length = std::uint32_t(size);
        m_row.append(reinterpret_cast<const char*>(&length), sizeof length);
        m_row.append(utf8, size);
    }
}

void RowStore::appendReal(double value) {
    // For example, 12.5 becomes 1250 cents, zigzags to 2500, and is written as a two-byte varint.
    if (const std::optional<std::int64_t> cents = exactCents(value)) {
        m_row.push_back(char(centsReal));
        putVarint(m_row, zigzag(*cents));
    } else {
        m_row.push_back(char(rawReal));
        m_row.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
}

void RowStore::endRow() {
    const std::size_t size = m_row.size();
    if (m_chunks.empty() || m_chunks.back().capacity - m_chunks.back().size < size) {
        // A new chunk, twice the last up to a megabyte; a row larger than that has its own.
        // The chunk left behind gives back its spare room unless it is nearly full.
        if (!m_chunks.empty() &&
            m_chunks.back().capacity - m_chunks.back().size > m_chunks.back().capacity / 8)
            trimLastChunk();
        const std::size_t grown = m_chunks.empty()
                                      ? firstChunkBytes
                                      : std::min(m_chunks.back().capacity * 2, largestChunkBytes);
        Chunk chunk;
        // A row larger than the grown size gets a chunk of exactly its own size.
        chunk.capacity = std::max({grown, size, std::size_t(1)});
        chunk.bytes = std::make_unique_for_overwrite<char[]>(chunk.capacity);
        // rowCount() is still the index of the row being added, because its offset is pushed
        // below.
        chunk.firstRow = rowCount();
        m_chunks.push_back(std::move(chunk));
    }
    Chunk& chunk = m_chunks.back();
    std::memcpy(chunk.bytes.get() + chunk.size, m_row.data(), size);
    // The offset fits four bytes because a chunk is at most 1 MiB unless it holds a single larger
    // row.
    m_rowOffsets.push_back(std::uint32_t(chunk.size));
    chunk.size += size;
}

const char* RowStore::rowBytes(qint64 row) const {
    // upper_bound gives the first chunk that starts after the row, so the chunk before it holds
    // the row. locate() has already checked that the row exists.
    const auto chunk = std::upper_bound(m_chunks.begin(), m_chunks.end(), row,
                                        [](qint64 r, const Chunk& c) { return r < c.firstRow; });
    return std::prev(chunk)->bytes.get() + m_rowOffsets[std::size_t(row)];
}

RowStore::Value RowStore::locate(qint64 row, int column) const {
    Value value;
    // An out-of-range row or column reads as a null.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return value;
    const char* p = rowBytes(row);
    // Values have variable lengths, so reaching a column means stepping over every value before
    // it.
    for (int c = 0; c < column; ++c)
        skipValue(p);
    const auto tag = static_cast<unsigned char>(*p++);
    if (tag == nullValue)
        return value;
    value.null = false;
    if (tag < longText) {
        value.bytes = std::string_view(p, tag);
    } else if (tag == longText) {
        std::uint32_t size;
        std::memcpy(&size, p, sizeof size);
        value.bytes = std::string_view(p + sizeof size, size);
    } else if (tag == rawReal) {
        value.isReal = true;
        std::memcpy(&value.real, p, sizeof value.real);
    } else {
        value.isReal = true;
        value.inCents = true;
        value.cents = unzigzag(getVarint(p));
        value.real = double(value.cents) / 100;
    }
    return value;
}

amounts::Money RowStore::money(qint64 row, int column) const {
    const Value value = locate(row, column);
    // With ten-thousandths per yuan, 1250 cents becomes 1250 * 100 = 125000.
    if (value.inCents)
        return value.cents * (amounts::unitsPerYuan / 100);
    std::string scratch;
    return amounts::ParseAmount(utf8(row, column, scratch));
}

std::string_view RowStore::utf8(qint64 row, int column, std::string& scratch) const {
    const Value value = locate(row, column);
    if (value.null)
        return {};
    if (!value.isReal)
        return value.bytes;
    // A real is written the way SQLite writes it.
    char text[40];
    // SQLite's ! flag writes the real the way SQLite prints reals, so text matches what SQLite
    // itself shows.
    sqlite3_snprintf(int(sizeof text), text, "%!.15g", value.real);
    scratch.assign(text);
    return scratch;
}

QString RowStore::text(qint64 row, int column) const {
    std::string scratch;
    const std::string_view bytes = utf8(row, column, scratch);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::optional<double> RowStore::real(qint64 row, int column) const {
    const Value value = locate(row, column);
    // A text that holds a number still gives nothing here; only values stored through appendReal
    // do.
    if (value.null || !value.isReal)
        return std::nullopt;
    return value.real;
}

bool RowStore::isNull(qint64 row, int column) const {
    return locate(row, column).null;
}

std::size_t RowStore::bytesUsed() const {
    // The count includes each chunk's full capacity, spare room included, and the row buffer.
    std::size_t bytes = m_rowOffsets.capacity() * sizeof(std::uint32_t) +
                        m_chunks.capacity() * sizeof(Chunk) + m_row.capacity();
    for (const Chunk& chunk : m_chunks)
        bytes += chunk.capacity;
    return bytes;
}

} // namespace store
