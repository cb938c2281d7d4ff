/*
 * Gives a picture its mip pyramid on the first build, refills the same pyramid on later builds,
 * and passes pixel changes on to it, leaving all the sampling work to the registered builder.
 */
#include "picture/mip_levels.h"

#include "picture/picture.h"

namespace Zantiq::Orvella::Picture {

namespace {

// The picture's pyramid, made on first use.
IMip* own_mip(picture* p) {
    // When the builder returns null the field stays null, so the next build asks again.
    if (p->mip == nullptr) p->mip = MipBuilder::get().make();
    return p->mip;
}

} // namespace

bool build_pattern_mip(picture* p) {
    if (p == nullptr) return false;
    IMip* mip = own_mip(p);
    return mip != nullptr && MipBuilder::get().build(mip, p, false, 1, 1);
}

bool build_nozzle_mip(picture* p, int cells_across, int cells_down) {
    if (p == nullptr || cells_across < 1 || cells_down < 1) return false;
    IMip* mip = own_mip(p);
    return mip != nullptr && MipBuilder::get().build(mip, p, true, cells_across, cells_down);
}

bool update_picture_mip(picture* p, const Rect* changed) {
    // No pyramid means nothing can be out of date, so this counts as success.
    if (p == nullptr || p->mip == nullptr) return true;
    return MipBuilder::get().update(p->mip, changed);
}

} // namespace Zantiq::Orvella::Picture
