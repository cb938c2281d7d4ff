// The tonal corrections' lookup tables, their row lookups and the Equalize
// mapping with its automatic black and white points.
#include "imaging/transfer_tables.h"

#include <algorithm>
#include <cmath>

#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Imaging {

void TransferTables::set_unity() {
    for (int i = 0; i < 256; ++i) alpha[size_t(i)] = uint8_t(i);
    red = green = blue = alpha;
}

bool TransferTables::is_unity() const {
    TransferTables::Table identity{};
    for (int i = 0; i < 256; ++i) identity[size_t(i)] = uint8_t(i);
    return red == identity && green == identity && blue == identity && alpha == identity;
}

void TransferTables::set_all(const Table& table) { red = green = blue = alpha = table; }

TransferTables& transfer_tables() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static TransferTables tables;
    return tables;
}

void transfer_pixels(const TransferTables& t, const uint32_t* src, uint32_t* dst, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i];
        dst[i] = (dst[i] & 0xFF000000u) | uint32_t(t.red[(v >> 16) & 0xFFu]) << 16 |
                 uint32_t(t.green[(v >> 8) & 0xFFu]) << 8 | t.blue[v & 0xFFu];
    }
}

void transfer_mask(const TransferTables& t, const uint32_t* src, uint32_t* dst, int count) {
    for (int i = 0; i < count; ++i) dst[i] = (dst[i] & 0x00FFFFFFu) | uint32_t(t.alpha[src[i] >> 24]) << 24;
}

TransferTables::Table equalize_table(float black, float white, float gamma) {
    const int w = int(std::trunc(double(white) * 255.0 + 0.5));
    const int b = int(std::trunc(double(black) * 255.0 + 0.5));
    const int g = int(std::trunc(double(gamma) * 255.0 + 0.5));
    // The exponent puts the middle level m at 128; a curve needs a level
    // strictly between black and white, so m is kept one level inside.
    double e = 1.0;
    if (w - b >= 2) {
        int m = b + (g * (w - b - 1) + 127) / 255;
        if (m == b) m = b + 1;
        else if (m == w) m = w - 1;
        e = -1.0 / (std::log(double(m - b) / double(w - b)) / std::log(2.0));
    }
    TransferTables::Table t{};
    for (int x = 0; x <= std::min(b, 255); ++x) t[size_t(x)] = 0;
    for (int x = std::max(b + 1, 0); x < std::min(w, 256); ++x) {
        const double v = std::trunc(std::pow(double(x - b) / double(w - b), e) * 255.0 + 0.5);
        t[size_t(x)] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
    // White last: where black lies above white, the step is at white.
    for (int x = std::max(w, 0); x < 256; ++x) t[size_t(x)] = 255;
    return t;
}

EqualizePoints equalize_automatic_points(const std::array<uint64_t, 256>& counts) {
    const uint64_t tallest = *std::max_element(counts.begin(), counts.end());
    EqualizePoints points;
    if (tallest == 0) return points;
    auto frequency = [&](int i) { return float(double(counts[size_t(i)]) / double(tallest)); };
    int i = 0;
    float sum = frequency(0);
    while (sum < 0.1f && i < 255) sum += frequency(++i);
    int j = 255;
    sum = frequency(255);
    while (sum < 0.1f && j > 0) sum += frequency(--j);
    points.black = float(i) / 255.0f;
    points.white = std::max(float(j) / 255.0f, points.black);
    return points;
}

} // namespace Zantiq::Orvella::Imaging
