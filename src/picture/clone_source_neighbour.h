// What the embedded clone sources and the clone reference document ask of the
// panels, the thumbnails and the document services around them. The headless
// default does nothing and answers "none"; the neighbour registers its own
// (Registered<I>::set).
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "platform/image/image_forward.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Picture {

// What the embedded clone sources and the clone reference document ask of
// the panels, the thumbnails and the document services around them.
class ICloneSourceServices {
public:
    virtual ~ICloneSourceServices() = default;
    // The clone-source panel: its list, its image-or-pattern switch, and its
    // flags "enable-delete-source", "enable-tracing-paper", "tracing-paper-on".
    virtual void reload(bool) {}
    virtual void enableImageSourceUI(bool) {}
    virtual void setImageSourceUI(bool) {}
    virtual void set_panel_flag(const std::string& /*name*/, bool) {}
    // The auto-painting panel and its preview.
    virtual void autopaint_updateUI() {}
    virtual void set_autopaint_preview(const Zantiq::Orvella::Platform::ImageBuffer&) {}
    // A new thumbnail (owned by the caller) of at most `size` pixels of a
    // canvas, taken afresh from its thumbnail cache; null when none.
    virtual Zantiq::Orvella::Platform::ImageBuffer* thumbnail(canvas*, int /*size*/) {
        return nullptr;
    }
    // Scales a document in place.
    virtual void resize_image(canvas*, float /*scale*/, bool) {}
    // Fills the document's current target with a plain colour as the fill
    // command does, with no undo of its own; headless, nothing is filled.
    virtual void fill_document(canvas*, uint32_t /*colour*/) {}
    // The next untitled document name, the file type and the Windows menu.
    virtual TKvoStringUTF8 get_untitled_name() { return TKvoStringUTF8("Untitled"); }
    virtual void set_file_type(canvas*, int /*type*/) {}
    virtual void redo_windows_menu() {}
    // Redraws every document view.
    virtual void inval_all_buffers() {}
};

// A decorator base: every service handed on to what was registered before
// (the headless default when nothing was); a subclass answers its own.
class ForwardingCloneSourceServices : public ICloneSourceServices {
public:
    ICloneSourceServices* before = nullptr;
    ICloneSourceServices& next() {
        static ICloneSourceServices none;
        return before ? *before : none;
    }

    void reload(bool b) override { next().reload(b); }
    void enableImageSourceUI(bool b) override { next().enableImageSourceUI(b); }
    void setImageSourceUI(bool b) override { next().setImageSourceUI(b); }
    void set_panel_flag(const std::string& name, bool b) override { next().set_panel_flag(name, b); }
    void autopaint_updateUI() override { next().autopaint_updateUI(); }
    void set_autopaint_preview(const Zantiq::Orvella::Platform::ImageBuffer& image) override {
        next().set_autopaint_preview(image);
    }
    Zantiq::Orvella::Platform::ImageBuffer* thumbnail(canvas* c, int size) override { return next().thumbnail(c, size); }
    void resize_image(canvas* c, float scale, bool b) override { next().resize_image(c, scale, b); }
    void fill_document(canvas* c, uint32_t colour) override { next().fill_document(c, colour); }
    TKvoStringUTF8 get_untitled_name() override { return next().get_untitled_name(); }
    void set_file_type(canvas* c, int type) override { next().set_file_type(c, type); }
    void redo_windows_menu() override { next().redo_windows_menu(); }
    void inval_all_buffers() override { next().inval_all_buffers(); }
};

} // namespace Zantiq::Orvella::Picture
