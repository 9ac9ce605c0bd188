#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace store {

// The keys of a result's rows in their order, kept in little more than a byte a row where the
// keys follow each other closely (a search's row ids, newest first).
//
// The keys go in blocks of 64: each block keeps its first key whole and every later one as the
// difference to the key before it, a variable-length integer (one byte for a rise or fall up
// to 64, two up to 8192). A
// key is found by its block and at most 63 differences read from the block's start.
class KeyList {
public:
    void clear();
    void append(qint64 key);
    qint64 size() const { return m_size; }
    // The key of row `row` (0 <= row < size()).
    qint64 at(qint64 row) const;
    // The row of `key`, or -1. Quick where the keys fall from first to last (a search newest
    // first); otherwise one pass over every key.
    qint64 rowOf(qint64 key) const;
    std::size_t bytesUsed() const;

    static constexpr int blockRows = 64;

private:
    std::vector<qint64> m_first;         // each block's first key
    std::vector<std::uint32_t> m_offset; // each block's start in m_bytes
    std::string m_bytes;                 // the differences
    qint64 m_size = 0;
    qint64 m_last = 0;
    bool m_falling = true; // every key smaller than the one before
};

} // namespace store
