// The standard brush ghost: the current brush's dab rendered into a small
// square picture, turned into a one-pixel black outline with a white inner
// halo (at opacity 159), and drawn centred on the pointer in the variant
// that contrasts with the screen under it (black outline over light, white
// over dark). Tiny dabs and static bristles are drawn as the dab itself,
// its coverage as opacity. Moves and hides redraw only around the ghost.
#pragma once

#include <vector>

#include "document/brush_ghost.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {

class CStandardBrushGhost : public CBrushGhost {
public:
    explicit CStandardBrushGhost(EditArea* area, Brush::IActiveBrushOwner* shown = nullptr)
        : CBrushGhost(area, shown) {}

    void hide() override;
    void move(DocPoint p) override;
    void draw(IOverlayContext& context) override;
    // The screen's colour under a window point, 0x00RRGGBB.
    virtual uint32_t pixelAtWindowPoint(DocPoint p);

    // Renders the dab and makes the ghost picture; false without one.
    bool computeDab();
    // The ghost's size input: the 16.16 radius at the view's scale, 0.9 of
    // it for flat dabs.
    int ghostSize() const;

    // The one-pixel outline of a square n x n picture of dark (low byte
    // below 128) and light pixels: 0 on the outline, 0xFFFFFFFF elsewhere.
    static std::vector<uint32_t> computeOutlineFromPicture(const std::vector<uint32_t>& picture, int n);
    // White halo pixels inside the outline, towards the centre.
    static void addHalo(std::vector<uint32_t>& outline, int n);
    // Outline and halo at opacity 159, everything else transparent.
    static void setOpacity(std::vector<uint32_t>& outline);

    int side() const { return side_; }
    const std::vector<uint32_t>& imageA() const { return imageA_; }
    const std::vector<uint32_t>& imageB() const { return imageB_; }
    const Rect& drawnRect() const { return drawn_; }

private:
    void invalidateAround(Rect r);

    std::vector<uint32_t> picture_;
    int side_ = 0;
    std::vector<uint32_t> imageA_, imageB_;
    Rect drawn_ = {0, 0, 0, 0};
    bool needsDraw_ = false;
    bool shown_ = true;
};

} // namespace Zantiq::Orvella::Document
