// Fuzz target: the "rotate", "canvas_rotate" and "scale_selection" script
// lines. The input is read both as script text (read into a session,
// written back and read again) and as a session of binary tokens, each
// written as text and played back (without a document nothing turns). Any
// input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "resample/rotate_document.h"
#include "resample/rotate_scale_scripts.h"
#include "resample/scale_selection.h"
#include "script/builtin_vocabulary.h"

#include <cstdint>

namespace Resample = Zantiq::Orvella::Resample;

namespace {

script_handler rotate_scale_handler(uint16_t token) {
    switch (token) {
    case Resample::kRotateSelectionToken: return Resample::proc_rotate;
    case Resample::kRotateCanvasLineToken: return Resample::proc_canvas_rotate;
    case Resample::kScaleSelectionToken: return Resample::proc_scale_selection;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Resample::attach_rotate_script_handlers();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, rotate_scale_handler);
    return 0;
}
