// The mip-map pyramid of a pattern or nozzle picture: successively halved
// copies of every cell, kept one band per level in one levels picture, and
// the sampler that picks the level nearest a reduction and reads it
// bilinearly.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/mip_levels.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

// The most levels a pyramid holds, the full-size picture (level 0) included.
constexpr int kMipMaxLevels = 13;

class Mip final : public Zantiq::Orvella::Picture::IMip {
public:
    // A 16.16 width and height.
    struct FixSize {
        int32_t width = 0, height = 0;
    };
    // A cell's top-left pixel in the source picture.
    struct CellOrigin {
        int16_t top = 0, left = 0;
    };

    Mip() = default;
    ~Mip() override;
    Mip(const Mip&) = delete;
    Mip& operator=(const Mip&) = delete;

    // Lays the pyramid out over `source` (cells_across x cells_down equal
    // cells) without computing pixels; the old pyramid goes first. When the
    // levels picture can't be made the pyramid keeps its layout but no
    // levels, and samples read the source.
    void Create(Zantiq::Orvella::Picture::picture* source, bool weighted, int cells_across, int cells_down);
    // Computes every level of `cell` when `rect` (source coordinates; null:
    // the whole cell) touches it; false when a read or write failed.
    bool Update(const Rect* rect, int cell);
    // Update for every cell.
    bool UpdateAll(const Rect* rect);
    // The pixel at the 16.16 position (x, y) inside `cell` at full-size
    // scale, from the level nearest the 16.16 `level`, read bilinearly.
    uint32_t MipSample(int x, int y, int level, int cell) override;
    int LevelCount() const override { return level_count_; }
    // Computes the rows of `destination_rect` in `destination`, each pixel
    // the 2 x 2 average of the cell of level `source_level` whose top-left
    // is `source_origin` in `source` (read wrapped or clamped within that
    // level's nominal size); false when a read or write failed.
    bool compute_mip_level(Zantiq::Orvella::Picture::picture* source, Zantiq::Orvella::Picture::picture* destination, Point source_origin,
                           const Rect& destination_rect, int source_level, int cell);
    // Releases the levels picture and the cell origins; no levels remain.
    void Destroy();

    // The layout, as Create made it.
    Zantiq::Orvella::Picture::picture* levels_picture() const { return levels_; }
    int row_offset(int level) const { return row_offset_[level]; }
    int cell_width(int level) const { return cell_width_[level]; }
    int cell_height(int level) const { return cell_height_[level]; }
    FixSize nominal_size(int level) const { return nominal_[level]; }
    int cell_count() const { return cells_across_ * cells_down_; }
    bool weighted() const { return weighted_; }

private:
    // The top-left of `cell` at `level` in the picture that holds that level.
    Point level_origin(int level, int cell) const;

    Zantiq::Orvella::Picture::picture* source_ = nullptr;
    Zantiq::Orvella::Picture::picture* levels_ = nullptr;
    int32_t row_offset_[kMipMaxLevels] = {};
    int32_t cell_width_[kMipMaxLevels] = {};
    int32_t cell_height_[kMipMaxLevels] = {};
    FixSize nominal_[kMipMaxLevels] = {};
    std::vector<CellOrigin> origins_;
    int32_t cells_across_ = 0;
    int32_t cells_down_ = 0;
    int32_t level_count_ = 0;
    bool weighted_ = false;
};

namespace Zantiq::Orvella::Resample {

// The mean of four pixels, every byte (the top byte too) the floor of its
// four bytes' mean, worked on whole words.
inline uint32_t average4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    constexpr uint32_t kHigh = 0x3F3F3F3Fu, kLow = 0x03030303u;
    const uint32_t high = ((a >> 2) & kHigh) + ((b >> 2) & kHigh) + ((c >> 2) & kHigh) + ((d >> 2) & kHigh);
    // Each byte of the low sum is at most 12, so no byte carries into the next.
    const uint32_t low = (a & kLow) + (b & kLow) + (c & kLow) + (d & kLow);
    return high + ((low >> 2) & kLow);
}
// The opacity-weighted mean of four pixels; `top_is_weight` says whether a
// pixel's weight is its top byte (else 255 minus it).
uint32_t weighted_average4(const uint32_t* four, bool top_is_weight);

// Registers the pyramid builder with the picture model (once).
void install_mip_builder();

} // namespace Zantiq::Orvella::Resample
