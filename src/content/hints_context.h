// The hints panel as the content folders and the brush property bars reach
// it: the contexts whose advice page it shows, and the two calls that start
// it and switch it. The panel itself lives above (the remote connection and
// web panels area) and registers itself; until then nothing is shown.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>

namespace Zantiq::Orvella::HintsPanel {

// What the user is doing, one advice page each (stored in one byte).
enum class Context : uint8_t {
    Index = 0,
    RealWaterColor = 1,
    LiquidInk = 2,
    Cloning = 3,
    Particle = 4,
    DynamicDabs = 5,
    Impasto = 6,
    Captured = 7,
    Blending = 8,
    GenericBrush = 9,
    GenericTool = 10,
};
inline constexpr int kContextCount = 11;

// The panel's controller. Default: no panel, nothing happens.
class IHintsPanel {
public:
    virtual ~IHintsPanel() = default;
    virtual void startupInitialize() {}
    virtual void switchContext(Context) {}
};
using HintsPanelSlot = Registered<IHintsPanel>;

// The content folders were set up (again): the panel shows its index page.
inline void startupInitialize() { HintsPanelSlot::get().startupInitialize(); }
// The tool or the brush variant changed: the panel shows that context's page.
inline void switchContext(Context context) { HintsPanelSlot::get().switchContext(context); }

} // namespace Zantiq::Orvella::HintsPanel
