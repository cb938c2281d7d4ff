// Fuzz target: the paint bucket's script lines. The input is read both as
// script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back with its
// range checks. Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "selection/bucket_scripts.h"
#include "selection/paint_bucket.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Selection = Zantiq::Orvella::Selection;

namespace {

script_handler bucket_handler(uint16_t token) {
    switch (token) {
    case 266: return Selection::proc_bucket_options_5;
    case 88: return Selection::proc_bucket_limit_rect;
    case 117: return Selection::proc_bucket_click_3;
    case 116: return Selection::proc_bucket_options_3;
    case 51: return Selection::proc_bucket_options;
    case 52: return Selection::proc_bucket_click;
    case 75: return Selection::proc_seed_fill_data;
    case 14: return Selection::proc_rectangle_fill;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Selection::attach_bucket_scripts(true);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    // Each token written as text, then played (without a document a click
    // fills nothing).
    script_fuzz::binaryTokens(data, size, bucket_handler);
    Selection::paint_bucket() = Selection::PaintBucketState{};
    return 0;
}
