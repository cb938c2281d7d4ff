// Gradient and simplex noise over a 256-periodic lattice. A coordinate's cell
// is its integer part when positive and one below it otherwise, so 0 and the
// negative integers lie in the cell below with fraction 1; the value is the
// same as with a true floor (the noise is continuous), the look-ups differ.
#include "brush/engine/perlin_noise.h"

#include <cmath>

namespace Zantiq::Orvella::Brush {

namespace {

constexpr int32_t kImprovedPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Fills both halves from the same 256 entries, so an index built as entry plus coordinate plus one
// needs no wrap. The largest is 255 + 255 + 1 = 511, the last slot.
constexpr std::array<int32_t, 512> doubled_permutation(int modulus) {
    std::array<int32_t, 512> t{};
    for (int i = 0; i < 512; ++i)
        t[i] = kImprovedPermutation[i & 255] % modulus;
    return t;
}

struct LatticeCoordinate {
    int index;      // the cell's low 8 bits
    float cell;
    float fraction; // v - cell
};

// 2.25 gives cell 2, index 2 and fraction 0.25; -0.25 gives cell -1, index 255 and fraction 0.75.
// The fraction therefore runs from 0 to 1 with both ends possible, and the callers' corner
// arithmetic has to hold at exactly 1 as well.
inline LatticeCoordinate noise_lattice(float v) {
    // Truncation toward zero when positive, one below it otherwise; the int
    // conversion of a huge value is avoided (its index is meaningless anyway).
    float cell;
    if (v > 0.0f)
        cell = std::trunc(v);
    else
        cell = std::trunc(v) - 1.0f;
    const float fraction = v - cell;
    int64_t whole = 0;
    // Casting a float outside the int64 range is undefined, and so is casting NaN or infinity.
    // Those inputs keep index 0, so the table look-ups stay in bounds even though the fraction,
    // and with it the noise, may be NaN.
    if (std::isfinite(cell) && std::fabs(cell) < 9.0e18f)
        whole = static_cast<int64_t>(cell);
    return {static_cast<int>(whole & 255), cell, fraction};
}

// 6t^5 - 15t^4 + 10t^3: 0 at 0, 0.5 at 0.5 and 1 at 1, with first and second derivatives of zero
// at both ends. That is what hides the cell borders; a plain linear weight would show creases
// along them.
inline float noise_fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
// Written as two products so that t = 1 gives b itself, not a + (b - a) with its rounding.
// Coordinates on the lattice rely on this when their fraction is 1.
inline float noise_lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

// The gradient rows as floats (each component -1, 0 or 1, exactly the
// integer's value), read by the three-dimensional corners.
constexpr std::array<std::array<float, 3>, 16> float_gradients() {
    std::array<std::array<float, 3>, 16> t{};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 3; ++c) t[size_t(r)][size_t(c)] = static_cast<float>(Noise::Gradients[r][c]);
    return t;
}
constexpr std::array<std::array<float, 3>, 16> kFloatGradients = float_gradients();

// The row must be 0 to 15, which holds for values read from PermutationsMod16.
inline float noise_corner3(int row, float x, float y, float z) {
    const std::array<float, 3>& g = kFloatGradients[size_t(row)];
    return g[0] * x + g[1] * y + g[2] * z;
}

// The third gradient component is ignored, so in two dimensions a row such as {1, 0, 1}
// contributes x alone.
inline float noise_corner2(int row, float x, float y) {
    const int32_t* g = Noise::Gradients[row];
    return static_cast<float>(g[0]) * x + static_cast<float>(g[1]) * y;
}

// Octave sum shared by the four octave forms.
template <typename Single>
float noise_octave_sum(int n, float p, Single single) {
    // `single` gets the frequency and returns one octave of noise there. Written as !(n >= 1), the
    // test sends zero and negative counts out before the division by n below.
    if (!(n >= 1))
        return 0.0f;
    p = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
    // NaN fails both comparisons of the clamp and passes through it, so it is caught here and
    // treated as 0, which leaves the first octave alone.
    if (std::isnan(p))
        p = 0.0f;
    float frequency = 1.0f, amplitude = 1.0f, sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum += amplitude * single(frequency);
        amplitude *= p;
        frequency *= 2.0f;
    }
    // After the loop amplitude is p to the power n, so this divides by the geometric sum of the
    // weights. With n = 3 and p = 0.5 the weights add up to 1.75, and 0.5 / 0.875 is 1 / 1.75. At
    // p = 1 the formula would be 0 / 0, hence the plain average below.
    if (p < 1.0f)
        return sum * (1.0f - p) / (1.0f - amplitude);
    return sum / static_cast<float>(n);
}

// t is the squared reach less the squared distance to the corner. Beyond the reach it is negative
// and must be cut off first, because the even power would turn it into a positive weight.
inline float noise_simplex_falloff(float t, float dot) {
    if (t < 0.0f)
        return 0.0f;
    t *= t;
    return t * t * dot;
}

} // namespace


const std::array<int32_t, 512> Noise::Permutations = doubled_permutation(256);
// The same entries modulo 16: PermutationsMod16[i] equals Permutations[i] % 16, so the last step
// of a hash yields a gradient row directly.
const std::array<int32_t, 512> Noise::PermutationsMod16 = doubled_permutation(16);

// (sqrt(3) - 1) / 2 and (3 - sqrt(3)) / 6, constant-initialised so they hold
// before any static initialiser elsewhere asks for noise.
const float SimplexNoise::F2 = 0.36602540378443864676f;
const float SimplexNoise::G2 = 0.21132486540518711775f;

float PerlinNoise::Noise(float x, float y) {
    // Inside these members the name Noise also means the functions, but a name before :: is looked
    // up among types and namespaces only, so this is the table struct.
    const int32_t* P = Noise::Permutations.data();
    const int32_t* M = Noise::PermutationsMod16.data();
    const LatticeCoordinate lx = noise_lattice(x), ly = noise_lattice(y);
    const int X = lx.index, Y = ly.index;
    const float fx = lx.fraction, fy = ly.fraction;
    // The row is hashed first, then the column is added: A and A + 1 are the left and right
    // corners of row Y, B and B + 1 those of row Y + 1. Neighbouring cells reach the same entry
    // for a shared corner, which keeps the noise continuous.
    const int A = P[Y] + X, B = P[Y + 1] + X;
    const float u = noise_fade(fx), v = noise_fade(fy);
    // Each corner's gradient is dotted with the offset from that corner, hence the - 1 for the
    // right and upper ones. At whole coordinates the one corner with full weight has a zero
    // offset, so the result is 0 there.
    const float bottom = noise_lerp(noise_corner2(M[A], fx, fy), noise_corner2(M[A + 1], fx - 1.0f, fy), u);
    const float top = noise_lerp(noise_corner2(M[B], fx, fy - 1.0f), noise_corner2(M[B + 1], fx - 1.0f, fy - 1.0f), u);
    return noise_lerp(bottom, top, v);
}

namespace {

// Three-dimensional gradient noise at a z, with x and y already on the
// lattice (their cells, fractions and fades), so a pair of z values shares them.
inline float noise3_at(const LatticeCoordinate& lx, const LatticeCoordinate& ly, float u, float v, float z) {
    const int32_t* P = Noise::Permutations.data();
    const int32_t* M = Noise::PermutationsMod16.data();
    const LatticeCoordinate lz = noise_lattice(z);
    const int X = lx.index, Y = ly.index, Z = lz.index;
    const float fx = lx.fraction, fy = ly.fraction, fz = lz.fraction;
    // z outermost, x innermost.
    const int C = P[Z] + Y, B = P[Z + 1] + Y;
    // D and H are the corners at Y and Y + 1 in layer Z, F and E the same two in layer Z + 1.
    // Adding 1 to any of them steps along x.
    const int D = P[C] + X, H = P[C + 1] + X, F = P[B] + X, E = P[B + 1] + X;
    const float w = noise_fade(fz);
    const float x00 = noise_lerp(noise_corner3(M[D], fx, fy, fz), noise_corner3(M[D + 1], fx - 1.0f, fy, fz), u);
    const float x10 = noise_lerp(noise_corner3(M[H], fx, fy - 1.0f, fz), noise_corner3(M[H + 1], fx - 1.0f, fy - 1.0f, fz), u);
    const float x01 = noise_lerp(noise_corner3(M[F], fx, fy, fz - 1.0f), noise_corner3(M[F + 1], fx - 1.0f, fy, fz - 1.0f), u);
    const float x11 =
        noise_lerp(noise_corner3(M[E], fx, fy - 1.0f, fz - 1.0f), noise_corner3(M[E + 1], fx - 1.0f, fy - 1.0f, fz - 1.0f), u);
    return noise_lerp(noise_lerp(x00, x10, v), noise_lerp(x01, x11, v), w);
}

} // namespace

float PerlinNoise::Noise(float x, float y, float z) {
    const LatticeCoordinate lx = noise_lattice(x), ly = noise_lattice(y);
    return noise3_at(lx, ly, noise_fade(lx.fraction), noise_fade(ly.fraction), z);
}

// Both values go through noise3_at exactly as the single form does, which is why they match it bit
// for bit; a shortcut added to only one of the two would break that.
void PerlinNoise::NoisePair(float x, float y, float z0, float z1, float& a, float& b) {
    const LatticeCoordinate lx = noise_lattice(x), ly = noise_lattice(y);
    const float u = noise_fade(lx.fraction), v = noise_fade(ly.fraction);
    a = noise3_at(lx, ly, u, v, z0);
    b = noise3_at(lx, ly, u, v, z1);
}

float PerlinNoise::Noise(int n, float p, float x, float y) {
    return noise_octave_sum(n, p, [&](float f) { return Noise(x * f, y * f); });
}

float PerlinNoise::Noise(int n, float p, float x, float y, float z) {
    return noise_octave_sum(n, p, [&](float f) { return Noise(x * f, y * f, z * f); });
}

float SimplexNoise::Noise(float x, float y) {
    const int32_t* P = Noise::Permutations.data();
    const int32_t* M = Noise::PermutationsMod16.data();
    // Skewing by F2 turns the triangular grid into a square one, where the cell is found by
    // truncation; G2 then takes the cell's corner back to unskewed space.
    const float s = (x + y) * F2;
    const LatticeCoordinate li = noise_lattice(x + s), lj = noise_lattice(y + s);
    const float i = li.cell, j = lj.cell;
    const float t = (i + j) * G2;
    // Offset from the cell's first corner. At x = y = 0 the cell is (-1, -1), so x0 = y0 = 0.577
    // and the far corner's offset comes out as 0: the result is 0, as it would be from cell (0,
    // 0).
    const float x0 = x - (i - t), y0 = y - (j - t);
    // The diagonal splits the cell into two triangles, and the larger offset tells which one holds
    // the point. Ties take the j step.
    const int i1 = x0 > y0 ? 1 : 0, j1 = x0 > y0 ? 0 : 1;
    const float x1 = x0 - static_cast<float>(i1) + G2, y1 = y0 - static_cast<float>(j1) + G2;
    const float x2 = x0 - 1.0f + 2.0f * G2, y2 = y0 - 1.0f + 2.0f * G2;
    const int ii = li.index, jj = lj.index;
    const int g0 = M[ii + P[jj]];
    const int g1 = M[ii + i1 + P[jj + j1]];
    const int g2 = M[ii + 1 + P[jj + 1]];
    // 0.5 is the squared height of the triangle, so a corner's share has faded to zero at the
    // opposite edge. A larger value would leave visible seams.
    float sum = noise_simplex_falloff(0.5f - x0 * x0 - y0 * y0, noise_corner2(g0, x0, y0));
    sum += noise_simplex_falloff(0.5f - x1 * x1 - y1 * y1, noise_corner2(g1, x1, y1));
    sum += noise_simplex_falloff(0.5f - x2 * x2 - y2 * y2, noise_corner2(g2, x2, y2));
    // Scales the small sum to roughly -1..1.
    return 70.0f * sum;
}

float SimplexNoise::Noise(float x, float y, float z) {
    const int32_t* P = Noise::Permutations.data();
    const int32_t* M = Noise::PermutationsMod16.data();
    const float s = (x + y + z) * F3;
    const LatticeCoordinate li = noise_lattice(x + s), lj = noise_lattice(y + s), lk = noise_lattice(z + s);
    const float i = li.cell, j = lj.cell, k = lk.cell;
    const float t = (i + j + k) * G3;
    const float x0 = x - (i - t), y0 = y - (j - t), z0 = z - (k - t);
    int i1, j1, k1, i2, j2, k2;
    // Ranks the three offsets to pick one of the cell's six tetrahedra: the path steps first along
    // the largest offset, then along the next. With offsets 0.5, 0.2, 0.3 the second corner is (1,
    // 0, 0) and the third (1, 0, 1).
    if (x0 >= y0) {
        if (y0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        } else if (x0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
        } else {
            i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
        }
    } else {
        if (y0 < z0) {
            i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
        } else if (x0 < z0) {
            i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
        } else {
            i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        }
    }
    // Every step along an axis adds G3 back to all three offsets, so the corners gain 1/6, 2/6 and
    // 3/6 in turn.
    const float x1 = x0 - i1 + G3, y1 = y0 - j1 + G3, z1 = z0 - k1 + G3;
    const float x2 = x0 - i2 + 1.0f / 3.0f, y2 = y0 - j2 + 1.0f / 3.0f, z2 = z0 - k2 + 1.0f / 3.0f;
    const float x3 = x0 - 1.0f + 0.5f, y3 = y0 - 1.0f + 0.5f, z3 = z0 - 1.0f + 0.5f;
    const int ii = li.index, jj = lj.index, kk = lk.index;
    const int g0 = M[ii + P[jj + P[kk]]];
    const int g1 = M[ii + i1 + P[jj + j1 + P[kk + k1]]];
    const int g2 = M[ii + i2 + P[jj + j2 + P[kk + k2]]];
    const int g3 = M[ii + 1 + P[jj + 1 + P[kk + 1]]];
    float sum = noise_simplex_falloff(0.5f - x0 * x0 - y0 * y0 - z0 * z0, noise_corner3(g0, x0, y0, z0));
    sum += noise_simplex_falloff(0.5f - x1 * x1 - y1 * y1 - z1 * z1, noise_corner3(g1, x1, y1, z1));
    sum += noise_simplex_falloff(0.5f - x2 * x2 - y2 * y2 - z2 * z2, noise_corner3(g2, x2, y2, z2));
    sum += noise_simplex_falloff(0.5f - x3 * x3 - y3 * y3 - z3 * z3, noise_corner3(g3, x3, y3, z3));
    return 32.0f * sum;
}

float SimplexNoise::Noise(int n, float p, float x, float y) {
    return noise_octave_sum(n, p, [&](float f) { return Noise(x * f, y * f); });
}

float SimplexNoise::Noise(int n, float p, float x, float y, float z) {
    return noise_octave_sum(n, p, [&](float f) { return Noise(x * f, y * f, z * f); });
}

} // namespace Zantiq::Orvella::Brush
