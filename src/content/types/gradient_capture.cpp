// Gradients captured from picture pixels: the capture line, the name check
// and the stored gradient.
#include "content/types/gradient_capture.h"

#include "content/library.h"
#include "content/types/gradient_item.h"

#include <algorithm>
#include <memory>

namespace Zantiq::Orvella::Content {

// Turns pixels read from a picture into a stored gradient. The line helper tells the caller which
// pixels to read, and the storing function checks the name, fills a new or existing gradient with
// samples and settings, and saves it.
GradientNameCheck CheckGradientName(const std::wstring& name) {
    if (name.empty()) return GradientNameCheck::empty;
    return name.size() > kMostGradientNameCharacters ? GradientNameCheck::tooLong : GradientNameCheck::accepted;
}

GradientCaptureLine GradientCaptureLineOf(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // A 100 x 40 rectangle gives 100 samples of the top row; a square falls to the left column.
    return {std::max(width, height), height < width};
}

bool FillCapturedGradient(Gradient& gradient, const std::vector<uint32_t>& samples,
                          const GradientCaptureSettings& settings) {
    // Samples is a 16-bit count.
    if (samples.empty() || samples.size() > 32767) return false;
    gradient.GradOrder = settings.order;
    gradient.Revision = kGradientCaptured;
    gradient.Samples = int16_t(samples.size());
    gradient.Type = settings.type;
    gradient.Angle = settings.angle;
    gradient.Spirality = settings.spirality;
    // The pixels are stored as raw bytes, four each, so 256 samples make 1024 bytes.
    gradient.SetData(reinterpret_cast<const unsigned char*>(samples.data()),
                     static_cast<unsigned long>(samples.size() * sizeof(uint32_t)));
    return true;
}

Gradient* StoreCapturedGradient(Library& library, const std::wstring& name, Gradient* existing,
                                const std::vector<uint32_t>& samples, const GradientCaptureSettings& settings) {
    if (CheckGradientName(name) != GradientNameCheck::accepted) return nullptr;
    if (existing) {
        if (!FillCapturedGradient(*existing, samples, settings)) return nullptr;
        existing->Save();
        return existing;
    }
    // Until release the pointer owns the gradient, so refused samples free it and the library
    // never sees it.
    auto made = std::make_unique<Gradient>(name);
    if (!FillCapturedGradient(*made, samples, settings)) return nullptr;
    Gradient* added = made.release();
    library.Add(added, false); // the library owns it now
    added->Save();
    return added;
}


} // namespace Zantiq::Orvella::Content
