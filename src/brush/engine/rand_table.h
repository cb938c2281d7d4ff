// The engine's table of uniform noise: kNoiseEntries values in (-0.5, 0.5),
// 0.5 - s / (2^31 - 1) for successive states s of the program-wide random
// stream, filled when the program is loaded, then kNoisePadding zeros so that
// reads running past the last entry (the alpha-blend kernels read ahead) find
// no noise. The media tools and the kernels share it.
#pragma once

constexpr int kNoiseEntries = 65536;
constexpr int kNoisePadding = 128;
constexpr int kRandTableSize = kNoiseEntries;
extern float g_rand[kNoiseEntries + kNoisePadding];
