// The default colours given to the selected shapes.
#include "shapes/shape_default_colours.h"

#include <vector>

#include "commands/menu_refresh.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/shape_defaults.h"
#include "shapes/shape_tokens.h"

namespace Zantiq::Orvella::Shapes {

namespace Script = Zantiq::Orvella::Script;

namespace {

// Copies the default shape's fill or stroke colour onto shapes, one layer at a time or over the
// whole selection. The script handlers go through PlayColour, which works on the main canvas and
// records the line only when apply_default_colour reports success. That function opens one undo
// step, runs SetColour over the gathered shapes and closes the step. SetColour saves a shape's
// attributes before writing the colour, so the single-layer calls rely on an undo step being open
// already.
bool SetColour(Picture::cruiser* layer, bool stroke) {
    if (layer == nullptr || layer->kind != Picture::kCruiserShape) return false;
    auto* s = static_cast<Picture::shape*>(layer);
    add_shape_attr_swap(s);
    const Picture::shape& defaults = shape_defaults();
    (stroke ? s->stroke_color : s->fill_color) = stroke ? defaults.stroke_color : defaults.fill_color;
    // A colour that is not being painted changes no pixels: a new stroke colour on a shape without
    // the stroke flag is stored, but no redraw is asked for.
    if ((s->flags & (stroke ? Picture::kCruiserHasStroke : Picture::kCruiserHasFill)) != 0)
        Registered<Picture::ISelections>::get().inval_floating_selection(Picture::canvas::GetCanvasMainBuffer(), s,
                                                                nullptr);
    return true;
}

template <bool Stroke>
bool PlayColour() {
    if (apply_default_colour(Picture::canvas::GetCanvasMainBuffer(), Stroke)) {
        if (Stroke)
            rec_shape_stroke_color();
        else
            rec_shape_fill_color();
    }
    // An empty selection still counts as a handled line; it just records nothing.
    return true;
}

} // namespace

bool set_fill_color_proc(Picture::cruiser* layer) { return SetColour(layer, false); }
bool set_stroke_color_proc(Picture::cruiser* layer) { return SetColour(layer, true); }

bool apply_default_colour(Picture::canvas* c, bool stroke) {
    if (c == nullptr) return false;
    std::vector<Picture::cruiser*> shapes;
    // Gathering comes first so that a selection without shapes returns before an undo step is
    // opened.
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserShape) shapes.push_back(item);
    });
    if (shapes.empty()) return false;
    // Without an undo entry SetColour would have nowhere to save the old attributes, so no shape
    // is touched.
    if (!init_operations_undo(stroke ? kShapeStrokeColorToken : kShapeFillColorToken, c) ||
        newest_undo_entry(c) == nullptr)
        return false;
    for (Picture::cruiser* item : shapes) (void)SetColour(item, stroke);
    Picture::done_with_undo();
    c->changes = true;
    menu_update();
    return true;
}

bool proc_shape_fill_color(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = Script::BareLine(kShapeFillColorToken, "shape_fill_color", Script::LengthCheck::kReplayExact);
    return Script::HandleBareToken(line, PlayColour<false>, request, channel, header, text);
}

bool proc_shape_stroke_color(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line =
        Script::BareLine(kShapeStrokeColorToken, "shape_stroke_color", Script::LengthCheck::kReplayExact);
    return Script::HandleBareToken(line, PlayColour<true>, request, channel, header, text);
}

void install_shape_default_colours() {
    attach_script_handler("proc_shape_fill_color", proc_shape_fill_color);
    attach_script_handler("proc_shape_stroke_color", proc_shape_stroke_color);
}

} // namespace Zantiq::Orvella::Shapes
