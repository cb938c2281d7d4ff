// The plug-in host's services.
#include "plugins/host/host_services.h"

#include "brush/engine/engine_host.h"
#include "brushdef/brush_definition_neighbours.h"
#include "fileio/native_content.h"
#include "layers/duplicate_layers.h"
#include "layers/vector_layers.h"
#include "picture/cruiser.h"
#include "picture/document_windows_neighbour.h"
#include "picture/undo_records.h"
#include "plugins/host/art_state.h"
#include "plugins/host/basic_suites.h"
#include "plugins/host/image_plugin_host.h"
#include "plugins/host/image_plugin_install.h"
#include "plugins/host/image_plugin_run.h"
#include "plugins/host/image_run_state.h"
#include "plugins/host/pack_suite.h"
#include "plugins/host/plugin_registry.h"
#include "prefs/user_prefs.h"
#include "script/stroke_driver.h"

namespace Zantiq::Orvella::Plugins::Host {

// Owns the one object that holds the plug-in host's state. The first call to host_services makes
// it with six parts ready, while its other pointers start null. suite_tables goes through the same
// call, so it may come first.
HostServices::HostServices()
    : registry(std::make_unique<PluginRegistry>()), progress(std::make_unique<PluginProgress>()),
      art(std::make_unique<ArtState>()), pack(std::make_unique<PackState>()), image_menus(std::make_unique<ImagePluginMenus>()),
      image_run(std::make_unique<ImageRunState>()) {}
HostServices::~HostServices() = default;

HostServices& host_services() {
    // A static pointer has nothing to destroy at exit, unlike a static object, and the language
    // makes it once even when threads race.
    static HostServices* const made = new HostServices;
    return *made;
}

SuiteTables& suite_tables() { return host_services().suites; }

} // namespace Zantiq::Orvella::Plugins::Host
