#include "platform/audio/audio_capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Zantiq::Orvella::Platform {

void AudioPeriodBuffer::reset(size_t frames, size_t bytesPerFrame) {
    bytes_.assign(frames * bytesPerFrame, 0);
    filled_ = 0;
}

size_t AudioPeriodBuffer::copyIn(const void* data, size_t bytes) {
    const size_t kept = std::min(bytes, bytes_.size());
    if (kept > 0) std::memcpy(bytes_.data(), data, kept);
    filled_ = kept;
    return kept;
}

size_t AudioPeriodBuffer::copyOut(void* out, size_t bytes) const {
    const size_t taken = std::min(bytes, bytes_.size());
    if (taken > 0) std::memcpy(out, bytes_.data(), taken);
    if (bytes > taken) std::memset(static_cast<uint8_t*>(out) + taken, 0, bytes - taken);
    return taken;
}

unsigned channel_power_levels(const int16_t* frames, size_t frameCount, unsigned channels, float* out,
                              unsigned maxChannels) {
    const unsigned n = std::min(channels, maxChannels);
    if (n == 0) return 0;
    // Sums per channel in one pass over the interleaved frames.
    double sums[16] = {};
    const unsigned summed = std::min(n, 16u);
    for (size_t f = 0; f < frameCount; ++f) {
        const int16_t* frame = frames + f * channels;
        for (unsigned c = 0; c < summed; ++c) {
            const double v = double(frame[c]);
            sums[c] += v * v;
        }
    }
    for (unsigned c = 0; c < n; ++c) {
        const double meanSquare = frameCount > 0 && c < summed ? sums[c] / double(frameCount) : 0.0;
        // Power relative to full scale (32768 squared).
        out[c] = meanSquare > 0.0 ? float(10.0 * std::log10(meanSquare / (32768.0 * 32768.0)))
                                  : -std::numeric_limits<float>::max();
    }
    return n;
}

} // namespace Zantiq::Orvella::Platform
