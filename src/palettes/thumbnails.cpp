// The thumbnail cache of a document, its deferred update pass with the
// one-shot timer, and the navigator image sources.
#include "palettes/thumbnails.h"

#include <algorithm>

#include "databinding/layers_data_source.h"
#include "layerops/layer_operation.h"
#include "layerops/panel_mirroring.h"
#include "masks/channel_list.h"
#include "palettes/channels_palette.h"
#include "palettes/thumbnail.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "platform/image/image_buffer.h"
#include "platform/timer/run_loop.h"

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::DataBinding::IDataSource;
using Zantiq::Orvella::Platform::ImageBuffer;
namespace Palettes = Zantiq::Orvella::Palettes;
namespace DataBinding = Zantiq::Orvella::DataBinding;
namespace LayerOps = Zantiq::Orvella::LayerOps;
namespace Platform = Zantiq::Orvella::Platform;

namespace {

// Re-renders the navigator image when the preview area changes size.
class NavigatorPreviewRectListener final : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    void onSourceChanged(const IDataSource*) override;
};

// What the thumbnails keep for the whole program: the pass flags, the live
// caches (so that a destroyed owner leaves none of them holding it), the
// navigator sources and the image the navigator source shows.
struct ThumbnailState {
    // Raised by whatever leaves work for a pass. While it is false, UpdateThumbnailUINow returns
    // at once.
    bool needUpdates = false;
    // Makes the pass publish the navigator image even when its address is the one already shown.
    // It is lowered once an image has been rendered with the panel showing, so a request made
    // while the panel is hidden waits.
    bool forceRedraw = false;
    // The combined picture was dropped since the last pass.
    bool combinedChanged = false;
    // Each cache enters itself on construction and leaves on destruction; ForgetThumbnailOwner
    // walks this set.
    std::set<CThumbnails*> live;
    // The two sources and the listener are made on first use by InitializeThumbnailSources and
    // dropped by FinalizeThumbnailSources.
    std::unique_ptr<DataSource<ImageBuffer*>> preview;
    std::unique_ptr<DataSource<Zantiq::Orvella::Platform::Rect>> rect;
    std::unique_ptr<NavigatorPreviewRectListener> rectListener;
    // Keeps the published navigator image alive until it is replaced.
    std::shared_ptr<ImageBuffer> published;
};

// Made once and never destroyed: owners destroyed while static objects go at
// exit still find it.
ThumbnailState& State() {
    static ThumbnailState* const state = new ThumbnailState;
    return *state;
}

Picture::canvas* MainCanvas() { return Picture::canvas::GetCanvasMainBuffer(); }

bool NavigatorPanelShowing() {
    // Rendering the whole document is costly, so the callers skip it unless the panel is open,
    // shown and not collapsed.
    Palettes::INavigatorPanelState& panel = Palettes::NavigatorPanelState::get();
    return panel.isOpen() && panel.isShown() && !panel.isCollapsed();
}

// The navigator's size for a document and a preview area.
int NavigatorSize(const Picture::canvas& c, const Zantiq::Orvella::Platform::Rect& area) {
    const float W = float(c.width), H = float(c.height);
    if (W <= 0 || H <= 0) return 0;
    // The cap of 1 keeps a small document at its own size instead of enlarging it. A document of
    // 800 x 400 in an area of 200 x 150 gives s = min(0.25, 0.375) = 0.25 and a size of 200. An
    // empty area gives s = 0 and so size 0, which callers take as nothing to render.
    const float s = std::min(std::min(float(area.width) / W, float(area.height) / H), 1.0f);
    if (!(s > 0)) return 0;
    return int(std::max(W * s, H * s) + 0.5f);
}

// Publishes an image in the navigator source, keeping it alive; listeners
// hear of a new value and once more in any case when `again` is set.
void Publish(const std::shared_ptr<ImageBuffer>& image, bool again) {
    ThumbnailState& state = State();
    DataSource<ImageBuffer*>& source = Palettes::NavigatorPreviewSource();
    // The new image is kept before the source shows it, the old one until
    // the source no longer does.
    std::shared_ptr<ImageBuffer> previous = std::move(state.published);
    // A null image is allowed and clears the navigator. The previous image is let go when this
    // function returns, after the source has changed.
    state.published = image;
    source = image.get();
    if (again) source.notify(nullptr);
}

// The main canvas's navigator image at the current preview area's size, or
// null (no cache, no size, failed rendering).
std::shared_ptr<ImageBuffer> RenderNavigator(Picture::canvas* main) {
    if (main == nullptr || main->thumbnails == nullptr) return nullptr;
    const int size = NavigatorSize(*main, Palettes::NavigatorPreviewRectSource().getValue());
    // The cache is keyed by short, so a size above 0x7FFF has to be refused before the casts
    // below.
    if (size < 1 || size > 0x7FFF) return nullptr;
    if (main->thumbnails->Get(main, short(size)) == nullptr) return nullptr;
    // Get has made and rendered the entry but hands back a bare pointer. The entry is looked up
    // again to obtain shared ownership, which keeps the image alive if the cache drops it later.
    CDocumentThumbnail* made = main->thumbnails->RetrieveCombined(short(size));
    return made ? made->SharedImage() : nullptr;
}

void NavigatorPreviewRectListener::onSourceChanged(const IDataSource*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* main = MainCanvas();
    if (main == nullptr || !NavigatorPanelShowing()) return;
    std::shared_ptr<ImageBuffer> image = RenderNavigator(main);
    // A new size leads to a different cache entry and so a different image address. If the area
    // changed but the size came out the same, the address matches and nothing is published.
    if (image && image.get() != Palettes::NavigatorPreviewSource().getValue()) Publish(image, true);
}

} // namespace

// ---------------------------------------------------------------- the cache

CThumbnails::CThumbnails() { State().live.insert(this); }

CThumbnails::~CThumbnails() {
    // Emptying first also raises the update flags when combined images were held, so the next pass
    // replaces what the navigator shows.
    Empty();
    State().live.erase(this);
}

ImageBuffer* CThumbnails::Get(Picture::cruiser* layer, short size) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (layer == nullptr) return nullptr;
    Picture::canvas* main = MainCanvas();
    // A canvas shown as a layer is measured against itself; other layers are measured against the
    // main canvas, so their thumbnails have its proportions and show where the layer lies.
    Picture::canvas* against = layer->document_canvas ? static_cast<Picture::canvas*>(layer) : main;
    // A cached entry may still render here, for instance when an earlier attempt failed and left
    // it without pixels.
    if (CThumbnail* cached = Retrieve(layer, size)) return cached->Get(size, against);
    std::unique_ptr<CThumbnail> made;
    if (layer->document_canvas) {
        made = std::make_unique<CCanvasThumbnail>(static_cast<Picture::canvas*>(layer));
    } else {
        switch (layer->kind) {
        case Picture::kCruiserGroup:
            // Groups get no image, and nothing is cached for them.
            return nullptr;
        case Picture::kCruiserShape:
            made = std::make_unique<CShapeThumbnail>(layer);
            break;
        case Picture::kCruiserText:
            made = std::make_unique<CTextThumbnail>(layer);
            break;
        default:
            made = std::make_unique<CLayerThumbnail>(layer);
            break;
        }
    }
    // The pointer is taken before ownership moves into the cache. Retrieve has just found no entry
    // for this owner and size, so Cache accepts the object and the pointer stays valid. The entry
    // is stored even if the rendering below fails.
    CThumbnail* thumbnail = made.get();
    Cache(std::move(made), layer, size);
    return thumbnail->Get(size, against);
}

ImageBuffer* CThumbnails::Get(user_mask* channel, short size) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (channel == nullptr) return nullptr;
    if (CThumbnail* cached = Retrieve(channel, size)) return cached->Get(size, MainCanvas());
    // Channels go through the same owner map as layers, and their thumbnail is measured against
    // the main canvas.
    auto made = std::make_unique<CUserMaskThumbnail>(channel);
    CThumbnail* thumbnail = made.get();
    Cache(std::move(made), channel, size);
    return thumbnail->Get(size, MainCanvas());
}

ImageBuffer* CThumbnails::Get(layer_mask* mask, short size) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mask == nullptr) return nullptr;
    if (CThumbnail* cached = Retrieve(mask, size)) return cached->Get(size, MainCanvas());
    // Measured against the main canvas and not the mask's own rectangle, so the mask appears in
    // its place within the document.
    auto made = std::make_unique<CLayerMaskThumbnail>(mask);
    CThumbnail* thumbnail = made.get();
    Cache(std::move(made), mask, size);
    return thumbnail->Get(size, MainCanvas());
}

ImageBuffer* CThumbnails::Get(Picture::canvas* document, short size) {
    ORVELLA_ASSERT_MAIN_THREAD();
    CDocumentThumbnail* thumbnail = combinedAt(document, size);
    if (thumbnail == nullptr) return nullptr;
    // With a null document an existing entry can still be served, using the canvas it was made
    // for; combinedAt creates no entry without a document.
    return thumbnail->Get(size, document ? document : thumbnail->Owner());
}

CDocumentThumbnail* CThumbnails::combinedAt(Picture::canvas* document, short size) {
    // The document matters just when an entry is created. An entry already held for this size is
    // returned whichever document is passed.
    const auto found = mCombined.find(size);
    if (found != mCombined.end()) return found->second.get();
    if (document == nullptr) return nullptr;
    auto& slot = mCombined[size];
    slot = std::make_unique<CDocumentThumbnail>(document);
    return slot.get();
}

CDocumentThumbnail* CThumbnails::RetrieveCombined(short size) const {
    // A pure lookup: it neither creates an entry nor renders one.
    const auto found = mCombined.find(size);
    return found != mCombined.end() ? found->second.get() : nullptr;
}

CThumbnail* CThumbnails::Retrieve(Picture::base_cruiser* owner, short size) const {
    if (owner == nullptr) return nullptr;
    // The map goes from owner to size to thumbnail, so one owner can hold several sizes. An owner
    // that Dirty has cleared is still found but has no sizes left.
    const auto found = mOwners.find(owner);
    if (found == mOwners.end()) return nullptr;
    const auto at = found->second.find(size);
    return at != found->second.end() ? at->second.get() : nullptr;
}

bool CThumbnails::IsDirty(Picture::base_cruiser* owner, short size) const {
    if (owner == nullptr) return false;
    // Dirty here means that no entry is held, which is also the answer for an owner that was never
    // rendered at this size.
    return Retrieve(owner, size) == nullptr;
}

bool CThumbnails::Cache(std::unique_ptr<CThumbnail> thumbnail, Picture::base_cruiser* owner, short size) {
    if (thumbnail == nullptr || owner == nullptr) return false;
    auto& sizes = mOwners[owner];
    // An existing entry is kept and the new thumbnail is destroyed on return. Replacing it would
    // leave callers holding a pointer to a deleted thumbnail.
    if (sizes.count(size) != 0) return false;
    sizes[size] = std::move(thumbnail);
    return true;
}

void CThumbnails::Dirty(Picture::base_cruiser* owner) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (owner == nullptr) return;
    // All sizes of the owner go at once, so thumbnail pointers obtained earlier for it are no
    // longer valid after this call.
    if (const auto found = mOwners.find(owner); found != mOwners.end()) found->second.clear();
    // A queued notice is work for the next pass, whether or not a navigator
    // image exists: without it the layers panel would never hear.
    if (auto* layer = dynamic_cast<Picture::cruiser*>(owner)) {
        mPendingLayers.insert(layer);
        State().needUpdates = true;
    } else if (auto* mask = dynamic_cast<layer_mask*>(owner)) {
        mPendingMasks.insert(mask);
        State().needUpdates = true;
    }
}

void CThumbnails::DirtyCombined() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // With no combined image held there is nothing to replace, so repeated calls between two
    // renderings raise no flags.
    if (mCombined.empty()) return;
    State().needUpdates = true;
    State().forceRedraw = true;
    State().combinedChanged = true;
    // The image the navigator shows survives this, because the published pointer shares its
    // ownership.
    mCombined.clear();
}

void CThumbnails::Empty() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Drops the images of all owners without queuing notices for them; notices already pending
    // stay in their queues.
    mOwners.clear();
    DirtyCombined();
}

void CThumbnails::Forget(const Picture::base_cruiser* owner) {
    if (owner == nullptr) return;
    // The const is cast away to match the map's key type; the owner itself is not changed.
    auto* key = const_cast<Picture::base_cruiser*>(owner);
    mOwners.erase(key);
    // Only addresses are compared: the object is being destroyed and is no
    // longer of its derived type.
    std::erase_if(mPendingLayers, [owner](Picture::cruiser* p) { return static_cast<const Picture::base_cruiser*>(p) == owner; });
    std::erase_if(mPendingMasks, [owner](layer_mask* p) { return static_cast<const Picture::base_cruiser*>(p) == owner; });
}

// ---------------------------------------------------------------- the pass

void CThumbnails::UpdateThumbnailUI() { CThumbnailUpdateTimer::instance()->ResetTimer(); }

// Marks work but starts no timer. A pass still has to be scheduled, for example through
// UpdateThumbnailUI.
void CThumbnails::InvalidateNavigatorPaletteImage() { State().needUpdates = true; }

void CThumbnails::ForceRedrawNavigatorPaletteImage() {
    State().needUpdates = true;
    State().forceRedraw = true;
}

bool CThumbnails::NeedUpdates() { return State().needUpdates; }
bool CThumbnails::ForceRedraw() { return State().forceRedraw; }

int CThumbnails::ScaleCanvasToNavigator() {
    Picture::canvas* main = MainCanvas();
    return main ? NavigatorSize(*main, Palettes::NavigatorPreviewRectSource().getValue()) : 0;
}

bool CThumbnails::UpdateThumbnailUINow() {
    ORVELLA_ASSERT_MAIN_THREAD();
    ThumbnailState& state = State();
    // One pass refreshes the navigator, then handles at most one pending layer and one pending
    // mask. With three layers and one mask waiting, the passes do a layer and the mask, then a
    // layer, then a layer, and a fourth finds nothing and returns false. The main thread is thus
    // free between the steps.
    if (!state.needUpdates) return false;
    Picture::canvas* main = MainCanvas();
    if (main == nullptr) {
        // Without a main canvas the navigator is cleared and its listeners told, and the need for
        // updates is lowered so that the timer does not run on.
        Publish(nullptr, true);
        state.needUpdates = false;
        return false;
    }
    if (NavigatorPanelShowing()) {
        if (std::shared_ptr<ImageBuffer> image = RenderNavigator(main)) {
            // An unchanged address means the same cached image, which needs publishing again just
            // when a redraw was forced. If rendering fails, forceRedraw stays set for a later
            // pass.
            if (image.get() != Palettes::NavigatorPreviewSource().getValue() || state.forceRedraw)
                Publish(image, true);
            state.forceRedraw = false;
        }
    }
    if (state.combinedChanged) {
        // Lowered before the call, so that if the call drops the combined picture again the flag
        // stays set.
        state.combinedChanged = false;
        Palettes::DocumentPictureFollower::get().documentPictureChanged(main);
    }
    bool worked = false;
    CThumbnails* cache = main->thumbnails;
    DataBinding::LayersDataSource* layers = LayerOps::OrvellaLayersDataSource();
    if (cache != nullptr && !cache->mPendingLayers.empty()) {
        Picture::cruiser* layer = *cache->mPendingLayers.begin();
        // Taken out of the queue before the notice goes out. If handling the notice makes the same
        // layer dirty again, that new entry is not erased with the old one.
        cache->mPendingLayers.erase(cache->mPendingLayers.begin());
        if (layers != nullptr) {
            LayerOps::InvalidateThumbnail notice(main, layer, false);
            layers->PerformOperation(notice);
        }
        // Counts as work even when there was no data source to tell, so the remaining entries are
        // still drained.
        worked = true;
    }
    if (cache != nullptr && !cache->mPendingMasks.empty()) {
        layer_mask* mask = *cache->mPendingMasks.begin();
        cache->mPendingMasks.erase(cache->mPendingMasks.begin());
        // A mask without an owner picture gets no notice, but it has left the queue and still
        // counts as work.
        if (layers != nullptr && mask->getOwnerPicture() != nullptr) {
            LayerOps::InvalidateThumbnail notice(main, mask->getOwnerPicture(), true);
            layers->PerformOperation(notice);
        }
        worked = true;
    }
    // The channels panel reads its icons again.
    Zantiq::Orvella::Palettes::ChannelsPalette::instance()->iconNeedsUpdate(0);
    // The flag stays up while entries are being handled, which lets the next pass get beyond its
    // first test; a pass that handled none lowers it.
    state.needUpdates = worked;
    return worked;
}

// ---------------------------------------------------------------- the timer

CThumbnailUpdateTimer* CThumbnailUpdateTimer::instance() {
    // Allocated once and never deleted, so the callback that arm schedules with this object stays
    // usable until the program ends.
    static CThumbnailUpdateTimer* const timer = new CThumbnailUpdateTimer;
    return timer;
}

bool CThumbnailUpdateTimer::IsArmed() const { return mTimer != nullptr && mTimer->isValid(); }

void CThumbnailUpdateTimer::arm() {
    // A one-shot timer is scheduled again after each pass that did work, so the interval runs from
    // the end of one pass to the next, and the timer rests once the queues are empty.
    mTimer = Platform::RunLoop::current().scheduleTimer(mInterval, false, [this] {
        // The fired one-shot timer is done with.
        mTimer.reset();
        // Tested at firing time, because StartTimer can arm the timer while updates are blocked.
        if (mBlocked) return;
        if (CThumbnails::UpdateThumbnailUINow()) ResetTimer();
    });
}

void CThumbnailUpdateTimer::ResetTimer() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Stopping the old timer first restarts the interval, so a run of quick requests leads to one
    // pass after the last of them. This call also lifts a block set by BlockUpdates.
    StopTimer();
    arm();
    mBlocked = false;
}

void CThumbnailUpdateTimer::BlockUpdates() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Holds off passes from the timer until ResetTimer is called. Dirty entries keep gathering in
    // the meantime and are handled afterwards.
    mBlocked = true;
    StopTimer();
}

void CThumbnailUpdateTimer::StartTimer() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Arms without lifting a block: if updates are still blocked when the timer fires, no pass
    // runs.
    arm();
}

void CThumbnailUpdateTimer::StopTimer() {
    // The timer is invalidated before the pointer is dropped, since letting go of the pointer need
    // not cancel what the run loop has scheduled.
    if (mTimer) mTimer->invalidate();
    mTimer.reset();
}

void CThumbnailUpdateTimer::OnTimer() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mBlocked) {
        StopTimer();
        return;
    }
    // Runs the same pass as the scheduled callback, for a direct call; a block stops the timer as
    // well.
    if (CThumbnails::UpdateThumbnailUINow()) ResetTimer();
}

// ---------------------------------------------------------------- sources

namespace Zantiq::Orvella::Palettes {

void InitializeThumbnailSources() {
    ThumbnailState& state = State();
    // Each source is made just when absent, so the call can be repeated freely, and the two
    // accessors below make it every time. The rectangle source starts empty, which gives a
    // navigator size of 0 until the panel sets its area.
    if (!state.preview) state.preview = std::make_unique<DataSource<ImageBuffer*>>("navigator-preview-bare", nullptr, false);
    if (!state.rect) {
        state.rect = std::make_unique<DataSource<Platform::Rect>>("navigator-preview-rect", Platform::Rect{}, false);
        state.rectListener = std::make_unique<NavigatorPreviewRectListener>();
        state.rect->registerForChangeNotifications(state.rectListener.get(), false);
    }
}

void FinalizeThumbnailSources() {
    ThumbnailState& state = State();
    // The timer stops first, because a pass that ran later would ask for the sources and so make
    // them again.
    CThumbnailUpdateTimer::instance()->StopTimer();
    state.rectListener.reset();
    state.rect.reset();
    // The source goes before the published image, so it never holds a pointer to an image already
    // released.
    state.preview.reset();
    state.published.reset();
    state.needUpdates = state.forceRedraw = false;
}

DataBinding::DataSource<Platform::ImageBuffer*>& NavigatorPreviewSource() {
    // The reference holds until FinalizeThumbnailSources; after that, the next call makes a new
    // source without the earlier listeners.
    InitializeThumbnailSources();
    return *State().preview;
}

DataBinding::DataSource<Platform::Rect>& NavigatorPreviewRectSource() {
    InitializeThumbnailSources();
    return *State().rect;
}

void ForgetThumbnailOwner(const Picture::base_cruiser* owner) {
    // Walks all live caches, since the owner may have entries in any of them. Otherwise an address
    // left behind could later match a new object placed at the same spot, or be used by a pass
    // after the owner is gone.
    for (CThumbnails* cache : State().live) cache->Forget(owner);
}

} // namespace Zantiq::Orvella::Palettes
