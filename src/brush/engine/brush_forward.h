// Forward declarations of the types of the brush engine that other code
// names only by pointer or reference.
#pragma once

namespace Zantiq::Orvella::Brush {

struct ActiveBrush;
class CAntiAliasedLine;
class CBrushGlobals;
class DigitalWet;
struct EngineContext;
class IActiveBrushOwner;
class IEngineDisplayHost;
struct StrokeParams;
struct TBristlePoint;
struct brush_engine;
struct brush_state_record;
struct contextinfo;
struct method_binding;
struct processor_options;
class liquid_ink_fields;
struct stroke_context;
struct tileinfo;

} // namespace Zantiq::Orvella::Brush
