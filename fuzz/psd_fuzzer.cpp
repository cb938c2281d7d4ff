// Layered PSD files: the layer records, their groups, their channels and the flattened picture. A file that opens must write and read back as itself, its groups must come paired with their beginnings and nested at most 64 deep, every layer's mode must open as a method the layers have, and a file opened as its merged picture alone holds no layer. Its layers, taken a band at a time as they decode with the flattened picture left unread, must be those it holds whole, declared first with their places and sizes.
#include "format_fuzz_support.h"
#include "rip/combine_methods.h"

namespace {

using namespace Zantiq::Orvella::Formats;

// The layers read again a band of 5 rows at a time: every band in order, the
// declared places and sizes those the layers come with, the pixels the same.
void CheckLayersInBands(const uint8_t* data, size_t size, const ReadResult& whole) {
    ReadLimits limits = orvella_fuzz::FuzzLimits();
    limits.bandRows = 5;
    limits.layersOnly = true;
    std::vector<LayerDescription> declared;
    bool declaredOnce = false;
    limits.layersDeclared = [&](const std::vector<LayerDescription>& layers) {
        if (declaredOnce) std::abort();
        declaredOnce = true;
        declared = layers;
        return true;
    };
    std::vector<std::vector<uint8_t>> handed;
    limits.takeLayerRows = [&](size_t index, const LayerDescription& layer, uint32_t top, uint32_t rows,
                               const uint8_t* rgba) {
        if (!declaredOnce || index >= declared.size() || rows == 0 || rows > 5) std::abort();
        const LayerDescription& d = declared[index];
        if (layer.left != d.left || layer.top != d.top || layer.width != d.width || layer.height != d.height)
            std::abort();
        if (index >= handed.size()) handed.resize(index + 1);
        if (uint64_t(top) * layer.width * 4 != handed[index].size() || top + rows > layer.height) std::abort();
        handed[index].insert(handed[index].end(), rgba, rgba + size_t(rows) * layer.width * 4);
        return true;
    };
    const ReadResult banded = ReadPicture(data, size, FileType::PSD, limits);
    if (!whole.ok) return;
    // Only the flattened picture, left unread here, may fail the whole reading.
    if (!banded.ok) std::abort();
    size_t pixels = 0;
    for (const LayerDescription& layer : whole.picture.layers) {
        if (layer.role != LayerRole::pixels) continue;
        const std::vector<uint8_t> none;
        const std::vector<uint8_t>& got = pixels < handed.size() ? handed[pixels] : none;
        if (pixels >= declared.size() || got != layer.rgba) std::abort();
        ++pixels;
    }
    if (pixels != declared.size()) std::abort();
    for (const LayerDescription& layer : banded.picture.layers)
        if (!layer.rgba.empty()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvella_fuzz::FuzzPictureFormat(data, size, FileType::PSD, true);
    const ReadResult read = ReadPicture(data, size, FileType::PSD, orvella_fuzz::FuzzLimits());
    if (read.picture.mergedPictureOnly && !read.picture.layers.empty()) std::abort();
    int depth = 0;
    for (const LayerDescription& layer : read.picture.layers) {
        if (layer.role == LayerRole::pixels && !Umbral::MergeModes::IsLayerCombine(layer.compositeMethod)) std::abort();
        if (layer.role == LayerRole::groupBegin && ++depth > 64) std::abort();
        if (layer.role == LayerRole::group && --depth < 0) std::abort();
    }
    if (depth != 0) std::abort();
    CheckLayersInBands(data, size, read);
    return 0;
}
