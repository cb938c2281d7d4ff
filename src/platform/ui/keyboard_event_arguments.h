// The arguments of a key event that the interface framework sends from a
// dialog to the program: the key's virtual key code.
#pragma once

#include "platform/binding/data_binding_events.h"

#include <cstdint>

namespace Zantiq::Orvella::Framework {

class KeyboardEventArguments : public DataBinding::IEventArguments {
public:
    KeyboardEventArguments() = default;
    explicit KeyboardEventArguments(int32_t code) : keyCode(code) {}

    int32_t keyCode = 0;
};

} // namespace Zantiq::Orvella::Framework
