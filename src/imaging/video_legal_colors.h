// Video-legal colours: the per-system tables that turn 8-bit red, green and
// blue into luma and two chroma components, and the limiter that darkens and
// desaturates a pixel whose chroma amplitude passes 50 IRE or whose composite
// peak passes 120 IRE until it lies on the limit. Other pixels, and every
// mask byte, are left as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// The video systems: 1 NTSC (YIQ, gamma 2.2, setup 7.5 IRE), 2 PAL (YUV,
// gamma 2.8, no setup). Any other number builds the tables of system 1.
inline constexpr short kVideoSystemNTSC = 1;
inline constexpr short kVideoSystemPAL = 2;

class VideoLegalTables {
public:
    // Fills the nine tables and the limits for `system`.
    void build(short system);
    // Writes the legal form of `count` pixels of `src` into `dst` (which may
    // be `src`); nothing before the first build or when `count` <= 0.
    void enforce(const uint32_t* src, uint32_t* dst, int count) const;

    bool built() const { return mBuilt; }
    // The system's gamma in 16.16 and the limits in table units (8192 is
    // white above the setup level).
    int32_t fixedGamma() const { return mFixGamma; }
    int16_t chromaLimit() const { return mChromaLimit; }
    int16_t compositeLimit() const { return mCompositeLimit; }
    // Entry `level` of table `k` (Y·R, Y·G, Y·B, C1·R, ..., C2·B).
    int16_t entry(int k, int level) const { return mTables[std::size_t(k)][std::size_t(level)]; }

private:
    std::array<std::array<int16_t, 256>, 9> mTables{};
    int32_t mFixGamma = 0;
    int16_t mChromaLimit = 0;
    int32_t mChromaLimitSquared = 0;
    int16_t mCompositeLimit = 0;
    bool mBuilt = false;
};

} // namespace Zantiq::Orvella::Imaging
