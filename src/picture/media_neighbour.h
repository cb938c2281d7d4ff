// The media state a picture owns but a neighbour makes (wet paint, impasto,
// text records, plug-in layers, the pattern clone source): the
// picture model holds it and hands it back to its maker. The headless default
// does nothing and answers "none"; the neighbour registers its own
// (Neighbour<I>::set).
#pragma once

#include <cstdint>

#include "picture/neighbour.h"

class canvas;
class picture;
class DigitalWet;
class CText;

// Media state a picture owns: wet paint, impasto, text records,
// plug-in layers, and the pattern library's clone source.
class IMediaState {
public:
    virtual ~IMediaState() = default;
    virtual void delete_digital_wet(DigitalWet*) {}
    // Dries all of a canvas's digital wet paint with the wet fringe setting,
    // and clears its impasto depth.
    virtual void dry_all_digital_wet(canvas*) {}
    virtual void clear_impasto(canvas*, bool) {}
    // A copy of a picture's wet paint (owned by the caller), or null.
    virtual DigitalWet* copy_digital_wet(DigitalWet*) { return nullptr; }
    virtual void delete_text(CText*) {}
    virtual void create_impasto_db(picture*) {}
    // Gives a canvas its impasto lighting and depth plane; false when none
    // can be made. The impasto display switch recorded into the script.
    virtual bool create_impasto(canvas*) { return false; }
    virtual void record_impasto_toggle(bool) {}
    virtual picture* GetCurrentPatternFromLibrary() { return nullptr; }
    virtual void set_clone_to_pattern(picture*) {}
    // The clone source changed: what shows it (the impasto reflection)
    // redraws.
    virtual void clone_source_changed() {}
    // Asks whether to dry a picture's wet paint and dries it when agreed.
    virtual void dry_digital_wet_dialog(picture*, bool& answer, bool) { answer = false; }
    // A text record's text and shadow colours, and setting them.
    virtual bool text_colors(CText*, uint32_t* /*two pixels*/) { return false; }
    virtual void ColorChange(CText*, uint32_t) {}
    virtual void ShadowColorChange(CText*, uint32_t) {}
    // A plug-in layer lets go of its plug-in: `lens` for a lens plug-in,
    // `holds_use` when the layer holds a use of the loaded plug-in.
    virtual void release_plugin(void* /*instance*/, bool /*lens*/, bool /*holds_use*/) {}
};
