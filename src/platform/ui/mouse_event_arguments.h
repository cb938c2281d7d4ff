// The arguments of a mouse event that the interface framework sends to a
// control drawn by the application: the pointer position in the control's
// own coordinates.
#pragma once

#include "platform/binding/data_binding_events.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Framework {

class MouseEventArguments : public DataBinding::IEventArguments {
public:
    MouseEventArguments() = default;
    explicit MouseEventArguments(const Platform::Point& where) : point(where) {}
    MouseEventArguments(int32_t x, int32_t y) : point{x, y} {}

    Platform::Point point;
};

} // namespace Zantiq::Orvella::Framework
