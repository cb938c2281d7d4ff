// A colour-set file from outside, read as an import reads it, then written
// as an export writes it and read again: the second reading must give the
// same colours, names, variances and set name as the first. A crash, a
// read past the bytes or a set that does not come back is a fault.
#include "content/types/color_set_library.h"
#include "fuzz_support.h"
#include "platform/strings/string_conversions.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A file in the run's scratch folder, removed with it.
std::string ScratchPath(const char* what) {
    return orvella_fuzz::ScratchFolder() + "/" + what + ".colors";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::Content::ColorSetItem;
    using Zantiq::Orvella::Content::ColorSetLibrary;
    static const std::string input = ScratchPath("in"), output = ScratchPath("out");
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out) return 0;
    }
    ColorSetLibrary first;
    const int lines = first.LoadFromTextFile(utf8_to_w(input));
    if (lines < 0 || first.ItemCount() > std::size_t(ColorSetLibrary::kMostColours)) std::abort();
    if (first.ItemCount() == 0) return 0;
    if (first.SaveToTextFile(utf8_to_w(output), true) != int(first.ItemCount())) std::abort();
    ColorSetLibrary second;
    if (second.LoadFromTextFile(utf8_to_w(output)) != int(first.ItemCount())) std::abort();
    if (second.ItemCount() != first.ItemCount() || second.GetLibraryName() != first.GetLibraryName()) std::abort();
    for (std::size_t i = 0; i < first.ItemCount(); ++i) {
        const ColorSetItem* a = first.Colour(i);
        const ColorSetItem* b = second.Colour(i);
        if (a == nullptr || b == nullptr || a->colour != b->colour || a->hv != b->hv || a->sv != b->sv ||
            a->vv != b->vv || a->unnamed != b->unnamed)
            std::abort();
        // A name whose bytes could not be read as text comes back longer
        // when written as text: the limit may then cut it.
        const bool fits = w_to_utf8(a->GetKey()).size() <= ColorSetItem::kMostNameBytes;
        if (!a->unnamed && fits && a->GetKey() != b->GetKey()) std::abort();
    }
    return 0;
}
