// The vector-shape services the pen tool calls while a path is drawn: the
// digitised point's readout, the hot spot and the point under the pointer,
// clearing point selections, deleting the last point, the pen's cursor and
// its token. The shapes library registers them at start-up; headless
// nothing is found and nothing changes.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "utility/fixed_vector.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Tools {

// What lies under a picture point: the shape (null: nothing), the record and
// the code (1 an anchor, 2 its out wing, 3 the next anchor's incoming wing).
struct PenPointHit {
    void* shape = nullptr;
    int16_t index = 0;
    int16_t code = 0;
};

class IPenServices {
public:
    virtual ~IPenServices() = default;
    virtual void put_dig_point(const Utility::CFixedPoint2&) {}
    virtual bool shape_pt_in_hotspot(Document::EditArea*, const Utility::CFixedPoint2&, const Utility::CFixedPoint2&) { return false; }
    virtual PenPointHit point_under(const Utility::CFixedPoint2&, bool /*deep*/) { return {}; }
    virtual void clear_all_selected_bits() {}
    virtual bool delete_last_shapes_point(Document::EditArea*) { return false; }
    virtual int pen_cursor(const Utility::CFixedPoint2&, int16_t /*subtool*/) { return 141; }
    virtual void rec_shape_dig(const Utility::CFixedPoint2&, const Utility::CFixedPoint2&) {}
};
using PenServices = Registered<IPenServices>;

} // namespace Zantiq::Orvella::Tools
