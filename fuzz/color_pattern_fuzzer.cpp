// The packed colour pattern, as text layer records in documents carry it: any
// bytes to the reader. What is accepted must pack to the bytes it was read
// from and be readable at every point of its block.
#include "shapekernel/color_pattern.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* start = reinterpret_cast<const char*>(data);
    const char* in = start;
    ShapeKernel::CColorPattern pattern;
    if (!pattern.UnpackData(in, size)) {
        if (in != start) std::abort();
        return 0;
    }
    const size_t used = size_t(in - start);
    if (long(used) != pattern.GetPackedSize()) std::abort();
    std::vector<char> again(used);
    char* out = again.data();
    pattern.PackData(out);
    if (size_t(out - again.data()) != used) std::abort();
    // The mode byte and the numbers read back as written.
    if (std::memcmp(again.data(), start, used) != 0) std::abort();
    pattern.SetTextRect(Utility::CRect(-3, -7, 40, 90));
    CPixel c = 0;
    for (short v = -40; v < 40; v += 7)
        for (short h = -40; h < 40; h += 5) pattern.GetColor(h, v, c);
    return 0;
}
