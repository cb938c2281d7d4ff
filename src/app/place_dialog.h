// The File Place dialog: it stays open beside the document while the chosen
// picture's outline follows the pointer, a drag sizes it and the dialog's
// fields set its scales; OK, or a click without a drag, places the picture
// as a reference layer mapped onto the outline.
#pragma once

#include <string>
#include <utility>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "effects/semi_modal_dialog.h"
#include "layerops/place_reference.h"

namespace Zantiq::Orvella::App {

inline constexpr const wchar_t* kFilePlaceLayout = L"File Place";

class PlaceReferenceImageDialog final : public Effects::SemiModalDialog {
public:
    static constexpr const char* kHorizontalName = "dlg-file-place-horizontalscaling";
    static constexpr const char* kVerticalName = "dlg-file-place-verticalscaling";
    static constexpr const char* kAspectName = "dlg-file-place-aspectratio";
    static constexpr const char* kRetainName = "dlg-file-place-retainalpha";

    // Takes `source` (a layer in no list, the picture read from `path`),
    // which it places on OK or disposes of when cancelled or destroyed.
    PlaceReferenceImageDialog(Picture::layer* source, std::string path);
    ~PlaceReferenceImageDialog() override;

    // Shown, the outline is drawn over the document at once.
    bool open() override;
    bool setupDialog() override;
    void onOK() override;
    void onCancel() override;
    bool onSemiModalMouseDown(const Document::DocEvent& event) override;
    bool onSemiModalMouseUp(const Document::DocEvent& event) override;
    bool onSemiModalMouseMove(const Document::DocEvent& event) override;
    bool onOverlayDraw(Document::IOverlayContext& context, Document::EditArea* area) override;

    // The outline's box in window pixels.
    Rect locationAsWindowRect() const;
    const LayerOps::PlaceOutline& outline() const { return mOutline; }
    // Hands the picture back (the dialog then places nothing).
    Picture::layer* takeSource() { return std::exchange(mSource, nullptr); }

    // Scales in 16.16 (1.0 the picture's own size); the last two persist.
    DataBinding::DataSource<int> horizontal{kHorizontalName, 0x10000, false};
    DataBinding::DataSource<int> vertical{kVerticalName, 0x10000, false};
    DataBinding::DataSource<bool> aspectRatio{kAspectName, true, true};
    DataBinding::DataSource<bool> retainAlpha{kRetainName, false, true};

private:
    void onHorizontalScalingChanged(const DataBinding::IDataSource* source);
    void onVerticalScalingChanged(const DataBinding::IDataSource* source);
    void onConstraintChanged(const DataBinding::IDataSource* source);
    // The scales' new size, the overlay redrawn where the outline was and is.
    void resizeFromScales();
    void redrawAround(const Rect& before);
    bool isOwnArea(const Document::DocEvent& event) const;
    void setScaleSources(int32_t h, int32_t v);

    Picture::layer* mSource;
    std::string mPath;
    LayerOps::PlaceOutline mOutline;
    bool mAspect = true;
    bool mOpen = false;
    DataBinding::ReflectBinding<PlaceReferenceImageDialog> mHorizontalBinding, mVerticalBinding, mAspectBinding;
};

// File Place with the picture at `path`: reads it and opens the dialog, or,
// where no dialog can be shown (no window), places it centred at its first
// size at once. False when the picture cannot be read (said), another such
// dialog is open, or nothing was placed.
bool place_image_reference(const std::string& path);

} // namespace Zantiq::Orvella::App
