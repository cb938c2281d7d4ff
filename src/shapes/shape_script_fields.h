// The field the shape script lines share for a 16.16 coordinate: written as
// "%8.5f", labelled in the script list, and with no range (any value the
// fixed-point reader takes).
#pragma once

#include <cstdint>

#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Shapes {

template <class Record>
Script::TokenField<Record> FixedCoordinateField(const char* name, int32_t Record::*member, short label) {
    return {name, member, {1, 0}, Script::kAnyValue, "%8.5f", Script::FixedValue(label, 1, 0), false, false, true};
}

} // namespace Zantiq::Orvella::Shapes
