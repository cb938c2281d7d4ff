// Forward declarations of the types of the core utility library that other code
// names only by pointer or reference.
#pragma once

namespace Zantiq::Orvella::Utility {

class COffsetAffine2D;
class CPicture;
class CRandom;
struct TKvoPixelBucket;
struct queue;

} // namespace Zantiq::Orvella::Utility
