// The plug-in host's services, which keep what the host holds for the
// whole run (the tables of the suites handed to plug-ins, the parts of the
// host that start-up registers with the layers below, and the host's
// state). One, made when the program registers the plug-in host at start-up
// (or at the first request before that) and never destroyed: plug-ins keep
// the tables they were handed, and calls made while the program's statics
// are torn down still find them.
#pragma once

#include <memory>

#include "brush/engine/brush_forward.h"
#include "brushdef/brushdef_forward.h"
#include "picture/picture_forward.h"
#include "plugins/host/suite_table.h"

class IStrokeDisplay;
namespace Zantiq::Orvella::FileIO {
class INativePlugins;
}
namespace Zantiq::Orvella::Layers {
class ILayerCopies;
class IVectorLayers;
} // namespace Zantiq::Orvella::Layers
namespace Zantiq::Orvella::Prefs::UserPreferences {
class String;
}

namespace Zantiq::Orvella::Plugins::Host {

class IImageFilterRecorder;
class TPSPluginHost;
struct ArtState;
struct ImagePluginMenus;
struct ImageRunState;
struct PackState;
struct PluginProgress;
struct PluginRegistry;

struct HostServices {
    HostServices();
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    SuiteTables suites;
    // The registry of plug-in modules and what they registered.
    std::unique_ptr<PluginRegistry> registry;
    // The progress of the plug-in at work.
    std::unique_ptr<PluginProgress> progress;
    // What the art-object suites keep between a plug-in's calls.
    std::unique_ptr<ArtState> art;
    // The pack suite's options and shared colour table.
    std::unique_ptr<PackState> pack;
    // The image plug-ins of other makers: their host (made by the first
    // install) and the menu lists made from them.
    std::unique_ptr<TPSPluginHost> image_host;
    std::unique_ptr<ImagePluginMenus> image_menus;
    // The image plug-in run going on: the records and procedures it holds.
    std::unique_ptr<ImageRunState> image_run;
    // The preferences the host reads, bound the first time they are asked for.
    std::unique_ptr<Prefs::UserPreferences::String> plugin_folders;
    std::unique_ptr<Prefs::UserPreferences::String> skip_commit_question;
    // The host's parts that start-up registers with the layers below, each
    // made by its registration the first time it runs.
    std::unique_ptr<Picture::IPluginHost> layer_host;
    std::unique_ptr<BrushDef::IPluginBrushes> brushes;
    std::unique_ptr<Layers::IVectorLayers> commit;
    std::unique_ptr<FileIO::INativePlugins> layer_save;
    std::unique_ptr<Layers::ILayerCopies> layer_copies;
    std::unique_ptr<Picture::ICruiserLifetime> lens_lifetimes;
    std::unique_ptr<Picture::IDocumentWindows> lens_windows;
    std::unique_ptr<Brush::IEngineDisplayHost> lens_engine_display;
    std::unique_ptr<IStrokeDisplay> lens_strokes;
    std::unique_ptr<IImageFilterRecorder> filter_recorder;
};

HostServices& host_services();

} // namespace Zantiq::Orvella::Plugins::Host
