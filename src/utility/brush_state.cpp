// Storage of the program-wide brush-state record.
#include "utility/brush_state.h"

namespace Zantiq::Orvella::Utility {

BrushStateRec BSR;

} // namespace Zantiq::Orvella::Utility
