/*
 * Turns hex text into bytes so record fixtures can be written by hand.
 */
#pragma once
// Byte helpers for the record tests.

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

// "01 00 ff" -> {0x01, 0x00, 0xff}; blanks and line breaks are ignored.
inline std::vector<std::uint8_t> Hex(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    // high holds the first digit of a pair, or -1 between pairs. For "1F" it holds 1, then the
    // byte is 1 * 16 + 15 = 31.
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        int nibble;
        // Anything that is not a hex digit throws rather than being skipped, and that includes a
        // "0x" prefix.
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else
            throw std::invalid_argument("not a hex digit");
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + nibble));
            high = -1;
        }
    }
    // A digit left waiting at the end means an odd count, and that throws.
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits");
    return bytes;
}
