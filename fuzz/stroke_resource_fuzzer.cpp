// Fuzz target: a recorded stroke resource ("STRK"). The input is the body as
// the resource manager hands it out; a body the reader takes holds 1 to 1200
// points, each read from within the input, and one it refuses reads nothing.
#include "brushpanels/stroke_preview.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's length, so any read past it is caught.
    std::vector<uint8_t> body(data, data + size);
    std::vector<Utility::BrushSavePnt> points(3);
    std::string why;
    if (!Zantiq::Orvella::BrushPanels::read_stroke_resource(body.data(), body.size(), points, &why)) {
        if (!points.empty() || why.empty()) std::abort();
        return 0;
    }
    if (points.empty() || points.size() > std::size_t(Zantiq::Orvella::BrushPanels::kStrokeResourceMostPoints)) std::abort();
    if (size < 2 + 28 * points.size()) std::abort();
    return 0;
}
