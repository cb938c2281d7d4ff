// The brush engine's host slots as a benchmark found them (a program started
// by an earlier benchmark registered its own), put back after the benchmark
// has run with hosts of its own.
#pragma once

#include "brush/engine/engine_host.h"

namespace kept_engine_hosts {

// Reads a slot through its setter, relying on set handing back the host it replaces. The slot is
// empty between the two calls, so nothing may use the engine meanwhile.
template <class Slot>
auto* registered_now() {
    auto* now = Slot::set(nullptr);
    Slot::set(now);
    return now;
}

// The field initialisers take the snapshot, so construct this before registering the benchmark's
// own hosts. The pointers are borrowed, and there is no destructor to put them back: Restore must
// be called on every way out. A new slot needs both a field here and a line in Restore.
struct KeptEngineHosts {
    Zantiq::Orvella::Brush::IEngineStrokeHost* stroke =
        registered_now<Zantiq::Orvella::Brush::EngineStrokeHost>();
    Zantiq::Orvella::Brush::IEngineDisplayHost* display =
        registered_now<Zantiq::Orvella::Brush::EngineDisplayHost>();
    Zantiq::Orvella::Brush::IEngineAppHost* app =
        registered_now<Zantiq::Orvella::Brush::EngineAppHost>();
    Zantiq::Orvella::Brush::IEngineColourHost* colour =
        registered_now<Zantiq::Orvella::Brush::EngineColourHost>();
    Zantiq::Orvella::Brush::IEnginePaperHost* paper =
        registered_now<Zantiq::Orvella::Brush::EnginePaperHost>();
    Zantiq::Orvella::Brush::IEngineVariantHost* variant =
        registered_now<Zantiq::Orvella::Brush::EngineVariantHost>();
    Zantiq::Orvella::Brush::IEngineToolHost* tool =
        registered_now<Zantiq::Orvella::Brush::EngineToolHost>();
    Zantiq::Orvella::Brush::IEngineLayerHost* layer =
        registered_now<Zantiq::Orvella::Brush::EngineLayerHost>();
    Zantiq::Orvella::Brush::IEngineCloneHost* clone =
        registered_now<Zantiq::Orvella::Brush::EngineCloneHost>();
    Zantiq::Orvella::Brush::IEngineWetHost* wet =
        registered_now<Zantiq::Orvella::Brush::EngineWetHost>();

    // Whether a started program had registered its hosts.
    bool Registered() const { return stroke != nullptr || app != nullptr; }
    // Null is put back as well, so a slot that was empty becomes empty again. Call it before the
    // benchmark's own hosts are destroyed, or the slots would still point at them; the hosts it
    // displaces are not deleted here.
    void Restore() const {
        Zantiq::Orvella::Brush::EngineStrokeHost::set(stroke);
        Zantiq::Orvella::Brush::EngineDisplayHost::set(display);
        Zantiq::Orvella::Brush::EngineAppHost::set(app);
        Zantiq::Orvella::Brush::EngineColourHost::set(colour);
        Zantiq::Orvella::Brush::EnginePaperHost::set(paper);
        Zantiq::Orvella::Brush::EngineVariantHost::set(variant);
        Zantiq::Orvella::Brush::EngineToolHost::set(tool);
        Zantiq::Orvella::Brush::EngineLayerHost::set(layer);
        Zantiq::Orvella::Brush::EngineCloneHost::set(clone);
        Zantiq::Orvella::Brush::EngineWetHost::set(wet);
    }
};

} // namespace kept_engine_hosts
