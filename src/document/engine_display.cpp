// The document window's answers to the brush engine's display requests: a
// redraw of a rectangle of a canvas reaches the canvas's edit area, and the
// busy cursor shows while a long operation (a diffusion) runs.
#include "brush/engine/engine_host.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "picture/canvas.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {

namespace {

class EditAreaEngineDisplay : public Brush::IEngineDisplayHost {
public:
    void draw_picture(canvas* target, const Rect* area) override {
        if (target == nullptr || area == nullptr) return;
        Rect r = *area;
        Document::draw_picture(target, &r);
    }
    void set_wait_cursor() override { CCursor::set_wait_cursor(); }
};

} // namespace

void install_engine_display() {
    static EditAreaEngineDisplay display;
    Brush::EngineDisplayHost::set(&display);
}

} // namespace Zantiq::Orvella::Document
