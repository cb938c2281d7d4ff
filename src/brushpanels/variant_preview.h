// The variant previews: the nib picture (one dab) and the stroke picture (the
// sample stroke) by which the brush selector shows a variant, written as JPEG
// files beside the variant when it is saved and read back when the pointer
// rests on it; and the live stroke picture of the current brush that the
// brush panels show, painted in the current colours again whenever the brush
// or those colours change.
#pragma once

#include "brush/engine/engine_host.h"
#include "brush/engine/pen_set.h"
#include "brushdef/brush_definition.h"
#include "brushlib/brush_services.h"
#include "brushpanels/stroke_preview.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/image/image_buffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Zantiq::Orvella::BrushPanels {

constexpr int kNibPreviewSide = 50;
constexpr int kStrokePreviewWidth = 204;
constexpr int kStrokePreviewHeight = 44;
// A preview file larger than this, or a picture wider or taller, is no
// preview and is not decoded.
constexpr std::size_t kMostPreviewFileBytes = 1u << 20;
constexpr unsigned long kMostPreviewSide = 512;

// A preview file's picture from its bytes: a JPEG whose frame header declares
// at most kMostPreviewSide on each side (judged before anything is decoded).
// False, image emptied, with the reason otherwise.
bool decode_variant_preview(const unsigned char* bytes, std::size_t size, Platform::ImageBuffer& image,
                            std::string* why = nullptr);
// The same from a file (at most kMostPreviewFileBytes).
bool read_variant_preview(const std::wstring& path, Platform::ImageBuffer& image, std::string* why = nullptr);

// The live picture's source, which knows whether anything shows it and
// tells its owner when a panel starts showing it.
class ShownImageSource : public DataBinding::DataSource<Platform::ImageBuffer*> {
public:
    using DataBinding::DataSource<Platform::ImageBuffer*>::DataSource;
    bool shown() const { return !mChangeListeners.empty() || !mHasChangedListeners.empty(); }
    void registerForChangeNotifications(DataBinding::IDataListener* listener, bool notifyNow) override {
        DataBinding::DataSource<Platform::ImageBuffer*>::registerForChangeNotifications(listener, notifyNow);
        if (onShown) onShown();
    }
    std::function<void()> onShown;
};

class BrushVariantPreview final : public BrushLib::IVariantPreviewWriter,
                                  public Brush::IEngineVariantHost {
public:
    BrushVariantPreview();
    ~BrushVariantPreview() override;
    BrushVariantPreview(const BrushVariantPreview&) = delete;
    BrushVariantPreview& operator=(const BrushVariantPreview&) = delete;

    // The current dab as the variant's ".nib" in the user's tree; a file
    // that cannot be written is told and answers false.
    bool saveDabPreview(const std::wstring& library, const std::wstring& category,
                        const std::wstring& variant) override;
    // The sample stroke of the current brush as the variant's ".stk" under
    // the open library; false (told) when it cannot be written, false
    // (nothing written) when the dab cannot be built.
    bool saveStrokePreview(const std::wstring& category, const std::wstring& variant) override;
    // The same picture as the JPEG file `path`, with the same answers.
    bool writeStrokePreview(const std::wstring& path) override;
    // Paints the live picture again when the brush or the current colours
    // changed since it was last painted (always when forced), from the cache
    // when it holds the brush in those colours;
    // only while something shows it (a panel bound to it): a headless run,
    // or a start-up before the panels exist, paints no previews.
    void updateCurrentPreview(bool force) override;
    bool readPreview(const std::wstring& path, Platform::ImageBuffer& image) override {
        return read_variant_preview(path, image);
    }
    // Makes the named variant current and paints its sample stroke; a copy
    // of the picture the caller owns, null when the variant cannot be chosen.
    std::unique_ptr<Platform::ImageBuffer> create_variant_stroke(const std::wstring& category,
                                                               const std::wstring& variant);

    // A sample stroke is being painted (the engine and the variant code stay
    // quiet meanwhile). The reload of a captured dab from the variant's
    // stored picture stays the engine host's default.
    bool doing_stroke_preview() override { return mDoing; }

    // The live picture ("current-variant-stroke-preview").
    const Platform::ImageBuffer& image() const { return mImage; }
    // How many sample strokes were painted, and how often the live picture
    // was announced.
    int strokesPainted() const { return mStrokesPainted; }
    int announcements() const { return mAnnouncements; }

    // The pictures of the variant under the pointer in the brush selector,
    // read from the files the selector names.
    const Platform::ImageBuffer& hoverNib() const { return mHoverNibImage; }
    const Platform::ImageBuffer& hoverStroke() const { return mHoverStrokeImage; }
    // Binds to the selector's hover paths (once they exist).
    void bindHoverPaths();
    // Binds to the current main and background colours, whose change paints
    // the live picture again (once they exist; the live picture binds them
    // when it is painted).
    void bindColours();

private:
    // Paints the sample stroke of the current brush in the current colours
    // into mImage: the brush, its dab, the colours and the engine's built
    // pens are the preview's for the call and put back after it. False when nothing was painted (a
    // stroke already under way, or the dab could not be built). With
    // `lookInCache` a cached picture of the brush is taken instead of
    // painting; with `store` a painted one is cached.
    bool paintSampleStroke(bool lookInCache, bool store);
    void onHoverNib(const DataBinding::IDataSource* source);
    void onHoverStroke(const DataBinding::IDataSource* source);
    void onColourChanged(const DataBinding::IDataSource* source);
    // Binds to the source of that name unless bound already.
    void bindOnce(DataBinding::ReflectBinding<BrushVariantPreview>& binding, const char* source,
                  void (BrushVariantPreview::*proc)(const DataBinding::IDataSource*));
    void announce();

    Platform::ImageBuffer mImage;
    ShownImageSource mSource;
    bool mDoing = false;
    BrushDef::BrushDefinition mLastPreviewed;
    // The colours the live picture was last painted in, and those of the
    // sample stroke painted last.
    SampleColours mLastColours, mPaintedColours;
    bool mPreviewedOnce = false;
    int mStrokesPainted = 0;
    int mAnnouncements = 0;
    Platform::ImageBuffer mHoverNibImage, mHoverStrokeImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mHoverNib, mHoverStroke;
    DataBinding::ReflectBinding<BrushVariantPreview> mHoverNibPath, mHoverStrokePath;
    DataBinding::ReflectBinding<BrushVariantPreview> mMainColour, mBackgroundColour;
};

// Adjusts the definition for a sample stroke: its size held small, the
// clone source's selection ignored, every expression that follows the hand
// driven by pressure, and the wet and erasing methods a short stroke cannot
// show replaced. `adjustFeature` gives the new size's feature size.
void SetupPreviewDefinition(BrushDef::BrushDefinition& d, float (*adjustFeature)(float before, float after));

// The program's variant preview (made on first use).
BrushVariantPreview& VariantPreview();
// Registers it as the brush libraries' preview writer and the engine's
// variant host (where none is registered yet); detach takes back what it
// registered.
void attach_variant_preview();
void detach_variant_preview();

} // namespace Zantiq::Orvella::BrushPanels
