// A layer laid over black and over white for an effect's passes, and its
// pixels rebuilt from what the passes give: the difference of the two is the
// transparency the effect leaves, the result over white the colour.
#include "effects/layer_weighting.h"

#include <algorithm>

#include "picture/tile_store.h"
#include "rip/orvella_rip.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

constexpr uint32_t kColour = 0x00FFFFFFu;

int TransparencyOf(uint32_t word, bool inverted) {
    const int top = int(word >> 24);
    return inverted ? 255 - top : top;
}

uint32_t Empty(bool inverted) { return inverted ? 0u : 0xFF000000u; }

int Channel(uint32_t word, int shift) { return int((word >> shift) & 0xFFu); }

// A pass's word as the layer laid over black or white shows it: a word the
// effect made empty (the stored form's full transparency, which no laid-out
// word has) shows the background.
uint32_t Shown(uint32_t word, bool white, bool inverted) {
    if (!inverted && (word >> 24) == 0xFFu) return white ? kColour : 0u;
    return word & kColour;
}

} // namespace

LayerWeighting::LayerWeighting(RIP::IPictureDatabase* layer, const Rect& area, bool inverted)
    : mLayer(layer), mArea(area), mInverted(inverted), mWidth(std::max(0, area.right - area.left)),
      mHeight(std::max(0, area.bottom - area.top)) {}

uint32_t LayerWeighting::overBlack(uint32_t stored, bool inverted) {
    const int a = 255 - TransparencyOf(stored, inverted);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= uint32_t((Channel(stored, shift) * a + 127) / 255) << shift;
    return out;
}

uint32_t LayerWeighting::overWhite(uint32_t stored, bool inverted) {
    const uint32_t t = uint32_t(TransparencyOf(stored, inverted));
    // Each channel of the colour over black is at most its coverage, so
    // adding the transparency carries into no other channel.
    return overBlack(stored, inverted) + (t | t << 8 | t << 16);
}

uint32_t LayerWeighting::fromWhitePass(uint32_t white, int t, bool inverted) {
    const int a = 255 - t;
    if (a <= 0) return Empty(inverted);
    uint32_t out = uint32_t(inverted ? a : t) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int shown = Channel(white, shift) - t;
        const int c = shown <= 0 ? 0 : std::min(255, (shown * 255 + a / 2) / a);
        out |= uint32_t(c) << shift;
    }
    return out;
}

uint32_t LayerWeighting::fromPasses(uint32_t black, uint32_t white, bool inverted) {
    // The least difference of the channels: for an effect that mixes pixels
    // linearly the three are one, and for any other the colour over white
    // then needs no channel cut, so the layer over white shows exactly what
    // the effect gave there.
    int difference = 255;
    for (int shift = 0; shift < 24; shift += 8)
        difference = std::min(difference, Channel(white, shift) - Channel(black, shift));
    const int t = std::max(difference, 0);
    return fromWhitePass(white, t, inverted);
}

bool LayerWeighting::readStored() {
    if (mWidth == 0 || mHeight == 0) return false;
    mStored.assign(size_t(mWidth) * size_t(mHeight), 0);
    if (!tile_store::get_rows(mLayer, mArea.top, mArea.left, mHeight, mWidth, mStored.data())) return false;
    const uint32_t opaqueTop = mInverted ? 0xFF000000u : 0u;
    mAllOpaque = std::all_of(mStored.begin(), mStored.end(),
                             [&](uint32_t w) { return (w & 0xFF000000u) == opaqueTop; });
    return true;
}

bool LayerWeighting::layOver(bool white) {
    return tile_store::produce_rows(mLayer, mArea.top, mArea.left, mHeight, mWidth,
                                    [&](unsigned int* words, int row, int pos, int count) {
                                        const uint32_t* from = &mStored[size_t(row) * size_t(mWidth) + size_t(pos)];
                                        for (int i = 0; i < count; ++i)
                                            words[i] = white ? overWhite(from[i], mInverted) : overBlack(from[i], mInverted);
                                    });
}

bool LayerWeighting::keepBlackPass() {
    mBlack.assign(mStored.size(), 0);
    if (!tile_store::get_rows(mLayer, mArea.top, mArea.left, mHeight, mWidth, mBlack.data())) return false;
    for (uint32_t& w : mBlack) w = Shown(w, false, mInverted);
    return true;
}

bool LayerWeighting::rebuild(const Rect& changed, bool keepCoverage) {
    const bool withBlack = !keepCoverage && mBlack.size() == mStored.size();
    const int top = std::max(changed.top, mArea.top), bottom = std::min(changed.bottom, mArea.bottom);
    const int left = std::max(changed.left, mArea.left), right = std::min(changed.right, mArea.right);
    bool ok = true;
    for (int row = 0; row < mHeight; ++row) {
        const int y = mArea.top + row;
        const size_t first = size_t(row) * size_t(mWidth);
        ok = tile_store::change_row(mLayer, y, mArea.left, mWidth, [&](unsigned int* words, int pos, int count) {
                 for (int i = 0; i < count; ++i) {
                     const size_t at = first + size_t(pos + i);
                     const int x = mArea.left + pos + i;
                     const uint32_t s = mStored[at];
                     if (y < top || y >= bottom || x < left || x >= right) {
                         words[i] = s;
                         continue;
                     }
                     const uint32_t white = Shown(words[i], true, mInverted);
                     const uint32_t black = withBlack ? mBlack[at] : 0;
                     if (white == overWhite(s, mInverted) && (!withBlack || black == overBlack(s, mInverted)))
                         words[i] = s;
                     else if (withBlack)
                         words[i] = fromPasses(black, white, mInverted);
                     else
                         words[i] = fromWhitePass(white, TransparencyOf(s, mInverted), mInverted);
                 }
             }) && ok;
    }
    return ok;
}

bool LayerWeighting::putCoverageBack(const Rect& changed) {
    const int top = std::max(changed.top, mArea.top), bottom = std::min(changed.bottom, mArea.bottom);
    const int left = std::max(changed.left, mArea.left), right = std::min(changed.right, mArea.right);
    if (bottom <= top || right <= left) return true;
    bool ok = true;
    for (int y = top; y < bottom; ++y) {
        const uint32_t* from = &mStored[size_t(y - mArea.top) * size_t(mWidth) + size_t(left - mArea.left)];
        ok = tile_store::change_row(mLayer, y, left, right - left, [&](unsigned int* words, int pos, int count) {
                 for (int i = 0; i < count; ++i) words[i] = (words[i] & kColour) | (from[pos + i] & 0xFF000000u);
             }) && ok;
    }
    return ok;
}

} // namespace Zantiq::Orvella::Effects
