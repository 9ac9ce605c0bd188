#pragma once

#include <cstdint>
#include <string>

namespace store {

// Unsigned integers in seven-bit groups, low first, the top bit marking that more follow: one
// byte up to 127, two up to 16383. What the row store and the key list write their small
// numbers in.
inline void putVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(char(value | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

inline std::uint64_t getVarint(const char*& p) {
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

} // namespace store
