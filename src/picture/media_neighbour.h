// The media state a picture owns but a neighbour makes (wet paint, impasto,
// text records, plug-in layers, the pattern clone source): the
// picture model holds it and hands it back to its maker. The headless default
// does nothing and answers "none"; the neighbour registers its own
// (Registered<I>::set).
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {
class DigitalWet;
} // namespace Zantiq::Orvella::Brush

namespace Zantiq::Orvella::Text {
class CText;
} // namespace Zantiq::Orvella::Text

namespace Zantiq::Orvella::Picture {

// Media state a picture owns: wet paint, impasto, text records,
// plug-in layers, and the pattern library's clone source.
class IMediaState {
public:
    virtual ~IMediaState() = default;
    virtual void delete_digital_wet(Brush::DigitalWet*) {}
    // Dries all of a canvas's digital wet paint with the wet fringe setting,
    // and clears its impasto depth.
    virtual void dry_all_digital_wet(canvas*) {}
    virtual void clear_impasto(canvas*, bool) {}
    // A copy of a picture's wet paint (owned by the caller), or null.
    virtual Brush::DigitalWet* copy_digital_wet(Brush::DigitalWet*) { return nullptr; }
    virtual void delete_text(Zantiq::Orvella::Text::CText*) {}
    virtual void create_impasto_db(picture*) {}
    // Gives a canvas its impasto lighting and depth plane; false when none
    // can be made. The impasto display switch recorded into the script.
    virtual bool create_impasto(canvas*) { return false; }
    virtual void record_impasto_toggle(bool) {}
    virtual picture* GetCurrentPatternFromLibrary() { return nullptr; }
    // The current pattern's picture, installed from the pattern library
    // first when none is; null when there is none to install.
    virtual picture* InstallCurrentPattern() { return GetCurrentPatternFromLibrary(); }
    virtual void set_clone_to_pattern(picture*) {}
    // The clone source changed: what shows it (the impasto reflection)
    // redraws.
    virtual void clone_source_changed() {}
    // Asks whether to dry a picture's wet paint and dries it when agreed.
    virtual void dry_digital_wet_dialog(picture*, bool& answer, bool) { answer = false; }
    // A text record's text and shadow colours, and setting them.
    virtual bool text_colors(Zantiq::Orvella::Text::CText*, uint32_t* /*two pixels*/) {
        return false;
    }
    virtual void ColorChange(Zantiq::Orvella::Text::CText*, uint32_t) {}
    virtual void ShadowColorChange(Zantiq::Orvella::Text::CText*, uint32_t) {}
    // A plug-in layer lets go of its plug-in: `lens` for a lens plug-in,
    // `holds_use` when the layer holds a use of the loaded plug-in.
    virtual void release_plugin(void* /*instance*/, bool /*lens*/, bool /*holds_use*/) {}
};

// A decorator base: every call handed on to what was registered before (the
// headless default when nothing was); a subclass answers its own.
class ForwardingMediaState : public IMediaState {
public:
    IMediaState* before = nullptr;
    IMediaState& next() {
        static IMediaState none;
        return before ? *before : none;
    }

    void delete_digital_wet(Brush::DigitalWet* w) override { next().delete_digital_wet(w); }
    void dry_all_digital_wet(canvas* c) override { next().dry_all_digital_wet(c); }
    void clear_impasto(canvas* c, bool with_undo) override { next().clear_impasto(c, with_undo); }
    Brush::DigitalWet* copy_digital_wet(Brush::DigitalWet* w) override { return next().copy_digital_wet(w); }
    void delete_text(Zantiq::Orvella::Text::CText* t) override { next().delete_text(t); }
    void create_impasto_db(picture* p) override { next().create_impasto_db(p); }
    bool create_impasto(canvas* c) override { return next().create_impasto(c); }
    void record_impasto_toggle(bool on) override { next().record_impasto_toggle(on); }
    picture* GetCurrentPatternFromLibrary() override { return next().GetCurrentPatternFromLibrary(); }
    picture* InstallCurrentPattern() override { return next().InstallCurrentPattern(); }
    void set_clone_to_pattern(picture* p) override { next().set_clone_to_pattern(p); }
    void clone_source_changed() override { next().clone_source_changed(); }
    void dry_digital_wet_dialog(picture* p, bool& answer, bool with_undo) override {
        next().dry_digital_wet_dialog(p, answer, with_undo);
    }
    bool text_colors(Zantiq::Orvella::Text::CText* t, uint32_t* colours) override {
        return next().text_colors(t, colours);
    }
    void ColorChange(Zantiq::Orvella::Text::CText* t, uint32_t c) override {
        next().ColorChange(t, c);
    }
    void ShadowColorChange(Zantiq::Orvella::Text::CText* t, uint32_t c) override {
        next().ShadowColorChange(t, c);
    }
    void release_plugin(void* instance, bool lens, bool holds_use) override {
        next().release_plugin(instance, lens, holds_use);
    }

    // Puts the decorator on top of what is registered, once: a decorator
    // already in the chain (a second start in one process) stays where it is.
    static void install(ForwardingMediaState& decorator) {
        IMediaState* top = &Registered<IMediaState>::get();
        for (IMediaState* at = top; at != nullptr;) {
            if (at == &decorator) return;
            auto* forwarding = dynamic_cast<ForwardingMediaState*>(at);
            at = forwarding ? forwarding->before : nullptr;
        }
        decorator.before = top;
        Registered<IMediaState>::set(&decorator);
    }
    // Makes `base` what the decorators registered so far hand on to, under
    // them (registered alone when there are none).
    static void install_base(IMediaState& base) {
        IMediaState* top = &Registered<IMediaState>::get();
        auto* last = dynamic_cast<ForwardingMediaState*>(top);
        if (last == nullptr) {
            Registered<IMediaState>::set(&base);
            return;
        }
        while (auto* below = dynamic_cast<ForwardingMediaState*>(last->before)) last = below;
        last->before = &base;
    }
};

} // namespace Zantiq::Orvella::Picture
