// The pyramid of halved copies a pattern or nozzle picture carries so that it
// can be drawn much smaller without aliasing: the interface the picture owns
// (and deletes with itself), and the registered builder the resampling
// library supplies.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

struct Rect;

namespace Zantiq::Orvella::Picture {

// A picture's mip levels.
class IMip {
public:
    virtual ~IMip() = default;
    // The pixel at the 16.16 position (x, y) inside cell `cell`, given at the
    // full-size scale, from the level nearest the 16.16 level number `level`
    // (log2 of the reduction).
    virtual uint32_t MipSample(int x, int y, int level, int cell) = 0;
    // How many levels are laid out, the full-size picture included (0: none).
    virtual int LevelCount() const = 0;
};

// Makes and fills pyramids. The headless default makes none, so pictures
// keep no levels and samplers read the pictures themselves.
class IMipBuilder {
public:
    virtual ~IMipBuilder() = default;
    // A new empty pyramid (owned by the caller), or null.
    virtual IMip* make() { return nullptr; }
    // Lays `mip` out over `source` (a grid of cells_across x cells_down
    // equal cells, averaged by opacity when `weighted`) and computes every
    // level of every cell; false when a level could not be read or written.
    virtual bool build(IMip* /*mip*/, picture* /*source*/, bool /*weighted*/, int /*cells_across*/,
                       int /*cells_down*/) {
        return false;
    }
    // Computes anew every level of the cells that `changed` (source
    // coordinates; null: all of them) touches.
    virtual bool update(IMip* /*mip*/, const Rect* /*changed*/) { return false; }
};
using MipBuilder = Registered<IMipBuilder>;

// Gives a pattern picture its pyramid (made on first use and kept in the
// picture) over the whole picture, plainly averaged; false when none could
// be made or a level failed.
bool build_pattern_mip(picture* p);
// The same for a nozzle picture of cells_across x cells_down items, averaged
// by opacity.
bool build_nozzle_mip(picture* p, int cells_across, int cells_down);
// After the pixels of `p` inside `changed` (null: anywhere) changed: its
// pyramid, when it has one, follows. True when there is none or it followed.
bool update_picture_mip(picture* p, const Rect* changed);

} // namespace Zantiq::Orvella::Picture
