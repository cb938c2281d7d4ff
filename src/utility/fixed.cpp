// Fixed-point scalar arithmetic: platform-rounded ratios, fraction arithmetic,
// power/exp/log, vector lengths, isqrt, the table-driven quick_length, fast
// reciprocal square roots and the "true" float-to-integer conversions.
#include "utility/fixed.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/classic/fix_math.h"
#include "platform/classic/memory.h"

namespace Zantiq::Orvella::Utility {

namespace {

constexpr double kTwo30 = 1073741824.0;

// Low word of the sum's bit pattern: nearest integer, ties to even, when the
// constant's last place is 1.
int32_t LowWordOfSum(double v, double magic) {
    return static_cast<int32_t>(static_cast<uint32_t>(std::bit_cast<uint64_t>(v + magic)));
}

// Double to 16.16, saturating above 32767.9999847 and below -32768.0; inside
// the range x * 65536 + 0.5 is truncated (toward zero, also for negatives).
int32_t ClampToFixed(double x) {
    if (x > 32767.9999847) return INT32_MAX;
    if (x < -32768.0) return INT32_MIN;
    return TruncateToInt32(x * 65536.0 + 0.5);
}

} // namespace

int ZFixRatio(short a, short b) { return RoundToFixed(double(a) / double(b)); }

int ZFixDiv(int a, int b) { return RoundToFixed(double(a) / double(b)); }

int ZFracMul(int a, int b) { return TruncateToInt32(double(a) * double(b) * (1.0 / kTwo30)); }

int ZFracDiv(int a, int b) { return TruncateToInt32(double(a) / double(b) * kTwo30); }

int ZFracSqrt(int a) {
    const float f = static_cast<float>(static_cast<uint32_t>(a));
    return TruncateToInt32(std::sqrt(double(f)) * 32768.0);
}

int FixedPower(int base, int exponent) {
    if (base <= 20) return 0;
    return ClampToFixed(std::pow(base / 65536.0, exponent / 65536.0));
}

int FixExp(int x) { return ClampToFixed(std::exp(x / 65536.0)); }

int FixLog(int x) {
    if (x <= 0) return INT32_MIN;
    return ClampToFixed(std::log(x / 65536.0));
}

int FixedVectorLength(int dx, int dy) {
    // 64-bit magnitudes so that -2^31 has an absolute value.
    const int64_t ax = std::llabs(int64_t(dx));
    const int64_t ay = std::llabs(int64_t(dy));
    const int64_t lo = ax < ay ? ax : ay;
    const int64_t hi = ax < ay ? ay : ax;
    if (lo < 8) return static_cast<int32_t>(hi);
    const int r = TruncateToInt32(double(lo) / double(hi) * kTwo30);
    const int r2 = ZFracMul(r, r);
    // 1 + r^2 reaches 2.0 when lo == hi: the sum is read as unsigned.
    const int s = ZFracSqrt(WrapAdd(r2, 0x40000000));
    return TruncateToInt32(double(hi) * double(s) * (1.0 / kTwo30));
}

// ---- isqrt ----

namespace {

// Square-root estimates for a normalised top byte of 64..127 ...
const uint8_t sqrtTBR[64] = {
    128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 139, 140, 141, 142,
    143, 144, 145, 146, 147, 147, 148, 149, 150, 151, 152, 153, 153, 154, 155, 156,
    157, 158, 158, 159, 160, 161, 162, 162, 163, 164, 165, 165, 166, 167, 168, 168,
    169, 170, 171, 171, 172, 173, 174, 174, 175, 176, 177, 177, 178, 179, 179, 180};

// ... and of 128..255 (index less 128).
const uint8_t sqrtTBS[128] = {
    181, 182, 182, 183, 184, 184, 185, 186, 186, 187, 188, 188, 189, 190, 191, 191,
    192, 193, 193, 194, 194, 195, 196, 196, 197, 198, 198, 199, 200, 200, 201, 202,
    202, 203, 203, 204, 205, 205, 206, 207, 207, 208, 208, 209, 210, 210, 211, 211,
    212, 213, 213, 214, 214, 215, 216, 216, 217, 217, 218, 219, 219, 220, 220, 221,
    222, 222, 223, 223, 224, 224, 225, 226, 226, 227, 227, 228, 228, 229, 229, 230,
    231, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 237, 237, 238, 238, 239,
    239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 245, 245, 246, 246, 247, 247,
    248, 248, 249, 249, 250, 250, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255};

} // namespace

short isqrt(int x) {
    if (x <= 0) return 0;
    // Normalise by pairs of bits until bit 31 or bit 30 is set, then read the
    // estimate of the top byte.
    uint32_t d = static_cast<uint32_t>(x);
    int count = 0;
    uint32_t e;
    if (d & 0x40000000u) {
        e = sqrtTBR[((d >> 24) & 0x7F) - 64];
    } else {
        for (;;) {
            d <<= 2;
            ++count;
            if (d & 0x80000000u) {
                e = sqrtTBS[(d >> 24) & 0x7F];
                break;
            }
            if (d & 0x40000000u) {
                e = sqrtTBR[((d >> 24) & 0x7F) - 64];
                break;
            }
        }
    }
    // Estimate as a signed 16-bit value (never 0), then one Newton step.
    const int32_t r = static_cast<int16_t>((e * 256) >> count);
    const int32_t q = ((r * r - x) >> 1) / r;
    return static_cast<int16_t>(r - q);
}

// ---- quick_length ----

namespace {

// Angles in 1/65536 turn for slopes i/4096 (0..pi/4), and the fractional
// parts of 1/cos for those angles. Built on first use, never freed.
std::atomic<uint16_t*> g_atanTable{nullptr};
std::atomic<uint16_t*> g_invcosTable{nullptr};
std::mutex g_tableMutex;

constexpr int kAtanEntries = 4097;
constexpr int kInvcosEntries = 8193;

uint16_t* BuildAtanTable() {
    auto* t = reinterpret_cast<uint16_t*>(NewPtr(kAtanEntries * sizeof(uint16_t)));
    if (!t) return nullptr;
    for (int i = 0; i < kAtanEntries; ++i) {
        const double angle = FixATan2(0x10000, 16 * i);
        t[i] = static_cast<uint16_t>(TruncateToInt32(angle / 411776.0 * 65536.0));
    }
    return t;
}

uint16_t* BuildInvcosTable() {
    auto* t = reinterpret_cast<uint16_t*>(NewPtr(kInvcosEntries * sizeof(uint16_t)));
    if (!t) return nullptr;
    for (int i = 0; i < kInvcosEntries; ++i) {
        const double c = FracCos((i * 51472) >> 13);
        t[i] = static_cast<uint16_t>(TruncateToInt32(kTwo30 / c * 65536.0));
    }
    return t;
}

// The table behind slot, built under the lock when missing; null when the
// allocation fails (a later call tries again).
const uint16_t* TableFor(std::atomic<uint16_t*>& slot, uint16_t* (*build)()) {
    uint16_t* t = slot.load(std::memory_order_acquire);
    if (t) return t;
    std::lock_guard<std::mutex> lock(g_tableMutex);
    t = slot.load(std::memory_order_relaxed);
    if (!t) {
        t = build();
        slot.store(t, std::memory_order_release);
    }
    return t;
}

} // namespace

bool quick_length_tables(QuickLengthTables& tables) {
    tables.atan = TableFor(g_atanTable, BuildAtanTable);
    tables.invcos = tables.atan != nullptr ? TableFor(g_invcosTable, BuildInvcosTable) : nullptr;
    return tables.atan != nullptr && tables.invcos != nullptr;
}

int quick_length(short dx, short dy) {
    QuickLengthTables tables;
    if (!quick_length_tables(tables)) return 0;
    // Magnitudes in 32 bits, so that -32768 gives 32768 rather than a
    // negative value that would index before the table.
    const int32_t ax = dx < 0 ? -int32_t(dx) : dx;
    const int32_t ay = dy < 0 ? -int32_t(dy) : dy;
    const int32_t mx = ax < ay ? ay : ax;
    const int32_t mn = ax < ay ? ax : ay;
    if (mx == 0) return 0;
    // 32-bit product; it wraps for results of 32768.0 and more.
    return quick_length_of(tables, mx, (mn * 4096) / mx);
}

// ---- fast square roots ----

namespace {

// Seed: halve the exponent by rewriting the high word of the bit pattern.
double SqrtSeed(double x) {
    uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint32_t hi = (static_cast<uint32_t>(bits >> 32) >> 1) + 0x1FF80000u;
    bits = (uint64_t(hi) << 32) | (bits & 0xFFFFFFFFull);
    return std::bit_cast<double>(bits);
}

// Halley start h0 = (3g^2 + x) / (g (3x + g^2)) ~ 1/sqrt(x), from single
// precision g, x and g^2, evaluated in double ...
double HalleyStartDouble(double x) {
    const float g = static_cast<float>(SqrtSeed(x));
    const float xf = static_cast<float>(x);
    const float g2 = g * g;
    return (3.0 * double(g2) + double(xf)) / (double(g) * (3.0 * double(xf) + double(g2)));
}

// ... or wholly in single precision.
float HalleyStartFloat(double x, float three) {
    const float g = static_cast<float>(SqrtSeed(x));
    const float xf = static_cast<float>(x);
    const float g2 = g * g;
    return (three * g2 + xf) / (g * (three * xf + g2));
}

double NewtonStep(double x, double h, double half, double three) {
    return half * h * (three - (x * h) * h);
}

} // namespace

double sqrt_(double x) {
    if (x < 1e-38) return 0.0;
    double h = HalleyStartDouble(x);
    h = NewtonStep(x, h, 0.5, 3.0);
    h = NewtonStep(x, h, 0.5, 3.0);
    return x * h;
}

double sqrtinv_(double x, double, float half, float three) {
    double h = HalleyStartFloat(x, three);
    h = NewtonStep(x, h, half, three);
    h = NewtonStep(x, h, half, three);
    return h;
}

float fsqrtrecip(double x, float half, float three) {
    const double h = NewtonStep(x, HalleyStartFloat(x, three), half, three);
    return static_cast<float>(h);
}

// ---- "true" conversions ----

namespace {

// Truncated toward zero and cut to 16 bits.
int32_t Trunc16(double v) { return static_cast<int16_t>(TruncateToInt32(v)); }

// Floor, ceiling and round half away from zero, cut to 16 bits; the
// comparisons are made in the argument's own precision.
template <class F> short TrueFloor16(F v) {
    const int32_t t = Trunc16(v);
    return static_cast<int16_t>(F(t) > v ? t - 1 : t);
}

template <class F> short TrueCeiling16(F v) {
    const int32_t t = Trunc16(v);
    return static_cast<int16_t>(v > F(t) ? t + 1 : t);
}

template <class F> short TrueRound16(F v) { return static_cast<int16_t>(Trunc16(v < 0 ? v - F(0.5) : v + F(0.5))); }

} // namespace

short truefloor(float v) { return TrueFloor16(v); }
short trueceiling(float v) { return TrueCeiling16(v); }
short trueround(float v) { return TrueRound16(v); }
short truefloor(double v) { return TrueFloor16(v); }
short trueceiling(double v) { return TrueCeiling16(v); }
short trueround(double v) { return TrueRound16(v); }

int truefloor32(float v) {
    // Nearest integer (ties to even) from the low word of v + 1.5 * 2^52.
    const int32_t n = LowWordOfSum(double(v), 6755399441055744.0);
    return float(n) > v ? WrapSub(n, 1) : n;
}

int trueceiling32(float v) {
    const int32_t n = LowWordOfSum(double(v), 6755399441055744.0);
    return v > float(n) ? WrapAdd(n, 1) : n;
}

int trueround32(float v) { return TruncateToInt32(v < 0 ? v - 0.5f : v + 0.5f); }

int myround(float v) {
    const double s = v < 0 ? double(v) - 0.5 : double(v) + 0.5;
    return TruncateToInt32(static_cast<float>(s));
}

} // namespace Zantiq::Orvella::Utility
