#pragma once

#include <cstddef>

// The UTF-8 rule of the letter files, in one place for every reader of their bytes.
namespace store {

// Length of the valid UTF-8 sequence at `p` (with `left` bytes from there on) and its
// code point, or 0 when the byte there does not start one (stray continuation byte,
// overlong form, surrogate, value above U+10FFFF, or a sequence cut short).
inline int validUtf8Sequence(const unsigned char* p, std::ptrdiff_t left, char32_t& codePoint)
{
    const unsigned char b = p[0];
    int length;
    char32_t value;
    char32_t smallest;
    if (b < 0x80) {
        codePoint = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        value = b & 0x1F;
        smallest = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        value = b & 0x0F;
        smallest = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        value = b & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[k] & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

} // namespace store
