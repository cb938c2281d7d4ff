// Fuzz target: "frisket_selection" script lines (path selections in text)
// read into a session, written back as text and read again. Any input must
// end in a result, never a crash, a hang or an allocation its size does not
// justify.
#include "script_fuzz_support.h"

#include "masks/frisket_selection_script.h"
#include "script/script_in.h"
#include "script/script_out.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Masks::attach_frisket_selection_script(true);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    return 0;
}
