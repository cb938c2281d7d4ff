// One drag state for each of the two tools, kept between the press and the
// release; the geometry and the finishing are SelectionDrag's.
#include "selection/selection_tool_drag.h"

#include "document/edit_area.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "selection/rect_selection.h"
#include "selection/selection_marquee.h"
#include "selection/selections.h"

namespace Zantiq::Orvella::Selection {

namespace {

struct ToolDrag {
    SelectionDrag drag;
    Picture::canvas* target = nullptr; // the canvas pressed on; other canvases' events are ignored
};

int16_t handle_selection(ToolDrag& state, bool oval, const DocEvent& event, short style, int phase,
                         Rect* preview) {
    Picture::canvas* c = event.IsValid() ? event.GetCanvas() : nullptr;
    Zantiq::Orvella::Document::EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    if (c == nullptr || area == nullptr) return 0;
    const Point p = event.picturePoint.toPoint();
    if (phase == kDragPress) {
        state.target = c;
        state.drag.down(c, p, uint16_t(event.modifiers), style);
        if (preview) *preview = state.drag.rect();
        return 1;
    }
    if (state.target != c || phase < kDragMove || phase > kDragModifiers) return 0;
    ISelectionViews& views = SelectionViews::get();
    if (phase != kDragRelease) {
        const Rect r = state.drag.move(c, p, uint16_t(event.modifiers));
        if (preview) *preview = r;
        views.update_selection_rect_info(r, true);
        return 1;
    }
    // The release: the rectangle's size in window pixels tells a drag from a click.
    Rect r = state.drag.move(c, p, uint16_t(event.modifiers));
    if (preview) *preview = r;
    Rect window{0, 0, 0, 0};
    area->picture_rect_to_window_rect(&r, &window);
    state.drag.up(c, p, uint16_t(event.modifiers), c->zoom, oval, short(window.right - window.left),
                  short(window.bottom - window.top), Selections::instance().antialias());
    state.target = nullptr;
    views.update_selection_rect_info(c->selection_rect, false);
    return 1;
}

} // namespace

// The drag state lives from press to release: main thread only.
int16_t sel_down(const DocEvent& event, short style, int phase, Rect* preview) {
    ORVELLA_ASSERT_MAIN_THREAD();
    static ToolDrag state;
    return handle_selection(state, false, event, style, phase, preview);
}

int16_t sel_oval_down(const DocEvent& event, short style, int phase, Rect* preview) {
    ORVELLA_ASSERT_MAIN_THREAD();
    static ToolDrag state;
    return handle_selection(state, true, event, style, phase, preview);
}

} // namespace Zantiq::Orvella::Selection
