// Smooth pseudo-random functions of position: two- and three-dimensional
// gradient noise and simplex noise, with their octave sums. Pure functions of
// their arguments (no state, no seed), safe from any number of threads.
#pragma once

#include <array>
#include <cstdint>

namespace Zantiq::Orvella::Brush {

// The shared lattice tables: the improved-noise permutation doubled so no
// hash index wraps, the same taken mod 16 (a corner's gradient row), and the
// sixteen gradient rows.
struct Noise {
    static const std::array<int32_t, 512> Permutations;
    static const std::array<int32_t, 512> PermutationsMod16;
    static constexpr int32_t Gradients[16][3] = {
        {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1}, {1, 0, -1},  {-1, 0, -1},
        {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};
};

struct PerlinNoise {
    static float Noise(float x, float y);
    static float Noise(float x, float y, float z);
    // Noise(x, y, z0) and Noise(x, y, z1), the same bits, sharing the work on x and y.
    static void NoisePair(float x, float y, float z0, float z1, float& a, float& b);
    // Octave sums: n octaves, each at twice the frequency and p times the
    // amplitude of the one before, divided by the total weight. p is clamped
    // to 0..1; n below 1 gives 0.
    static float Noise(int n, float p, float x, float y);
    static float Noise(int n, float p, float x, float y, float z);
};

struct SimplexNoise {
    static const float F2;
    static const float G2;
    static constexpr float F3 = 1.0f / 3.0f;
    static constexpr float G3 = 1.0f / 6.0f;

    static float Noise(float x, float y);
    static float Noise(float x, float y, float z);
    static float Noise(int n, float p, float x, float y);
    static float Noise(int n, float p, float x, float y, float z);
};

} // namespace Zantiq::Orvella::Brush
