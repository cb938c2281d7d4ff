// The dab preview: a 128 x 128 picture of the current dab that the brush
// panels show, in one of three types (the computed shape, its squeeze, or
// the rendered dab), redrawn whenever a dab setting changes. The same
// rendering draws into a caller's pixels or a small handle picture.
#pragma once

#include <cstdint>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::BrushPanels {

// 0 the computed shape, 1 the squeeze, 2 the rendered dab.
enum BrushPreviewType : int8_t { kPreviewShape = 0, kPreviewSqueeze = 1, kPreviewDab = 2 };

// The scale of the dab of the flat dab types (9, 21, 27, 33) in the preview.
constexpr double kFlatSizeCorrector = 0.9;

class BrushDabPreview {
public:
    static constexpr int Width = 128;
    static constexpr int Height = 128;
    static constexpr uint32_t BackgroundColor = 0xFFFFFFFFu;
    static constexpr int Opacity = 8960; // 16.16, toward black

    // Files the image and toggle sources and the two event responders under
    // their names.
    BrushDabPreview();
    BrushDabPreview(const BrushDabPreview&) = delete;
    BrushDabPreview& operator=(const BrushDabPreview&) = delete;

    bool IsLoaded() const { return mLoaded; }
    BrushPreviewType GetBrushPreviewType() const { return mType; }
    bool PreviewingSqueeze() const { return mType == kPreviewSqueeze; }
    bool PreviewingDab() const { return mType == kPreviewDab; }

    // A different type is stored and the preview redrawn; the same changes nothing.
    void SetPreviewMode(BrushPreviewType type);
    // The next type (mod 3), then a redraw.
    void TogglePreviewMode();
    // Redraws the brush ghost, and the preview once it is loaded.
    void InvalidateBrushPreview();
    void InvalidateBrushPreview(bool) { InvalidateBrushPreview(); }

    void OnBrushDabPreviewLoaded(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void OnBrushDabPreviewClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void OnBrushDabPreviewToggle(const DataBinding::IDataSource* source);

    // Draws the current type into 32-bit pixels covering `r` (row bytes 4 x
    // its width); nothing for a null rectangle or buffer. The type argument
    // is not consulted: the current type decides.
    void RenderBrushPreview(const Rect* r, unsigned int* pixels) const;
    void RenderBrushPreview(const Rect* r, unsigned int* pixels, BrushPreviewType) const;
    void RenderBrushPreview(const Rect* r, unsigned int* pixels, BrushPreviewType, unsigned int colour) const;
    void RenderBrushPreview(const Rect* r, unsigned int* pixels, BrushPreviewType, unsigned int colour, float radius,
                            bool force) const;
    // The same into a handle picture (its Rect, then its pixels), darkened
    // toward black by opacity / 65536; the Rect argument is not used.
    void RenderBrushPreview(char** picture, Rect*, BrushPreviewType, unsigned int colour, int opacity) const;
    void RenderBrushPreview(char** picture, Rect*, BrushPreviewType, unsigned int colour, int opacity, float radius,
                            bool force) const;

    // The image shown (null until the first redraw after loading).
    const Platform::ImageBuffer* Image() const { return mImageSource.getValue(); }
    // How many times the image was drawn (for the panel and its tests).
    int Redraws() const { return mRedraws; }

private:
    void Refresh();
    void Render(const Rect& r, unsigned int* pixels, unsigned int colour, float radius, bool force) const;

    bool mLoaded = false;
    DataBinding::DataSource<Platform::ImageBuffer*> mImageSource;
    DataBinding::DataSource<short> mToggleSource;
    DataBinding::EventHandler<BrushDabPreview> mLoadedHandler;
    DataBinding::EventHandler<BrushDabPreview> mClickedHandler;
    // The palette's picture label sends its clicks under its own name.
    DataBinding::EventHandler<BrushDabPreview> mLabelClickHandler;
    DataBinding::ReflectBinding<BrushDabPreview> mToggleBinding;
    Platform::ImageBuffer mImage;
    BrushPreviewType mType = kPreviewDab;
    int mRedraws = 0;
};

// The program's preview, kept by the brush panels (made on first use; the one
// start-up makes is loaded).
BrushDabPreview& DabPreview();

// Makes the program's preview anew (once) and loads it; the palette that
// shows it is loaded with the framework, so it starts loaded.
void install_dab_preview();

} // namespace Zantiq::Orvella::BrushPanels
