// The keys held on the keyboard now, as the tools read them between events
// (the mixer switches its tools while a modifier or the space bar is held).
// The on-screen program registers the window system's state; headless no key
// is held.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>

namespace Zantiq::Orvella::Platform {

class IKeyboardState {
public:
    virtual ~IKeyboardState() = default;
    // The classic modifier bits held: Command 0x100, Shift 0x200, Option
    // 0x800, Control 0x1000.
    virtual uint32_t HeldModifiers() { return 0; }
    virtual bool IsSpaceDown() { return false; }
};
using KeyboardState = Registered<IKeyboardState>;

} // namespace Zantiq::Orvella::Platform
