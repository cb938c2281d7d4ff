// What the picture model asks of the document window, the edit area, the
// cursors and the tools. The headless default does nothing and answers "none";
// the neighbour registers its own (Registered<I>::set).
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {
class DocWindow;
class EditArea;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Picture {

// Document window, edit area, cursors and tools.
class IDocumentWindows {
public:
    virtual ~IDocumentWindows() = default;
    virtual void set_cursor(int /*number*/) {}
    virtual Zantiq::Orvella::Document::EditArea* GetEditArea(Zantiq::Orvella::Document::DocWindow*) {
        return nullptr;
    }
    virtual Rect getContentFrame(Zantiq::Orvella::Document::DocWindow*) { return Rect{0, 0, 0, 0}; }
    virtual void UpdateWindowTitle(Zantiq::Orvella::Document::EditArea*) {}
    virtual void invalidate(Zantiq::Orvella::Document::EditArea*) {}
    virtual void invalidate(Zantiq::Orvella::Document::EditArea*, int /*left*/, int /*top*/,
                            int /*width*/, int /*height*/) {}
    virtual void snap_point_to_grid(int* /*fixed_point*/) {}
    virtual void LocalToGlobal(Zantiq::Orvella::Document::DocWindow*, Point*) {}
    virtual void zoom_window(int /*zoom*/, Zantiq::Orvella::Document::EditArea*) {}
    virtual void DrawOverlay(Zantiq::Orvella::Document::EditArea*) {}
    // Queues a canvas area for redraw behind a layer (all of it for null).
    virtual void inval_back(canvas*, cruiser*, Rect*) {}
    // Redraws an edit area completely.
    virtual void draw_picture(Zantiq::Orvella::Document::EditArea*) {}
    // The user's preferred units of new documents (1 pixels, 2 inches ...).
    virtual int16_t preferred_units() { return 1; }
    // The colour drawn beyond a picture's edge.
    virtual uint32_t window_background_color() { return 0x00808080; }
    // After a canvas-size, rotation or resize step: what the edit area shows
    // of a picture moves by an offset; the view position (h, v); full-screen
    // mode of the edit area or its window; the window fitted to the document,
    // the view transform and the scroll bars brought up to date.
    virtual void canvas_size_picture_translate(Zantiq::Orvella::Document::EditArea*, picture*,
                                               short /*dh*/, short /*dv*/, bool /*is_canvas*/,
                                               bool, bool) {}
    virtual void view_position(Zantiq::Orvella::Document::EditArea*, int32_t* hv) {
        hv[0] = hv[1] = 0;
    }
    virtual void set_view_position(Zantiq::Orvella::Document::EditArea*, int32_t /*h*/,
                                   int32_t /*v*/) {}
    virtual bool full_screen(Zantiq::Orvella::Document::EditArea*) { return false; }
    virtual void resize_window(Zantiq::Orvella::Document::EditArea*) {}
    virtual void set_view_transform(Zantiq::Orvella::Document::EditArea*) {}
    virtual void update_scroll_bars(Zantiq::Orvella::Document::EditArea*) {}
};

} // namespace Zantiq::Orvella::Picture
