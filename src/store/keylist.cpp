#include "store/keylist.h"

#include <algorithm>
#include <functional>

namespace store {

namespace {

// A signed difference as an unsigned one: a fall of n is 2n-2 (the usual case, keys newest
// first, so a fall of 1 is 0), a rise or no change of n is 2n+1.
std::uint64_t encode(qint64 before, qint64 key) {
    if (key < before)
        return (std::uint64_t(before) - std::uint64_t(key) - 1) << 1;
    return ((std::uint64_t(key) - std::uint64_t(before)) << 1) | 1;
}

qint64 decode(qint64 before, std::uint64_t code) {
    if (code & 1)
        return qint64(std::uint64_t(before) + (code >> 1));
    return qint64(std::uint64_t(before) - (code >> 1) - 1);
}

void putVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(char(value | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

std::uint64_t getVarint(const char*& p) {
    std::uint64_t value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*p++);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
        shift += 7;
    }
}

} // namespace

void KeyList::clear() {
    *this = KeyList();
}

void KeyList::append(qint64 key) {
    if (m_size % blockRows == 0) {
        m_first.push_back(key);
        m_offset.push_back(std::uint32_t(m_bytes.size()));
        // A list past 4 GB of differences (hundreds of millions of rows) is beyond any store
        // a desk searches; the offsets would wrap.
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
    return m_first.capacity() * sizeof(qint64) + m_offset.capacity() * sizeof(std::uint32_t) +
           m_bytes.capacity();
}

} // namespace store
