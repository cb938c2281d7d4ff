// The engine's list of media and their start at engine start-up.
#include "brush/engine/brush_media.h"

namespace Zantiq::Orvella::Brush {

// A medium made by add has exactly one of the two pointers set, so `install` is there to call when
// `start` is null; an install has no way to report failure.
bool brush_media_registry::medium::run(brush_engine& e) const {
    if (start) return start(e);
    install(e);
    return true;
}

void brush_media_registry::add(const char* name, start_function start) {
    if (name && start) mMedia.push_back({name, start, nullptr});
}

void brush_media_registry::add(const char* name, install_function install) {
    if (name && install) mMedia.push_back({name, nullptr, install});
}

// Begins with an empty list on each call, so repeated calls don't pile up.
brush_media_registry collected_brush_media() {
    brush_media_registry media;
    collect_brush_media_tables(media);
    return media;
}

bool start_brush_media(brush_engine& e, const brush_media_registry& media) {
    // Media started before a failure stay started; nothing here undoes them.
    for (const brush_media_registry::medium& m : media.media())
        if (!m.run(e)) return false;
    return true;
}

bool register_brush_media(brush_engine& e) { return start_brush_media(e, collected_brush_media()); }

} // namespace Zantiq::Orvella::Brush
