// A palette object that answers every operation as a control without values
// and ignores what it is sent; a follower of an update category overrides
// only what it reacts to.
#pragma once

#include "databinding/palette_object_proxy.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::DataBinding {

template <class Base = IPaletteObject> class QuietPaletteObject : public Base {
public:
    short GetType() const override { return 0; }
    void Update(bool) override {}
    void Enable(bool, bool) override {}
    bool HasFixed() override { return false; }
    bool HasShort() override { return false; }
    bool HasBool() override { return false; }
    bool HasString() override { return false; }
    int GetFixed() override { return 0; }
    short GetShort() override { return 0; }
    bool GetBool() override { return false; }
    void GetString(TKvoStringUTF8&) override {}
    void SetBool(bool, bool) override {}
    void SetShort(short, bool) override {}
    void SetFixed(int, bool) override {}
    void SetPixel(unsigned int, bool) override {}
    void SetString(const TKvoStringUTF8&, bool) override {}
};

} // namespace Zantiq::Orvella::DataBinding
