// Camera Motion Blur's pixel pass and its camera path: every pixel becomes
// the average of the picture shifted along the path, as if the camera had
// moved along it during the exposure; the path's points as the big-endian
// bytes a script token stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/warp_sampler.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Imaging {

// A point of the path in 16.16 picture pixels.
struct CameraPoint {
    int32_t x = 0, y = 0;
    bool operator==(const CameraPoint&) const = default;
};

// The most points a path holds, and the bytes of one stored point.
inline constexpr int kMostCameraPoints = 500;
inline constexpr size_t kCameraPointBytes = 8;

// The index of the point that stays sharp: `bias` 0 the first, 1 the last.
int camera_reference_index(size_t points, double bias);

// The points as stored: x then y, each 32 bits big-endian.
std::string camera_path_bytes(const std::vector<CameraPoint>& path);
// The whole points of stored bytes, at most kMostCameraPoints; bytes past
// them are ignored.
std::vector<CameraPoint> camera_path_from_bytes(const std::string& bytes);

// A straight path of `points` points from (0, 0) to (dx, dy) (16.16).
std::vector<CameraPoint> straight_camera_path(int32_t dx, int32_t dy, int points);

// Blurs `rect` of `source` (the whole target, as it was) into `out`, rows of
// rect's width: each pixel averages the samples at its place moved by the
// reference point less each path point. With `transparent` (a layer whose
// mask byte is transparency, or opacity with `opacityMask`) colour is
// weighted by opacity and samples past the target weigh nothing; otherwise
// each pixel keeps its own mask byte. An empty path is the single point
// (0, 0). `rowDone(rows finished)` returns true to stop: the answer is then
// false; false too when the working copy cannot be had.
bool camera_blur_rect(const WarpSource& source, const Rect& rect, const std::vector<CameraPoint>& path, double bias,
                      bool transparent, bool opacityMask, uint32_t* out, const std::function<bool(int)>& rowDone);

} // namespace Zantiq::Orvella::Imaging
