// The engine's table of uniform noise: kNoiseEntries values in (-0.5, 0.5),
// 0.5 - s / (2^31 - 1) for successive states s of the program-wide random
// stream, then kNoisePadding zeros so that reads running past the last entry
// (the alpha-blend kernels read ahead) find no noise. It is built once, when
// the program is loaded, and never written afterwards: the kernels on worker
// threads read it as constant data.
#pragma once

namespace Zantiq::Orvella::Brush {

constexpr int kNoiseEntries = 65536;
constexpr int kNoisePadding = 128;
constexpr int kRandTableSize = kNoiseEntries;

struct noise_table {
    float values[kNoiseEntries + kNoisePadding];
};
// The table (built on first use; the engine's first use is at load time).
const noise_table& engine_noise();

} // namespace Zantiq::Orvella::Brush
