// Gradients made from and laid onto pictures: which pixels of a rectangle a
// captured gradient takes, the names a capture accepts, storing the captured
// gradient in a library, and the door through which script playback reaches the capture and
// express commands of the program above.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

class Gradient;
class Library;

// The longest gradient name a capture takes, in characters.
inline constexpr std::size_t kMostGradientNameCharacters = 31;

// What the name dialog's answer is worth.
enum class GradientNameCheck { empty, tooLong, accepted };
GradientNameCheck CheckGradientName(const std::wstring& name);

// The pixels a capture of a width x height rectangle reads: `samples` pixels
// of its top row from the left edge when it is wider than high, else of its
// left column from the top edge.
struct GradientCaptureLine {
    int samples = 0;
    bool topRow = false;
};
GradientCaptureLine GradientCaptureLineOf(int width, int height);

// The settings a captured gradient copies from the edited gradient.
struct GradientCaptureSettings {
    int16_t type = 0;
    int16_t order = 0;
    int32_t angle = 0;
    int32_t spirality = 0;
};

// Gives `gradient` the captured samples (the 32-bit pixels as read, mask byte
// included) and the settings: Revision 2, Samples n. False, the gradient
// unchanged, for no samples or more than a gradient counts (32767).
bool FillCapturedGradient(Gradient& gradient, const std::vector<uint32_t>& samples,
                          const GradientCaptureSettings& settings);

// Stores a captured gradient under `name` in `library`: a new gradient added
// (not selected), or `existing` (an item of that name) overwritten; then
// saved. The stored gradient, or null when nothing was stored.
Gradient* StoreCapturedGradient(Library& library, const std::wstring& name, Gradient* existing,
                                const std::vector<uint32_t>& samples, const GradientCaptureSettings& settings);

// The gradient commands that work on the document, reached by the script
// lines that replay them. Default (no document area): nothing is done.
class IGradientPictures {
public:
    virtual ~IGradientPictures() = default;
    // Captures a gradient under `name` (asking for one unless a script plays
    // in full) and performs the steps after a capture, the recording of the
    // capture included; false when nothing was captured. `name` is left as
    // the name dialog left it.
    virtual bool captureGradient(std::wstring& /*name*/) { return false; }
    // Maps the current picture or layer through the current gradient in one
    // undo step and records it; false when nothing changed.
    virtual bool expressInImage() { return false; }
};

inline IGradientPictures& GradientPictures() {
    return Registered<IGradientPictures>::get();
}

} // namespace Zantiq::Orvella::Content
