// The plug-in host's services: what the host keeps for the whole run, the
// tables of the suites it hands plug-ins among them. One, made when the
// program registers the plug-in host at start-up (or at the first request
// before that) and never destroyed: plug-ins keep the tables they were
// handed, and calls made while the program's statics are torn down still
// find them.
#pragma once

#include <memory>

#include "plugins/host/suite_table.h"

class ICruiserLifetime;
class IDocumentWindows;
class IEngineDisplayHost;
class IPluginBrushes;
class IPluginHost;
class IStrokeDisplay;
namespace fileio {
class INativePlugins;
}
namespace layers {
class ILayerCopies;
class IVectorLayers;
} // namespace layers

namespace Zantiq::Orvella::PluginHost {

class IImageFilterRecorder;

struct HostServices {
    HostServices();
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    SuiteTables suites;
    // The host's parts that start-up registers with the layers below, each
    // made by its registration the first time it runs.
    std::unique_ptr<IPluginHost> layer_host;
    std::unique_ptr<IPluginBrushes> brushes;
    std::unique_ptr<layers::IVectorLayers> commit;
    std::unique_ptr<fileio::INativePlugins> layer_save;
    std::unique_ptr<layers::ILayerCopies> layer_copies;
    std::unique_ptr<ICruiserLifetime> lens_lifetimes;
    std::unique_ptr<IDocumentWindows> lens_windows;
    std::unique_ptr<IEngineDisplayHost> lens_engine_display;
    std::unique_ptr<IStrokeDisplay> lens_strokes;
    std::unique_ptr<IImageFilterRecorder> filter_recorder;
};

HostServices& host_services();

} // namespace Zantiq::Orvella::PluginHost
