// The cursor of the layer tools and, while the command key is down, the
// property bar loaded from the selected shape. The tool framework, the shape
// tools and the text layers answer through IFloaterTools; headless there is
// no tool and no cursor is set.
#pragma once

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Layers {

class IFloaterTools {
public:
    virtual ~IFloaterTools() = default;
    // The current tool's number; -1 for none.
    virtual int current_tool() { return -1; }
    // The cursor the shape tools choose; -1 for none of their own.
    virtual int shapes_cursor() { return -1; }
    virtual bool point_inside_text_box(Picture::text_cruiser*, Point) { return false; }
    // The direct-selection sub-tool's index.
    virtual int direct_selection_subtool() { return 0; }
    virtual void set_cursor(int /*number*/) {}
    // Loads a shape's line width, opacity and fill into the property bar.
    virtual void load_shape_palette(Picture::shape*) {}
    // A palette was remembered before the command key went down.
    virtual bool palette_remembered() { return false; }
};
using FloaterTools = Registered<IFloaterTools>;

// The cursor a layer tool shows without the command key: the shape tools'
// own for the shape tools, a text cursor over the current text layer's box
// for the text tool, fixed ones for the others; -1 for none of its own.
int floater_tool_cursor(int tool, Picture::canvas* c, Point where, bool command_key);

// Remembers whether the command key was down at the last pointer event.
class FloaterCursor {
public:
    void update(Picture::canvas* c, Point where, bool command_key);
    bool command_key_was_down() const { return mCommandWasDown; }

private:
    bool mCommandWasDown = false;
};

} // namespace Zantiq::Orvella::Layers
