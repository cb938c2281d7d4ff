// Fuzz target: the mosaic block of a native document (MOSA), as the document
// reader hands it over. A block that is refused must add nothing; one that
// is read must leave only tiles with both outlines closed, their corner
// counts in range and their bounds computed, and what it left must pack and
// read back to the same block.
#include "effects/esoterica/mosaic_store.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "utility/queues.h"

#include "picture_fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

namespace MosaicFx = Zantiq::Orvella::Effects;

bool MosaicOutlineSound(const Zantiq::Orvella::Imaging::TileOutline* o, int least) {
    if (o == nullptr || o->count < least || o->count > MosaicFx::kMosaicMaxCorners) return false;
    if (o->points.size() != size_t(o->count) + 1 || o->points.back() != o->points.front()) return false;
    for (int i = 0; i < o->count; ++i) {
        const auto& p = o->points[size_t(i)];
        if (p.x < o->left || p.x > o->right || p.y < o->top || p.y > o->bottom) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture::canvas* doc = orvella_fuzz::SmallPicture();
    if (doc == nullptr) return 0;
    const std::vector<uint8_t> block(data, data + size);
    const bool read = MosaicFx::unpack_mosaic_tiles(doc, block);
    if (!read && (!emptyqueue(&doc->mosaic_tiles) || !emptyqueue(&doc->mosaic_attributes))) std::abort();
    for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next) {
        const auto* t = reinterpret_cast<const mosaic_tile*>(q);
        if (!MosaicOutlineSound(t->outline, MosaicFx::kMosaicMinOutlineCorners) ||
            !MosaicOutlineSound(t->grout_outline, MosaicFx::kMosaicMinGroutCorners) || t->flags != 0)
            std::abort();
    }
    if (read) {
        std::vector<uint8_t> packed, again;
        if (!MosaicFx::pack_mosaic_tiles(doc, packed)) std::abort();
        Picture::canvas* copy = orvella_fuzz::SmallPicture("copy");
        if (copy != nullptr) {
            if (!MosaicFx::unpack_mosaic_tiles(copy, packed) || !MosaicFx::pack_mosaic_tiles(copy, again) ||
                again != packed)
                std::abort();
            MosaicFx::free_canvas_mosaic(copy);
            dispose_picture(copy);
        }
    }
    MosaicFx::free_canvas_mosaic(doc);
    dispose_picture(doc);
    return 0;
}
