// Brush definition documents: any bytes read into a record that already holds
// a brush. A refused document must leave that record exactly as it was; an
// accepted one must write a document that reads back to the same record.
#include "brushdef/brush_definition.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace BrushDef = Zantiq::Orvella::BrushDef;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BrushDef::BrushDefinition d;
    d.radius = 7.0f;
    d.opacity = 0.5f;
    const BrushDef::BrushDefinition before = d;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!d.open_from_XML(in, L"fuzz.xml")) {
        if (d != before || d.radius != 7.0f) std::abort();
        return 0;
    }
    std::ostringstream out;
    if (!d.save_to_XML(out, false, false)) std::abort();
    BrushDef::BrushDefinition again;
    std::istringstream back(out.str());
    if (!again.open_from_XML(back, L"again.xml")) std::abort();
    std::ostringstream rewritten;
    again.save_to_XML(rewritten, false, false);
    if (rewritten.str() != out.str()) std::abort();
    return 0;
}
