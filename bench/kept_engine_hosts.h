// The brush engine's host slots as a benchmark found them (a program started
// by an earlier benchmark registered its own), put back after the benchmark
// has run with hosts of its own.
#pragma once

#include "brush/engine/engine_host.h"

namespace kept_engine_hosts {

template <class Slot>
auto* registered_now() {
    auto* now = Slot::set(nullptr);
    Slot::set(now);
    return now;
}

struct KeptEngineHosts {
    IEngineStrokeHost* stroke = registered_now<EngineStrokeHost>();
    IEngineDisplayHost* display = registered_now<EngineDisplayHost>();
    IEngineAppHost* app = registered_now<EngineAppHost>();
    IEngineColourHost* colour = registered_now<EngineColourHost>();
    IEnginePaperHost* paper = registered_now<EnginePaperHost>();
    IEngineVariantHost* variant = registered_now<EngineVariantHost>();
    IEngineToolHost* tool = registered_now<EngineToolHost>();
    IEngineLayerHost* layer = registered_now<EngineLayerHost>();
    IEngineCloneHost* clone = registered_now<EngineCloneHost>();
    IEngineWetHost* wet = registered_now<EngineWetHost>();

    // Whether a started program had registered its hosts.
    bool Registered() const { return stroke != nullptr || app != nullptr; }
    void Restore() const {
        EngineStrokeHost::set(stroke);
        EngineDisplayHost::set(display);
        EngineAppHost::set(app);
        EngineColourHost::set(colour);
        EnginePaperHost::set(paper);
        EngineVariantHost::set(variant);
        EngineToolHost::set(tool);
        EngineLayerHost::set(layer);
        EngineCloneHost::set(clone);
        EngineWetHost::set(wet);
    }
};

} // namespace kept_engine_hosts
