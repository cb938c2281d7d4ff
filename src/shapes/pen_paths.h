// The pen's work on shapes: which path a press extends or whether it starts a
// new one, the points a press, drag and release write, the replay of a
// recorded press ("pen_point"), the pen's overlay, and the add-point and
// remove-point tools' clicks. Registered with the tools at start-up.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "utility/fixed_vector.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Shapes {

// The shape preferences the pen reads at every use: bit 0 new open paths are
// filled, bit 1 stroked, bit 2 closed paths are filled, bit 3 stroked; the
// colour of the path overlay. Headless: the stored defaults.
class IShapeToolPreferences {
public:
    virtual ~IShapeToolPreferences() = default;
    virtual uint32_t shape_flags() { return 26; }
    virtual uint32_t path_color() { return 0x6060FF; }
};
using ShapeToolPreferences = Registered<IShapeToolPreferences>;

// The undo step of a pen press that extends a path, and of a new path.
constexpr short kPenPointUndo = 190;
constexpr short kPenNewShapeUndo = 189;

// A new empty open path as the top layer, with undo step 189; null (and
// nothing changed) when it cannot be made.
Picture::shape* pen_new_shape(Picture::canvas* c);

// Fill and stroke of a path from two bits of the shape preferences (the
// default colours when a bit is set, off when it is not).
void PenApplyFillAndStroke(Picture::shape* s, uint32_t fill_bit, uint32_t stroke_bit);

// One recorded press replayed on the current edit area's canvas; false (and
// a message) without one, or when no shape could be made.
bool script_pen_tool(const Utility::CFixedPoint2& press, const Utility::CFixedPoint2& release);

// "pen_point p1x .. p1y .. p2x .. p2y .." (token 189).
bool proc_shape_dig(short request, session_channel* channel, token_header* header, char** text, bool);

// Start-up: the pen's and the point tools' services, the script lines of the
// pen and of the control point edits.
void install_pen_paths();

} // namespace Zantiq::Orvella::Shapes
