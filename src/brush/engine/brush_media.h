// The media the engine starts with: each medium registers its tools,
// procedures and service slots through one start function, and the folders
// that hold media hand the engine their lists. A folder's list is its
// media_table.cpp, which the build collects (cmake/OrvellaBrushMedia.cmake)
// into one generated function that calls every folder's, so a new medium is a
// new folder with its table and nothing else, and none is lost to static
// linking.
#pragma once

#include <utility>
#include <vector>

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// The media of the folders, in the order they are started.
class brush_media_registry {
public:
    // Puts a medium's tools, procedures and service slots into the
    // registries of the engine being started; false when it cannot start
    // (out of memory). An install function does the same for a medium that
    // always starts.
    using start_function = bool (*)(brush_engine& e);
    using install_function = void (*)(brush_engine& e);
    struct medium {
        const char* name;
        start_function start;
        install_function install;
        // Starts the medium in engine `e`; false when it cannot start.
        bool run(brush_engine& e) const;
    };

    // A medium without a name or a function is ignored.
    void add(const char* name, start_function start);
    void add(const char* name, install_function install);
    const std::vector<medium>& media() const& { return mMedia; }
    // Of a temporary list: its media by value, so that a loop over them is safe.
    std::vector<medium> media() && { return std::move(mMedia); }

private:
    std::vector<medium> mMedia;
};

// Declares or (followed by its body) defines the list function of a media
// folder; `folder` is the folder's path below src/brush with '/' written '_'
// ("media" for src/brush/media, "media_pastels" for src/brush/media/pastels).
#define ORVELLA_BRUSH_MEDIA_TABLE(folder) void register_media_table_##folder(brush_media_registry& media)

// Calls every collected folder's list, folders in path order (generated).
void collect_brush_media_tables(brush_media_registry& media);

// Every medium of every folder.
brush_media_registry collected_brush_media();

// Starts the media in engine `e` in order; false at the first that cannot
// start (the ones after it are not started). register_brush_media starts
// every collected one.
bool start_brush_media(brush_engine& e, const brush_media_registry& media);
bool register_brush_media(brush_engine& e);

} // namespace Zantiq::Orvella::Brush
