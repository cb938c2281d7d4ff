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

namespace {

script_handler shape_attr_handler(uint16_t token) {
    switch (token) {
    case shapes::kShapeAttrLineToken: return shapes::proc_set_shape_attributes;
    case shapes::kDefShapeAttrLineToken: return shapes::proc_set_default_shape_attributes;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        shapes::attach_shape_attribute_scripts(true);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    // Played without a document: the defaults change, no shape does.
    script_fuzz::binaryTokens(data, size, shape_attr_handler);
    shapes::shape_attributes() = shapes::ShapeAttributeState{};
    return 0;
}
