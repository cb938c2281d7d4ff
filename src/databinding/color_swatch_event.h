// What a click on a colour swatch tells its responder: whether the swatch's
// colour is to be picked (or the active colour stored into it), and which
// swatch.
#pragma once

#include "platform/binding/data_binding_events.h"

#include <cstdint>

namespace Zantiq::Orvella::DataBinding {

class IColorSwatchEventArgs : public IEventArguments {
public:
    // Asked first: true to take the swatch's colour, false to store into it.
    virtual bool isPick() const = 0;
    // Asked second: the swatch's index.
    virtual uint16_t swatchIndex() const = 0;
};

class ColorSwatchEventArgs : public IColorSwatchEventArgs {
public:
    ColorSwatchEventArgs(bool pick, uint16_t index) : mPick(pick), mIndex(index) {}
    bool isPick() const override { return mPick; }
    uint16_t swatchIndex() const override { return mIndex; }

private:
    bool mPick;
    uint16_t mIndex;
};

} // namespace Zantiq::Orvella::DataBinding
