/*
 * Tells a complete PNG from a cut or damaged one by walking its chunks, without inflating any
 * pixels. The signature is matched first, then the header chunk is vetted, then the walk hops from
 * chunk to chunk by their stated lengths until the end chunk. A chunk's bounds are proved before
 * its bytes are read, and its checksum is compared before its content is believed. The checksum
 * tables are built once and shared by later calls.
 */
#include "platform/png_check.h"

#include <array>
#include <cstring>

namespace kit {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// CRC-32 (PNG's, as zlib's), eight bytes a step: a picture of several megabytes is checked in a
// few milliseconds.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& crcTables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        // Table k holds the effect of a byte with k zero bytes after it. It is derived from table
        // k - 1 and the finished table 0, so the loop above must be complete first.
        for (uint32_t n = 0; n < 256; ++n)
            for (size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xff];
        return t;
    }();
    return tables;
}

uint32_t crc32(const uint8_t* p, size_t n) {
    const CrcTables& t = crcTables();
    uint32_t c = 0xffffffffu;
    for (; n >= 8; p += 8, n -= 8) {
        // The running CRC is folded into the first four bytes, joined low byte first on any host.
        // p[0] has seven bytes after it in the step, hence table 7; p[7] has none, hence table 0.
        const uint32_t lo = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        c = t[7][lo & 0xff] ^ t[6][(lo >> 8) & 0xff] ^ t[5][(lo >> 16) & 0xff] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    // Takes the up to seven bytes left over: the 17 bytes of a header's type and data make two
    // steps of eight and one here.
    for (; n > 0; ++p, --n) c = t[0][(c ^ *p) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool fail(std::string* fault, const char* what) {
    if (fault) *fault = what;
    return false;
}

}  // namespace

bool isPngData(const uint8_t* data, size_t size) {
    return data && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool checkPngWhole(const uint8_t* data, size_t size, std::string* fault) {
    if (!isPngData(data, size)) return fail(fault, "not a PNG picture");
    size_t at = sizeof kSignature;
    bool header = false, pixels = false;
    while (true) {
        // A chunk with no data still takes 12 bytes: length, type and CRC. at never passes size,
        // so the subtraction cannot wrap.
        if (size - at < 12) return fail(fault, "cut: it ends inside a chunk");
        const uint32_t length = be32(data + at);
        const uint8_t* type = data + at + 4;
        // Subtracting from what is left avoids an overflowing sum. With 30 bytes left, a length of
        // 18 fits and 19 is refused.
        if (length > 0x7fffffffu || size - at - 12 < length) return fail(fault, "cut: it ends inside a chunk");
        if (crc32(type, 4 + size_t(length)) != be32(type + 4 + length))
            return fail(fault, "damaged: a chunk's CRC does not match");
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        if (!header) {
            // The exact length of 13 is what makes h[0] to h[12] below header data.
            if (!isHeader || length != 13) return fail(fault, "no header (IHDR) first");
            const uint8_t* h = type + 4;
            const uint32_t width = be32(h), height = be32(h + 4);
            const uint8_t depth = h[8], colour = h[9];
            const bool knownDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            const bool knownColour = colour == 0 || colour == 2 || colour == 3 || colour == 4 || colour == 6;
            if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
                return fail(fault, "its header gives no size");
            if (!knownDepth || !knownColour || h[10] != 0 || h[11] != 0 || h[12] > 1)
                return fail(fault, "its header is not one of PNG's");
            header = true;
        } else if (isHeader) {
            return fail(fault, "a second header");
        }
        if (std::memcmp(type, "IDAT", 4) == 0) pixels = true;
        at += 12 + size_t(length);
        if (std::memcmp(type, "IEND", 4) == 0) {
            if (!pixels) return fail(fault, "no pixel data (IDAT)");
            return true;  // what follows IEND is not the picture's
        }
    }
}

}  // namespace kit
