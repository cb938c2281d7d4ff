// Drawing the mixer pad into its view: a view rectangle rendered under the
// current scale and pan, paint composed over the background, pad pixels
// taken one by one (zoomed in, or while painting) or averaged in blocks
// (zoomed out), the frame round the view and the colour beside the pad.
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_paint.h"
#include "platform/core/main_thread.h"
#include "utility/pixel_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace Utility = Zantiq::Orvella::Utility;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

constexpr uint32_t kMixerFrameColour = 0x666666u;
constexpr uint32_t kMixerBesidePadColour = 0x606060u;

// The paint-weighted mean of a block of pad pixels seen over the background.
uint32_t MixerBlockColour(const Utility::CPicture& pad, int top, int bottom, int left, int right, uint32_t background) {
    // The block must hold at least one pixel, since the mean divides by n. Colours are summed
    // times their paint amount a, so a faint pixel tints the result less than a full one and an
    // empty pixel not at all.
    uint64_t n = 0, sumA = 0, sumR = 0, sumG = 0, sumB = 0;
    for (int y = top; y <= bottom; ++y) {
        const CPixel* row = pad.Row(y);
        for (int x = left; x <= right; ++x) {
            const uint32_t w = row[x];
            const uint64_t a = w >> 24;
            sumA += a;
            sumR += a * ((w >> 16) & 0xFFu);
            sumG += a * ((w >> 8) & 0xFFu);
            sumB += a * (w & 0xFFu);
            ++n;
        }
    }
    // The means use 24-bit fixed-point reciprocals. For one pixel with a = 255 and red 200 in a
    // block of four, weighted is 255 * 4194304 and m becomes 63, while red is (51000 * 65793) >>
    // 24 = 199, one short through truncation.
    constexpr uint64_t kOne = uint64_t(1) << 24;
    const uint64_t weighted = sumA * (kOne / n);
    // A mean paint amount below 1 shows as bare background. Leaving here also keeps kOne / sumA
    // from dividing by zero.
    if (weighted < kOne) return background;
    const uint64_t perA = kOne / sumA;
    const uint32_t m = uint32_t(std::min<uint64_t>(weighted >> 24, 255));
    const uint32_t r = uint32_t(std::min<uint64_t>((sumR * perA) >> 24, 255));
    const uint32_t g = uint32_t(std::min<uint64_t>((sumG * perA) >> 24, 255));
    const uint32_t b = uint32_t(std::min<uint64_t>((sumB * perA) >> 24, 255));
    return Mixer::CompositeOverBackground(m << 24 | r << 16 | g << 8 | b, background);
}

} // namespace

void CColorMixCanvas::generatePixelRowPointers(short x, short y, short width, short height, short vw, short vh) {
    ORVELLA_ASSERT_MAIN_THREAD();
    m_viewWidth = vw;
    m_viewHeight = vh;
    // Dropped first, so that an empty size or a failed allocation leaves no buffer and
    // getPixelRowPointer returns null instead of rows of an earlier rectangle. Row pointers handed
    // out before this call must not be used after it.
    m_viewBuffer.reset();
    if (width <= 0 || height <= 0) return;
    Utility::CRect bounds(0, 0, height, width);
    try {
        m_viewBuffer = std::make_unique<Utility::CPicture>(&bounds);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!m_viewBuffer->valid) {
        m_viewBuffer.reset();
        return;
    }
    ::Rect area{y, x, short(y + height), short(x + width)};
    ::Rect view{0, 0, vh, vw};
    RenderCPictureEx(*m_viewBuffer, area, view);
}

// The row counts from the first view row that was rendered, not from the top of the view: after a
// call with y = 40, row 0 is view row 40.
unsigned int* CColorMixCanvas::getPixelRowPointer(short row) {
    if (!m_viewBuffer || row < 0 || row >= m_viewBuffer->height) return nullptr;
    return reinterpret_cast<unsigned int*>(m_viewBuffer->Row(row));
}

void CColorMixCanvas::RenderCPictureEx(Utility::CPicture& out, const ::Rect& area, const ::Rect& view) {
    Render(out, area, view, true);
}

void CColorMixCanvas::RenderCPicture(Utility::CPicture& out, const ::Rect& area, const ::Rect& view) {
    Render(out, area, view, false);
}

MixerStatus CColorMixCanvas::Render(char** handle, const ::Rect& area, const ::Rect& view) {
    if (!handle || !*handle) return kMixerMissing;
    // The block: top, left, bottom and right as 16-bit numbers, then the rows.
    const auto* header = reinterpret_cast<const int16_t*>(*handle);
    // Only bottom and right are read, as the row and column counts, and the sign of bottom is
    // ignored. A header of 0, 0, 100, 200 means 100 rows of 800 bytes without padding, starting at
    // byte 8, and the block must be that large.
    const int rows = std::abs(int(header[2]));
    const int columns = header[3];
    if (rows <= 0 || columns <= 0) return kMixerOk;
    Utility::TKvoPixelBucket block{};
    block.pixels = *handle + 4 * sizeof(int16_t);
    block.rowBytes = columns * 4;
    block.width = columns;
    block.height = rows;
    block.bitsPerPixel = 32;
    block.depth = 32;
    block.bytesPerPixel = 4;
    block.topDown = 1;
    block.rowContentBytes = columns * 4;
    block.rowStep = columns * 4;
    block.valid = 1;
    Utility::CPicture out(&block);
    if (out.valid) RenderCPicture(out, area, view);
    return kMixerOk;
}

void CColorMixCanvas::Render(Utility::CPicture& out, const ::Rect& area, const ::Rect& view, bool opaque) {
    if (!out.valid) return;
    const int vw = view.right - view.left, vh = view.bottom - view.top;
    if (vw <= 0 || vh <= 0) return;
    const float s = m_scale;
    // The offset is what the scaled pad has over the view's size, in view pixels, times the pan.
    // At pan 0.5 the middle of the view falls on the middle of the pad at any scale. The scale is
    // a divisor here and below, so it must be above zero.
    const float offsetX = (float(kMixerPadSize) - float(vw) / s) * m_pan.x * s;
    const float offsetY = (float(kMixerPadSize) - float(vh) / s) * m_pan.y * s;
    // Row 0 of out receives the first row left after clipping, so an area with top -5 starts with
    // view row 0. The last row and column are bounded by the view and by the size of out.
    const int firstRow = std::max(int(area.top), 0);
    const int lastRow = std::min({int(area.bottom) - 1, vh - 1, firstRow + out.height - 1});
    const int firstColumn = std::max(int(area.left), 0);
    const int lastColumn = std::min({int(area.right) - 1, vw - 1, firstColumn + out.width - 1});
    if (firstRow > lastRow || firstColumn > lastColumn) return;
    const bool nearest = s >= 1.0f || m_mouseDown;
    const Utility::CPicture* pad = m_pad.get();
    // Without a pad both sizes are 0, so every lookup below fails its bounds test and the null pad
    // is not read.
    const int padWidth = pad ? std::min(pad->width, kMixerPadSize) : 0;
    const int padHeight = pad ? std::min(pad->height, kMixerPadSize) : 0;
    // At scale 0.25 this is 3, so one view pixel averages pad rows pr to pr + 3. It is used only
    // below scale 1, where it is positive.
    const float block = 1.0f / s - 1.0f;
    const uint32_t c = m_background;
    for (int y = firstRow; y <= lastRow; ++y) {
        CPixel* outRow = out.Row(y - firstRow);
        const int pr = Mixer::RoundNearest((float(y) + offsetY) / s);
        for (int x = firstColumn; x <= lastColumn; ++x) {
            uint32_t pixel;
            // The frame belongs to the view's border, not the area's, so redrawing an area inside
            // the view paints no frame.
            if (x == 0 || x == vw - 1 || y == 0 || y == vh - 1) {
                pixel = kMixerFrameColour;
            } else if (nearest) {
                const int pc = Mixer::RoundNearest((float(x) + offsetX) / s);
                if (pr < 0 || pc < 0 || pr >= padHeight || pc >= padWidth) {
                    pixel = kMixerBesidePadColour;
                } else {
                    const uint32_t seen = Mixer::CompositeOverBackground(pad->Row(pr)[pc], c);
                    pixel = opaque ? seen | 0xFF000000u : seen ^ 0xFF000000u;
                }
            } else {
                const int pc = int((float(x) + offsetX) / s);
                if (pr < 0 || pc < 0 || pr >= padHeight || pc >= padWidth) {
                    pixel = kMixerBesidePadColour;
                } else {
                    const int bottom = std::min(Mixer::RoundNearest(float(pr) + block), padHeight - 1);
                    const int right = std::min(int(float(pc) + block), padWidth - 1);
                    const uint32_t seen = MixerBlockColour(*pad, pr, std::max(bottom, pr), pc, std::max(right, pc), c);
                    pixel = opaque ? seen | 0xFF000000u : seen & 0x00FFFFFFu;
                }
            }
            outRow[x - firstColumn] = CPixel(pixel);
        }
    }
}
