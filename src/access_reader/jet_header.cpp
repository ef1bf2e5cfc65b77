/*
 * Reads an Access file's first bytes and reports its engine and whether a password guards it.
 * Inspect confirms the signature through LooksLikeAccess and takes the engine from the version
 * word at 0x14. It then copies the masked header area into a local buffer and unmasks it with Rc4,
 * so the caller's bytes stay untouched. Finally it tests the password bytes (and, for ACE, the
 * encoding key) for any nonzero byte.
 */
#include "access_reader/jet_header.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace jet_header {

namespace {

// The header area from 0x18 on is masked with RC4 under a fixed key.
constexpr std::size_t kMaskStart = 0x18;
constexpr unsigned char kMaskKey[] = {0xC7, 0xDA, 0x39, 0x6B};
constexpr std::size_t kPasswordAt = 0x42;
constexpr std::size_t kEncodingKeyAt = 0x3E;
constexpr std::size_t kCreationDateAt = 0x72;

// Standard RC4: the key schedule mixes key into s, then each keystream byte is XORed into data in
// place, so running it twice restores the input; keySize must not be zero.
void Rc4(const unsigned char* key, std::size_t keySize, unsigned char* data, std::size_t size)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keySize]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    unsigned a = 0;
    j = 0;
    for (std::size_t k = 0; k < size; ++k) {
        a = (a + 1) & 0xFF;
        j = (j + s[a]) & 0xFF;
        std::swap(s[a], s[j]);
        data[k] ^= s[(s[a] + s[j]) & 0xFF];
    }
}

// True for an empty range.
bool AllZero(const unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

// The first four bytes must be 00 01 00 00, followed at offset 4 by either 15-byte engine name.
bool LooksLikeAccess(const unsigned char* bytes, std::size_t size)
{
    if (size < 20 || bytes[0] != 0 || bytes[1] != 1 || bytes[2] != 0 || bytes[3] != 0)
        return false;
    return std::memcmp(bytes + 4, "Standard Jet DB", 15) == 0 || std::memcmp(bytes + 4, "Standard ACE DB", 15) == 0;
}

Facts Inspect(const unsigned char* bytes, std::size_t size)
{
    Facts facts;
    // LooksLikeAccess only guarantees 20 bytes, while the version word needs bytes 0x14 to 0x17.
    if (!LooksLikeAccess(bytes, size) || size < 0x18)
        return facts;
    const std::uint32_t version = bytes[0x14] | bytes[0x15] << 8 | bytes[0x16] << 16 | static_cast<std::uint32_t>(bytes[0x17]) << 24;
    // Version 0 is Jet3, 1 is Jet4, and any other value counts as ACE.
    facts.engine = version == 0 ? Engine::Jet3 : version == 1 ? Engine::Jet4 : Engine::Ace;
    const std::size_t masked = facts.engine == Engine::Jet3 ? 126 : 128;
    // Too short to unmask: the engine is known but the password flag stays false.
    if (size < kMaskStart + masked)
        return facts;
    // Sized for the larger 128-byte area; Jet3's two unused trailing bytes stay zero.
    unsigned char header[kMaskStart + 128] = {};
    std::memcpy(header, bytes, kMaskStart + masked);
    Rc4(kMaskKey, sizeof kMaskKey, header + kMaskStart, masked);

    const std::size_t passwordSize = facts.engine == Engine::Jet3 ? 20 : 40;
    unsigned char password[40];
    std::memcpy(password, header + kPasswordAt, passwordSize);
    if (facts.engine != Engine::Jet3) {
        // Jet 4 masks the password once more with the creation date's day number.
        double created = 0;
        std::memcpy(&created, header + kCreationDateAt, sizeof created);
        const double whole = std::floor(created);
        // NaN, infinities and days outside int32 fall back to 0; for example 36526.75 floors to
        // day 36526, whose four little-endian bytes form the mask.
        const auto day = static_cast<std::int32_t>(whole >= -2147483648.0 && whole < 2147483648.0 ? whole : 0);
        unsigned char mask[4];
        for (int i = 0; i < 4; ++i)
            mask[i] = static_cast<unsigned char>((static_cast<std::uint32_t>(day) >> (8 * i)) & 0xFF);
        for (std::size_t i = 0; i < passwordSize; ++i)
            password[i] ^= mask[i % 4];
    }
    facts.password = !AllZero(password, passwordSize);
    // ACE encrypts the whole file when given a password; its key stands where
    // Jet keeps the key of its own (password-less) encoding.
    if (facts.engine == Engine::Ace && !AllZero(header + kEncodingKeyAt, 4))
        facts.password = true;
    return facts;
}

} // namespace jet_header
