// Forward declarations of the interface layer's image types that other code
// names only by pointer or reference.
#pragma once

namespace Zantiq::Orvella::Platform {

class ImageBuffer;
class NativePicture;

} // namespace Zantiq::Orvella::Platform
