// The dab preview's sources, events and rendering.
#include "brushpanels/dab_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/brush_previews.h"
#include "brush/engine/engine_context.h"
#include "brushpanels/brush_panels_state.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/pen_picture.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::BrushPanels {

namespace {

// Dab types whose size Render scales by kFlatSizeCorrector before drawing.
bool IsFlatDab(int32_t dabType) { return dabType == 9 || dabType == 21 || dabType == 27 || dabType == 33; }

// The 16.16 form of a value, rounded as the engine takes it.
int32_t Fixed(double v) { return int32_t(v * 65536.0 + 0.5); }

// The header of a handle picture: its rectangle, then its pixels.
struct PictureHeader {
    // The pixels start right after this struct, at sizeof(PictureHeader), so another field here
    // would shift where they are read and written.
    Rect bounds;
};

} // namespace

BrushDabPreview::BrushDabPreview()
    : mImageSource("brushdab-preview-image", nullptr, false),
      mToggleSource("brushdab-preview-toggle", short(kPreviewDab), false),
      mLoadedHandler("brushdab-preview-loaded", this, &BrushDabPreview::OnBrushDabPreviewLoaded),
      mClickedHandler("brushdab-preview-clicked", this, &BrushDabPreview::OnBrushDabPreviewClicked),
      mLabelClickHandler("brushdab-preview-onMouseUp", this, &BrushDabPreview::OnBrushDabPreviewClicked) {
    mToggleBinding.bind(&mToggleSource, this, &BrushDabPreview::OnBrushDabPreviewToggle, false);
}

void install_dab_preview() {
    ORVELLA_ASSERT_MAIN_THREAD();
    BrushPanelsState& state = BrushPanelsOfProgram();
    if (state.dabPreviewStarted) return;
    // Set before the preview is made, so a call that comes back here meanwhile returns at once.
    // The preview is made anew even if DabPreview() already made one, so a reference taken before
    // start-up must not be kept.
    state.dabPreviewStarted = true;
    state.dabPreview.makeAnew().OnBrushDabPreviewLoaded(nullptr, nullptr);
}

BrushDabPreview& DabPreview() { return BrushPanelsOfProgram().dabPreview.get(); }

void BrushDabPreview::SetPreviewMode(BrushPreviewType type) {
    // Asking for the current mode draws nothing; InvalidateBrushPreview is the call that redraws
    // without a mode change.
    if (type == mType) return;
    mType = type;
    Refresh();
}

void BrushDabPreview::TogglePreviewMode() {
    // Relies on the three modes being numbered 0 to 2: after 2 comes (2 + 1) % 3 = 0.
    mType = BrushPreviewType((mType + 1) % 3);
    Refresh();
}

void BrushDabPreview::InvalidateBrushPreview() { Refresh(); }

void BrushDabPreview::OnBrushDabPreviewLoaded(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    mLoaded = true;
    Refresh();
}

void BrushDabPreview::OnBrushDabPreviewClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    TogglePreviewMode();
}

void BrushDabPreview::OnBrushDabPreviewToggle(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<short>*>(source);
    if (typed == nullptr) return;
    // Only the low byte counts, read as signed: 0x0102 asks for mode 2, while 0x00FF becomes -1
    // and fails the range check below.
    const auto requested = BrushPreviewType(int8_t(typed->getValue() & 0xFF));
    if (requested < kPreviewShape || requested > kPreviewDab) return;
    SetPreviewMode(requested);
}

void BrushDabPreview::Refresh() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The brush ghost is invalidated even before the preview is loaded; only the image work waits
    // for mLoaded.
    Registered<IBrushControls>::get().invalidate_brush_ghost();
    if (!mLoaded) return;
    // The buffer is kept between redraws and made again only when it is absent or of another size.
    // Render fills every pixel first, so nothing of the last picture shows through.
    if (mImage.pixels == nullptr || mImage.width != unsigned(Width) || mImage.height != unsigned(Height))
        mImage.makeBlankPicture(Width, Height);
    // Still null when the picture could not be made; the source then keeps what it had and is not
    // notified.
    if (mImage.pixels == nullptr) return;
    // Rect runs top, left, bottom, right, so the height comes before the width.
    const Rect r{0, 0, Height, Width};
    RenderBrushPreview(&r, mImage.pixels);
    ++mRedraws;
    // The source holds the same buffer each time: it is told by hand.
    mImageSource.getValueDirect() = &mImage;
    mImageSource.notify(nullptr);
}

void BrushDabPreview::RenderBrushPreview(const Rect* r, unsigned int* pixels) const {
    RenderBrushPreview(r, pixels, mType, BackgroundColor);
}

void BrushDabPreview::RenderBrushPreview(const Rect* r, unsigned int* pixels, BrushPreviewType type) const {
    RenderBrushPreview(r, pixels, type, BackgroundColor);
}

void BrushDabPreview::RenderBrushPreview(const Rect* r, unsigned int* pixels, BrushPreviewType,
                                         unsigned int colour) const {
    if (r == nullptr || pixels == nullptr) return;
    Render(*r, pixels, colour, Brush::ChosenBrush::get().definition().radius, false);
}

void BrushDabPreview::RenderBrushPreview(const Rect* r, unsigned int* pixels, BrushPreviewType, unsigned int colour,
                                         float radius, bool force) const {
    if (r == nullptr || pixels == nullptr) return;
    Render(*r, pixels, colour, radius, force);
}

void BrushDabPreview::RenderBrushPreview(char** picture, Rect* r, BrushPreviewType type, unsigned int colour,
                                         int opacity) const {
    RenderBrushPreview(picture, r, type, colour, opacity, Brush::ChosenBrush::get().definition().radius,
                       false);
}

void BrushDabPreview::RenderBrushPreview(char** picture, Rect*, BrushPreviewType, unsigned int colour, int opacity,
                                         float radius, bool force) const {
    if (picture == nullptr || *picture == nullptr) return;
    // The handle's size is checked twice: here, so that its rectangle can be read, and again
    // below, once that rectangle gives the pixel count. A handle failing either check is left
    // untouched.
    if (GetHandleSize(picture) < Size(sizeof(PictureHeader))) return;
    PictureHeader header;
    std::memcpy(&header, *picture, sizeof header);
    const Rect& b = header.bounds;
    const int w = b.right - b.left, h = b.bottom - b.top;
    if (w <= 0 || h <= 0) return;
    // The handle must hold every pixel its rectangle names.
    const Size bytes = GetHandleSize(picture);
    // A picture of 100 by 50 needs the header plus 100 * 50 * 4 = 20000 bytes.
    if (bytes < Size(sizeof header + size_t(w) * size_t(h) * 4)) return;
    auto* pixels = reinterpret_cast<unsigned int*>(*picture + sizeof header);
    Render(b, pixels, colour, radius, force);
    // Zero takes nothing away, so the pixels stay as rendered.
    if (opacity == 0) return;
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        const uint32_t p = pixels[i];
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int64_t channel = (p >> shift) & 0xFF;
            // The opacity is the share removed from each colour channel, in 16.16: at 0x8000 a
            // channel of 200 loses 100 and becomes 100, and at 0x10000 it becomes 0. The clamp
            // holds the result to a byte for a value outside that range, and the top byte of the
            // pixel is kept as it was.
            const int64_t moved = channel - ((channel * opacity) >> 16);
            out |= uint32_t(std::clamp<int64_t>(moved, 0, 255)) << shift;
        }
        pixels[i] = out;
    }
}

// Fills the area with the background colour, then draws the chosen brush over it in one of three
// ways. The pixels must be w * h values with no gap between rows. The row length goes to the
// engine as an int16_t count of bytes, so the width may be at most 8191 (4 * 8191 = 32764).
void BrushDabPreview::Render(const Rect& r, unsigned int* pixels, unsigned int colour, float radius,
                             bool force) const {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    // Keeps the brush 2 pixels clear of the nearer edges. In an area of 64 by 48 the limit is 24 -
    // 2 = 22, so a radius of 30 is drawn at 22 and one of 10 stays 10.
    const float limit = float(std::min(w, h)) * 0.5f - 2.0f;
    const float used = std::min(radius, limit);
    std::fill(pixels, pixels + size_t(w) * size_t(h), colour);
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    // Dab type 2 and force take this branch in every mode, so the squeeze and the footprint are
    // drawn only for other types without force.
    if (mType == kPreviewDab || b.dab_type == 2 || force) {
        int32_t size = Fixed(used);
        // Multiplying two 16.16 values doubles the fraction bits, hence the division by 65536. The
        // product is formed in 64 bits because it would overflow 32: 1.0 times a radius of 10 is
        // already 65536 * 655360.
        if (IsFlatDab(b.dab_type)) size = int32_t(int64_t(Fixed(kFlatSizeCorrector)) * size / 65536);
        const int32_t angle = Fixed(b.base_angle);
        // The engine takes the captured dab as a handle of its own.
        Handle captured = nullptr;
        // With no captured picture, or no memory for the copy, the handle stays null and
        // display_dab is given a null pointer instead.
        const uint8_t* body = BrushParams::PenPicture::PenPictureBody();
        if (body != nullptr) {
            const BrushParams::PenPicture::PenPictureStore& s = BrushParams::PenPicture::Store();
            captured = NewHandle(Size(s.body.size()));
            if (captured) {
                std::memcpy(*captured, body, s.body.size());
                // The copy holds only the body's bytes, so the brush is told the width and height
                // separately, before display_dab runs.
                Brush::ChosenBrush::get().set_pen_picture_size(s.width, s.height);
            }
        }
        (void)Brush::ChosenBrush::get().display_dab(b, captured ? &captured : nullptr, size, angle, pixels,
                                                   int16_t(h), int16_t(w), int16_t(4 * w), false);
        // The copy belongs to this one drawing and is released here; the stored pen picture is not
        // affected.
        if (captured) DisposeHandle(captured);
    } else if (mType == kPreviewSqueeze) {
        // Takes the limited radius as a float, without the 16.16 conversion or the flat dab
        // correction used for the dab.
        Brush::display_brush_squeeze(b, pixels, int16_t(h), int16_t(w), int16_t(4 * w), 0x10000,
                                     used);
    } else {
        Brush::ChosenBrush::get().footprint(b, pixels, int16_t(h), int16_t(w), int16_t(4 * w), 0x10000, used);
    }
}

} // namespace Zantiq::Orvella::BrushPanels
