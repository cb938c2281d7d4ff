// Shared by the foreign-format readers' fuzz targets: reads the bytes as a
// file of one type under tight limits; a picture that opens must hold the
// pixels its size says, must read the same in bands as whole, and (for a
// format that keeps every pixel) must write and read back as itself.
#pragma once

#include "formats/foreign_files.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvella_fuzz {

inline Zantiq::Orvella::Formats::ReadLimits FuzzLimits() {
    Zantiq::Orvella::Formats::ReadLimits limits;
    limits.maxSide = 4096;
    limits.maxBytes = 64u << 20;
    return limits;
}

// Reads the bytes whole and in bands of 7 rows: the same answer, the same
// pixels, the bands in order; only a picture too large to hold whole may
// open in bands alone. The whole reading's result.
inline Zantiq::Orvella::Formats::ReadResult FuzzPictureBands(const uint8_t* data, size_t size,
                                                             Zantiq::Orvella::Formats::FileType type) {
    using namespace Zantiq::Orvella::Formats;
    const ReadResult whole = ReadPicture(data, size, type, FuzzLimits());
    if (whole.ok && whole.picture.rgba.size() != size_t(whole.picture.width) * whole.picture.height * 4) std::abort();
    if (!whole.ok && (whole.error.empty() || !whole.picture.rgba.empty())) std::abort();
    ReadLimits limits = FuzzLimits();
    limits.bandRows = 7;
    std::vector<uint8_t> bands;
    bool ordered = true;
    limits.takeRows = [&](uint32_t top, uint32_t rows, uint32_t width, const uint8_t* rgba) {
        ordered = ordered && uint64_t(top) * width * 4 == bands.size() && top % 7 == 0;
        bands.insert(bands.end(), rgba, rgba + size_t(width) * rows * 4);
        return true;
    };
    const ReadResult banded = ReadPicture(data, size, type, limits);
    if (!banded.picture.rgba.empty() || !ordered) std::abort();
    if (banded.ok != whole.ok && (banded.ok ? whole.error.find("needs more memory") == std::string::npos : true))
        std::abort();
    if (whole.ok && (bands != whole.picture.rgba || banded.picture.hasAlpha != whole.picture.hasAlpha)) std::abort();
    return whole;
}

inline void FuzzPictureFormat(const uint8_t* data, size_t size, Zantiq::Orvella::Formats::FileType type,
                              bool keepsAlpha) {
    using namespace Zantiq::Orvella::Formats;
    const ReadLimits limits = FuzzLimits();
    const ReadResult read = ReadPicture(data, size, type, limits);
    if (!read.ok) {
        if (read.error.empty() || !read.picture.rgba.empty()) std::abort();
        return;
    }
    const PictureDescription& picture = read.picture;
    if (picture.rgba.size() != size_t(picture.width) * picture.height * 4) std::abort();
    for (const LayerDescription& layer : picture.layers)
        if (layer.rgba.size() != size_t(layer.width) * layer.height * 4) std::abort();
    std::vector<uint8_t> again;
    if (!WritePicture(picture, type, again).ok) std::abort();
    const ReadResult back = ReadPicture(again.data(), again.size(), type, limits);
    if (!back.ok || back.picture.width != picture.width || back.picture.height != picture.height) std::abort();
    for (size_t i = 0; i < picture.rgba.size(); ++i) {
        const bool alphaByte = i % 4 == 3;
        if (alphaByte && !keepsAlpha) continue;
        if (back.picture.rgba[i] != picture.rgba[i]) std::abort();
    }
    if (back.picture.layers.size() != picture.layers.size()) std::abort();
}

} // namespace orvella_fuzz
