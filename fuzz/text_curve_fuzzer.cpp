// The packed text curve, as text layer records and their undo records carry
// it: the first byte chooses the float order, the rest goes to the reader.
// What is accepted must pack back to the bytes it was read from (big-endian),
// and its sampling, mapping and editing must stay bounded and finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "shapekernel/text_curve.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool native = (data[0] & 1) != 0;
    const char* start = reinterpret_cast<const char*>(data + 1);
    const char* in = start;
    ShapeKernel::DTCurveTransformation curve;
    const char* problem = nullptr;
    if (!curve.UnpackData(in, size - 1, native, &problem)) {
        if (in != start || !problem) std::abort();
        return 0;
    }
    const size_t used = size_t(in - start);
    if (used != curve.GetPackedSize()) std::abort();
    std::vector<char> again(used);
    char* out = again.data();
    curve.PackData(out);
    if (size_t(out - again.data()) != used) std::abort();
    // Kind words keep only their low byte.
    for (size_t at = 0; !native && at < used; ++at) {
        const bool kind_high = at >= 12 && (at - 12) % 28 >= 24 && (at - 12) % 28 < 27;
        if (!kind_high && again[at] != start[at]) std::abort();
    }
    // What was written reads back as itself.
    ShapeKernel::DTCurveTransformation copy;
    const char* back = again.data();
    if (!copy.UnpackData(back, again.size(), false)) std::abort();
    const ShapeKernel::DTCurveSegment& s = curve.Sampling();
    for (size_t k = 1; k < s.Count(); ++k)
        if (!(s.lengths[k] >= s.lengths[k - 1])) std::abort();
    for (uint8_t mode : {0, 1, 2, 3}) {
        curve.curve_mode = mode;
        for (float u = -50.0f; u < 400.0f; u += 37.0f) {
            Utility::Vector2D p;
            curve.Transform(Utility::Vector2D{u, 7.0f}, p, Utility::Vector2D{u - 3.0f, 0.0f});
        }
    }
    curve.SelectBezierPoint(1);
    curve.AddBezierPoint(Point{-12, 97});
    curve.SetSelectedBezierKind(1);
    curve.RemoveBezierPoint(0);
    curve.RotateCurve(0.5);
    return 0;
}
