#pragma once

#include "store/keylist.h"
#include "store/rowstore.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace store {

class Cursor;

// The rows of a result known by their keys, read a block of rows at a time around the rows
// asked for and kept for a few blocks: what a grid on screen needs of a result of millions.
//
// The keys are the result's: its rows in order, as the key statement listed them at the
// moment of the search. A block is read by one statement over its keys (`rowsText`, whose first
// %1 takes the keys separated by commas, nothing else of it read as a marker, giving the result's
// columns and last the key), and its rows are matched to the keys: a row whose receipt is no longer
// in the store (deleted by hand) reads as nulls.
class ResultWindow {
public:
    // Opens a statement for its rows: at the search's moment where it can, else on the store.
    using Reader = std::function<std::unique_ptr<Cursor>(const QString& statement)>;

    explicit ResultWindow(const QString& rowsText);

    KeyList& keys() { return m_keys; }
    const KeyList& keys() const { return m_keys; }

    // The result's columns (without the key), read with the statement of the first block.
    const QStringList& columns(const Reader& read);

    // The row store and its row holding result row `row` (whose key must be known), reading
    // its block if it is not held; {nullptr, -1} for a row whose receipt is gone.
    std::pair<const RowStore*, qint64> locate(qint64 row, const Reader& read);

    std::size_t bytesUsed() const;

    static constexpr int blockRows = 256;
    static constexpr int heldBlocks = 8;

private:
    struct Block {
        qint64 first = -1;
        RowStore rows;
        std::vector<int> rowOf; // per result row of the block, its row in `rows` or -1
        quint64 used = 0;
    };
    Block& read(qint64 first, const Reader& reader);
    QString rowsStatement(const QString& keys) const { return m_before + keys + m_after; }

    QString m_before, m_after; // the rows statement around its %1
    KeyList m_keys;
    QStringList m_columns;
    bool m_haveColumns = false;
    std::vector<Block> m_blocks;
    quint64 m_uses = 0;
};

} // namespace store
