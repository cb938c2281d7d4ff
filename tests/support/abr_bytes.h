// ABR brush files made in memory for the tests: version 1 and 2 brush lists
// (computed and sampled brushes, raw or PackBits rows) and a version 6
// "samp" section, all numbers big-endian.
#pragma once

#include <cstdint>
#include <string>

namespace orvella_test {

inline std::string AbrBig(uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// One picture record: bounds, depth 8, compression and the rows (raw: the
// bytes i * 37; PackBits: each row one run of the value 200).
inline std::string AbrPicture(int width, int height, bool packBits) {
    std::string out = AbrBig(0, 4) + AbrBig(0, 4) + AbrBig(uint32_t(height), 4) + AbrBig(uint32_t(width), 4) +
                      AbrBig(8, 2) + char(packBits ? 1 : 0);
    if (!packBits) {
        for (int i = 0; i < width * height; ++i) out += char((i * 37) & 0xFF);
        return out;
    }
    const std::string row = std::string(1, char(257 - width)) + char(200);
    for (int i = 0; i < height; ++i) out += AbrBig(uint32_t(row.size()), 2);
    for (int i = 0; i < height; ++i) out += row;
    return out;
}

// A sampled brush of a version 1 or 2 list.
inline std::string AbrSampledBrush(int version, int width, int height, bool packBits) {
    std::string body = AbrBig(0, 4) + AbrBig(25, 2);
    if (version == 2) body += AbrBig(1, 4) + std::string("\0d", 2);
    body += char(1) + AbrBig(0, 2) + AbrBig(0, 2) + AbrBig(uint32_t(height), 2) + AbrBig(uint32_t(width), 2);
    body += AbrPicture(width, height, packBits);
    return AbrBig(2, 2) + AbrBig(uint32_t(body.size()), 4) + body;
}

inline std::string AbrComputedBrush() { return AbrBig(1, 2) + AbrBig(4, 4) + std::string(4, '\0'); }

// Version 1: a computed brush, a raw 4 x 3 dab and a PackBits 5 x 2 dab.
inline std::string AbrVersion1() {
    return AbrBig(1, 2) + AbrBig(3, 2) + AbrComputedBrush() + AbrSampledBrush(1, 4, 3, false) +
           AbrSampledBrush(1, 5, 2, true);
}

// Version 6.1: one raw 3 x 2 dab in a "samp" section, then an empty "patt".
inline std::string AbrVersion6() {
    std::string brush = std::string(47, '\0') + AbrPicture(3, 2, false);
    const std::size_t size = brush.size();
    brush.resize((size + 3) & ~std::size_t(3), '\0');
    const std::string samp = AbrBig(uint32_t(size), 4) + brush;
    return AbrBig(6, 2) + AbrBig(1, 2) + "8BIMsamp" + AbrBig(uint32_t(samp.size()), 4) + samp + "8BIMpatt" +
           AbrBig(0, 4);
}

} // namespace orvella_test
