// What undo and redo ask of the tools, the recorder, the underpainting
// palette, the thumbnails and the menus. The headless default does nothing and
// answers "none"; the neighbour registers its own (Registered<I>::set).
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

class canvas;

// What undo and redo ask of the tools, the recorder, the underpainting
// palette, the thumbnails and the menus.
class IUndoServices {
public:
    virtual ~IUndoServices() = default;
    // The tool state manager's answer to a state change (undo asks 842).
    virtual bool AcceptStateChange(int /*state*/) { return true; }
    virtual void ResetUnderpainting() {}
    virtual void ApplyUnderpainting() {}
    // Records a script token without arguments into the current session.
    virtual void rec_token(int /*token*/) {}
    virtual void menu_update() {}
    virtual void update_cut_copy_paste_state() {}
    virtual void invalidate_navigator() {}
    // The canvas's thumbnail is out of date after its pixels changed.
    virtual void thumbnails_dirty(canvas*) {}
    // The brush tool's last straight-line point (two 32-bit values).
    virtual int32_t* rubberlast() {
        static int32_t point[2] = {0, 0};
        return point;
    }
    // The controls registered for an update id: a new value, or a refresh.
    virtual void update_short_dispatcher(short /*id*/, short /*value*/, bool) {}
    virtual void update_void_dispatcher(short /*id*/, bool) {}
    // The navigator after the document's size changed, or its view moved.
    virtual void navigator_update_dimensions() {}
    virtual void navigator_frame_moved() {}
    // The marquee's drawn bits are out of date after a step.
    virtual void inval_marquee_bits() {}
    // Auto-painting stops after an undo.
    virtual void autopaint_stop() {}
};

// Undo services that hand every call to the ones registered before them
// (`before`, the headless default when none): a neighbour that adds to some
// calls derives from it and overrides those only.
class ForwardingUndoServices : public IUndoServices {
public:
    IUndoServices* before = nullptr;
    IUndoServices& next() { return before ? *before : mDefaults; }

    bool AcceptStateChange(int state) override { return next().AcceptStateChange(state); }
    void ResetUnderpainting() override { next().ResetUnderpainting(); }
    void ApplyUnderpainting() override { next().ApplyUnderpainting(); }
    void rec_token(int token) override { next().rec_token(token); }
    void menu_update() override { next().menu_update(); }
    void update_cut_copy_paste_state() override { next().update_cut_copy_paste_state(); }
    void invalidate_navigator() override { next().invalidate_navigator(); }
    void thumbnails_dirty(canvas* c) override { next().thumbnails_dirty(c); }
    int32_t* rubberlast() override { return next().rubberlast(); }
    void update_short_dispatcher(short id, short value, bool b) override {
        next().update_short_dispatcher(id, value, b);
    }
    void update_void_dispatcher(short id, bool b) override { next().update_void_dispatcher(id, b); }
    void navigator_update_dimensions() override { next().navigator_update_dimensions(); }
    void navigator_frame_moved() override { next().navigator_frame_moved(); }
    void inval_marquee_bits() override { next().inval_marquee_bits(); }
    void autopaint_stop() override { next().autopaint_stop(); }

private:
    IUndoServices mDefaults;
};

} // namespace Zantiq::Orvella::Picture
