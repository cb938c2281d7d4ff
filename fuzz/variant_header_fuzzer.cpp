// Brush variant header files: any bytes read as a header; a header that
// reads with a name is written again and must read back to the same name.
#include "brushlib/variant_header.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>

using namespace Zantiq::Orvella::BrushLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BrushVariantHeader header;
    if (!header.fromText(orvella_fuzz::Text(data, size)) || !header.hasNameOverride) return 0;
    BrushVariantHeader again;
    if (!again.fromText(header.text()) || !again.hasNameOverride || again.nameOverride != header.nameOverride)
        std::abort();
    return 0;
}
