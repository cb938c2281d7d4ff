// Forward declarations of the types of the brush definition that other code
// names only by pointer or reference.
#pragma once

namespace Zantiq::Orvella::BrushDef {

class BrushDefinition;
struct BrushSetting;
class IPluginBrushes;

} // namespace Zantiq::Orvella::BrushDef
