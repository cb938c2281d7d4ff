// Making new shapes: empty shapes and their point arrays, fully attributed
// shapes named on their canvas with rectangle and oval paths, the undoable
// layer operation that puts a new rectangle or oval on the canvas, and the
// script line "make_shape" that records and replays it.
#pragma once

#include <cstdint>

#include "layerops/layer_operation.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kMakeShapeScriptLine{"proc_make_shape", 35, "make_shape", -1, nullptr, -1, 176, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// Shape kinds.
enum : int16_t {
    kShapePath = 100,
    kShapeRectangle = 101,
    kShapeOval = 102,
    kShapeKind103 = 103,
    kShapeFromText = 104,
};

// The token and undo code of "make_shape".
constexpr short kMakeShapeToken = kMakeShapeScriptLine.token;

// A new empty shape, or null when memory runs out. The kind is not applied:
// the caller sets every attribute.
Picture::shape* allocate_shape(int16_t kind);
// Gives the shape a new, uncleared array of n + 1 point records (the old one
// is the caller's to release). 0 on success; -1 (no points, count 0) when
// memory runs out or n is out of range.
int allocate_shape_points(Picture::shape* s, int n);

// A shape of `kind` with room for n anchors, its attributes from the default
// shape, named on the canvas and in no layer list; rectangles and ovals
// (n = 4) get their path from `rect` (all zero when null). `flags` replaces
// the default's flags unless it is -1, but the fill, stroke and even-odd bits
// the default has set stay set. Null when memory runs out.
Picture::shape* make_shape(Picture::canvas* c, const Rect* rect, int16_t kind, int n, int32_t flags);
// Raises the canvas's shape counter and names the shape by its kind.
void make_shape_name(Picture::canvas* c, Picture::shape* s, int16_t kind);

// The undoable creation of a rectangle or oval shape as the new top layer,
// made current, with its script line; it takes the default shape's colours,
// whose fill follows the current colour. Run through the layers data source.
class CreateShape : public Zantiq::Orvella::LayerOps::BaseLayerOperation {
public:
    CreateShape(Picture::canvas* c, const Rect* rect, int16_t kind, int16_t flags)
        : BaseLayerOperation(c), mRect(rect), mKind(kind), mFlags(flags) {}
    Zantiq::Orvella::LayerOps::OperationChangeDescription operator()(
        Zantiq::Orvella::LayerOps::LayersDataSource* source) override;
    // The shape made by the last run, or null.
    Picture::shape* made() const { return mMade; }

private:
    const Rect* mRect;
    int16_t mKind;
    int16_t mFlags;
    Picture::shape* mMade = nullptr;
};

// Runs a CreateShape with flags 0 on the program's layers data source; the
// new shape or null.
Picture::shape* create_shape(Picture::canvas* c, const Rect* rect, int16_t kind);

// "make_shape type %d top %d left %d bottom %d right %d flags %d" (token 176).
bool proc_make_shape(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Start-up: the default shape, the shape maker the layer operations call,
// the shape tools' creation and the script line.
void install_shape_create();

} // namespace Zantiq::Orvella::Shapes
