// The per-document thumbnail cache (images of layers, channels, layer masks
// and the whole document, by owner and size), the deferred refresh that
// republishes the navigator image and tells the layers panel which layer
// image changed, and the navigator's two data sources.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "databinding/data_source.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "platform/image/image_forward.h"
#include "platform/ui/ui_geometry.h"

struct user_mask;
struct layer_mask;
class CThumbnail;
class CDocumentThumbnail;

namespace Zantiq::Orvella::Platform {
class RunLoopTimer;
}

// The thumbnails of one document. Images returned by Get belong to the
// cache and stay valid until their owner is made dirty, the combined images
// are discarded, the cache is emptied or the document goes.
class CThumbnails {
public:
    CThumbnails();
    ~CThumbnails();
    CThumbnails(const CThumbnails&) = delete;
    CThumbnails& operator=(const CThumbnails&) = delete;

    static CThumbnails* CreateThumbnailContainer() { return new CThumbnails; }

    // The owner's image at that size (pixels of the longer side), rendered on
    // first request; null for a null owner, a group, or a failed rendering.
    Zantiq::Orvella::Platform::ImageBuffer* Get(Zantiq::Orvella::Picture::cruiser* layer, short size);
    Zantiq::Orvella::Platform::ImageBuffer* Get(user_mask* channel, short size);
    Zantiq::Orvella::Platform::ImageBuffer* Get(layer_mask* mask, short size);
    // The whole composited document.
    Zantiq::Orvella::Platform::ImageBuffer* Get(Zantiq::Orvella::Picture::canvas* document, short size);

    CThumbnail* Retrieve(Zantiq::Orvella::Picture::base_cruiser* owner, short size) const;
    // The combined thumbnail at that size, or null; never creates.
    CDocumentThumbnail* RetrieveCombined(short size) const;
    bool IsDirty(Zantiq::Orvella::Picture::base_cruiser* owner, short size) const;
    // Stores the object under owner and size unless one is there already
    // (then the new one is deleted); answers whether it was stored.
    bool Cache(std::unique_ptr<CThumbnail> thumbnail, Zantiq::Orvella::Picture::base_cruiser* owner, short size);

    // The owner's pixels changed: its images go, and a layer or layer mask
    // is queued for the layers panel.
    void Dirty(Zantiq::Orvella::Picture::base_cruiser* owner);
    // The composited document changed.
    void DirtyCombined();
    // Everything of the document may have changed.
    void Empty();
    // The owner is being destroyed: every entry and notice keyed by it goes,
    // so that nothing reaches it afterwards. Done for every live cache by the
    // owner's destruction.
    void Forget(const Zantiq::Orvella::Picture::base_cruiser* owner);

    const std::set<Zantiq::Orvella::Picture::cruiser*>& PendingLayers() const { return mPendingLayers; }
    const std::set<layer_mask*>& PendingMasks() const { return mPendingMasks; }
    bool HasCombined() const { return !mCombined.empty(); }

    // A deferred refresh 0.5 s from now (restarting the delay).
    static void UpdateThumbnailUI();
    // One update pass; answers whether more work remains.
    static bool UpdateThumbnailUINow();
    static void InvalidateNavigatorPaletteImage();
    static void ForceRedrawNavigatorPaletteImage();
    // The navigator image size for the active document (0: none).
    static int ScaleCanvasToNavigator();

    static bool NeedUpdates();
    static bool ForceRedraw();

private:
    CDocumentThumbnail* combinedAt(Zantiq::Orvella::Picture::canvas* document, short size);

    std::map<Zantiq::Orvella::Picture::base_cruiser*, std::map<short, std::unique_ptr<CThumbnail>>> mOwners;
    std::map<short, std::unique_ptr<CDocumentThumbnail>> mCombined;
    std::set<Zantiq::Orvella::Picture::cruiser*> mPendingLayers;
    std::set<layer_mask*> mPendingMasks;
};

// The one-shot timer of the deferred refresh, on the main run loop; held off
// while a tool has the mouse down.
class CThumbnailUpdateTimer {
public:
    static CThumbnailUpdateTimer* instance();

    // Cancels any armed timer, arms a new one and unblocks.
    void ResetTimer();
    // Blocks passes and cancels the armed timer.
    void BlockUpdates();
    // Arms a timer (an armed one stays; blocked is not touched).
    void StartTimer();
    void StopTimer();
    // The timer's step: no pass while blocked, else a pass, re-arming while
    // work remains.
    void OnTimer();

    bool IsArmed() const;
    bool IsBlocked() const { return mBlocked; }
    double Interval() const { return mInterval; }

private:
    CThumbnailUpdateTimer() = default;
    void arm();

    std::shared_ptr<Zantiq::Orvella::Platform::RunLoopTimer> mTimer;
    double mInterval = 0.5;
    bool mBlocked = false;
};

namespace Zantiq::Orvella::Palettes {

// "navigator-preview-bare": the navigator image of the active document
// (null for none). The image it holds stays alive until it is replaced.
DataBinding::DataSource<Platform::ImageBuffer*>& NavigatorPreviewSource();
// "navigator-preview-rect": the navigator panel's preview area (its width
// and height size the navigator image).
DataBinding::DataSource<Platform::Rect>& NavigatorPreviewRectSource();
// Makes and registers both navigator sources (done on first use too).
void InitializeThumbnailSources();
// Stops the timer and lets both sources and the published image go.
void FinalizeThumbnailSources();
// An owner is being destroyed: every live cache drops what it keeps of it.
void ForgetThumbnailOwner(const Picture::base_cruiser* owner);

// Whether the navigator panel is open, shown and not collapsed; the image
// is rendered only then. The default (no framework) answers open and shown.
class INavigatorPanelState {
public:
    virtual ~INavigatorPanelState() = default;
    virtual bool isOpen() { return true; }
    virtual bool isShown() { return true; }
    virtual bool isCollapsed() { return false; }
};
using NavigatorPanelState = Registered<INavigatorPanelState>;

// Told by the deferred refresh pass that the front document's combined
// picture changed since the last pass (a panel that shows the document
// small follows it). The default does nothing.
class IDocumentPictureFollower {
public:
    virtual ~IDocumentPictureFollower() = default;
    virtual void documentPictureChanged(Picture::canvas* /*document*/) {}
};
using DocumentPictureFollower = Registered<IDocumentPictureFollower>;

} // namespace Zantiq::Orvella::Palettes
