// The steps of the underpainting sequence that other parts of the program
// provide: the colour-scheme match, the brightness and contrast correction and
// the soft or torn edge. Each is a registered interface whose headless default
// leaves the pixels as they are.
#pragma once

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Effects {

class IEffectArguments;

// Matches the colours of the target that `args` describes, over `area`
// (target coordinates), blended through the selection when `maskResult`.
// The underpainting registers its own (colour_schemes.h).
class IUnderpaintingColorMatch {
public:
    virtual ~IUnderpaintingColorMatch() = default;
    // To the preset scheme `scheme` (1 to 7).
    virtual void matchToPreset(int /*scheme*/, IEffectArguments& /*args*/, const Rect& /*area*/, bool /*maskResult*/) {}
    // To the colours of another open document.
    virtual void matchToDocument(Picture::canvas* /*source*/, IEffectArguments& /*args*/, const Rect& /*area*/,
                                 bool /*maskResult*/) {}
};
using UnderpaintingColorMatch = Registered<IUnderpaintingColorMatch>;

// Brightness and contrast (0 to 100 each, 50 unchanged) over `area` of
// `target` (target coordinates), blended through the selection when
// `maskResult`. The underpainting registers Correct Colours' own step.
class IBrightnessContrast {
public:
    virtual ~IBrightnessContrast() = default;
    virtual void apply(Picture::picture* /*target*/, const Rect& /*area*/, bool /*maskResult*/, int /*brightness*/,
                       int /*contrast*/) {}
};
using BrightnessContrast = Registered<IBrightnessContrast>;

// The edge of the underpainting: `type` 1 rectangle, 2 oval, 3 jagged,
// `size` a fraction 0 to 1; `seed` starts the jagged edge's generator, so
// one size always tears the same edge. The underpainting registers its own
// (underpainting_edge.h).
class IUnderpaintingEdge {
public:
    virtual ~IUnderpaintingEdge() = default;
    virtual void apply(IEffectArguments& /*args*/, const Rect& /*area*/, int /*type*/, double /*size*/,
                       uint32_t /*seed*/, bool /*hasSelection*/) {}
};
using UnderpaintingEdge = Registered<IUnderpaintingEdge>;

} // namespace Zantiq::Orvella::Effects
