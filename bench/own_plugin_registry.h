// The plug-in registry taken over by a benchmark that starts plug-ins of its
// own (the built-ins, or one module), for as long as this object lives. The
// registry there was before, which a program started by an earlier benchmark
// filled, is set aside whole: its records, which that program's layers, menus
// and plug-in brushes point at, stay where they are, and it comes back as it
// was when this goes, after the benchmark's own modules are unloaded. Emptying
// the registry at the end instead would leave every later benchmark a program
// without its layer kinds and plug-in brushes.
#pragma once

#include <utility>

#include "plugins/host/plugin_registry.h"

class OwnPluginRegistry {
public:
    // Starts the benchmark's registry empty; with `builtins`, holding every
    // built-in plug-in, as a start of the program lists them.
    explicit OwnPluginRegistry(bool builtins) {
        namespace PluginHost = Zantiq::Orvella::Plugins::Host;
        mKept = std::exchange(PluginHost::registry(), PluginHost::PluginRegistry());
        mModule = std::exchange(PluginHost::gCodeModule, nullptr);
        mItem = std::exchange(PluginHost::gPcp, nullptr);
        if (builtins) PluginHost::AI_Integrated_Plugin::AddInternalPlugins();
    }
    ~OwnPluginRegistry() {
        namespace PluginHost = Zantiq::Orvella::Plugins::Host;
        PluginHost::before_install_plugins();
        PluginHost::registry() = std::move(mKept);
        PluginHost::gCodeModule = mModule;
        PluginHost::gPcp = mItem;
    }
    OwnPluginRegistry(const OwnPluginRegistry&) = delete;
    OwnPluginRegistry& operator=(const OwnPluginRegistry&) = delete;

private:
    Zantiq::Orvella::Plugins::Host::PluginRegistry mKept;
    Zantiq::Orvella::Plugins::Host::AI_code_module* mModule = nullptr;
    Zantiq::Orvella::Plugins::Host::AI_plugin_instance* mItem = nullptr;
};
