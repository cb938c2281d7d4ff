// The Image Warp dialog: while it stays open beside the document, each drag
// on the document adds one warp (centred where the drag began, as wide as the
// drag is long, of the chosen profile and strength) and the effect runs again
// as a live preview; a dashed circle shows the warp's area during the drag.
// OK applies and records the list, Cancel takes it back, Reset empties it.
#pragma once

#include <memory>
#include <string>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/surface/image_warp_effect.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kImageWarpLayout = L"EffectsManager/Image Warp";

class ImageWarpDialog;

// Follows one drag on the document: the circle's radius (window pixels)
// from the press to the pointer, the overlay redrawn where the circle was and
// is whenever the length changes by a pixel or more.
class ImageWarpEventDelegate {
public:
    ImageWarpEventDelegate(Document::EditArea* area, Point startWindow, Point startPicture);

    // The pointer at `window`: a new circle when the length moved by more
    // than 0.999 of a pixel.
    void moved(Point window);
    // The dashed circle while it is half a pixel or wider.
    void DrawOverlay(Document::IOverlayContext& context) const;

    // The box of the circle of radius `radius` about `centre`, one pixel
    // wider below and right, as the overlay invalidates it.
    static Rect circleBox(Point centre, double radius);

    double radius() const { return mRadius; }
    Point startPicture() const { return mStartPicture; }
    const Rect& drawn() const { return mDrawn; }

private:
    Document::EditArea* mArea = nullptr;
    double mRadius = 0.0;
    Point mStartPoint{0, 0};
    Point mStartPicture{0, 0};
    Rect mDrawn{0, 0, 0, 0};
};

class ImageWarpDialog : public ArgumentsDialog<ImageWarpArguments> {
public:
    static constexpr const char* kSizeName = "image-warp-size";
    static constexpr const char* kOptionsName = "image-warp-options";
    static constexpr SemiModalHooks kSemiModalHooks{false, false, true, true, true, false, true};

    ImageWarpDialog();
    ~ImageWarpDialog() override;

    // Begins an "ImageWarp" run (undo code 113) with its first preview; the
    // warps are normalised against the run's effect rectangle.
    bool setupEffect() override;
    // The list emptied, then the controls back and one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Stops previewing; the host takes the preview back.
    void onCancel() override;

    // A press on the document begins a drag, moves grow or shrink its circle,
    // the release adds its warp.
    void onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) override;
    void onSemiModalMouseMove(const Document::DocEvent& event) override;
    void onSemiModalMouseUp(const Document::DocEvent& event, Document::EditArea* area) override;
    void onSemiModalOverlayDraw(Document::IOverlayContext& context, Document::EditArea* area) override;

    // Adds a warp of the chosen profile and the current strength from a drag
    // in picture coordinates, then previews the whole list.
    void addWarp(short startH, short startV, short endH, short endV);
    // The profile's number as text; a number outside 0 to 2 makes the next
    // warps ones the effect refuses.
    void onWarpFuncChanged(const DataBinding::IDataSource* source);

    const ImageWarpEventDelegate* tracking() const { return mTracking.get(); }

private:
    DataBinding::ResettableDataSource<float> sizeProperty;
    DataBinding::ResettableDataSource<std::wstring> optionsProperty;
    DataBinding::ReflectBinding<ImageWarpDialog> optionsListener;
    int32_t warpFunction = 0;
    std::unique_ptr<ImageWarpEventDelegate> mTracking;
};

// The strength slider runs in hundredths from 0 to 1 (a line holds more).
inline constexpr ShownSlider kImageWarpSizeSlider{ImageWarpDialog::kSizeName,
                                                  slider_shows_ends(0.0f, 1.0f, 100, 2)};

} // namespace Zantiq::Orvella::Effects
