// Feathering a selection: the mask values inside a rectangle are blurred by
// running box sums (two passes of one radius, or four passes of two radii for
// a bell-shaped kernel), over the selection mask of a picture, a scratch
// rendering store or the current channel of a canvas.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Masks {

// Where a feather reads and writes mask values (0 selected, 255 not).
class MaskPlane {
public:
    virtual ~MaskPlane() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // `count` values of `row` from `column`, all inside the plane; false
    // when the store could not do it.
    virtual bool read_row(int row, int column, int count, uint8_t* out) = 0;
    virtual bool write_row(int row, int column, int count, const uint8_t* values) = 0;
};

// A plane of a picture database of a given size.
class DatabaseMaskPlane : public MaskPlane {
public:
    DatabaseMaskPlane(RIP::IPictureDatabase* db, int width, int height) : mDb(db), mWidth(width), mHeight(height) {}
    int width() const override { return mWidth; }
    int height() const override { return mHeight; }

protected:
    RIP::IPictureDatabase* mDb;

private:
    int mWidth, mHeight;
};

// The top byte of each 32-bit pixel of a database; the colour bits are
// written back as they were.
class PixelMaskPlane : public DatabaseMaskPlane {
public:
    using DatabaseMaskPlane::DatabaseMaskPlane;
    bool read_row(int row, int column, int count, uint8_t* out) override;
    bool write_row(int row, int column, int count, const uint8_t* values) override;
};

// A channel's database of packed 8-bit values (four a word).
class PackedMaskPlane : public DatabaseMaskPlane {
public:
    using DatabaseMaskPlane::DatabaseMaskPlane;
    bool read_row(int row, int column, int count, uint8_t* out) override;
    bool write_row(int row, int column, int count, const uint8_t* values) override;
};

enum class FeatherResult {
    done,         // the feathered values were written
    cancelled,    // the user cancelled: the mask is as it was
    no_memory,    // alert 11 shown: the mask and the rectangle are as they were
    store_failed, // the store could not be read or written: the mask is as it was
};

// The pass radii of a 16.16 feather radius: w the whole pixels, r1 the first
// pair of passes, r2 the second (0: no second pair).
struct FeatherRadii {
    int w = 0, r1 = 0, r2 = 0;
};
FeatherRadii feather_radii(int32_t radius);

// Blurs the plane over `rect` grown by the reach of the radius. `rect` is in
// and out: on return (done or cancelled) it is the touched rectangle, grown
// by w + r1 + r2 and clipped to the plane. Progress is reported and can be
// cancelled; on cancel or a store failure nothing is left changed.
FeatherResult feather_mask_plane(MaskPlane& plane, Rect& rect, int32_t radius);

// The selection mask of a picture (`store` null: its main pixels; else the
// scratch rendering store of the same size); with `recompute_bounds` the
// picture, as a layer, has its mask bounds recomputed afterwards.
FeatherResult feather_frisket_rendering(Rect& rect, int32_t radius, Picture::picture* pic, RIP::IPictureDatabase* store,
                                        bool recompute_bounds);

// The canvas's current channel when it is a user channel, a layer's channel
// or the current layer's mask (kinds 2, 3, 4); anything else is left alone
// (done, `rect` unchanged).
FeatherResult feather_user_mask(Picture::canvas* c, Rect& rect, int32_t radius);

} // namespace Zantiq::Orvella::Masks
