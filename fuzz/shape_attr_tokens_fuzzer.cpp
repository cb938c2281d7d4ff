// Fuzz target: the shape attribute script lines. The input is read both as
// script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back with its
// range checks. Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "shapes/shape_attribute_scripts.h"
#include "shapes/shape_attributes.h"
#include "script/session.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

script_handler shape_attr_handler(uint16_t token) {
    switch (token) {
    case Shapes::kShapeAttrLineToken: return Shapes::proc_set_shape_attributes;
    case Shapes::kDefShapeAttrLineToken: return Shapes::proc_set_default_shape_attributes;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Shapes::attach_shape_attribute_scripts(true);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    // Played without a document: the defaults change, no shape does.
    script_fuzz::binaryTokens(data, size, shape_attr_handler);
    Shapes::shape_attributes() = Shapes::ShapeAttributeState{};
    return 0;
}
