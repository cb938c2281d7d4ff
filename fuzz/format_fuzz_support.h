// Shared by the foreign-format readers' fuzz targets: reads the bytes as a
// file of one type under tight limits; a picture that opens must hold the
// pixels its size says, and must write and read back as itself.
#pragma once

#include "formats/foreign_files.h"

#include <cstdint>
#include <cstdlib>

namespace orvella_fuzz {

inline void FuzzPictureFormat(const uint8_t* data, size_t size, Zantiq::Orvella::Formats::FileType type,
                              bool keepsAlpha) {
    using namespace Zantiq::Orvella::Formats;
    ReadLimits limits;
    limits.maxSide = 4096;
    limits.maxBytes = 64u << 20;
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
