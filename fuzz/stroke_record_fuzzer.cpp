// Fuzz target: a saved stroke's 'STRK' record, exactly as long as it is
// stored. A refused record leaves the points and the count untouched; an
// accepted one has a count from 0 to 1200 and a length that fits it, and a
// current-form record encodes back to the same bytes.
#include "brushparams/saved_strokes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace bp = Zantiq::Orvella::BrushParams;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> record(data, data + size);
    // Exactly the room of the recorded stroke, so any write past it is caught.
    std::vector<Utility::BrushSavePnt> points(bp::kMostSavedStrokePoints);
    int16_t count = -7;
    std::string why;
    if (!bp::decode_stroke_record(record.data(), record.size(), points.data(), int(points.size()), count, why)) {
        if (count != -7 || why.empty()) std::abort();
        return 0;
    }
    if (count < 0 || count > bp::kMostSavedStrokePoints) std::abort();
    const size_t n = size_t(count);
    if (size == 2 + bp::kStrokePointBytes * n) {
        if (bp::encode_stroke_record(points.data(), count) != record) std::abort();
    } else if (size != 2 + bp::kOldStrokePointBytes * n) {
        std::abort();
    }
    return 0;
}
