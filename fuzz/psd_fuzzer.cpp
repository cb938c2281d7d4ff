// Layered PSD files: the layer records, their groups, their channels and the flattened picture. A file that opens must write and read back as itself, its groups must come paired with their beginnings and nested at most 64 deep, every layer's mode must open as a method the layers have, and a file opened as its merged picture alone holds no layer.
#include "format_fuzz_support.h"
#include "rip/combine_methods.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Formats;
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
    return 0;
}
