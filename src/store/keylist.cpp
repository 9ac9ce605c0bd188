#include "store/keylist.h"

#include "store/varint.h"

#include <algorithm>
#include <functional>

namespace store {

namespace {

// The difference to the key before, taken modulo 2^64 so that any two keys have one, as a
// small unsigned number for a small rise or fall (zigzag: a fall of n is 2n-1, a rise 2n).
std::uint64_t encode(qint64 before, qint64 key) {
    const auto difference = std::int64_t(std::uint64_t(key) - std::uint64_t(before));
    return (std::uint64_t(difference) << 1) ^ std::uint64_t(difference >> 63);
}

qint64 decode(qint64 before, std::uint64_t code) {
    const std::int64_t difference = std::int64_t(code >> 1) ^ -std::int64_t(code & 1);
    return qint64(std::uint64_t(before) + std::uint64_t(difference));
}

} // namespace

void KeyList::clear() {
    *this = KeyList();
}

void KeyList::append(qint64 key) {
    if (m_size % blockRows == 0) {
        m_first.push_back(key);
        m_offset.push_back(m_bytes.size());
    } else {
        if (key >= m_last)
            m_falling = false;
        putVarint(m_bytes, encode(m_last, key));
    }
    m_last = key;
    ++m_size;
}

qint64 KeyList::at(qint64 row) const {
    const std::size_t block = std::size_t(row / blockRows);
    qint64 key = m_first[block];
    const char* p = m_bytes.data() + m_offset[block];
    for (qint64 i = row % blockRows; i > 0; --i)
        key = decode(key, getVarint(p));
    return key;
}

qint64 KeyList::rowOf(qint64 key) const {
    if (m_size == 0)
        return -1;
    std::size_t block = 0;
    std::size_t blocks = m_first.size();
    if (m_falling) {
        // The last block whose first key is not smaller than `key`.
        const auto after = std::upper_bound(m_first.begin(), m_first.end(), key, std::greater<>());
        if (after == m_first.begin())
            return -1;
        block = std::size_t(after - m_first.begin()) - 1;
        blocks = block + 1;
    }
    for (; block < blocks; ++block) {
        const qint64 first = qint64(block) * blockRows;
        const qint64 end = std::min(m_size, first + blockRows);
        qint64 current = m_first[block];
        const char* p = m_bytes.data() + m_offset[block];
        for (qint64 row = first;;) {
            if (current == key)
                return row;
            if (++row >= end)
                break;
            current = decode(current, getVarint(p));
        }
    }
    return -1;
}

std::size_t KeyList::bytesUsed() const {
    return m_first.capacity() * sizeof(qint64) + m_offset.capacity() * sizeof(std::size_t) +
           m_bytes.capacity();
}

} // namespace store
