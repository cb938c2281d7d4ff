/*
 * Picks the cursor for a tool number and, with the command key down, loads a selected shape into
 * the property bar. Without the key, update sets what floater_tool_cursor answers; with it, the
 * direct-selection sub-tool decides. The flag kept between calls stops a held key from repeating
 * that work, except for tools 17 to 19.
 */
#include "layers/floater_cursor.h"

#include "layers/layer_tree.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Layers {

namespace {

constexpr int kNoCursor = -1, kArrowCursor = 2, kTextCursor = 98, kDirectSelectCursor = 144, kCursor145 = 145,
              kCursor147 = 147, kShapeToolsCursor = 212;

} // namespace

int floater_tool_cursor(int tool, Picture::canvas* c, Point where, bool command_key) {
    IFloaterTools& tools = FloaterTools::get();
    // With the command key down, tool 12 passes this line and gets 212 from the switch.
    if (tool == 11 || (tool == 12 && !command_key)) return tools.shapes_cursor();
    switch (tool) {
    case 6:
    case 11:
    case 12: return kShapeToolsCursor;
    case 15: {
        auto* text = c ? dynamic_cast<Picture::text_cruiser*>(c->selected_cruiser) : nullptr;
        return text && text->kind == Picture::kCruiserText && tools.point_inside_text_box(text, where) ? kTextCursor
                                                                                              : kArrowCursor;
    }
    case 13:
    case 14:
    case 18: return kArrowCursor;
    case 16: return kDirectSelectCursor;
    case 17: return kCursor145;
    case 20: return kCursor147;
    default: return kNoCursor;
    }
}

void FloaterCursor::update(Picture::canvas* c, Point where, bool command_key) {
    IFloaterTools& tools = FloaterTools::get();
    const int tool = tools.current_tool();
    if (command_key && mCommandWasDown && tool != 17 && tool != 18 && tool != 19) return;
    int cursor = floater_tool_cursor(tool, c, where, command_key);
    if (!command_key) {
        tools.set_cursor(cursor);
        // Until palette_remembered() answers true the flag stays set, so a later command press can
        // still return early above.
        if (mCommandWasDown && tools.palette_remembered()) mCommandWasDown = false;
        return;
    }
    cursor = tools.direct_selection_subtool() == 0 ? kDirectSelectCursor : kNoCursor;
    tools.set_cursor(cursor);
    Picture::cruiser* first = nullptr;
    for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) {
        if (first == nullptr) first = item;
    });
    // Only the first item met counts: if it is no shape, nothing is loaded, even when shapes
    // follow.
    if (first && first->kind == Picture::kCruiserShape) tools.load_shape_palette(static_cast<Picture::shape*>(first));
    mCommandWasDown = true;
    tools.set_cursor(cursor);
}

} // namespace Zantiq::Orvella::Layers
