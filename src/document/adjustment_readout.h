// The readout of an on-canvas brush adjustment, laid over the whole edit area
// and drawn in its overlay: the provisional dab centred on the press point, a
// rounded label with the adjusted quantity and its value, and the drag line
// (or, in simplified size mode, the two drag points).
#pragma once

#include <string>

#include "document/brush_adjustment.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Document {

class IOverlayContext;

class AdjustmentHUD {
public:
    explicit AdjustmentHUD(BrushAdjustment& adjustment) : adjustment(adjustment) {}
    virtual ~AdjustmentHUD();
    AdjustmentHUD(const AdjustmentHUD&) = delete;
    AdjustmentHUD& operator=(const AdjustmentHUD&) = delete;

    // Sizes the readout to the edit area on first use, then asks for a redraw.
    void update(EditArea& area);
    void drawWindow(IOverlayContext& context);

    // "label value units", the value rounded to whole pixels, degrees or percent.
    static std::wstring readoutText(const BrushAdjustment::AdjustmentModeValues& values);
    // The label box: at least 128 x 30, centred across the readout one box
    // height below its top.
    Platform::Rect readoutBox(const std::wstring& text);
    // The size of a text in the readout's bold 12-point face.
    virtual void measureText(const std::wstring& text, int& width, int& height);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool hasWindow() const { return window != nullptr; }

private:
    void drawReadout(IOverlayContext& context, const BrushAdjustment::AdjustmentModeValues& values);
    void drawIndicator(IOverlayContext& context);
    void drawTwoPointsIndicator(IOverlayContext& context);

    BrushAdjustment& adjustment;
    EditArea* window = nullptr;
    int width = 0;
    int height = 0;
};

} // namespace Zantiq::Orvella::Document
