// Halftone screens as paper grains: the cell lattice of the screen is laid
// over a square tile that holds whole cells, every cell position is ranked by
// its spot value (ties by the angle of the position around the cell's centre)
// and every tile pixel takes the grain level of its position's rank.
#include "content/types/halftone.h"

#include "content/types/base_paper.h"
#include "resources/alerts.h"
#include "utility/record_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>

namespace Zantiq::Orvella::Content {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kEighthTurn = 0.7853982f;
constexpr float kThreeEighthsTurn = 2.3561945f;
constexpr short kOutOfMemoryAlert = 11;
// The largest cell size taken: beyond it the cell vector leaves 16 bits.
constexpr float kLargestSize = 16384.0f;
constexpr std::size_t kLargestWorkingBytes = std::size_t(256) << 20;
constexpr int kLargestSide = 32767;

// The spot functions: a position of the cell, each coordinate in -1..1, to
// the value that orders it (higher comes later, gets a higher level). Sums
// of squares are single precision, square roots and sines double.
using SpotFunction = float (*)(float sx, float sy);

float halftone_spot(float sx, float sy) {
    return float((std::sin(kPi * double(sx)) + std::sin(kPi * double(sy))) * 0.5);
}
float new_halftone_spot(float sx, float sy) {
    const float squares = sx * sx + sy * sy;
    const double r = std::sqrt(double(squares)) - 1.0;
    if (r <= double(-0.1f)) return float(r);
    const float a = sx > 0 ? 1.0f - sx : 1.0f + sx;
    const float b = sy > 0 ? 1.0f - sy : 1.0f + sy;
    const float corner = a * a + b * b;
    return float(double(1.1f) - std::sqrt(double(corner)));
}
float line_spot(float, float sy) {
    return 1.0f - std::fabs(sy);
}
float diamond_spot(float sx, float sy) {
    return 1.0f - (std::fabs(sx) + std::fabs(sy)) * 0.5f;
}
float square_spot(float sx, float sy) {
    return std::fabs(sx) > std::fabs(sy) ? 1.0f - std::fabs(sy) : 1.0f - std::fabs(sx);
}
float circle_spot(float sx, float sy) {
    const float squares = sx * sx + sy * sy;
    return float(1.0 - std::sqrt(double(squares)));
}
float ellipse_spot(float sx, float sy) {
    return float((double(0.9f) * std::sin(kPi * double(sx)) + double(1.1f) * std::sin(kPi * double(sy))) * 0.5);
}
float triangle_spot(float sx, float sy) {
    return sx + sy;
}

const SpotFunction kSpots[] = {halftone_spot, new_halftone_spot, line_spot,    diamond_spot,
                               square_spot,   circle_spot,       ellipse_spot, triangle_spot};

// One cell position to be ordered.
struct spot_entry {
    int32_t index;
    float value;
    float angle;
};
static_assert(sizeof(spot_entry) == 12);

// Values closer than 0.001 count as equal and are ordered by angle.
bool spot_gtr(void* left, void* right) {
    const auto* a = static_cast<const spot_entry*>(left);
    const auto* b = static_cast<const spot_entry*>(right);
    if (a->value > b->value + 0.001f) return true;
    if (a->value < b->value - 0.001f) return false;
    return a->angle > b->angle;
}

// Rounds half away from zero, as the screen's cell vector is rounded.
int64_t RoundAway(double value) {
    return int64_t(value < 0 ? value - 0.5 : value + 0.5);
}
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t NonNegativeMod(int64_t a, int64_t b) {
    const int64_t m = a % b;
    return m < 0 ? m + b : m;
}

// The angle of the next attempt after one at `angle` could not have its
// memory; false when there is none (a quarter turn failed).
bool SnappedAngle(float angle, float& next) {
    if (angle == 0.0f || angle == kQuarterTurn) return false;
    if (angle == kEighthTurn) next = 0.0f;
    else if (angle == kThreeEighthsTurn) next = kQuarterTurn;
    else if (angle < 0.3926991f) next = 0.0f;
    else if (angle < 1.1780972f) next = kEighthTurn;
    else if (angle < 1.9634954f) next = kQuarterTurn;
    else next = kThreeEighthsTurn;
    return true;
}

enum class Attempt { Made, NoMemory };

// One attempt at one angle; the tile is written only when it is made.
Attempt TryScreen(float size, float angle, SpotFunction spot, HalftoneTile& tile, const HalftoneReserve& reserve) {
    int64_t x = RoundAway(double(size) * std::cos(double(angle)));
    const int64_t y = RoundAway(double(size) * std::sin(double(angle)));
    if (x == 0 && y == 0) x = 1;
    if (std::llabs(x) > 32767 || std::llabs(y) > 32767) return Attempt::NoMemory;
    const int64_t v = x * x + y * y;
    const int64_t g = std::gcd(std::llabs(x), std::llabs(y));
    const int64_t C = x / g, D = y / g;
    const int64_t T = v / g;
    if (T > kLargestSide) return Attempt::NoMemory;
    const int64_t n = T * T;
    const std::size_t bytes = std::size_t(17 * v + 5 * n + 128000);
    if (!reserve || !reserve(angle, bytes)) return Attempt::NoMemory;

    std::vector<int32_t> pixels;
    std::vector<int16_t> cellRow, cellColumn;
    std::vector<spot_entry> entries;
    std::vector<unsigned char> levels;
    try {
        pixels.resize(std::size_t(n));
        cellRow.assign(std::size_t(v), 0);
        cellColumn.assign(std::size_t(v), int16_t(-32768));
        entries.resize(std::size_t(v));
        levels.resize(std::size_t(v) + 1);
    } catch (const std::bad_alloc&) {
        return Attempt::NoMemory;
    }

    // Each tile pixel finds its cell position; the first pixel that reaches
    // a position, translated back by whole lattice steps, places it.
    const int64_t H = (C + D) / 2;
    const int64_t I = C * C + D * D;
    for (int64_t i = 0; i < T; ++i)
        for (int64_t j = 0; j < T; ++j) {
            const int64_t U = g * H + x * i + y * j;
            const int64_t V = g * (C - H - 1) - y * i + x * j;
            const int64_t X = FloorDiv(U, v), Y = FloorDiv(V, v);
            const int64_t Z = FloorDiv(C * j + (C - H - 1) - D * i, I);
            const int64_t index = (U - v * X) + NonNegativeMod(Z, g);
            pixels[std::size_t(i * T + j)] = int32_t(index);
            if (cellColumn[std::size_t(index)] == -32768) {
                cellRow[std::size_t(index)] = int16_t(i + y * Y - x * X);
                cellColumn[std::size_t(index)] = int16_t(j - y * X - x * Y);
            }
        }

    // The positions in the cell's own frame, scaled to -1..1.
    const double theta = std::atan2(double(y), double(x));
    const double root = std::sqrt(double(v));
    const double cosine = std::cos(theta) / root, sine = std::sin(theta) / root;
    for (int64_t k = 0; k < v; ++k) {
        const double r = double(cellRow[std::size_t(k)]) + 0.5;
        const double c = double(cellColumn[std::size_t(k)]) + 0.5;
        const float across = float(cosine * c - sine * r);
        const float down = float(sine * c + cosine * r);
        const float sx = 2.0f * across - 1.0f;
        const float sy = 2.0f * down - 1.0f;
        spot_entry& entry = entries[std::size_t(k)];
        entry.index = int32_t(k);
        entry.value = spot(sx, sy);
        entry.angle = (sx == 0.0f && sy == 0.0f) ? 0.0f : std::atan2(sy, sx);
    }
    Utility::lquicksort(reinterpret_cast<char*>(entries.data()), (unsigned long)v,
                        short(sizeof(spot_entry)), spot_gtr);

    // The position at sorted place r has rank r; its level is
    // 256 (r + 1) / (v + 1), 1 to 255.
    std::vector<int32_t> ranks(std::size_t(v), 0);
    for (int64_t place = 0; place < v; ++place) ranks[std::size_t(entries[std::size_t(place)].index)] = int32_t(place);
    for (int64_t r = 0; r <= v; ++r) levels[std::size_t(r)] = (unsigned char)std::min<int64_t>(255, 256 * (r + 1) / (v + 1));

    std::vector<unsigned char> grain;
    try {
        grain.resize(std::size_t(n));
    } catch (const std::bad_alloc&) {
        return Attempt::NoMemory;
    }
    for (int64_t p = 0; p < n; ++p) grain[std::size_t(p)] = levels[std::size_t(ranks[std::size_t(pixels[std::size_t(p)])])];
    tile.side = int(T);
    tile.levels = std::move(grain);
    return Attempt::Made;
}

} // namespace

bool DefaultHalftoneReserve(float, std::size_t bytes) {
    return bytes <= kLargestWorkingBytes;
}

HalftoneResult ComputeHalftone(float size, float angle, short spot, HalftoneTile& tile,
                               const HalftoneReserve& reserve) {
    if (spot < 1 || spot > 8) return HalftoneResult::BadSpot;
    if (!std::isfinite(size) || !std::isfinite(angle) || std::fabs(size) > kLargestSize) return HalftoneResult::BadSpot;
    const SpotFunction function = kSpots[spot - 1];
    float attempt = angle;
    for (;;) {
        if (TryScreen(size, attempt, function, tile, reserve) == Attempt::Made) return HalftoneResult::Made;
        if (!SnappedAngle(attempt, attempt)) return HalftoneResult::OutOfMemory;
    }
}

bool MakeHalftone(BasePaper* paper, float size, float angle, short spot, const HalftoneReserve& reserve) {
    if (!paper) return false;
    HalftoneTile tile;
    switch (ComputeHalftone(size, angle, spot, tile, reserve)) {
    case HalftoneResult::Made: return paper->AssignGrain(tile.levels.data(), tile.side, tile.side);
    case HalftoneResult::OutOfMemory: (void)stop_alert(kOutOfMemoryAlert); return false;
    case HalftoneResult::BadSpot: return false;
    }
    return false;
}

} // namespace Zantiq::Orvella::Content
