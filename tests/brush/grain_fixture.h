// A paper grain from a plain function of the position, for the brush tests:
// registered as the engine's grain source and taken for the engine at once,
// as a stroke starting then would take it.
#pragma once

#include <cstdint>
#include <memory>

#include "brush/engine/grain_source.h"

namespace grain_testing {

using grain_function = const unsigned char* (*)(int h, int v, int count);

class FunctionGrain : public Zantiq::Orvella::Brush::IGrainRows {
public:
    explicit FunctionGrain(grain_function f) : f_(f) {}
    const unsigned char* row(int h, int v, int count, int32_t, int32_t) const override {
        return f_(h, v, count);
    }

private:
    grain_function f_;
};

class FunctionGrainSource : public Zantiq::Orvella::Brush::IGrainSource {
public:
    grain_function f = nullptr;
    std::shared_ptr<const Zantiq::Orvella::Brush::IGrainRows> capture() override {
        return f ? std::make_shared<const FunctionGrain>(f) : nullptr;
    }
};

// The engine paints with `f` from now on; null: no grain (the headless
// source again).
inline void use_grain(grain_function f) {
    static FunctionGrainSource source;
    source.f = f;
    Zantiq::Orvella::Brush::GrainSource::set(f ? &source : nullptr);
    capture_engine_grain(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine());
}

} // namespace grain_testing
