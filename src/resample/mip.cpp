#include "resample/mip.h"

#include <algorithm>
#include <climits>

#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "resample/bilinear.h"
#include "resample/composited.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Resample = Zantiq::Orvella::Resample;

namespace Zantiq::Orvella::Resample {

uint32_t weighted_average4(const uint32_t* four, bool top_is_weight) {
    uint32_t w[4];
    uint32_t total = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t top = four[i] >> 24;
        w[i] = top_is_weight ? top : 255u - top;
        total += w[i];
    }
    uint32_t colour = 0, weight = 0;
    if (total > 0) {
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t sum = 0;
            for (int i = 0; i < 4; ++i) sum += ((four[i] >> shift) & 0xFFu) * w[i];
            colour |= (sum / total) << shift;
        }
        weight = total / 4;
    }
    const uint32_t top = top_is_weight ? weight : 255u - weight;
    return top << 24 | colour;
}

namespace {

// A 16.16 value of a whole pixel position, held inside the 32-bit range.
int mip_fix_of(int64_t pixel) {
    return int(std::clamp<int64_t>(pixel * 65536 + 0x8000, INT_MIN, INT_MAX));
}

// The index of pixel `step` (0 or 1) of block `block` along an axis of
// `extent` whole pixels: wrapped for a pattern; held for any other picture
// the way the neighbourhood read holds it, on the last two pixels.
int mip_fold_index(int block, int step, int extent, bool wraps) {
    if (extent < 2) return 0;
    return wraps ? (2 * block + step) % extent : std::min(2 * block, extent - 2) + step;
}

class MipLevelsBuilder final : public Picture::IMipBuilder {
public:
    Picture::IMip* make() override { return new Mip; }
    bool build(Picture::IMip* mip, Picture::picture* source, bool weighted, int cells_across, int cells_down) override {
        auto* pyramid = dynamic_cast<Mip*>(mip);
        if (pyramid == nullptr) return false;
        pyramid->Create(source, weighted, cells_across, cells_down);
        if (pyramid->LevelCount() > 1 && pyramid->levels_picture() == nullptr) return false;
        return pyramid->UpdateAll(nullptr);
    }
    bool update(Picture::IMip* mip, const Rect* changed) override {
        auto* pyramid = dynamic_cast<Mip*>(mip);
        return pyramid != nullptr && pyramid->UpdateAll(changed);
    }
};

} // namespace

void install_mip_builder() {
    static MipLevelsBuilder builder;
    Picture::MipBuilder::set(&builder);
}

} // namespace Zantiq::Orvella::Resample

Mip::~Mip() {
    Destroy();
}

void Mip::Destroy() {
    if (levels_ != nullptr) dispose_picture_scrap(levels_);
    levels_ = nullptr;
    origins_.clear();
    level_count_ = 0;
}

void Mip::Create(Picture::picture* source, bool weighted, int cells_across, int cells_down) {
    Destroy();
    source_ = source;
    weighted_ = weighted;
    cells_across_ = cells_across;
    cells_down_ = cells_down;
    for (int i = 0; i < kMipMaxLevels; ++i) {
        row_offset_[i] = cell_width_[i] = cell_height_[i] = 0;
        nominal_[i] = {};
    }
    // A grid with no cells, or cells of no pixels, has no pyramid at all.
    if (source == nullptr || cells_across < 1 || cells_down < 1) return;
    const int width = source->width / cells_across, height = source->height / cells_down;
    if (width < 1 || height < 1) return;
    int half_width = width, half_height = height;
    for (int i = 0; i < kMipMaxLevels; ++i) {
        if (i == 0) {
            cell_width_[0] = width;
            cell_height_[0] = height;
            nominal_[0] = {width * 65536, height * 65536};
        } else {
            half_width = (half_width + 1) / 2;
            half_height = (half_height + 1) / 2;
            // One extra column and row hold the continuation past the
            // nominal edge, so bilinear reads never leave the band.
            cell_width_[i] = half_width + 1;
            cell_height_[i] = half_height + 1;
            nominal_[i] = {nominal_[0].width >> i, nominal_[0].height >> i};
            row_offset_[i] = i == 1 ? 0 : row_offset_[i - 1] + cell_height_[i - 1];
        }
        ++level_count_;
        if (half_width == 1 && half_height == 1) break;
    }
    origins_.resize(size_t(cells_across) * size_t(cells_down));
    for (int j = 0; j < cells_down; ++j)
        for (int l = 0; l < cells_across; ++l)
            origins_[size_t(j) * size_t(cells_across) + size_t(l)] = {int16_t(j * height), int16_t(l * width)};
    // A single level needs no levels picture: sampling reads the source.
    if (level_count_ <= 1) return;
    const int last = level_count_ - 1;
    const int64_t rows = int64_t(row_offset_[last]) + cell_height_[last];
    const int64_t columns = int64_t(cell_width_[1]) * cells_across * cells_down;
    // A levels picture wider than a picture can be is treated as one that
    // couldn't be made.
    if (rows > SHRT_MAX || columns > SHRT_MAX) return;
    levels_ = Picture::make_picture_scrap(short(rows), short(columns), 0xFFFFFFFFu, false);
    if (levels_ == nullptr) return;
    levels_->is_pattern = source->is_pattern;
    levels_->pattern_type = source->pattern_type;
    levels_->pattern_shift = source->pattern_shift;
    levels_->pattern_aux1 = source->pattern_aux1;
    levels_->pattern_aux2 = source->pattern_aux2;
}

Point Mip::level_origin(int level, int cell) const {
    if (level == 0) {
        const CellOrigin& o = origins_[size_t(cell)];
        return Point{o.top, o.left};
    }
    return Point{int16_t(row_offset_[level]), int16_t(cell_width_[level] * cell)};
}

bool Mip::compute_mip_level(Picture::picture* source, Picture::picture* destination, Point source_origin,
                            const Rect& destination_rect, int source_level, int /*cell*/) {
    if (source == nullptr || destination == nullptr || source_level < 0 || source_level >= kMipMaxLevels)
        return false;
    RIP::IPictureDatabase* from = source->pixel_db.get();
    RIP::IPictureDatabase* to = destination->pixel_db.get();
    if (from == nullptr || to == nullptr) return false;
    const int width = destination_rect.right - destination_rect.left;
    const int rows = destination_rect.bottom - destination_rect.top;
    if (width <= 0 || rows <= 0) return true;
    const FixSize extent = nominal_[source_level];
    FixRect bounds{source_origin.h * 65536, source_origin.v * 65536, source_origin.h * 65536 + extent.width,
                   source_origin.v * 65536 + extent.height};
    const int offset = int((int64_t(source->pattern_shift) * 65536) >> source_level);
    Picture::picture* polarity = source_ ? source_ : source;
    const auto* as_layer = dynamic_cast<const Picture::layer*>(polarity);
    const bool top_is_weight = as_layer != nullptr && as_layer->mask_inverted;
    const auto combine = [&](const uint32_t* four) {
        return weighted_ ? Resample::weighted_average4(four, top_is_weight)
                         : Resample::average4(four[0], four[1], four[2], four[3]);
    };
    // Blocks wholly inside the nominal size read straight from two rows;
    // those at the edges take the wrapping or clamping neighbourhood read.
    const auto interior = [](int index, int32_t span) { return int64_t(2 * index) * 65536 + 0x10001 <= span; };
    int inner = 0;
    if (extent.width >= 0x10001) inner = std::min<int64_t>(width, (int64_t(extent.width) - 0x10001) / 0x20000 + 1);
    // A level less than a pixel and a bit across has no bilinear
    // neighbourhood: its blocks are read by whole pixels.
    const bool narrow = extent.width <= 0x10000 || extent.height <= 0x10000;
    const int whole_width = std::max(1, int(extent.width >> 16)), whole_height = std::max(1, int(extent.height >> 16));
    const size_t span = static_cast<size_t>(std::max(1, 2 * inner));
    std::vector<uint32_t> top(span), bottom(span), out(static_cast<size_t>(width));
    for (int r = 0; r < rows; ++r) {
        const bool inner_row = !narrow && interior(r, extent.height);
        if (inner_row && inner > 0) {
            if (!tile_store::get_row(from, source_origin.v + 2 * r, source_origin.h, 2 * inner, top.data()) ||
                !tile_store::get_row(from, source_origin.v + 2 * r + 1, source_origin.h, 2 * inner, bottom.data()))
                return false;
        }
        int c = 0;
        if (inner_row && !weighted_) {
            // The plain mean of the inner blocks in one straight loop the compiler can vectorise.
            const uint32_t* up = top.data();
            const uint32_t* down = bottom.data();
            for (; c < inner; ++c)
                out[size_t(c)] = Resample::average4(up[2 * c], up[2 * c + 1], down[2 * c], down[2 * c + 1]);
        }
        for (; c < width; ++c) {
            uint32_t four[4];
            if (inner_row && c < inner) {
                four[0] = top[size_t(2 * c)];
                four[1] = top[size_t(2 * c + 1)];
                four[2] = bottom[size_t(2 * c)];
                four[3] = bottom[size_t(2 * c + 1)];
            } else if (narrow) {
                for (int k = 0; k < 4; ++k) {
                    const int column = Resample::mip_fold_index(c, k & 1, whole_width, source->is_pattern);
                    const int row = Resample::mip_fold_index(r, k >> 1, whole_height, source->is_pattern);
                    if (!tile_store::get_row(from, source_origin.v + row, source_origin.h + column, 1, &four[k]))
                        return false;
                }
            } else {
                unsigned short fx = 0xFFFF, fy = 0xFFFF;
                unsigned int upper[2], lower[2];
                pb_get_tmap_neighborhood(source, 0, Resample::mip_fix_of(int64_t(source_origin.h) + 2 * c),
                                         Resample::mip_fix_of(int64_t(source_origin.v) + 2 * r), upper, lower, &fx,
                                         &fy, &bounds, offset);
                // Fractions are 15 bits: an untouched one means the read failed.
                if (fx == 0xFFFF) return false;
                four[0] = upper[0];
                four[1] = upper[1];
                four[2] = lower[0];
                four[3] = lower[1];
            }
            out[size_t(c)] = combine(four);
        }
        if (!tile_store::put_row(to, destination_rect.top + r, destination_rect.left, width, out.data()))
            return false;
    }
    return true;
}

bool Mip::Update(const Rect* rect, int cell) {
    if (levels_ == nullptr) return true;
    if (cell < 0 || cell >= cell_count()) return false;
    const CellOrigin& o = origins_[size_t(cell)];
    int top = o.top, left = o.left, bottom = o.top + cell_height_[0], right = o.left + cell_width_[0];
    if (rect != nullptr) {
        top = std::max<int>(top, rect->top);
        left = std::max<int>(left, rect->left);
        bottom = std::min<int>(bottom, rect->bottom);
        right = std::min<int>(right, rect->right);
    }
    if (bottom <= top || right <= left || level_count_ < 2) return true;
    for (int i = 1; i < level_count_; ++i) {
        const int column = cell_width_[i] * cell;
        const Rect band{int16_t(row_offset_[i]), int16_t(column), int16_t(row_offset_[i] + cell_height_[i]),
                        int16_t(column + cell_width_[i])};
        if (!compute_mip_level(i == 1 ? source_ : levels_, levels_, level_origin(i - 1, cell), band, i - 1, cell))
            return false;
    }
    return true;
}

bool Mip::UpdateAll(const Rect* rect) {
    bool done = true;
    for (int cell = 0; cell < cell_count(); ++cell) done = Update(rect, cell) && done;
    return done;
}

uint32_t Mip::MipSample(int x, int y, int level, int cell) {
    if (level_count_ < 1 || source_ == nullptr || cell < 0 || cell >= cell_count()) return 0;
    int l = int(std::clamp<int64_t>((int64_t(level) + 0x8000) >> 16, 0, level_count_ - 1));
    // Without a levels picture every level reads the source.
    if (levels_ == nullptr) l = 0;
    clip_pixel_coords(source_, x, y, nullptr, 0);
    if (l == 0) {
        const CellOrigin& o = origins_[size_t(cell)];
        return pb_get_tmap_alpha(source_, int(int64_t(o.left) * 65536 + x + 0x8000),
                                 int(int64_t(o.top) * 65536 + y + 0x8000));
    }
    const int64_t u = int64_t(cell_width_[l]) * cell * 65536 + (x >> l) + 0x8000;
    const int64_t v = int64_t(row_offset_[l]) * 65536 + (y >> l) + 0x8000;
    return pb_get_tmap_alpha(levels_, int(u), int(v));
}
