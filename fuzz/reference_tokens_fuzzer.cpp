// Fuzz target: the script lines of reference layers and of placing an image
// as one (place, set_transform, free_transform, commit_transform,
// set_duplicate_transform) and distort. The input is read both as script text (read into
// a session, written back and read again) and as a session of binary tokens,
// each written as text and played back (without a document nothing changes;
// a place line's path is confined to the allowed folders). Any input must
// end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "layerops/distort_layer.h"
#include "layerops/place_reference.h"
#include "layerops/reference_tokens.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

namespace Ops = Zantiq::Orvella::LayerOps;

script_handler reference_handler(uint16_t token) {
    switch (token) {
    case Ops::kPlaceToken:
        return Ops::proc_place;
    case Ops::kSetTransformToken:
        return Ops::proc_set_transform;
    case Ops::kFreeTransformToken:
        return Ops::proc_free_transform;
    case Ops::kCommitTransformToken:
        return Ops::proc_commit_transform;
    case Ops::kSetDuplicateTransformToken:
        return Ops::proc_set_duplicate_transform;
    case Ops::kDistortToken:
        return Ops::proc_distort;
    default:
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Ops::attach_reference_token_handlers();
        Ops::attach_place_handlers();
        Ops::attach_distort_script();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, reference_handler);
    return 0;
}
