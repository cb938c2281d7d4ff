// Fuzz target: the stored brush tracking record (BTST). The input is the
// record body exactly as long as it is stored; a body the reader refuses
// leaves the values as they were, and one it accepts encodes back to its
// first sixteen bytes.
#include "brushparams/brush_tracking.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bt = Zantiq::Orvella::BrushParams::BrushTracking;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's length, so any read past it is caught.
    std::vector<uint8_t> body(data, data + size);
    bt::TrackingValues values{1, 2, 3, 4};
    if (!bt::decode_record(body.data(), body.size(), values)) {
        if (!(values == bt::TrackingValues{1, 2, 3, 4})) std::abort();
        if (size >= bt::kRecordSize) std::abort();
        return 0;
    }
    if (size < bt::kRecordSize) std::abort();
    const auto again = bt::encode_record(values);
    if (std::memcmp(again.data(), data, bt::kRecordSize) != 0) std::abort();
    // The controls' forms of any stored values stay finite or infinite, never trap.
    (void)bt::sources_of(values);
    return 0;
}
