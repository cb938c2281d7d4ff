// Camera Motion Blur's pass over a rectangle of a picture held in memory, and
// the stored form of its path.
#include "imaging/camera_motion_blur.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Imaging {

// Rounds bias times the last index to the nearest point, halves going up: 5 points at 0.5 give
// floor(4 x 0.5 + 0.5) = 2, and 4 points also give 2. The early return for no points keeps the
// unsigned points - 1 from wrapping round.
int camera_reference_index(size_t points, double bias) {
    if (points == 0) return 0;
    const double at = std::floor(double(points - 1) * bias + 0.5);
    if (!(at >= 0.0)) return 0; // NaN too
    return at > double(points - 1) ? int(points - 1) : int(at);
}

std::string camera_path_bytes(const std::vector<CameraPoint>& path) {
    std::string out;
    out.reserve(path.size() * kCameraPointBytes);
    for (const CameraPoint& p : path)
        for (const int32_t v : {p.x, p.y})
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(char((uint32_t(v) >> shift) & 0xFF));
    return out;
}

std::vector<CameraPoint> camera_path_from_bytes(const std::string& bytes) {
    const size_t whole = std::min(bytes.size() / kCameraPointBytes, size_t(kMostCameraPoints));
    std::vector<CameraPoint> path(whole);
    const auto word = [&bytes](size_t at) {
        uint32_t v = 0;
        // The cast to uint8_t keeps a byte of 0x80 or more from sign-extending over the bytes
        // already read.
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | uint8_t(bytes[at + i]);
        return int32_t(v);
    };
    for (size_t i = 0; i < whole; ++i)
        path[i] = CameraPoint{word(i * kCameraPointBytes), word(i * kCameraPointBytes + 4)};
    return path;
}

std::vector<CameraPoint> straight_camera_path(int32_t dx, int32_t dy, int points) {
    std::vector<CameraPoint> path;
    if (points < 1) return path;
    if (points > kMostCameraPoints) points = kMostCameraPoints;
    for (int i = 0; i < points; ++i) {
        // A single point would divide by 0; k = 0 over d = 1 puts it at (0, 0) instead.
        const int64_t k = points == 1 ? 0 : i;
        const int64_t d = points == 1 ? 1 : points - 1;
        // Each point is worked from the whole distance, in 64 bits, so no error adds up and the
        // last one lands exactly on (dx, dy): dx = 65536 in 4 points gives 0, 21845, 43690, 65536.
        path.push_back(CameraPoint{int32_t(int64_t(dx) * k / d), int32_t(int64_t(dy) * k / d)});
    }
    return path;
}

bool camera_blur_rect(const WarpSource& source, const Rect& rect, const std::vector<CameraPoint>& given, double bias,
                      bool transparent, bool opacityMask, uint32_t* out, const std::function<bool(int)>& rowDone) {
    if (source.pixels == nullptr || source.width <= 0 || source.height <= 0 || out == nullptr) return false;
    const int width = rect.right - rect.left;
    if (width <= 0 || rect.bottom <= rect.top) return true;
    if (rect.left < 0 || rect.top < 0 || rect.right > source.width || rect.bottom > source.height) return false;
    const std::vector<CameraPoint> origin{CameraPoint{}};
    const std::vector<CameraPoint>& path = given.empty() ? origin : given;
    const CameraPoint ref = path[size_t(camera_reference_index(path.size(), bias))];
    // Each point's shift of the sample from the pixel's own place.
    std::vector<CameraPoint> shifts(path.size());
    // The reference point's own shift is 0, which keeps its sample in place; a path point 2 pixels
    // to its right samples 2 pixels to the left.
    for (size_t i = 0; i < path.size(); ++i)
        shifts[i] = CameraPoint{int32_t(int64_t(ref.x) - path[i].x), int32_t(int64_t(ref.y) - path[i].y)};
    std::vector<uint32_t> copy;
    WarpSource sampled = source;
    int64_t border = 0;
    if (transparent) {
        if (!transparent_border_copy(source, opacityMask, copy, sampled)) return false;
        // One pixel in 16.16: places in the working copy lie one column and one row further on
        // than in source.
        border = 65536;
    }
    const int count = int(path.size());
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = out + size_t(y - rect.top) * size_t(width);
        const int64_t py = int64_t(y) * 65536 + border;
        for (int x = rect.left; x < rect.right; ++x) {
            const int64_t px = int64_t(x) * 65536 + border;
            int c[4];
            if (transparent) {
                TransparentSampleSum sum(opacityMask);
                for (const CameraPoint& d : shifts) {
                    sample_bilinear16_transparent(sampled, px + d.x, py + d.y, opacityMask, c);
                    sum.add(c);
                }
                row[x - rect.left] = sum.result(count);
            } else {
                PlainSampleSum sum(3);
                for (const CameraPoint& d : shifts) {
                    sample_bilinear16(sampled, px + d.x, py + d.y, false, c);
                    sum.add(c);
                }
                // The pixel's own word is read from source at its unshifted place, so rect has to
                // lie inside the picture.
                row[x - rect.left] = sum.result(count, source.pixels[size_t(y) * size_t(source.width) + size_t(x)]);
            }
        }
        // Asked after the row is written, so a stop leaves the finished rows in out, and a stop at
        // the last row still answers false.
        if (rowDone && rowDone(y - rect.top + 1)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
