// Forward declarations of the types of the shape kernel that other code
// names only by pointer or reference.
#pragma once

namespace Zantiq::Orvella::ShapeKernel {

class CFont;
class CFontList;
class CScanConverterBase;
class DTCurveTransformation;
class DTEditHandle;
struct DTFullTransform;
class DTShape;

} // namespace Zantiq::Orvella::ShapeKernel
