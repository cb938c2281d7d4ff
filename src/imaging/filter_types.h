// What the image-processing kernels share with their callers: the picture a
// kernel works on (its size and whether its edges wrap), the result every
// kernel reports, and the progress callback. The effects framework fills
// these from its own argument records; the kernels know nothing above them.
#pragma once

#include <cstdint>
#include <functional>

namespace Zantiq::Orvella::Imaging {

// The picture around a filtered rectangle: its width and height in pixels
// (for a user mask, in mask values) and whether it is a seamless pattern, so
// that reads past one edge continue from the opposite one.
struct FilterPicture {
    int16_t width = 0;
    int16_t height = 0;
    bool pattern = false;
};

// What a kernel reports. no_memory: its buffers could not be had, stop
// alert 11 was shown and nothing was changed. store_failed: a run could not
// be read from or written to the tile store; the kernel stopped there and
// what it had written stays. unavailable: the program has no such filter
// (nothing was changed). cancelled: the user cancelled from the progress
// report; what was written stays for the caller to put back. refused: the
// values admit no filter (nothing was changed).
enum class [[nodiscard]] FilterStatus : uint8_t {
    done = 0,
    no_memory = 1,
    store_failed = 2,
    unavailable = 3,
    cancelled = 4,
    refused = 5,
};

// Receives the fraction done, 0 to 1, on the calling thread; may be empty.
using FilterProgress = std::function<void(float)>;

} // namespace Zantiq::Orvella::Imaging
