// Forward declarations of the user-interface framework's types that other
// libraries name only by pointer or reference.
#pragma once

namespace Zantiq::Orvella::Framework {

class IColorMixCanvas;
class IDialog;
class IUserExperience;
class PresetsSerializer;

} // namespace Zantiq::Orvella::Framework
