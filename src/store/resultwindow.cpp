/*
 * Splits a rows statement around its %1 and serves result rows by position. A position's block is
 * found among at most heldBlocks held blocks, or read with one statement over up to blockRows
 * keys, whose returned rows are matched back to positions by the key in their last column. Reads
 * stamp each block with a rising use count, so the block used longest ago is the one replaced. The
 * column names come from the first statement run, whether from columns() or from a block read.
 */
#include "store/resultwindow.h"

#include "store/cursor.h"
#include "store/storeerror.h"

#include <algorithm>
#include <unordered_map>

namespace store {

ResultWindow::ResultWindow(const QString& rowsText) {
    const qsizetype marker = rowsText.indexOf(QLatin1String("%1"));
    if (marker < 0)
        throw StoreError(QStringLiteral("The rows statement of a window has no place for keys"));
    m_before = rowsText.left(marker);
    m_after = rowsText.mid(marker + 2);
}

const QStringList& ResultWindow::columns(const Reader& read) {
    // The names are read once; after that, any later statement is taken to give the same columns.
    if (!m_haveColumns) {
        // A statement over no key ("in (null)") still names the columns.
        std::unique_ptr<Cursor> cursor = read(rowsStatement(QStringLiteral("null")));
        m_columns = cursor->columns();
        // The last column is the key, which is not shown as a result column.
        if (!m_columns.isEmpty())
            m_columns.removeLast();
        m_haveColumns = true;
    }
    return m_columns;
}

std::pair<const RowStore*, qint64> ResultWindow::locate(qint64 row, const Reader& read) {
    // For row 600 and blocks of 256 rows, first is 600 - 88 = 512, and the row is at index 88
    // within its block.
    const qint64 first = row - row % blockRows;
    // A block read while its keys were still coming holds fewer rows than it may now: it is
    // read again.
    Block* block = nullptr;
    for (Block& b : m_blocks)
        if (b.first == first && std::size_t(row - first) < b.rowOf.size())
            block = &b;
    if (!block) {
        // Any short block with the same first is dropped first, so no two held blocks ever cover
        // the same rows.
        m_blocks.erase(std::remove_if(m_blocks.begin(), m_blocks.end(),
                                      [first](const Block& b) { return b.first == first; }),
                       m_blocks.end());
        block = &this->read(first, read);
    }
    // The rising count is what the eviction in read() compares.
    block->used = ++m_uses;
    // The value is -1 when no returned row carried this position's key.
    const int at = block->rowOf[std::size_t(row - first)];
    return at < 0 ? std::pair<const RowStore*, qint64>{nullptr, -1}
                  : std::pair<const RowStore*, qint64>{&block->rows, at};
}

ResultWindow::Block& ResultWindow::read(qint64 first, const Reader& reader) {
    // The block is cut off at the keys known so far, so a block at the tail may hold fewer than
    // blockRows rows.
    const qint64 end = std::min(m_keys.size(), first + blockRows);
    QString list;
    list.reserve(int(end - first) * 12);
    std::unordered_map<qint64, int> wanted;
    for (qint64 row = first; row < end; ++row) {
        const qint64 key = m_keys.at(row);
        wanted.emplace(key, int(row - first));
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += QString::number(key);
    }
    std::unique_ptr<Cursor> cursor =
        reader(rowsStatement(list.isEmpty() ? QStringLiteral("null") : list));
    const int columns = int(cursor->columns().size());
    if (columns < 1)
        throw StoreError(QStringLiteral("The rows of a window came without their key"));
    if (!m_haveColumns) {
        m_columns = cursor->columns();
        m_columns.removeLast();
        m_haveColumns = true;
    }
    Block fresh;
    fresh.first = first;
    fresh.rows.reset(columns);
    fresh.rowOf.assign(std::size_t(end - first), -1);
    while (cursor->next(fresh.rows)) {
        const qint64 stored = fresh.rows.rowCount() - 1;
        // The key is read from the last column as text and parsed as a whole number; a returned
        // row whose key is not wanted is stored but never pointed to.
        const auto found = wanted.find(fresh.rows.text(stored, columns - 1).toLongLong());
        if (found != wanted.end())
            fresh.rowOf[std::size_t(found->second)] = int(stored);
    }
    // Spare memory is released before the block is kept.
    fresh.rows.finish();
    cursor.reset();
    if (int(m_blocks.size()) < heldBlocks) {
        m_blocks.push_back(std::move(fresh));
        return m_blocks.back();
    }
    // The block used longest ago makes room.
    Block& oldest =
        *std::min_element(m_blocks.begin(), m_blocks.end(),
                          [](const Block& a, const Block& b) { return a.used < b.used; });
    // The block is overwritten in place, so only the evicted block changes.
    oldest = std::move(fresh);
    return oldest;
}

std::size_t ResultWindow::bytesUsed() const {
    std::size_t bytes = m_keys.bytesUsed();
    for (const Block& block : m_blocks)
        bytes += block.rows.bytesUsed() + block.rowOf.capacity() * sizeof(int);
    return bytes;
}

} // namespace store
